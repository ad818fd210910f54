/*
 * Answers identity changes from a settable flag and records them. setuid and setgid both go
 * through request, which shares one locked State with the test controls.
 */
#include "system/SystemPrivileges.h"

#include <mutex>

#include "system/SystemLog.h"

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> requests;
    bool granted = true;
};

State& state() {
    static State s;
    return s;
}

int request(const std::string& what) {
    bool granted;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().requests.push_back(what);
        // Copied under the lock, so the logged line and the result agree even if setGranted runs
        // meanwhile.
        granted = state().granted;
    }
    // A refused setuid(0) is logged as "setuid 0 (refused)", but listed as "setuid 0".
    SystemLog::append(what + (granted ? "" : " (refused)"));
    return granted ? 0 : -1;
}

}  // namespace

int SystemPrivileges::setuid(unsigned id) {
    return request("setuid " + std::to_string(id));
}

int SystemPrivileges::setgid(unsigned id) {
    return request("setgid " + std::to_string(id));
}

std::vector<std::string> SystemPrivileges::recordedRequests() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().requests;
}

void SystemPrivileges::resetRecorded() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().requests.clear();
    state().granted = true;
}

void SystemPrivileges::setGranted(bool granted) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().granted = granted;
}
