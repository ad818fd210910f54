#pragma once
// The device's system log, "/var/log/syslog" below the device root: what
// the stand-in records of requests that would reach the real system
// (ending programs, privilege changes, notifications).

#include <string>

class SystemLog {
public:
    static constexpr const char* kPath = "/var/log/syslog";

    // Appends one line, with the time and program prefix.
    static void append(const std::string& line);
};
