#pragma once
// Runs a program for a test, the way a person would from a shell, and gives
// back what it printed.

#include <cstdio>
#include <string>

// A text as one shell word (the tests' paths hold no quotes).
inline std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// The program's standard output; its standard error is dropped and its
// standard input is empty. `status` gets the exit status as pclose gives it.
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null </dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    int code = ::pclose(pipe);
    if (status)
        *status = code;
    return out;
}
