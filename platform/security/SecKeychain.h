#pragma once
// The secure credential store (the device's keychain), one generic-password
// entry per service and account.
//
// Tests keep the entries in memory (the default); a program switches to the
// file store, a binary property list readable by its owner only (0600) at
// kFilePath under the device root, rewritten atomically on every change. A
// store file that exists but cannot be read is never overwritten: writes
// then fail. Safe from any thread; values are never logged.

#include <optional>
#include <string>

class SecKeychain {
public:
    static constexpr const char* kFilePath = "/var/mobile/Library/Keychains/velqo-keychain.plist";

    // Empties the in-memory store and uses it.
    static void useMemoryStore();
    static void useFileStore();

    static std::optional<std::string> passwordForService(const std::string& service, const std::string& account);
    // Adds or replaces the entry.
    [[nodiscard]] static bool setPassword(const std::string& password, const std::string& service,
                                          const std::string& account);
    // Removing an entry that is not there succeeds.
    [[nodiscard]] static bool deletePassword(const std::string& service, const std::string& account);
};
