#pragma once
// Preferences of one domain, stored as the property list
// "~/Library/Preferences/<domain>.plist" in the binary format.
//
// Values are read from the file when the domain is first used in the process
// and kept in memory; changes reach the file at synchronize(), which merges
// them into what the file holds by then (another process may have written
// other keys meanwhile). A file that exists but does not hold a property-list
// dictionary (or one the reader refuses) reads as empty and is never
// overwritten: synchronize() fails and keeps the changes, or, when told to,
// sets the file aside beside it (its bytes kept) and writes the changes into
// a new one.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/PropertyList.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSUserDefaults : public Object {
    OBJECT_CLASS(NSUserDefaults, Object)
public:
    // The defaults of the main bundle's identifier (the program's name when
    // there is no main bundle or it has no identifier).
    static NSUserDefaults& standardUserDefaults();
    // Forgets every domain loaded so far, with changes not yet synchronized,
    // so the next use reads the files again (for a new device root or main
    // bundle). References handed out before stay valid.
    static void resetStandardUserDefaults();
    // The defaults of a domain; one object per domain and device root. Null
    // for a name that cannot be a file name (empty, "." or "..", or with "/").
    static Ref<NSUserDefaults> forDomain(const std::string& domain);
    // The stored dictionary of a domain, with this process's changes;
    // nullopt when the domain has no readable file and is not in use here.
    static std::optional<PlistDictionary> persistentDomainForName(const std::string& domain);
    // "~/Library/Preferences/<domain>.plist".
    static std::string pathForDomain(const std::string& domain);

    const std::string& domain() const { return domainName; }

    // A None value when the key is absent.
    PlistValue objectForKey(const std::string& key) const;
    // A string as it is, a number in decimal; empty otherwise.
    std::string stringForKey(const std::string& key) const;
    // PlistValue::boolValue of the value; false when absent.
    bool boolForKey(const std::string& key) const;
    // PlistValue::integerValue of the value; 0 when absent.
    int64_t integerForKey(const std::string& key) const;

    // A None value removes the key.
    void setObject(const PlistValue& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // What synchronize does with a file that cannot be read.
    enum class UnreadableFile {
        kKeep,      // leaves it as it is and fails
        kSetAside,  // with changes to write: NSFileManager::moveItemAsideAtPath, then a new file
    };
    // Writes the changes (atomically) and takes in what else the file holds.
    [[nodiscard]] bool synchronize(UnreadableFile unreadable = UnreadableFile::kKeep);

    PlistDictionary dictionaryRepresentation() const;

private:
    explicit NSUserDefaults(std::string domain);

    std::string domainName;
    mutable std::mutex mutex;
    PlistDictionary values;
    // Keys changed since the last synchronize; None for a removed key.
    std::map<std::string, PlistValue> changes;
};
