/*
 * Formats a line and hands it to the one installed handler, or to standard error when none is set.
 * One mutex guards both the handler and its calls, so lines from several threads do not mix and a
 * handler swap waits for a running delivery. NSLogCapture puts a handler over shared storage and
 * restores the former one in its destructor, so nested captures must end in the reverse order of
 * their creation.
 */
#include "foundation/NSLog.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <errno.h>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {

std::recursive_mutex& logMutex() {
    static auto* m = new std::recursive_mutex;  // outlives detached threads at exit
    return *m;
}

// Never freed, for the same reason as the mutex; read or swapped only with logMutex() held.
NSLogHandler& currentHandler() {
    static auto* handler = new NSLogHandler;
    return *handler;
}

// "2024-05-01 12:00:00.123 Program[pid] " as the device prints it.
std::string linePrefix() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%s.%03d %s[%d] ", stamp, static_cast<int>(millis),
                  program_invocation_short_name, static_cast<int>(getpid()));
    return prefix;
}

void deliver(const std::string& text) {
    std::lock_guard lock(logMutex());
    if (const NSLogHandler& handler = currentHandler())
        handler(text);
    else
        std::cerr << linePrefix() << text << std::endl;
}

}  // namespace

void NSLog(const char* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it uses up its argument list, hence the copy. A zero or
    // negative length leaves the text empty, and the empty line is still delivered.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // One byte more for the terminator vsnprintf writes, dropped again below: "abc" measures
        // 3, is written into 4 and ends at 3.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    deliver(text);
}

void NSLog(const std::string& text) { deliver(text); }

NSLogHandler setNSLogHandler(NSLogHandler handler) {
    std::lock_guard lock(logMutex());
    std::swap(currentHandler(), handler);
    return handler;
}

NSLogHandler NSLogFileHandler(const std::string& hostPath) {
    return [hostPath](const std::string& line) {
        std::ofstream out(hostPath, std::ios::app);
        if (out)
            out << linePrefix() << line << '\n';
    };
}

struct NSLogCapture::Lines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

NSLogCapture::NSLogCapture() : captured(std::make_shared<Lines>()) {
    // The handler shares ownership of the lines, so a copy of it that outlives the capture still
    // has valid storage to write to.
    previous = setNSLogHandler([lines = captured](const std::string& line) {
        std::lock_guard lock(lines->mutex);
        lines->lines.push_back(line);
    });
}

NSLogCapture::~NSLogCapture() { setNSLogHandler(std::move(previous)); }

std::vector<std::string> NSLogCapture::lines() const {
    std::lock_guard lock(captured->mutex);
    return captured->lines;
}

bool NSLogCapture::contains(std::string_view text) const {
    std::lock_guard lock(captured->mutex);
    for (const std::string& line : captured->lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
