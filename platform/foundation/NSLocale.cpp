/*
 * Both lookups read the preferences file afresh on each call and fall back to a fixed default when
 * the key is missing, of another type or empty.
 */
#include "foundation/NSLocale.h"

#include "foundation/PropertyList.h"

namespace {

// A file that cannot be read gives a None value, so both callers index the result without a check
// of their own.
PlistValue globalPreferences() {
    auto root = PropertyList::readFile(NSLocale::kGlobalPreferencesPath);
    return root ? *root : PlistValue();
}

}  // namespace

std::vector<std::string> NSLocale::preferredLanguages() {
    std::vector<std::string> languages;
    const PlistValue preferences = globalPreferences();
    if (const PlistArray* list = preferences["AppleLanguages"].array()) {
        for (const PlistValue& item : *list) {
            if (const std::string* language = item.string(); language && !language->empty())
                languages.push_back(*language);
        }
    }
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

std::string NSLocale::currentLocaleIdentifier() {
    const PlistValue preferences = globalPreferences();
    const std::string* locale = preferences["AppleLocale"].string();
    return locale && !locale->empty() ? *locale : "en_US";
}
