/*
 * Keeps one in-memory dictionary per preferences file, shared through a registry keyed by host
 * path. Setters change the values and also note each change; synchronize() rereads the file, lays
 * the noted changes over it, writes the result and then clears the notes. The registry has one
 * mutex and each object another, and the two are never held together.
 */
#include "foundation/NSUserDefaults.h"

#include <cerrno>
#include <charconv>
#include <vector>

#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"

namespace {

struct Registry {
    std::mutex mutex;
    // By host file, so that a new device root gives fresh domains.
    std::map<std::string, Ref<NSUserDefaults>> domains;
    // Domains forgotten by a reset, kept alive for references handed out.
    std::vector<Ref<NSUserDefaults>> retired;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The name becomes part of a file path: a slash would lead out of the preferences folder, and a
// NUL would cut the path short in C calls.
bool isValidDomain(const std::string& domain) {
    return !domain.empty() && domain != "." && domain != ".." &&
           domain.find('/') == std::string::npos && domain.find('\0') == std::string::npos;
}

// Each way out gives a name isValidDomain() accepts, which standardUserDefaults() relies on when
// it dereferences the result of forDomain() unchecked.
std::string standardDomain() {
    if (NSBundle* bundle = NSBundle::mainBundle()) {
        std::string id = bundle->bundleIdentifier();
        if (isValidDomain(id))
            return id;
    }
    std::string program = program_invocation_short_name;
    return isValidDomain(program) ? program : "unknown";
}

// Without a format, to_chars gives the shortest text that reads back as the same double, whatever
// the locale: 0.1 becomes "0.1".
std::string formatReal(double d) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

}  // namespace

NSUserDefaults::NSUserDefaults(std::string domain) : domainName(std::move(domain)) {
    // An unreadable file reads as empty here; synchronize() still never
    // replaces it.
    if (auto stored = PropertyList::readDictionaryForUpdate(pathForDomain(domainName)))
        values = std::move(*stored);
}

std::string NSUserDefaults::pathForDomain(const std::string& domain) {
    return "~/Library/Preferences/" + domain + ".plist";
}

Ref<NSUserDefaults> NSUserDefaults::forDomain(const std::string& domain) {
    if (!isValidDomain(domain))
        return nullptr;
    const std::string file = DevicePaths::map(pathForDomain(domain));
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.domains.find(file);
    // Built with the registry lock held, file reading included, so two threads asking at once get
    // the same object.
    if (it == r.domains.end())
        it = r.domains.emplace(file, Ref<NSUserDefaults>::adopt(new NSUserDefaults(domain))).first;
    return it->second;
}

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    // The registry keeps the object alive until a reset, and retired ones
    // after it.
    return *forDomain(standardDomain());
}

void NSUserDefaults::resetStandardUserDefaults() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A retired object keeps its values and unsaved changes for whoever still holds it, while the
    // next forDomain() for that file builds a separate one.
    for (auto& [file, defaults] : r.domains)
        r.retired.push_back(defaults);
    r.domains.clear();
}

std::optional<PlistDictionary> NSUserDefaults::persistentDomainForName(const std::string& domain) {
    if (!isValidDomain(domain))
        return std::nullopt;
    Ref<NSUserDefaults> live;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.domains.find(DevicePaths::map(pathForDomain(domain)));
        if (it != r.domains.end())
            live = it->second;
    }
    // A loaded domain answers before the file does, since it may hold changes not yet written. Its
    // own lock is taken only here, after the registry's is released.
    if (live)
        return live->dictionaryRepresentation();
    auto stored = PropertyList::readFile(pathForDomain(domain));
    if (!stored || !stored->dictionary())
        return std::nullopt;
    return *stored->dictionary();
}

PlistValue NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    return it == values.end() ? PlistValue() : it->second;
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
    // A copy taken under the lock, so the pointer from string() stays valid here even if another
    // thread replaces the value.
    const PlistValue value = objectForKey(key);
    if (const std::string* s = value.string())
        return *s;
    if (auto i = value.integer())
        return std::to_string(*i);
    if (auto d = value.real())
        return formatReal(*d);
    if (auto b = value.boolean())
        return *b ? "1" : "0";
    return {};
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    return objectForKey(key).boolValue();
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).integerValue();
}

void NSUserDefaults::setObject(const PlistValue& value, const std::string& key) {
    // Handed on before locking, because removeObjectForKey() takes the same non-recursive mutex.
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(mutex);
    values.insert_or_assign(key, value);
    changes.insert_or_assign(key, value);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex);
    values.erase(key);
    // The removal is noted as None rather than dropped from the changes; otherwise the key would
    // come back from the file at the next synchronize(). A later set of the same key replaces the
    // note.
    changes.insert_or_assign(key, PlistValue());
}

bool NSUserDefaults::synchronize(UnreadableFile unreadable) {
    std::lock_guard lock(mutex);
    const std::string path = pathForDomain(domainName);
    auto stored = PropertyList::readDictionaryForUpdate(path);
    if (!stored) {
        // Set aside only for a change to write: with none, the file stays.
        if (unreadable == UnreadableFile::kKeep || changes.empty())
            return false;
        std::optional<std::string> aside = NSFileManager::moveItemAsideAtPath(path);
        if (!aside) {
            NSLog("Preferences file %s cannot be read nor moved aside; it is left as it is", path.c_str());
            return false;
        }
        NSLog("Preferences file %s cannot be read; kept as %s, a new file takes its place", path.c_str(),
              aside->c_str());
        // The merge now starts from nothing, so the new file holds just the noted changes; values
        // loaded earlier but not changed since stay only in the file set aside.
        stored.emplace();
    }
    // With nothing to write this is a plain refresh: keys other processes wrote or removed show up
    // in memory.
    if (changes.empty()) {
        values = std::move(*stored);
        return true;
    }
    PlistDictionary merged = std::move(*stored);
    // With {a: 1, b: 2} in the file and the changes {b: None, c: 3}, the result is {a: 1, c: 3}.
    for (const auto& [key, value] : changes) {
        if (value.isNone())
            merged.erase(key);
        else
            merged.insert_or_assign(key, value);
    }
    // A failed write leaves the values and the changes as they were, so a later call can try
    // again.
    if (!PropertyList::writeFile(path, PlistValue(merged), PropertyList::Format::Binary))
        return false;
    values = std::move(merged);
    // The lock has been held since before the merge, so no setter can have added a change that
    // this would lose.
    changes.clear();
    return true;
}

PlistDictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex);
    return values;
}
