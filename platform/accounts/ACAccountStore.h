#pragma once
// The device's account store, as far as the Twitter accounts go.
//
// The accounts a person set up in the device's settings are kept in
// kAccountsPath under the device root: a dictionary whose "Twitter" entry
// holds "AccessGranted" (whether this app may read them), "AccessAnswer"
// (what the person answers when asked: "grant" or "refuse"; absent: the
// question stays open) and "Accounts" (a list of dictionaries with
// "identifier", "username" and "accountDescription"). Each account's OAuth
// token and secret are in the keychain (services kTokenService and
// kSecretService, the account's identifier as the account), never in that
// file.
//
// Asking for access answers on a worker thread, as the device does; a grant
// is remembered in the file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/ACAccount.h"
#include "foundation/NSError.h"

inline constexpr const char* ACAccountTypeIdentifierTwitter = "com.apple.twitter";

class ACAccountType : public Object {
    OBJECT_CLASS(ACAccountType, Object)
public:
    explicit ACAccountType(std::string identifier) : ident(std::move(identifier)) {}
    const std::string& identifier() const { return ident; }
    // Whether this app may read the accounts of the type.
    bool accessGranted() const;

private:
    std::string ident;
};

class ACAccountStore : public Object {
    OBJECT_CLASS(ACAccountStore, Object)
public:
    static constexpr const char* kAccountsPath = "/var/mobile/Library/Accounts/Accounts.plist";
    static constexpr const char* kTokenService = "Accounts.Twitter.oauth_token";
    static constexpr const char* kSecretService = "Accounts.Twitter.oauth_token_secret";

    // Whether the device has an account store at all (its file exists).
    static bool isAvailable();

    // Null for a type the store does not know.
    Ref<ACAccountType> accountTypeWithAccountTypeIdentifier(const std::string& identifier) const;
    // The accounts of the type, in their stored order; empty without access.
    std::vector<Ref<ACAccount>> accountsWithAccountType(const ACAccountType& type) const;

    using AccessCompletion = std::function<void(bool granted, const std::optional<NSError>& error)>;
    // Asks the person; the completion runs on a worker thread once they
    // answered (at once when access was already granted), never when the
    // question stays open.
    void requestAccessToAccountsWithType(const ACAccountType& type, AccessCompletion completion);

    // For tests: the question goes to `prompt`, which may answer through the
    // function it is given at any time and on any thread, or never. An empty
    // prompt restores the file's answer.
    using AccessPrompt = std::function<void(std::function<void(bool granted)> answer)>;
    static void setAccessPromptForTesting(AccessPrompt prompt);

    // The OAuth token and secret of an account; nullopt when missing.
    static std::optional<std::pair<std::string, std::string>> credentialsForAccount(const ACAccount& account);
};
