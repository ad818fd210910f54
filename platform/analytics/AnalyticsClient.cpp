/*
 * Keeps the session flag and the event names in one process-wide state that the static methods
 * share, without a lock.
 */
#include "analytics/AnalyticsClient.h"

#include "foundation/NSLog.h"

namespace {

struct AnalyticsState {
    bool started = false;
    std::vector<std::string> events;
};

AnalyticsState& analyticsState() {
    static AnalyticsState s;
    return s;
}

}  // namespace

void AnalyticsClient::startSession(const std::string& applicationKey) {
    analyticsState().started = true;
    NSLog("Analytics session started%s", applicationKey.empty() ? " without an application key" : "");
}

bool AnalyticsClient::isSessionStarted() { return analyticsState().started; }

void AnalyticsClient::logEvent(const std::string& name) {
    analyticsState().events.push_back(name);
    NSLog("Analytics event: %s", name.c_str());
}

std::vector<std::string> AnalyticsClient::loggedEvents() { return analyticsState().events; }

// Assigning a fresh state drops the flag and the events together, so a field added to
// AnalyticsState is reset here as well.
void AnalyticsClient::resetForTesting() { analyticsState() = AnalyticsState{}; }
