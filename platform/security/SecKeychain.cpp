/*
 * Keeps passwords by service and account, either in a map in memory or in a property list file.
 * Both changing methods pass a small function to update, which picks the current store, runs the
 * function on its entries and, for the file, writes the whole set back. Nothing from the file is
 * cached: each read or change loads it again. One mutex covers the mode, the map and the file
 * access, so threads of this process cannot interleave a load with another's write.
 */
#include "security/SecKeychain.h"

#include <map>
#include <mutex>

#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

namespace {

using Entries = std::map<std::string, std::map<std::string, std::string>>;

struct Store {
    std::mutex mutex;
    bool inFile = false;
    Entries memory;
};

Store& store() {
    static Store s;
    return s;
}

// The file's entries; nullopt when the file exists but is unusable.
std::optional<Entries> readFileEntries() {
    // No value here means the file must not be written over, so the failure is passed on instead
    // of an empty set.
    auto dict = PropertyList::readDictionaryForUpdate(SecKeychain::kFilePath);
    if (!dict)
        return std::nullopt;
    Entries entries;
    for (const auto& [service, accounts] : *dict) {
        const PlistDictionary* byAccount = accounts.dictionary();
        if (!byAccount)
            continue;
        for (const auto& [account, value] : *byAccount)
            if (const std::string* text = value.string())
                entries[service][account] = *text;
    }
    return entries;
}

bool writeFileEntries(const Entries& entries) {
    PlistDictionary dict;
    for (const auto& [service, accounts] : entries) {
        PlistDictionary byAccount;
        for (const auto& [account, value] : accounts)
            byAccount.emplace(account, PlistValue(value));
        dict.emplace(service, PlistValue(std::move(byAccount)));
    }
    const std::string bytes = PropertyList::serialize(PlistValue(std::move(dict)), PropertyList::Format::Binary);
    // An empty result from serialize counts as a failure and leaves the file as it was.
    return !bytes.empty() && NSFileManager::writeAtomically(SecKeychain::kFilePath, bytes, 0600);
}

// Runs `change` on the entries of the current store and keeps the result.
template <class Change>
bool update(Change change) {
    // The lock is held while change runs, and the mutex is not recursive: change must not call
    // back into SecKeychain.
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.inFile) {
        change(s.memory);
        return true;
    }
    auto entries = readFileEntries();
    if (!entries) {
        NSLog("SecKeychain: the store file cannot be read; left as it is");
        return false;
    }
    change(*entries);
    return writeFileEntries(*entries);
}

}  // namespace

void SecKeychain::useMemoryStore() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.inFile = false;
    s.memory.clear();
}

void SecKeychain::useFileStore() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Entries in memory are neither copied to the file nor cleared.
    s.inFile = true;
}

std::optional<std::string> SecKeychain::passwordForService(const std::string& service, const std::string& account) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Declared outside the branch because entries points into it until the password has been
    // copied out.
    std::optional<Entries> fromFile;
    const Entries* entries = &s.memory;
    if (s.inFile) {
        fromFile = readFileEntries();
        if (!fromFile)
            return std::nullopt;
        entries = &*fromFile;
    }
    auto byService = entries->find(service);
    if (byService == entries->end())
        return std::nullopt;
    auto found = byService->second.find(account);
    if (found == byService->second.end())
        return std::nullopt;
    return found->second;
}

bool SecKeychain::setPassword(const std::string& password, const std::string& service, const std::string& account) {
    // operator[] makes the service and account when they are missing, so adding and replacing are
    // one step.
    return update([&](Entries& entries) { entries[service][account] = password; });
}

bool SecKeychain::deletePassword(const std::string& service, const std::string& account) {
    return update([&](Entries& entries) {
        auto byService = entries.find(service);
        if (byService == entries.end())
            return;
        byService->second.erase(account);
        // A service that loses its last account goes too, so that no empty dictionary is written
        // for it.
        if (byService->second.empty())
            entries.erase(byService);
    });
}
