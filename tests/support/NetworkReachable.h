#pragma once
// A device root with a network, for tests that speak to a loopback server:
// without one every request fails at once, before any socket is opened.

#include <string>

#include "platform/TempRoot.h"
#include "systemconfiguration/SCNetworkReachability.h"

[[nodiscard]] inline bool setNetworkReachable(const TempRoot& root) {
    return root.write(SCNetworkReachability::kSettingsPath,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                      "<key>Reachable</key><true/></dict></plist>");
}
