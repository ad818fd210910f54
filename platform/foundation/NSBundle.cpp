/*
 * Finds a bundle's localized texts and resource paths. Info.plist is read when the bundle is made;
 * the preferred localizations and the parsed string tables are worked out on first use and kept. A
 * lookup brings the device's languages and the folder names into one comparable form, gets an
 * ordered list of localizations from them, and tries the candidate paths in turn. The bundle's
 * mutex guards both caches and is not recursive, so code holding it must not call
 * preferredLocalizations() or table().
 */
#include "foundation/NSBundle.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLocale.h"
#include "foundation/NSLog.h"
#include "foundation/StringsFile.h"

namespace {

constexpr const char* kLprojSuffix = ".lproj";

// Changes only A to Z, so the result does not depend on the C locale and the bytes of non-ASCII
// UTF-8 letters stay as they are.
std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// English language names ("english", "hebrew") to their codes, as ICU names
// them; old localization folders use these names.
const std::map<std::string, std::string>& languageNames() {
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> m;
        for (const char* const* code = icu::Locale::getISOLanguages(); code && *code; ++code) {
            icu::UnicodeString display;
            icu::Locale(*code).getDisplayLanguage(icu::Locale::getEnglish(), display);
            std::string name;
            display.toUTF8String(name);
            name = lowerAscii(name);
            // ICU gives the code back when it has no name for a language; such an entry would be
            // of no use. When two codes share a name, emplace keeps the first.
            if (!name.empty() && name != lowerAscii(*code))
                m.emplace(name, *code);
        }
        return m;
    }();
    return names;
}

// A language identifier in one comparable form: lower case, "_" between
// parts, old names and withdrawn codes replaced by today's codes.
std::string canonicalLanguage(const std::string& id) {
    // "iw-IL" becomes "iw_il" and then "he_il"; "English" becomes "english" and then "en"; "en-US"
    // is no language name and ends as "en_us".
    std::string s = lowerAscii(id);
    std::replace(s.begin(), s.end(), '-', '_');
    const std::string language = s.substr(0, s.find('_'));
    // Without a "_" the language is the whole identifier and the rest is empty.
    const std::string rest = s.substr(language.size());
    static const std::map<std::string, std::string> withdrawn = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}};
    if (auto it = withdrawn.find(language); it != withdrawn.end())
        return it->second + rest;
    // Codes are two or three letters; only longer identifiers can be names
    // (this keeps "ga" Irish rather than the language named "Ga").
    if (s.size() > 3) {
        if (auto it = languageNames().find(s); it != languageNames().end())
            return it->second;
    }
    return s;
}

// Expects the canonical form, where "_" is the only separator: "he_il" gives "he".
std::string languageOf(const std::string& canonical) {
    return canonical.substr(0, canonical.find('_'));
}

// Refuses an empty name and one with ".." as a whole path component, which would lead out of the
// bundle folder. "a/../b" is refused, "a..b" is accepted.
bool isSafeName(const std::string& name) {
    if (name.empty())
        return false;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos)
            slash = name.size();
        if (name.compare(pos, slash - pos, "..") == 0 && slash - pos == 2)
            return false;
        pos = slash + 1;
    }
    return true;
}

std::mutex& mainBundleMutex() {
    static std::mutex m;
    return m;
}

Ref<NSBundle>& mainBundleStorage() {
    static Ref<NSBundle> bundle;
    return bundle;
}

}  // namespace

NSBundle::NSBundle(std::string devicePath, PlistDictionary infoDictionary)
    : path(std::move(devicePath)), info(std::move(infoDictionary)) {}

