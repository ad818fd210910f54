#pragma once
// A host app in a terminal: the screen drawn with plain ANSI escapes and
// redrawn whenever it changes (and whole after the terminal is resized),
// the keyboard as the app's keys. The keys every host has:
//   0-9 with an alert, sheet or modal screen on top: tap its button of that number
//   arrows and Enter with a modal list on top: move through its rows, pick one
//   with an alert's text field: type into it, Enter confirms, Esc cancels
//   p, Ctrl-P           write the screen as a PNG (numbered, under the device
//                       root's kScreenshotFolder, unless --png names a file);
//                       while a form or a field takes typing, p is a letter and
//                       Ctrl-P takes the picture
//   q                   quit
// and, for the hosts that list them in their help (FrontEndHost::keysHelp):
//   Alt+key, or h, key  hold the key for one second (Enter too)
//   x                   tap the button of the callout on screen
// The host says what the other keys press (FrontEndHost::stepForKey).
//
// The terminal is put in raw mode (no echo, no line editing) and put back on
// exit and on the signals that end the program. Ctrl-C (as the signal or as
// the byte), SIGTERM, SIGHUP and a terminal that reads its end (a closed
// one) leave as q does: the run ends and the host takes its own way out,
// which more SIGTERMs or SIGHUPs do not cut short; a Ctrl-C while it runs
// ends the program at once. The main run loop runs on
// the system clock; a short repeating timer reads the keyboard into a queue.
// Keys are taken one at a time, each when the loop has nothing else to do
// (its idle handler), never from inside the handling of another key: a long
// paste costs no stack and each key the same time. A key that asks a blocking
// question runs the loop nested; that run goes idle too, and the keys typed
// after it (its answer) are taken there.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RunLoop.h"
#include "frontend/FrontEndHost.h"
#include "frontend/ScreenSnapshot.h"
#include "frontend/TerminalKey.h"
#include "uikit/TouchScreen.h"

class TerminalFrontEnd {
public:
    static constexpr double kPollInterval = 0.03;
    static constexpr const char* kScreenshotFolder = "/var/mobile/Media/Screenshots";
    static constexpr double kHoldTime = 1.0;
    // Ctrl-P: a picture of the screen, even while the keys are text.
    static constexpr char kScreenshotKey = '\x10';
    // The longest the app's launch work holds back the first keys.
    static constexpr double kLaunchLimit = 1.0;
    // The longest keys wait for the app's first screen after that.
    static constexpr double kReadyLimit = 10.0;
    // Rows of a long list drawn around its focus row.
    static constexpr long kListRows = 8;

    // The escapes the drawing uses: marked letters (bold, underlined), a
    // selected row (reverse video), dim help text. They are the only escapes
    // a drawn line keeps (see harmless).
    static constexpr const char* kMark = "\x1b[1;4m";
    static constexpr const char* kMarkOff = "\x1b[22;24m";
    static constexpr const char* kReverse = "\x1b[7m";
    static constexpr const char* kReverseOff = "\x1b[27m";
    static constexpr const char* kDim = "\x1b[2m";
    static constexpr const char* kDimOff = "\x1b[22m";
    static constexpr const char* kReset = "\x1b[0m";
    // What a control character of a text shows as.
    static constexpr const char* kControlMark = "\xEF\xBF\xBD";  // U+FFFD

    using Key = TerminalKey;

    // kTyping while a text field takes the keys: every printable character
    // is a character (no commands, no hold prefix) and Escape is a key.
    enum class Mode { kKeys, kTyping };

    // Turns terminal input into keys; unknown bytes are dropped. `holdNext`
    // carries the hold prefix ("h") from one call to the next.
    static std::vector<Key> decode(const std::string& bytes, bool& holdNext, Mode mode = Mode::kKeys);
    // The next key of the bytes from `position`, which it moves past the
    // bytes it used; nullopt when they end without one.
    static std::optional<Key> decodeNext(const std::string& bytes, std::size_t& position, bool& holdNext,
                                         Mode mode = Mode::kKeys);
    // The text padded with spaces to `width` characters (not bytes), so
    // names in any script line up; at least one space follows it.
    static std::string pad(const std::string& text, std::size_t width);
    // A text from data (a name, a server's answer, a file) made harmless
    // for the terminal: a tab, a carriage return, a vertical tab and a form
    // feed show as blanks, line breaks stay (the drawing starts a line
    // there), every other control character (C0, DEL, U+0080-U+009F) and
    // every byte that is no UTF-8 shows as kControlMark. Each character
    // stays one of the same UTF-16 length, so highlights counted in the
    // text still fit. A host applies it to every text from data before it
    // adds escapes of its own; the drawing applies it once more to whatever
    // lies between the escapes above, so no other escape reaches the terminal.
    static std::string harmless(std::string_view text);
    // The line in lines of at most `columns` characters on screen (escapes
    // take none), broken after the last blank that fits, else where it is
    // full; 0 columns: the line as it is.
    static std::vector<std::string> wrapLine(const std::string& line, std::size_t columns);

