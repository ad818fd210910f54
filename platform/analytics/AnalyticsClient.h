#pragma once
// The analytics client: a session started with the application's key, then
// named events.
//
// Nothing leaves this machine: every event is kept in a list that tests
// read and is written to the log ("Analytics event: NAME"), so the front
// ends show it. The key is never logged. An event before the session starts
// is kept and logged too, as the client queues it on the device. Main
// thread only.

#include <string>
#include <vector>

class AnalyticsClient {
public:
    static void startSession(const std::string& applicationKey);
    static bool isSessionStarted();
    static void logEvent(const std::string& name);

    static std::vector<std::string> loggedEvents();
    static void resetForTesting();
};
