#include "systemconfiguration/SCNetworkReachability.h"

#include "foundation/NSFileManager.h"
#include "foundation/PreferenceValue.h"
#include "foundation/PropertyList.h"

std::optional<std::uint32_t> SCNetworkReachability::flagsForDefaultRoute() {
    if (!NSFileManager::fileExistsAtPath(kSettingsPath))
        return 0u;
    std::optional<PlistValue> file = PropertyList::readFile(kSettingsPath);
    if (!file || !file->dictionary())
        return std::nullopt;
    const std::pair<const char*, std::uint32_t> keys[] = {
        {"Reachable", kSCNetworkReachabilityFlagsReachable},
        {"ConnectionRequired", kSCNetworkReachabilityFlagsConnectionRequired},
        {"TransientConnection", kSCNetworkReachabilityFlagsTransientConnection},
        {"IsWWAN", kSCNetworkReachabilityFlagsIsWWAN},
    };
    std::uint32_t flags = 0;
    for (const auto& [key, flag] : keys) {
        if (PreferenceValue::readBool((*file)[key]).value_or(false))
            flags |= flag;
    }
    return flags;
}
