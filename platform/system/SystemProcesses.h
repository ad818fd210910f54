#pragma once
// Requests to end other programs.
//
// Nothing here runs a shell or ends a real process: a request is written to
// the system log as one line "killall <name>" and kept in a list that tests
// read. Safe to call from any thread.

#include <string>
#include <vector>

class SystemProcesses {
public:
    // Asks for every process of that name to end.
    static void killAll(const std::string& processName);

    // The requests made so far, oldest first ("killall <name>").
    static std::vector<std::string> recordedKills();
    static void resetRecorded();
};
