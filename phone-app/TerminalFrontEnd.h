#pragma once
// The Phone app in a terminal: the screen drawn with plain ANSI escapes and
// redrawn whenever it changes, the keyboard as the keypad.
//
//   0-9 * #             press a key (press and release)
//   Alt+key, or h, key  hold the key for one second (Alt+Backspace holds delete)
//   Enter               the call button        Backspace  delete
//   Up / Down arrows    the keypad search's arrow buttons
//   0-9 with an alert or sheet on screen: tap its button of that number
//   x                   tap the button of the speed-dial callout
//   p                   write the screen as a PNG     q  quit
//
// The terminal is put in raw mode (no echo, no line editing) and put back on
// exit and on the signals that end the program. The main run loop runs on
// the system clock; a short repeating timer looks at the keyboard, so a key
// can answer a question that runs the loop nested.

#include <deque>
#include <string>
#include <vector>

#include "PhoneApplication.h"
#include "ScreenSnapshot.h"
#include "foundation/RunLoop.h"
#include "uikit/TouchScreen.h"

class TerminalFrontEnd {
public:
    static constexpr double kPollInterval = 0.03;
    static constexpr double kHoldTime = 1.0;
    // Rows of the results drawn around the selected one.
    static constexpr long kResultRows = 8;

    // What a key (or a sequence of bytes) asks for.
    struct Key {
        enum class Kind { kKeypad, kCall, kDelete, kUp, kDown, kCallout, kScreenshot, kQuit };
        Kind kind = Kind::kKeypad;
        char character = 0;  // kKeypad: "0".."9", "*", "#"
        bool held = false;   // kKeypad and kDelete
        bool operator==(const Key&) const = default;
    };

    // Turns terminal input into keys; unknown bytes are dropped. `holdNext`
    // carries the hold prefix ("h") from one call to the next.
    static std::vector<Key> decode(const std::string& bytes, bool& holdNext);

    // The screen as the terminal shows it: ANSI escapes for the marked
    // letters (bold, underlined) and the selected row (reverse video), each
    // line ending in "erase to the end of the line", then the help line and
    // the status text.
    static std::string render(const ScreenSnapshot& shot, const std::string& status);
    static const char* helpLine();

    TerminalFrontEnd(PhoneApplication& app, std::string pngPath);
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Runs until q, the end of the input or a signal; answers the exit status.
    int run();

private:
    void poll();
    void handle(const Key& key);
    void press(const std::string& target, bool held);
    void release();
    void screenshot();
    // Draws the screen when it is not what was drawn last.
    void redraw();

    Ref<PhoneApplication> app;
    std::string pngPath;
    std::string status;
    std::string drawn;
    bool holdNext = false;
    bool quitting = false;
    RunLoop::TimerId pollTimer = 0;

    // A held key: the finger stays down until its timer lifts it; keys typed
    // meanwhile wait their turn.
    std::unique_ptr<TouchScreen> screen;
    Ref<UITouch> heldFinger;
    std::deque<Key> waiting;
};
