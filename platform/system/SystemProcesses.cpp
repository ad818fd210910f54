#include "system/SystemProcesses.h"

#include <mutex>

#include "system/SystemLog.h"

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
    const std::string request = "killall " + processName;
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        records().push_back(request);
    }
    SystemLog::append(request);
}

std::vector<std::string> SystemProcesses::recordedKills() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return records();
}

void SystemProcesses::resetRecorded() {
    std::lock_guard<std::mutex> lock(recordMutex());
    records().clear();
}
