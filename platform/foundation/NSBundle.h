#pragma once
// A bundle: a folder with an Info.plist, resources and "<language>.lproj"
// folders of localized resources and string tables.
//
// Localization folders carry old names ("English", "Hebrew") or language
// codes ("en", "he"); both name the same language when matched against the
// device's preferred languages.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/PropertyList.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSBundle : public Object {
    OBJECT_CLASS(NSBundle, Object)
public:
    // The bundle at a device path; null when no folder is there. An Info.plist
    // that is missing or unreadable leaves the info dictionary empty.
    static Ref<NSBundle> bundleWithPath(const std::string& devicePath);

    // The running program's bundle; null until a program sets it.
    static NSBundle* mainBundle();
    static void setMainBundle(Ref<NSBundle> bundle);

    // The device path, "~" expanded, without a trailing slash.
    const std::string& bundlePath() const { return path; }
    // Info.plist "CFBundleIdentifier"; empty when there is none.
    std::string bundleIdentifier() const;
    const PlistDictionary& infoDictionary() const { return info; }
    // Info.plist "CFBundleDevelopmentRegion"; empty when there is none.
    std::string developmentLocalization() const;

    // The names of the "<name>.lproj" folders, sorted.
    std::vector<std::string> localizations() const;

    // The bundle's localizations that the device's preferred languages ask
    // for, most preferred first. When none is asked for: the development
    // region, else English, else the first localization. Worked out once per
    // bundle, as the device does for a running program.
    std::vector<std::string> preferredLocalizations() const;

    // The text for the key in the string table "<table>.strings" of the first
    // preferred localization that has that table (else the bundle's own
    // unlocalized table). Without a text: value, or the key when value is
    // empty. Table texts are returned as they stand.
    std::string localizedStringForKey(const std::string& key, const std::string& value,
                                      const std::string& table = "Localizable") const;

    // The device path of "<name>.<type>" (just name when type is empty): in
    // the bundle folder itself, then in the preferred localizations' folders,
    // then the development region's; empty when there is none.
    std::string pathForResource(const std::string& name, const std::string& type) const;

private:
    using Table = std::map<std::string, std::string>;

    NSBundle(std::string devicePath, PlistDictionary infoDictionary);
    std::vector<std::string> searchLocalizations() const;
    std::shared_ptr<const Table> table(const std::string& devicePath) const;

    std::string path;
    PlistDictionary info;

    mutable std::mutex mutex;
    mutable std::optional<std::vector<std::string>> preferred;
    // Parsed string tables by file; null for a file that does not parse.
    mutable std::map<std::string, std::shared_ptr<const Table>> tables;
};
