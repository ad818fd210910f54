/*
 * Formats printf-style timing lines for one shared logger and renders its date-keyed map as
 * dictionary text or as an HTML table. The map sorts by date, so both renderings list the oldest
 * entry first.
 */
#include "Logger.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

Logger* Logger::sharedLogger() {
    // Built and initialised once, on the first call; the static reference keeps the object alive
    // behind the raw pointer handed out.
    static Ref<Logger> shared = [] {
        Ref<Logger> log = make<Logger>();
        log->init();
        return log;
    }();
    return shared.get();
}

Logger* Logger::init() {
    lines.clear();
    return this;
}

void Logger::writeToLog(const std::string&) {}

void Logger::clearLog() { lines.clear(); }

std::string Logger::description() const {
    std::string text = "{\n";
    for (const auto& [date, line] : lines)
        text += "    \"" + NSDate(date).utcText() + "\" = \"" + line + "\";\n";
    return text + "}";
}

std::string Logger::toHTMLTable() const {
    std::string html = "<TABLE cellspacing=2px style=\"border: 1px solid black\">";
    int row = 1;
    for (const auto& [date, line] : lines) {
        // The medium time style, without a date.
        const std::time_t whole = static_cast<std::time_t>(std::floor(NSDate(date).timeIntervalSince1970()));
        std::tm utc{};
        gmtime_r(&whole, &utc);
        char time[32];
        // Twelve-hour clock in UTC: hour 0 prints as 12 AM, hour 12 as 12 PM and hour 15 as 3 PM.
        std::snprintf(time, sizeof time, "%d:%02d:%02d %s", utc.tm_hour % 12 == 0 ? 12 : utc.tm_hour % 12, utc.tm_min,
                      utc.tm_sec, utc.tm_hour < 12 ? "AM" : "PM");
        html += "<TR><TD style=\"border: 1px dashed black\" bgcolor='blue'>" + std::to_string(row++) +
                "</TD><TD  style=\"border: 1px dashed black\" bgcolor=\"#00ff00\">" + time +
                "</TD><TD style=\"border: 1px dashed black\" bgcolor=\"#00ff00\">" + line + "</TD></TR>";
    }
    return html + "</TABLE>";
}

void writeTimingLine(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Logger::sharedLogger()->writeToLog(line);
}
