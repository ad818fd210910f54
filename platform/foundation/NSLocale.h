#pragma once
// The device's language and region settings, read from the global
// preferences ("~/Library/Preferences/.GlobalPreferences.plist").

#include <string>
#include <vector>

class NSLocale {
public:
    static constexpr const char* kGlobalPreferencesPath =
        "~/Library/Preferences/.GlobalPreferences.plist";

    // "AppleLanguages", most preferred first; {"en"} when unset.
    static std::vector<std::string> preferredLanguages();

    // "AppleLocale", such as "he_IL"; "en_US" when unset.
    static std::string currentLocaleIdentifier();
};
