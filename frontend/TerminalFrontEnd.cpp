#include "frontend/TerminalFrontEnd.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "foundation/DevicePaths.h"
#include "frontend/ScreenPrompts.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

constexpr const char* kLineEnd = "\x1b[K\r\n";

// The terminal's settings before raw mode, for the signal handler too.
struct termios savedSettings;
volatile std::sig_atomic_t rawModeOn = 0;

void restoreTerminal() {
    if (!rawModeOn)
        return;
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
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            ::sigaction(signal, &action, nullptr);
        // TCSANOW, not TCSAFLUSH: keys typed while the app was starting stay
        // in the input, to be delivered once it is up.
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
            rawModeOn = 1;
        std::atexit(restoreTerminal);
        std::fputs("\x1b[?25l\x1b[2J", stdout);
        std::fflush(stdout);
    }
    ~RawTerminal() { restoreTerminal(); }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
};

}  // namespace

std::string TerminalFrontEnd::pad(const std::string& text, std::size_t width) {
    std::size_t shown = 0;
    for (unsigned char c : text)
        shown += (c & 0xC0) != 0x80;
    return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

std::string TerminalFrontEnd::helpLine() const { return helpLineFor(host); }

std::string TerminalFrontEnd::helpLineFor(const FrontEndHost& host) {
    return host.keysHelp() + " | Alt+key or h key: hold 1 s | with a question: 0-9 taps its button | x callout | "
                             "p PNG | q quit";
}

std::vector<TerminalFrontEnd::Key> TerminalFrontEnd::decode(const std::string& bytes, bool& holdNext, Mode mode) {
    using Kind = Key::Kind;
    std::vector<Key> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        bool held = holdNext;
        holdNext = false;
        if (c == '\x1b' && i + 2 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            // An arrow key; other sequences are skipped to their final byte.
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                ++end;
            if (end < bytes.size() && end == i + 2 && (bytes[end] == 'A' || bytes[end] == 'B'))
                keys.push_back({bytes[end] == 'A' ? Kind::kUp : Kind::kDown});
            i = end;
            continue;
        }
        if (c == '\x1b' && mode == Mode::kTyping) {
            // Escape cancels what is being typed into.
            keys.push_back({Kind::kEscape});
            continue;
        }
        if (c == '\x1b') {
            // Alt with a key comes as Escape and the key: the key held. An
            // Escape alone is dropped.
            holdNext = i + 1 < bytes.size();
            continue;
        }
        if (mode == Mode::kTyping && c >= ' ' && c < 0x7F) {
            keys.push_back({Kind::kCharacter, c});
            continue;
        }
        if (c == '\r' || c == '\n')
            keys.push_back({Kind::kEnter});
        else if (c == 0x7F || c == '\b')
            keys.push_back({Kind::kBackspace, 0, held});
        else if (c == 'h' || c == 'H')
            holdNext = true;
        else if (c == 'x' || c == 'X')
            keys.push_back({Kind::kCallout});
        else if (c == 'p' || c == 'P')
            keys.push_back({Kind::kScreenshot});
        else if (c == 'q' || c == 'Q' || c == '\x04')
            keys.push_back({Kind::kQuit});
        else if (c > ' ' && c < 0x7F)
            keys.push_back({Kind::kCharacter, c, held});
    }
    return keys;
}

std::string TerminalFrontEnd::render(const ScreenSnapshot& shot, const std::string& status) const {
    std::string out = "\x1b[H";
    const auto line = [&out](const std::string& text) { out += text + kLineEnd; };
    line(std::string(kReverse) + " " + host.title() + " " + kReverseOff);
    line("");
    for (const std::string& text : shot.hostTerminalLines())
        line(text);
    for (const ScreenPrompts::Prompt& prompt : shot.prompts) {
        std::string kind = ScreenPrompts::kindName(prompt.kind);
        kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
        std::string text = ScreenSnapshot::promptLine(prompt);
        if (prompt.kind == ScreenPrompts::Prompt::Kind::kBubble)
            text += std::string(kDim) + "  (a key on the pad takes it away)" + kReset;
        line("  " + pad(kind, 9) + text);
        if (prompt.hasField)
            line("           [" + (prompt.field.empty() ? std::string(kDim) + prompt.placeholder + kReset : prompt.field) +
                 "_]  " + kDim + "type, Enter confirms, Esc cancels" + kReset);
        // The list around the cursor, as much as fits.
        const long rows = static_cast<long>(prompt.rows.size());
        const long cursor = std::clamp(rowCursor, 0L, std::max(0L, rows - 1));
        const long first = std::max(0L, std::min(cursor - kListRows / 2, rows - kListRows));
        for (long i = first; i < rows && i < first + kListRows; ++i) {
            const bool here = prompt.kind == ScreenPrompts::Prompt::Kind::kModal && i == cursor;
            line(std::string(here ? "         > " + std::string(kReverse) : "           ") +
                 prompt.rows[static_cast<std::size_t>(i)] + (here ? kReverseOff : ""));
        }
        if (rows > 0)
            line(std::string(kDim) + "           " + std::to_string(cursor + 1) + " of " + std::to_string(rows) +
                 "  arrows move, Enter picks" + kReset);
    }
    for (const std::string& url : shot.openedURLs)
        line("  Opened   " + url);
    line("");
    line(std::string(kDim) + helpLine() + kReset);
    line(status);
    out += "\x1b[J";
    return out;
}

