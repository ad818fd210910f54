#pragma once
// The process log.
//
// Programs log to standard error by default; the settings app points the log
// at the system log file, and tests capture it. Each line reaches the handler
// without the time and program prefix, which only the default handler adds.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// printf-style; the format must be a literal. Pass text from elsewhere through
// "%s" or the std::string overload, never as the format.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLog(const std::string& text);

using NSLogHandler = std::function<void(const std::string& line)>;

// Installs the handler that receives every line and returns the previous one.
// An empty handler restores the default (standard error). Handlers run one at
// a time and must not log themselves.
NSLogHandler setNSLogHandler(NSLogHandler handler);

// A handler that appends each line, with the time and program prefix, to a
// host file (the stand-in's system log).
NSLogHandler NSLogFileHandler(const std::string& hostPath);

// Collects the log lines while it lives; the previous handler is back when it
// goes. For tests.
class NSLogCapture {
public:
    NSLogCapture();
    ~NSLogCapture();
    NSLogCapture(const NSLogCapture&) = delete;
    NSLogCapture& operator=(const NSLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether any captured line contains the text.
    bool contains(std::string_view text) const;

private:
    struct Lines;
    std::shared_ptr<Lines> captured;
    NSLogHandler previous;
};
