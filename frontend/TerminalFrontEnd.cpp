#include "frontend/TerminalFrontEnd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <limits>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include "foundation/DevicePaths.h"
#include "frontend/ScreenPrompts.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

constexpr const char* kLineEnd = "\x1b[K\r\n";
// Taken bytes are dropped from the queue's front once this many have gathered.
constexpr std::size_t kTakenBytesKept = 64 * 1024;

// The flags the signal handlers set. A handler may run on any thread, a
// worker's too, while the main thread reads them: lock-free atomics, which a
// handler may use.
using SignalFlag = std::atomic<int>;
static_assert(SignalFlag::is_always_lock_free);

// The terminal's settings before raw mode, for the signal handler too.
struct termios savedSettings;
SignalFlag rawModeOn{0};
// Set when the terminal changes size; the next look at the keyboard redraws.
SignalFlag resized{0};
// The signal that first asked the program to leave (Ctrl-C, a kill, a closed
// terminal), taken at the next look at the keyboard; 0 for none.
SignalFlag leaveSignal{0};
// Set once the program is on its way out.
SignalFlag leaving{0};

void restoreTerminal() {
    if (!rawModeOn)
        return;
    // Put back even from the background: the stop SIGTTOU would bring there
    // must not hold up the way out.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTTOU, &ignore, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
    static const char kShowCursor[] = "\x1b[0m\x1b[?25h\r\n";
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, kShowCursor, sizeof kShowCursor - 1);
    rawModeOn = 0;
}

// Puts the terminal back, then lets the signal do what it does by default
// (the handler was installed to run once).
void restoreOnSignal(int signal) {
    restoreTerminal();
    std::raise(signal);
}

void noteResize(int) { resized = 1; }

