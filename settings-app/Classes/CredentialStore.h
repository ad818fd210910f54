#pragma once
// The settings app's credentials in the keychain (service kService, the
// item's name as the account): the Twitter access data and the Facebook
// token and expiry.
//
// An earlier installation kept them in the user defaults under the same
// names, in clear. Reading an item that the keychain lacks takes such a
// value, moves it into the keychain and removes the key from the defaults,
// which are synchronized at once so the clear copy leaves the file now.
// Values are never logged. Main thread only.

#include <optional>
#include <string>

class CredentialStore {
public:
    static constexpr const char* kService = "com.velqo.dialer";

    // A date kept in the defaults comes back as seconds since 1970, in decimal.
    static std::optional<std::string> read(const std::string& name);
    [[nodiscard]] static bool write(const std::string& name, const std::string& value);
    static void remove(const std::string& name);
};