Ref<NSBundle> NSBundle::bundleWithPath(const std::string& devicePath) {
    if (devicePath.empty())
        return nullptr;
    bool isDirectory = false;
    // A plain file at the path is no bundle.
    if (!NSFileManager::fileExistsAtPath(devicePath, &isDirectory) || !isDirectory)
        return nullptr;
    std::string path = DevicePaths::expandTilde(devicePath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    PlistDictionary info;
    // An Info.plist whose top value is not a dictionary counts as unreadable too.
    if (auto root = PropertyList::readFile(path + "/Info.plist"); root && root->dictionary())
        info = *root->dictionary();
    return Ref<NSBundle>::adopt(new NSBundle(std::move(path), std::move(info)));
}

NSBundle* NSBundle::mainBundle() {
    std::lock_guard lock(mainBundleMutex());
    return mainBundleStorage().get();
}

void NSBundle::setMainBundle(Ref<NSBundle> bundle) {
    // Declared outside the locked block, so that the old bundle is released after the mutex is
    // free; its destruction then cannot run under the lock.
    Ref<NSBundle> previous;
    {
        std::lock_guard lock(mainBundleMutex());
        previous = std::exchange(mainBundleStorage(), std::move(bundle));
    }
}

std::string NSBundle::bundleIdentifier() const {
    auto it = info.find("CFBundleIdentifier");
    // A value that is not a string is treated like a missing one.
    const std::string* id = it == info.end() ? nullptr : it->second.string();
    return id ? *id : std::string();
}

std::string NSBundle::developmentLocalization() const {
    auto it = info.find("CFBundleDevelopmentRegion");
    const std::string* region = it == info.end() ? nullptr : it->second.string();
    return region ? *region : std::string();
}

std::vector<std::string> NSBundle::localizations() const {
    std::vector<std::string> names;
    const std::string suffix = kLprojSuffix;
    for (const std::string& entry : NSFileManager::contentsOfDirectoryAtPath(path)) {
        // The name must be longer than the suffix, so a folder called just ".lproj" does not give
        // an empty localization.
        if (entry.size() > suffix.size() &&
            entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
            bool isDirectory = false;
            if (NSFileManager::fileExistsAtPath(path + "/" + entry, &isDirectory) && isDirectory)
                names.push_back(entry.substr(0, entry.size() - suffix.size()));
        }
    }
    return names;
}

std::vector<std::string> NSBundle::preferredLocalizations() const {
    // Held for the whole computation, so that threads asking at the same time get one result. The
    // methods called below do not take this mutex.
    std::lock_guard lock(mutex);
    if (preferred)
        return *preferred;

    std::vector<std::string> available = localizations();
    const std::string development = developmentLocalization();
    // A bundle without localization folders counts as localized in its development region.
    if (available.empty() && !development.empty())
        available.push_back(development);

    std::vector<std::string> result;
    // Several device languages can lead to one folder: with only "English" there, both "en-US" and
    // "en-GB" choose it, and it is listed once.
    auto add = [&](const std::string& name) {
        if (std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(name);
    };
    for (const std::string& language : NSLocale::preferredLanguages()) {
        const std::string wanted = canonicalLanguage(language);
        // The same language and region first, then the same language.
        auto exact = std::find_if(available.begin(), available.end(), [&](const std::string& a) {
            return canonicalLanguage(a) == wanted;
        });
        if (exact != available.end()) {
            add(*exact);
            continue;
        }
        // Compares the language alone: a wanted "en_gb" takes "en" or "English", whichever is
        // listed first.
        auto close = std::find_if(available.begin(), available.end(), [&](const std::string& a) {
            return languageOf(canonicalLanguage(a)) == languageOf(wanted);
        });
        if (close != available.end())
            add(*close);
    }
    if (result.empty() && !available.empty()) {
        auto pick = [&](const std::string& language) {
            const std::string wanted = canonicalLanguage(language);
            return std::find_if(available.begin(), available.end(), [&](const std::string& a) {
                return canonicalLanguage(a) == wanted;
            });
        };
        // Compared in canonical form as well, so the region "English" finds a folder "en", and
        // "en" finds "English".
        auto it = development.empty() ? available.end() : pick(development);
        if (it == available.end())
            it = pick("en");
        add(it == available.end() ? available.front() : *it);
    }
    // Kept even when empty; later changes of the device's languages or of the folders do not reach
    // this bundle.
    preferred = result;
    return result;
}

// Adds the development region as the last resort. The comparison is by exact name, so "en" is
// still appended after "English"; that only adds another candidate path.
std::vector<std::string> NSBundle::searchLocalizations() const {
    std::vector<std::string> order = preferredLocalizations();
    const std::string development = developmentLocalization();
    if (!development.empty() && std::find(order.begin(), order.end(), development) == order.end())
        order.push_back(development);
    return order;
}

// Gives the parsed table of a file, or null when it cannot be read or parsed. The mutex is free
// while the file is read, so a slow file does not hold up lookups in other tables.
std::shared_ptr<const NSBundle::Table> NSBundle::table(const std::string& devicePath) const {
    {
        std::lock_guard lock(mutex);
        if (auto it = tables.find(devicePath); it != tables.end())
            return it->second;
    }
    std::shared_ptr<const Table> parsed;
    // A string table is held to the budget of the property lists it may be.
    bool tooLarge = false;
    if (auto bytes = NSFileManager::contentsAtPath(devicePath, PropertyList::kMaxBytes, &tooLarge)) {
        if (auto t = StringsFile::parse(*bytes))
            parsed = std::make_shared<const Table>(std::move(*t));
    }
    if (tooLarge)
        NSLog("String table %s refused: larger than %llu bytes", devicePath.c_str(),
              static_cast<unsigned long long>(PropertyList::kMaxBytes));
    std::lock_guard lock(mutex);
    // Two threads may parse the same file at once; emplace keeps the first result and both return
    // it. A null is stored too, so a broken file is not parsed again.
    return tables.emplace(devicePath, parsed).first->second;
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                            const std::string& tableName) const {
    const std::string fallback = value.empty() ? key : value;
    const std::string file = (tableName.empty() ? std::string("Localizable") : tableName) + ".strings";
    if (!isSafeName(file))
        return fallback;

    std::vector<std::string> candidates;
    for (const std::string& localization : searchLocalizations())
        candidates.push_back(path + "/" + localization + kLprojSuffix + "/" + file);
    // The unlocalized table comes last here, while pathForResource() tries the bundle folder
    // first.
    candidates.push_back(path + "/" + file);

    for (const std::string& candidate : candidates) {
        bool isDirectory = false;
        if (!NSFileManager::fileExistsAtPath(candidate, &isDirectory) || isDirectory)
            continue;
        std::shared_ptr<const Table> strings = table(candidate);
        if (!strings)
            continue;  // a broken table counts as missing
        auto it = strings->find(key);
        // The first table that parses decides: a key missing from it gives the fallback, even if a
        // later localization has the key.
        return it == strings->end() ? fallback : it->second;
    }
    return fallback;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    std::string file = name;
    // The type may come with or without its dot: "png" and ".png" both make "icon.png" from
    // "icon".
    if (!type.empty())
        file += type.front() == '.' ? type : "." + type;
    if (name.empty() || !isSafeName(file))
        return {};
    std::vector<std::string> candidates = {path + "/" + file};
    for (const std::string& localization : searchLocalizations())
        candidates.push_back(path + "/" + localization + kLprojSuffix + "/" + file);
    for (const std::string& candidate : candidates) {
        // A folder counts as found as well, since only existence is asked for.
        if (NSFileManager::fileExistsAtPath(candidate))
            return candidate;
    }
    return {};
}