    // An empty pngPath: numbered screenshots. `status` is shown until the first key.
    // Keys are taken from here on (the loop's idle handler), until the front
    // end is gone; nothing it armed runs after that.
    TerminalFrontEnd(FrontEndHost& host, std::string pngPath, std::string status = "");
    ~TerminalFrontEnd();
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // The screen as the terminal shows it: the title, the host's lines and
    // opened URLs, the prompts, each line ending in "erase to the end of the
    // line", then the help line and the status text, and "erase below". A
    // line longer than the terminal is wide goes on in the next, and the
    // screen ends before the terminal's last line, so the terminal never
    // wraps or scrolls what was drawn; a text's own line breaks start lines
    // of their own. When the lines do not fit, the help is shortened first,
    // then the URLs opened earliest make room (one line says how many are
    // not shown), then the host's lines are drawn around the focused row
    // (all of them from the top when it has none); the title, the
    // questions, the focused row and the status stay. With no size known,
    // lines are only split at their breaks. Texts from data are drawn
    // harmless.
    std::string render(const ScreenSnapshot& shot, const std::string& status) const;
    void setTerminalSize(std::size_t columns, std::size_t rows);
    // The host's keys, then the keys every host has.
    std::string helpLine() const;
    static std::string helpLineFor(const FrontEndHost& host);

    // Typed bytes, taken as keys when the loop goes idle.
    void feed(const std::string& bytes);
    bool hasPendingInput() const { return position < input.size(); }
    bool hasQuit() const { return quitting; }
    // Where the drawing goes (stdout unless told).
    void setOutput(std::FILE* file) { output = file; }

    // Runs until q, the end of the input or a signal that asks to leave;
    // answers the exit status: 0, or 128 + the number of the first signal
    // that asked.
    int run();

private:
    // Whether keys may reach the app: its launch work is done, no worker it
    // started is still running, and the host's first screen is up.
    bool isReady();
    // The idle handler: takes the next key when one may be taken here.
    bool takeNextKey();
    void poll();
    void handle(const Key& key);
    void quit();
    // Gives the key to the question on top: an alert's text field, a modal
    // list's rows, a button by its number. Whether the key was its.
    bool answerQuestion(const Key& key);
    // The next part of the input while the app takes typing: a run of text,
    // Enter, Tab, Backspace or a lone Escape; other escape sequences are
    // skipped.
    void handleTyping();
    // Whether the input left is only the start of an escape sequence (an
    // arrow key's, or Alt with a key) whose rest a read may have cut off.
    bool endsInPartOfAnEscape() const;
    void press(const std::string& target, bool held);
    void release();
    void screenshot();
    // Draws the screen when it is not what was drawn last.
    void redraw();

    FrontEndHost& host;
    std::string pngPath;
    std::string status;
    std::string drawn;
    std::FILE* output = stdout;
    std::size_t columns = 0;
    std::size_t rows = 0;
    bool holdNext = false;
    bool quitting = false;
    RunLoop::TimerId pollTimer = 0;
    RunLoop::TimerId holdTimer = 0;
    double readyAt = 0;
    bool ready = false;
    RunLoop::IdleHandler previousIdleHandler;
    // What the closures the front end arms hold: gone with the front end.
    std::shared_ptr<TerminalFrontEnd*> self;

    // Typed bytes not yet taken, from `position`.
    std::string input;
    std::size_t position = 0;
    // The last look at the keyboard read bytes: a part of an escape sequence
    // at their end waits for the next look, which brings its rest or nothing.
    bool moreMayCome = false;
    // The loop's run depth at each key being handled, innermost last: a key
    // is taken only in a run deeper than the one the key before it started
    // in (the nested run of a question it asked).
    std::vector<std::size_t> handling;

    // A held key: the finger stays down until its timer lifts it; keys typed
    // meanwhile wait their turn.
    std::unique_ptr<TouchScreen> heldScreen;
    Ref<UITouch> heldFinger;
    // The row of a modal list that Enter picks.
    long rowCursor = 0;
};
