#pragma once
// Network reachability, answered from the device root instead of the
// network: the property list kSettingsPath holds the booleans "Reachable",
// "ConnectionRequired", "TransientConnection" and "IsWWAN", which become the
// matching flags. A missing file means no network (no flags set); a file
// that exists but is no dictionary means the flags cannot be read.

#include <cstdint>
#include <optional>
#include <string>

enum SCNetworkReachabilityFlags : std::uint32_t {
    kSCNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

class SCNetworkReachability {
public:
    static constexpr const char* kSettingsPath = "/var/preferences/SystemConfiguration/NetworkReachability.plist";

    // The flags for the default route; nullopt when they cannot be read.
    [[nodiscard]] static std::optional<std::uint32_t> flagsForDefaultRoute();
};
