#pragma once
// Requests to change the process's user and group identity (setuid,
// setgid). The identity never changes here: each request is recorded in the
// system log and the in-memory list, and answered with the result the device
// gives (0 when the program is installed with the right, which is the
// default; tests set a refusal).

#include <string>
#include <vector>

class SystemPrivileges {
public:
    // 0 on success, -1 when refused; as the C library answers.
    static int setuid(unsigned id);
    static int setgid(unsigned id);

    // "setuid 0", "setgid 0", oldest first.
    static std::vector<std::string> recordedRequests();
    // Forgets the requests and grants again.
    static void resetRecorded();
    // Whether later requests are granted.
    static void setGranted(bool granted);
};
