#pragma once
// Runs a program in a terminal of its own (a pseudo-terminal), the way a
// person runs the interactive front end: the test types keys and reads what
// the program drew, waiting for a text to appear rather than for a time.

#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class TerminalSession {
public:
    // Starts the program with its arguments (no shell) in a terminal of
    // that many columns and rows.
    explicit TerminalSession(const std::vector<std::string>& argv, unsigned short columns = 160,
                             unsigned short rows = 60) {
        struct winsize size {};
        size.ws_row = rows;
        size.ws_col = columns;
        child = ::forkpty(&terminal, nullptr, nullptr, &size);
        if (child == 0) {
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~TerminalSession() {
        if (child > 0 && !exited) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (terminal >= 0)
            ::close(terminal);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool started() const { return child > 0; }
    // Types the keys, reading what the program draws meanwhile: a long paste
    // fills the terminal's buffers both ways, and a program that cannot draw
    // stops reading keys. Gives up when the program ends or after `limit`.
    void type(const std::string& keys, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        std::size_t sent = 0;
        while (terminal >= 0 && sent < keys.size() && std::chrono::steady_clock::now() < giveUp) {
            struct pollfd both {terminal, POLLIN | POLLOUT, 0};
            if (::poll(&both, 1, 100) <= 0)
                continue;
            if (both.revents & POLLIN) {
                char buffer[4096];
                ssize_t n = ::read(terminal, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (both.revents & POLLOUT) {
                ssize_t n = ::write(terminal, keys.data() + sent, std::min<std::size_t>(keys.size() - sent, 1024));
                if (n <= 0)
                    return;
                sent += static_cast<std::size_t>(n);
            } else {
                return;
            }
        }
    }
    // The terminal takes a new size, as when its window is resized.
    void resize(unsigned short columns, unsigned short rows) {
        struct winsize size {};
        size.ws_row = rows;
        size.ws_col = columns;
        ::ioctl(terminal, TIOCSWINSZ, &size);
    }

    // Sends the program a signal, as `kill` from another terminal does.
    void signal(int number) { ::kill(child, number); }
    // Closes the terminal as closing its window does: the kernel hangs up
    // the program's side. What was read until then stays in drawn().
    void hangUp() {
        if (terminal >= 0)
            ::close(terminal);
        terminal = -1;
    }

    // Reads until the drawing holds `text` after what was read before this
    // call, the program ends, or `limit` passes; whether the text came.
    bool waitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const std::size_t from = output.size();
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (output.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > giveUp || !readSome(giveUp))
                return output.find(text, from) != std::string::npos;
        }
        return true;
    }
    // Reads to the program's end; its exit status, -1 when it did not end within the limit.
    int waitForExit(std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (readSome(giveUp)) {
        }
        int status = 0;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                killed = WIFSIGNALED(status);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            struct pollfd none {-1, 0, 0};
            ::poll(&none, 0, 10);
        }
        return -1;
    }
    // Whether the program that ended was ended by a signal, rather than
    // leaving by itself (with 128 + the signal's number, say).
    bool killedBySignal() const { return killed; }
    const std::string& drawn() const { return output; }
    // The whole screen drawn first after this call with `text` in it, from
    // its "cursor home" to its "erase below"; empty when none came within
    // `limit`.
    std::string waitForScreenWith(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const std::size_t from = output.size();
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        if (!waitFor(text, limit))
            return "";
        const std::size_t at = output.find(text, from);
        while (output.find("\x1b[J", at) == std::string::npos)
            if (!readSome(giveUp))
                return "";
        const std::size_t start = output.rfind("\x1b[H", at);
        if (start == std::string::npos)
            return "";
        return output.substr(start, output.find("\x1b[J", at) - start);
    }
    // The lines of a screen (each ends in "erase to the end of the line"
    // and a line end, which the terminal hands on as "\r\r\n": it puts a
    // return before each line feed).
    static std::vector<std::string> linesOf(const std::string& screen) {
        std::vector<std::string> lines;
        const std::string end = "\x1b[K";
        std::size_t at = screen.rfind("\x1b[H") == std::string::npos ? 0 : screen.rfind("\x1b[H") + 3;
        for (std::size_t next; (next = screen.find(end, at)) != std::string::npos;) {
            lines.push_back(screen.substr(at, next - at));
            at = next + end.size();
            while (at < screen.size() && screen[at] == '\r')
                ++at;
            if (at < screen.size() && screen[at] == '\n')
                ++at;
        }
        return lines;
    }
    // How many characters a line shows: escapes show none, a UTF-8
    // character one.
    static std::size_t shownWidth(const std::string& line) {
        std::size_t shown = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                if (++i < line.size() && line[i] == '[')
                    while (++i < line.size() && !(line[i] >= '@' && line[i] <= '~')) {
                    }
                continue;
            }
            shown += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        }
        return shown;
    }

    // The first control character in what a front end drew that is not
    // one of its own sequences, described with what follows it; empty when
    // there is none. Its own: the marks, reverse video, dim, resets, cursor
    // home, the erasures, the cursor hidden and the screen cleared as it
    // starts, the cursor shown as it ends; line ends. Escapes, C0 and DEL,
    // the C1 controls U+0080-U+009F and bytes that are no UTF-8 are foreign.
    static std::string foreignControl(const std::string& drawn) {
        static const char* const kOwn[] = {"\x1b[1;4m", "\x1b[22;24m", "\x1b[7m", "\x1b[27m", "\x1b[2m",
                                           "\x1b[22m",  "\x1b[0m",     "\x1b[H",  "\x1b[K",  "\x1b[J",
                                           "\x1b[?25l\x1b[2J", "\x1b[?25h"};
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(drawn[i]); };
        for (std::size_t i = 0; i < drawn.size();) {
            const unsigned char c = at(i);
            if (c == '\x1b') {
                const std::size_t before = i;
                for (const char* own : kOwn)
                    if (drawn.compare(i, std::char_traits<char>::length(own), own) == 0) {
                        i += std::char_traits<char>::length(own);
                        break;
                    }
                if (i != before)
                    continue;
            }
            const std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                              : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            bool wellFormed = length > 0 && i + length <= drawn.size();
            for (std::size_t k = 1; wellFormed && k < length; ++k)
                wellFormed = (at(i + k) & 0xC0) == 0x80;
            const bool control = (c < 0x20 && c != '\r' && c != '\n') || c == 0x7F || (c == 0xC2 && wellFormed && at(i + 1) <= 0x9F);
            if (!wellFormed || control)
                return "byte " + std::to_string(c) + " at " + std::to_string(i) + " before: " + drawn.substr(i + 1, 24);
            i += length;
        }
        return "";
    }

private:
    // False at the end of the output or past the deadline.
    bool readSome(std::chrono::steady_clock::time_point giveUp) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0 || terminal < 0)
            return false;
        struct pollfd input {terminal, POLLIN, 0};
        if (::poll(&input, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int terminal = -1;
    pid_t child = -1;
    bool exited = false;
    bool killed = false;
    std::string output;
};
