#pragma once
// Requests to end other programs ("killall <name>").
//
// Nothing is ended and no shell runs: each request is written to the device's
// system log ("/var/log/syslog" below the device root) and kept in an
// in-memory list, oldest first, which hosts print and tests read.

#include <string>
#include <vector>

class SystemProcesses {
public:
    // Records "killall <processName>".
    static void killAll(const std::string& processName);

    // The recorded requests ("killall MobilePhone", ...), oldest first.
    static std::vector<std::string> recordedKills();
    static void resetRecorded();
};
