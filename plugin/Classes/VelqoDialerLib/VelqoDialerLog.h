#pragma once
// The plug-in's own log. Nothing on the device reads it, so it goes to no
// file and no console: the lines are kept in memory, the latest
// kMaximumLines of them, for a test host to print. The installer writes
// what it installs here, in order.

#include <cstddef>
#include <string>
#include <vector>

class VelqoDialerLog {
public:
    static constexpr std::size_t kMaximumLines = 1000;

    static void write(const std::string& line);
    // The kept lines, oldest first.
    static std::vector<std::string> lines();
};

// The kept lines joined by newlines, each line ended by one; for a host that
// finds this library by name (dlsym). Valid until the next call.
extern "C" const char* VelqoDialerLogText();
