#pragma once
// The timing log: slow operations of the photo favourites hand it a line
// with the seconds they took. It keeps nothing, so the log is always empty;
// the table and the description show that empty log. Main thread only.

#include <map>
#include <string>

#include "foundation/NSDate.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class Logger : public Object {
    OBJECT_CLASS(Logger, Object)
public:
    static Logger* sharedLogger();

    Logger* init();
    // Discards the line.
    void writeToLog(const std::string& line);
    void clearLog();
    // The entries in the platform's dictionary form ("{\n}" when empty).
    std::string description() const;
    // The entries as an HTML table, one row per entry.
    std::string toHTMLTable() const;

    const std::map<double, std::string>& logLines() const { return lines; }

private:
    // Date (seconds since the reference date) to text.
    std::map<double, std::string> lines;
};

// printf-style timing line for the shared log.
void writeTimingLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
