/*
 * Keeps the log lines in a bounded queue behind one mutex and hands them out as a copied vector or
 * as a single C string.
 */
#include "VelqoDialerLog.h"

#include <deque>
#include <mutex>

namespace {

std::mutex& logMutex() {
    // Made on first use, so the load-time initialiser can log whatever the order of static
    // initialisation.
    static std::mutex mutex;
    return mutex;
}

std::deque<std::string>& keptLines() {
    // Never destroyed: the plug-in's code may still log while the process exits.
    static auto* lines = new std::deque<std::string>;
    return *lines;
}

}  // namespace

void VelqoDialerLog::write(const std::string& line) {
    std::lock_guard lock(logMutex());
    std::deque<std::string>& lines = keptLines();
    lines.push_back(line);
    // The new line goes in first: the 1001st pushes out the oldest.
    while (lines.size() > kMaximumLines)
        lines.pop_front();
}

std::vector<std::string> VelqoDialerLog::lines() {
    std::lock_guard lock(logMutex());
    return {keptLines().begin(), keptLines().end()};
}

extern "C" __attribute__((visibility("default"))) const char* VelqoDialerLogText() {
    // Static so that the returned pointer outlives the call; the next call rewrites it.
    static std::string text;
    text.clear();
    for (const std::string& line : VelqoDialerLog::lines())
        text += line + "\n";
    return text.c_str();
}