// The first asks the run loop to leave as q does and decides the exit
// status. The way out (the app saves what was changed) runs to its end: a
// closed terminal sends SIGHUP more than once (the shell passes its own on
// and the kernel sends another when the shell ends), and a kill is often
// repeated, so those change nothing. Only Ctrl-C while the program leaves
// ends it at once: a person's way out when leaving hangs.
void askToLeave(int signal) {
    int none = 0;
    if ((!leaving && leaveSignal.compare_exchange_strong(none, signal)) || signal != SIGINT)
        return;
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

class RawTerminal {
public:
    RawTerminal() {
        if (::tcgetattr(STDIN_FILENO, &savedSettings) != 0)
            return;
        struct termios raw = savedSettings;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        struct sigaction action {};
        action.sa_handler = restoreOnSignal;
        action.sa_flags = SA_RESETHAND;
        for (int signal : {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            ::sigaction(signal, &action, nullptr);
        // Kept past the terminal's end: a Ctrl-C while the program leaves
        // ends it.
        leaveSignal = 0;
        leaving = 0;
        struct sigaction leave {};
        leave.sa_handler = askToLeave;
        leave.sa_flags = SA_RESTART;
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            ::sigaction(signal, &leave, nullptr);
        struct sigaction resize {};
        resize.sa_handler = noteResize;
        resize.sa_flags = SA_RESTART;
        ::sigaction(SIGWINCH, &resize, nullptr);
        // TCSANOW, not TCSAFLUSH: keys typed while the app was starting stay
        // in the input, to be delivered once it is up.
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
            rawModeOn = 1;
        std::atexit(restoreTerminal);
        std::fputs("\x1b[?25l\x1b[2J", stdout);
        std::fflush(stdout);
    }
    ~RawTerminal() {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGWINCH, &standard, nullptr);
        restoreTerminal();
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Columns and rows; zeros when the output is no terminal.
    static std::pair<std::size_t, std::size_t> size() {
        struct winsize window {};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0)
            return {0, 0};
        return {window.ws_col, window.ws_row};
    }
};

// The escapes of the drawing's own that a line may hold.
constexpr std::string_view kOwnEscapes[] = {TerminalFrontEnd::kMark,    TerminalFrontEnd::kMarkOff,
                                            TerminalFrontEnd::kReverse, TerminalFrontEnd::kReverseOff,
                                            TerminalFrontEnd::kDim,     TerminalFrontEnd::kDimOff,
                                            TerminalFrontEnd::kReset};

// The line with the drawing's own escapes kept and the rest made harmless:
// whatever a host forgot to mend never drives the terminal.
std::string drawable(std::string_view line) {
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = line.find('\x1b'); at != std::string_view::npos; at = line.find('\x1b', at + 1)) {
        for (std::string_view own : kOwnEscapes) {
            if (line.substr(at, own.size()) == own) {
                out += TerminalFrontEnd::harmless(line.substr(done, at - done));
                out += own;
                done = at + own.size();
                at = done - 1;
                break;
            }
        }
    }
    out += TerminalFrontEnd::harmless(line.substr(done));
    return out;
}

// Splits text into the lines it shows as, each within the columns (none:
// any length), each drawable.
void addLines(const std::string& text, std::size_t columns, std::vector<std::string>& lines) {
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        for (std::string& piece :
             TerminalFrontEnd::wrapLine(drawable(std::string_view(text).substr(start, end - start)), columns))
            lines.push_back(std::move(piece));
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

}  // namespace

std::string TerminalFrontEnd::harmless(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < length;) {
        const std::size_t start = i;
        UChar32 c = 0;
        // Negative for bytes that are no UTF-8, taken as ICU takes them.
        U8_NEXT(bytes, i, length, c);
        if (c == '\n')
            out += '\n';
        else if (c == '\t' || c == '\r' || c == '\v' || c == '\f')
            out += ' ';
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += kControlMark;
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

std::string TerminalFrontEnd::pad(const std::string& text, std::size_t width) {
    std::size_t shown = 0;
    for (unsigned char c : text)
        shown += (c & 0xC0) != 0x80;
    return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

std::vector<std::string> TerminalFrontEnd::wrapLine(const std::string& line, std::size_t columns) {
    std::vector<std::string> lines(1);
    std::size_t shown = 0;
    // Where the last blank of the line being filled stands, npos for none.
    std::size_t blank = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        std::string& out = lines.back();
        if (c == 0x1b) {
            // A control sequence to its final byte, or Escape and one byte:
            // it takes no room.
            std::size_t end = i + 1;
            if (end < line.size() && line[end] == '[') {
                ++end;
                while (end < line.size() && !(line[end] >= '@' && line[end] <= '~'))
                    ++end;
            }
            end = std::min(end, line.size() - 1);
            out.append(line, i, end - i + 1);
            i = end;
            continue;
        }
        if ((c & 0xC0) == 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (columns > 0 && shown == columns) {
            // Full: the words after the last blank go on, else the line breaks here.
            std::string rest;
            if (blank != std::string::npos && blank > 0) {
                rest = out.substr(blank + 1);
                out.erase(blank);
            }
            lines.push_back(rest);
            shown = 0;
            for (std::size_t j = 0; j < rest.size(); ++j) {
                if (rest[j] == '\x1b') {
                    // Escapes moved along take no room either.
                    std::size_t end = j + 1;
                    if (end < rest.size() && rest[end] == '[') {
                        ++end;
                        while (end < rest.size() && !(rest[end] >= '@' && rest[end] <= '~'))
                            ++end;
                    }
                    j = std::min(end, rest.size() - 1);
                } else if ((static_cast<unsigned char>(rest[j]) & 0xC0) != 0x80) {
                    ++shown;
                }
            }
            blank = std::string::npos;
            // A blank where the line breaks is not carried to the next.
            if (c == ' ' && rest.empty())
                continue;
        }
        if (c == ' ')
            blank = lines.back().size();
        lines.back() += static_cast<char>(c);
        ++shown;
    }
    return lines;
}

std::string TerminalFrontEnd::helpLine() const { return helpLineFor(host); }

std::string TerminalFrontEnd::helpLineFor(const FrontEndHost& host) {
    return host.keysHelp() + " | with a question: 0-9 taps its button | p PNG (Ctrl-P while typing) | q quit";
}

std::optional<TerminalFrontEnd::Key> TerminalFrontEnd::decodeNext(const std::string& bytes, std::size_t& position,
                                                                  bool& holdNext, Mode mode) {
    using Kind = Key::Kind;
    while (position < bytes.size()) {
        const std::size_t i = position++;
        const char c = bytes[i];
        const bool held = holdNext;
        holdNext = false;
        if (c == '\x1b' && i + 2 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            // An arrow key; other sequences are skipped to their final byte.
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                ++end;
            position = std::min(end + 1, bytes.size());
            if (end < bytes.size() && end == i + 2 && (bytes[end] == 'A' || bytes[end] == 'B'))
                return Key{bytes[end] == 'A' ? Kind::kUp : Kind::kDown};
            continue;
        }
        if (c == kScreenshotKey)
            return Key{Kind::kScreenshot};  // a control key: never text
        if (c == '\x1b' && mode == Mode::kTyping)
            return Key{Kind::kEscape};  // Escape cancels what is being typed into.
        if (c == '\x1b') {
            // Alt with a key comes as Escape and the key: the key held. An
            // Escape alone is dropped.
            holdNext = i + 1 < bytes.size();
            continue;
        }
        if (mode == Mode::kTyping && c >= ' ' && c < 0x7F)
            return Key{Kind::kCharacter, c};
        if (c == '\r' || c == '\n')
            return Key{Kind::kEnter, 0, held};
        if (c == 0x7F || c == '\b')
            return Key{Kind::kBackspace, 0, held};
        if (c == 'h' || c == 'H') {
            holdNext = true;
            continue;
        }
        if (c == 'x' || c == 'X')
            return Key{Kind::kCallout};
        if (c == 'p' || c == 'P')
            return Key{Kind::kScreenshot};
        if (c == 'q' || c == 'Q' || c == '\x04')
            return Key{Kind::kQuit};
        if (c >= ' ' && c < 0x7F)
            return Key{Kind::kCharacter, c, held};
    }
    return std::nullopt;
}

std::vector<TerminalFrontEnd::Key> TerminalFrontEnd::decode(const std::string& bytes, bool& holdNext, Mode mode) {
    std::vector<Key> keys;
    std::size_t position = 0;
    while (std::optional<Key> key = decodeNext(bytes, position, holdNext, mode))
        keys.push_back(*key);
    return keys;
}

std::string TerminalFrontEnd::render(const ScreenSnapshot& shot, const std::string& status) const {
    using Lines = std::vector<std::string>;
    const auto wrapped = [this](const std::string& text) {
        Lines lines;
        addLines(text, columns, lines);
        return lines;
    };
    const Lines title = wrapped(std::string(kReverse) + " " + host.title() + " " + kReverseOff);
    // The host's lines; `focus` is where the focused row starts.
    Lines body;
    std::optional<std::size_t> focus;
    const ScreenSnapshot::TerminalLines hostPart = shot.hostTerminalLines();
    for (std::size_t i = 0; i < hostPart.lines.size(); ++i) {
        if (hostPart.focus == i)
            focus = body.size();
        addLines(hostPart.lines[i], columns, body);
    }
    // Under them the opened URLs, oldest first, each in the lines it takes.
    std::vector<Lines> opened;
    std::size_t openedLines = 0;
    for (const std::string& url : shot.openedURLs) {
        opened.push_back(wrapped("  Opened   " + harmless(url)));
        openedLines += opened.back().size();
    }
    // The line that stands for the URLs not shown.
    const auto notShown = [&](std::size_t count) {
        return wrapped("  Opened   " + std::string(kDim) + std::to_string(count) + " earlier not shown" + kReset);
    };
    // The questions, a modal list drawn `listRows` rows around its cursor.
    const auto questionLines = [&](long listRows) {
        Lines lines;
        for (const ScreenPrompts::Prompt& prompt : shot.prompts) {
            std::string kind = ScreenPrompts::kindName(prompt.kind);
            kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
            std::string text = harmless(ScreenSnapshot::promptLine(prompt, "x"));
            if (prompt.kind == ScreenPrompts::Prompt::Kind::kBubble)
                text += std::string(kDim) + "  (a key on the pad takes it away)" + kReset;
            addLines("  " + pad(kind, 9) + text, columns, lines);
            if (prompt.hasField)
                addLines("           [" +
                             (prompt.field.empty() ? std::string(kDim) + harmless(prompt.placeholder) + kReset
                                                   : harmless(prompt.field)) +
                             "_]  " + kDim + "type, Enter confirms, Esc cancels" + kReset,
                         columns, lines);
            const long rows = static_cast<long>(prompt.rows.size());
            const long cursor = std::clamp(rowCursor, 0L, std::max(0L, rows - 1));
            const long first = std::max(0L, std::min(cursor - listRows / 2, rows - listRows));
            for (long i = first; i < rows && i < first + listRows; ++i) {
                const bool here = prompt.kind == ScreenPrompts::Prompt::Kind::kModal && i == cursor;
                addLines(std::string(here ? "         > " + std::string(kReverse) : "           ") +
                             harmless(prompt.rows[static_cast<std::size_t>(i)]) + (here ? kReverseOff : ""),
                         columns, lines);
            }
            if (rows > 0)
                addLines(std::string(kDim) + "           " + std::to_string(cursor + 1) + " of " +
                             std::to_string(rows) + "  arrows move, Enter picks" + kReset,
                         columns, lines);
        }
        return lines;
    };
    Lines questions = questionLines(kListRows);
    const Lines help = wrapped(std::string(kDim) + helpLine() + kReset);
    const Lines said = status.empty() ? Lines{} : wrapped(harmless(status));

    // The cursor ends on the line below the last, which must stay on screen
    // too, or the terminal scrolls. What a small terminal keeps, first to
    // last: the title, the questions, the focused row, the status, one help
    // line, the rest of the host's lines around the focus, the URLs opened
    // last, the blank lines, the rest of the help. So the help is shortened
    // first, the URLs opened earliest go before any line of the host's, and
    // a question is never hidden under what it asks about.
    std::size_t left = rows > 0 ? rows - 1 : std::numeric_limits<std::size_t>::max();
    const auto take = [&left](std::size_t wanted) {
        const std::size_t got = std::min(wanted, left);
        left -= got;
        return got;
    };
    const std::size_t titleShown = take(std::min<std::size_t>(title.size(), rows > 0 ? 1 : title.size()));
    for (long listRows = kListRows; questions.size() > left && listRows > 1;)
        questions = questionLines(--listRows);
    questions.resize(take(questions.size()));
    const std::size_t focusShown = take(focus && !body.empty() ? 1 : 0);
    const std::size_t saidShown = take(said.size());
    std::size_t helpShown = take(std::min<std::size_t>(help.size(), 1));
    const std::size_t bodyRoom = focusShown + take(body.size() + openedLines - focusShown);
    const std::size_t bodyShown = std::min(body.size(), bodyRoom);
    // The URLs opened last that fit under the host's lines; when some do
    // not, a line says how many (room for it is kept first).
    Lines urls;
    std::size_t kept = opened.size();
    if (body.size() + openedLines <= bodyRoom) {
        kept = 0;
    } else if (const std::size_t countLines = notShown(opened.size()).size(); bodyShown + countLines <= bodyRoom) {
        std::size_t spare = bodyRoom - bodyShown - countLines;
        for (; kept > 0 && opened[kept - 1].size() <= spare; --kept)
            spare -= opened[kept - 1].size();
        urls = notShown(kept);
    }
    for (std::size_t i = kept; i < opened.size(); ++i)
        urls.insert(urls.end(), opened[i].begin(), opened[i].end());
    // Room the body did not use goes to the lines after it.
    left += bodyRoom - bodyShown - urls.size();
    const bool blankUnderTitle = take(1) == 1;
    const bool blankOverHelp = (helpShown + saidShown > 0) && take(1) == 1;
    helpShown += take(help.size() - helpShown);

    // The body's lines around the focus: from the top when it is near it.
    std::size_t first = 0;
    if (focus && bodyShown > 0)
        first = std::min(*focus - std::min(*focus, bodyShown / 2), body.size() - bodyShown);
    std::string out = "\x1b[H";
    const auto put = [&out](const Lines& lines, std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            out += lines[i] + kLineEnd;
    };
    put(title, 0, titleShown);
    if (blankUnderTitle)
        out += kLineEnd;
    put(body, first, bodyShown);
    put(urls, 0, urls.size());
    put(questions, 0, questions.size());
    if (blankOverHelp)
        out += kLineEnd;
    put(help, 0, helpShown);
    put(said, 0, saidShown);
    out += "\x1b[J";
    return out;
}

void TerminalFrontEnd::setTerminalSize(std::size_t columnCount, std::size_t rowCount) {
    columns = columnCount;
    rows = rowCount;
}

TerminalFrontEnd::TerminalFrontEnd(FrontEndHost& host, std::string pngPath, std::string status)
    : host(host), pngPath(std::move(pngPath)), status(std::move(status)),
      self(std::make_shared<TerminalFrontEnd*>(this)) {
    RunLoop& loop = RunLoop::main();
    readyAt = loop.now();
    std::weak_ptr<TerminalFrontEnd*> token = self;
    previousIdleHandler = loop.setIdleHandler([token] {
        std::shared_ptr<TerminalFrontEnd*> alive = token.lock();
        return alive && (*alive)->takeNextKey();
    });
}

TerminalFrontEnd::~TerminalFrontEnd() {
    RunLoop& loop = RunLoop::main();
    loop.setIdleHandler(std::move(previousIdleHandler));
    loop.cancelTimer(pollTimer);
    loop.cancelTimer(holdTimer);
    self.reset();
}

int TerminalFrontEnd::run() {
    RawTerminal terminal;
    const auto [columnCount, rowCount] = RawTerminal::size();
    setTerminalSize(columnCount, rowCount);
    RunLoop& loop = RunLoop::main();
    // What the app armed while it launched (the plug-in's search comes on a
    // moment after the dialer shows) runs before any key reaches it.
    readyAt = std::min(loop.lastOneShotDeadline().value_or(loop.now()), loop.now() + kLaunchLimit);
    ready = false;
    redraw();
    std::weak_ptr<TerminalFrontEnd*> token = self;
    pollTimer = loop.scheduleTimer(kPollInterval, kPollInterval, nullptr, [token] {
        if (std::shared_ptr<TerminalFrontEnd*> alive = token.lock())
            (*alive)->poll();
    });
    loop.runUntil([this] { return quitting; });
    leaving = 1;
    loop.cancelTimer(pollTimer);
    pollTimer = 0;
    if (heldFinger)
        release();
    // Left at a signal's request: the status says which, as the shell's does.
    const int signal = leaveSignal;
    return signal ? 128 + signal : 0;
}

bool TerminalFrontEnd::isReady() {
    if (!ready) {
        RunLoop& loop = RunLoop::main();
        // An app that never gets there still gets its keys (and q) in the end.
        ready = (loop.now() >= readyAt && loop.liveThreadCount() == 0 && host.isReady()) ||
                loop.now() >= readyAt + kReadyLimit;
    }
    return ready;
}

void TerminalFrontEnd::feed(const std::string& bytes) {
    if (position == input.size()) {
        input.clear();
        position = 0;
    }
    input += bytes;
}

bool TerminalFrontEnd::takeNextKey() {
    RunLoop& loop = RunLoop::main();
    if (quitting) {
        // Every run that goes idle now ends, a question's nested run too.
        if (loop.runDepth() == 0)
            return false;
        loop.stop();
        return true;
    }
    if (!hasPendingInput() || heldFinger || (moreMayCome && endsInPartOfAnEscape()))
        return false;
    // Never inside the handling of the key before, only in a run that
    // handling started (a question it asked).
    const std::size_t depth = loop.runDepth();
    if (!handling.empty() && depth <= handling.back())
        return false;
    if (!isReady())
        return false;

    struct Handling {
        std::vector<std::size_t>& depths;
        Handling(std::vector<std::size_t>& d, std::size_t depth) : depths(d) { depths.push_back(depth); }
        ~Handling() { depths.pop_back(); }
    } handlingThis(handling, depth);
    if (!ScreenPrompts::topmostField() && host.takesTyping()) {
        handleTyping();
    } else {
        const Mode mode = ScreenPrompts::topmostField() ? Mode::kTyping : Mode::kKeys;
        if (std::optional<Key> key = decodeNext(input, position, holdNext, mode))
            handle(*key);
    }
    if (position >= kTakenBytesKept && position * 2 >= input.size()) {
        input.erase(0, position);
        position = 0;
    }
    // A paste is drawn when its last key has been taken.
    if (!hasPendingInput())
        redraw();
    return true;
}

void TerminalFrontEnd::poll() {
    if (leaveSignal) {
        quit();
        return;
    }
    struct pollfd in {STDIN_FILENO, POLLIN, 0};
    std::string bytes;
    bool ended = false;
    while (::poll(&in, 1, 0) > 0) {
        if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            ended = true;
            break;
        }
        char buffer[4096];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A hung-up terminal reads its end or EIO: the program leaves as q does.
        if (n <= 0) {
            ended = n == 0 || (errno != EINTR && errno != EAGAIN);
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Ctrl-C comes as a byte where the terminal sends no signal for it.
    if (bytes.find('\x03') != std::string::npos)
        askToLeave(SIGINT);
    if (ended || leaveSignal) {
        quit();
        return;
    }
    if (resized) {
        resized = 0;
        const auto [columnCount, rowCount] = RawTerminal::size();
        setTerminalSize(columnCount, rowCount);
        // The terminal may have moved or wrapped what was drawn: all anew.
        drawn.clear();
        std::fputs("\x1b[2J", output);
    }
    feed(bytes);
    moreMayCome = !bytes.empty();
    if (hasPendingInput() && !isReady())
        status = "starting...";
    // Keys being taken draw the screen once the last is in; a paste is not
    // slowed by drawings no one has time to read.
    if (!hasPendingInput() || heldFinger || !isReady())
        redraw();
}

bool TerminalFrontEnd::endsInPartOfAnEscape() const {
    if (position >= input.size() || input[position] != '\x1b')
        return false;
    std::size_t i = position + 1;
    if (i < input.size() && input[i] != '[' && input[i] != 'O')
        return false;
    for (++i; i < input.size(); ++i)
        if (input[i] >= '@' && input[i] <= '~')
            return false;
    return true;
}

void TerminalFrontEnd::quit() {
    quitting = true;
    RunLoop::main().stop();
}

void TerminalFrontEnd::handle(const Key& key) {
    using Kind = Key::Kind;
    if (key.kind == Kind::kQuit) {
        quit();
        return;
    }
    status.clear();
    if (!answerQuestion(key)) {
        switch (key.kind) {
        case Kind::kCallout:
            if (!ScreenPrompts::tapCallout(host.window()))
                status = "no callout on screen";
            break;
        case Kind::kScreenshot: screenshot(); break;
        default:
            if (std::optional<ScriptStep> step = host.stepForKey(key)) {
                if (step->kind == ScriptStep::Kind::kHost)
                    status = host.perform(*step).failure;
                else if (step->kind == ScriptStep::Kind::kPress || step->kind == ScriptStep::Kind::kHold)
                    press(step->target, step->kind == ScriptStep::Kind::kHold);
            }
            break;
        }
    }
    RunLoop::main().runUntilIdle();
}

bool TerminalFrontEnd::answerQuestion(const Key& key) {
    using Kind = Key::Kind;
    // A picture may be taken whatever is on top.
    if (key.kind == Kind::kScreenshot)
        return false;
    UIView* root = host.window();
    // An alert with a text field takes what is typed; Enter confirms with
    // its first button after cancel, Escape cancels.
    if (UITextField* field = ScreenPrompts::topmostField()) {
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        UIAlertView* alert = alerts.back().get();
        bool done = true;
        if (key.kind == Kind::kCharacter)
            done = ScreenPrompts::typeText(std::string(1, key.character));
        else if (key.kind == Kind::kBackspace)
            done = (field->isEditing() || field->becomeFirstResponder()) && field->deleteBackward();
        else if (key.kind == Kind::kEnter)
            done = alert->tapButton(alert->firstOtherButtonIndex());
        else if (key.kind == Kind::kEscape)
            done = alert->tapButton(alert->cancelButtonIndex());
        if (!done)
            status = "the text field takes no such key";
        return true;
    }
    const std::size_t questions = ScreenPrompts::questionCount(root);
    if (questions == 0) {
        rowCursor = 0;
        return false;
    }
    std::vector<ScreenPrompts::Prompt> prompts = ScreenPrompts::visible(root);
    const ScreenPrompts::Prompt* top = nullptr;
    for (const ScreenPrompts::Prompt& prompt : prompts)
        if (prompt.kind == ScreenPrompts::Prompt::Kind::kAlert || prompt.kind == ScreenPrompts::Prompt::Kind::kSheet ||
            prompt.kind == ScreenPrompts::Prompt::Kind::kModal)
            top = &prompt;
    const bool isAlertOrSheet = !UIAlertView::visibleAlerts().empty() || !UIActionSheet::visibleSheets().empty();
    // The rows of a modal list: the arrows move, Enter picks.
    if (!isAlertOrSheet && top && !top->rows.empty()) {
        const long rows = static_cast<long>(top->rows.size());
        rowCursor = std::clamp(rowCursor, 0L, rows - 1);
        if (key.kind == Kind::kUp || key.kind == Kind::kDown) {
            rowCursor = std::clamp(rowCursor + (key.kind == Kind::kUp ? -1 : 1), 0L, rows - 1);
            return true;
        }
        if (key.kind == Kind::kEnter) {
            long picked = rowCursor;
            rowCursor = 0;
            if (!ScreenPrompts::pickRow(picked, root))
                status = "no such row";
            return true;
        }
    }
    if (key.kind == Kind::kCharacter) {
        long button = key.character >= '0' && key.character <= '9' ? key.character - '0' : -1;
        if (!ScreenPrompts::tapTopmost(button, root))
            status = "no such button";
        rowCursor = 0;
        return true;
    }
    // A modal controller covers the app: nothing under it takes keys.
    if (!isAlertOrSheet) {
        status = "answer the screen on top first";
        return true;
    }
    return false;
}

void TerminalFrontEnd::handleTyping() {
    status.clear();
    const std::size_t i = position;
    const char c = input[i];
    if (c == '\x1b' && i + 1 < input.size() && (input[i + 1] == '[' || input[i + 1] == 'O')) {
        std::size_t end = i + 2;
        while (end < input.size() && !(input[end] >= '@' && input[end] <= '~'))
            ++end;
        position = std::min(end + 1, input.size());
        return;
    }
    ++position;
    if (c == '\x04') {
        quit();
        return;
    }
    if (c == kScreenshotKey) {
        screenshot();
        return;
    }
    if (c == '\r' || c == '\n' || c == '\x1b') {
        if (std::optional<std::string> target = host.pressTargetWhileTyping(c != '\x1b'))
            press(*target, false);
    } else if (c == '\t' || c == '\x7f' || c == '\b') {
        host.typingKey(c == '\b' ? '\x7f' : c);
    } else if (static_cast<unsigned char>(c) >= 0x20) {
        // A run of text is typed at once.
        while (position < input.size() && static_cast<unsigned char>(input[position]) >= 0x20 &&
               input[position] != '\x7f')
            ++position;
        host.type(input.substr(i, position - i));
    }
    RunLoop::main().runUntilIdle();
}

void TerminalFrontEnd::press(const std::string& target, bool held) {
    UIWindow* window = host.window();
    std::optional<CGPoint> point = host.pointFor(target);
    if (!window || !point) {
        status = "no " + target + " on screen";
        return;
    }
    RunLoop& loop = RunLoop::main();
    if (!held) {
        // A question the lift asks runs the loop nested; the keys typed
        // after this one may answer it there.
        TouchScreen screen(window);
        Ref<UITouch> finger = screen.touchDown(*point);
        loop.runUntilIdle();
        screen.touchUp(finger.get());
        return;
    }
    // Held before the loop turns, so that keys typed meanwhile wait.
    heldScreen = std::make_unique<TouchScreen>(window);
    heldFinger = heldScreen->touchDown(*point);
    status = "holding " + target;
    std::weak_ptr<TerminalFrontEnd*> token = self;
    holdTimer = loop.scheduleTimer(kHoldTime, 0, nullptr, [token] {
        std::shared_ptr<TerminalFrontEnd*> alive = token.lock();
        if (!alive)
            return;
        TerminalFrontEnd& terminal = **alive;
        terminal.holdTimer = 0;
        terminal.release();
        RunLoop::main().runUntilIdle();
        terminal.redraw();
    });
    loop.runUntilIdle();
}

void TerminalFrontEnd::release() {
    std::unique_ptr<TouchScreen> screen = std::move(heldScreen);
    Ref<UITouch> finger = std::move(heldFinger);
    if (screen && finger)
        screen->touchUp(finger.get());
    status.clear();
}

void TerminalFrontEnd::screenshot() {
    std::string path = pngPath;
    if (path.empty()) {
        // Numbered, in a folder of the device root: a screenshot never
        // overwrites another, nor lands in the folder the program was run from.
        std::error_code error;
        std::filesystem::create_directories(DevicePaths::map(kScreenshotFolder), error);
        for (int number = 1; path.empty() || std::filesystem::exists(path); ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "/screen-%03d.png", number);
            path = DevicePaths::map(std::string(kScreenshotFolder) + name);
        }
    }
    status = renderViewToPNG(host.window(), path) ? "screen written to " + path : "could not write " + path;
}

void TerminalFrontEnd::redraw() {
    std::unique_ptr<ScreenSnapshot> shot = host.capture(0, 0);
    long first = std::max(0L, shot->focusRow().value_or(0) - kListRows / 2);
    shot = host.capture(first, kListRows);
    std::string text = render(*shot, status);
    if (text == drawn)
        return;
    drawn = text;
    std::fwrite(text.data(), 1, text.size(), output);
    std::fflush(output);
}
