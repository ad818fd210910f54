#include "system/SystemProcesses.h"

#include <mutex>

#include "foundation/NSLog.h"

namespace {

std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& records() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void SystemProcesses::killAll(const std::string& processName) {
    std::string line = "killall " + processName;
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        records().push_back(line);
    }
    NSLog(line);
}

std::vector<std::string> SystemProcesses::recordedKills() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return records();
}

void SystemProcesses::resetRecorded() {
    std::lock_guard<std::mutex> lock(recordMutex());
    records().clear();
}
