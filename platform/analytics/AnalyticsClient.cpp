#include "analytics/AnalyticsClient.h"

#include "foundation/NSLog.h"

namespace {

struct State {
    bool started = false;
    std::vector<std::string> events;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void AnalyticsClient::startSession(const std::string& applicationKey) {
    state().started = true;
    NSLog("Analytics session started%s", applicationKey.empty() ? " without an application key" : "");
}

bool AnalyticsClient::isSessionStarted() { return state().started; }

void AnalyticsClient::logEvent(const std::string& name) {
    state().events.push_back(name);
    NSLog("Analytics event: %s", name.c_str());
}

std::vector<std::string> AnalyticsClient::loggedEvents() { return state().events; }

void AnalyticsClient::resetForTesting() { state() = State{}; }