TerminalFrontEnd::TerminalFrontEnd(FrontEndHost& host, std::string pngPath, std::string status)
    : host(host), pngPath(std::move(pngPath)), status(std::move(status)) {}

int TerminalFrontEnd::run() {
    RawTerminal terminal;
    RunLoop& loop = RunLoop::main();
    // What the app armed while it launched (the plug-in's search comes on a
    // moment after the dialer shows) runs before any key reaches it.
    readyAt = std::min(loop.lastOneShotDeadline().value_or(loop.now()), loop.now() + kLaunchLimit);
    redraw();
    pollTimer = loop.scheduleTimer(kPollInterval, kPollInterval, nullptr, [this] { poll(); });
    loop.runUntil([this] { return quitting; });
    loop.cancelTimer(pollTimer);
    if (heldFinger)
        release();
    return 0;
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

void TerminalFrontEnd::poll() {
    struct pollfd input {STDIN_FILENO, POLLIN, 0};
    std::string bytes;
    while (::poll(&input, 1, 0) > 0) {
        if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            quitting = true;
            break;
        }
        char buffer[64];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            quitting = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (quitting) {
        RunLoop::main().stop();
        return;
    }
    if (!ScreenPrompts::topmostField() && host.takesTyping() && !heldFinger && early.empty()) {
        RunLoop::main().post([this, bytes] { handleTyping(bytes); });
        redraw();
        return;
    }
    const Mode mode = ScreenPrompts::topmostField() ? Mode::kTyping : Mode::kKeys;
    for (const Key& key : decode(bytes, holdNext, mode))
        early.push_back(key);

    // Keys typed while the app starts wait until its screen is up, then
    // come in the order typed. Each key is a task of its own: one that asks
    // a question runs the loop nested, and the keys after it (its answer)
    // must still get through.
    if (isReady()) {
        for (const Key& key : early)
            RunLoop::main().post([this, key] { handle(key); });
        early.clear();
    } else if (!early.empty()) {
        status = "starting...";
    }
    redraw();
}

void TerminalFrontEnd::handle(const Key& key) {
    using Kind = Key::Kind;
    if (heldFinger || pressing) {
        waiting.push_back(key);
        return;
    }
    if (key.kind == Kind::kQuit) {
        quitting = true;
        RunLoop::main().stop();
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
                    host.perform(*step);
                else if (step->kind == ScriptStep::Kind::kPress || step->kind == ScriptStep::Kind::kHold)
                    press(step->target, step->kind == ScriptStep::Kind::kHold);
            }
            break;
        }
    }
    RunLoop::main().runUntilIdle();
    redraw();
}

bool TerminalFrontEnd::answerQuestion(const Key& key) {
    using Kind = Key::Kind;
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
    if (!isAlertOrSheet && key.kind != Kind::kScreenshot) {
        status = "answer the screen on top first";
        return true;
    }
    return false;
}

void TerminalFrontEnd::handleTyping(const std::string& bytes) {
    status.clear();
    std::string text;
    const auto flush = [&] {
        if (!text.empty())
            host.type(text);
        text.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b' && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                ++end;
            i = end;
            continue;
        }
        if (c == '\x04') {
            quitting = true;
            RunLoop::main().stop();
            return;
        }
        if (c == '\r' || c == '\n' || c == '\x1b') {
            flush();
            if (std::optional<std::string> target = host.pressTargetWhileTyping(c != '\x1b'))
                press(*target, false);
        } else if (c == '\t' || c == '\x7f' || c == '\b') {
            flush();
            host.typingKey(c == '\b' ? '\x7f' : c);
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            text += c;
        }
    }
    flush();
    RunLoop::main().runUntilIdle();
    redraw();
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
        // The press's own screen: the keys that run while the loop turns
        // below press on theirs.
        // Keys that come while the finger is down wait for it to lift; a
        // question the lift asks runs the loop nested, and they may answer it.
        TouchScreen screen(window);
        Ref<UITouch> finger = screen.touchDown(*point);
        pressing = true;
        loop.runUntilIdle();
        pressing = false;
        deliverWaiting();
        screen.touchUp(finger.get());
        return;
    }
    // Held before the loop turns, so that keys typed meanwhile wait.
    heldScreen = std::make_unique<TouchScreen>(window);
    heldFinger = heldScreen->touchDown(*point);
    status = "holding " + target;
    loop.scheduleTimer(kHoldTime, 0, nullptr, [this] {
        release();
        RunLoop::main().runUntilIdle();
        redraw();
    });
    loop.runUntilIdle();
}

void TerminalFrontEnd::release() {
    std::unique_ptr<TouchScreen> screen = std::move(heldScreen);
    Ref<UITouch> finger = std::move(heldFinger);
    if (screen && finger)
        screen->touchUp(finger.get());
    status.clear();
    deliverWaiting();
}

void TerminalFrontEnd::deliverWaiting() {
    while (!waiting.empty()) {
        Key key = waiting.front();
        waiting.pop_front();
        RunLoop::main().post([this, key] { handle(key); });
    }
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
