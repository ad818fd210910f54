/*
 * Answers account questions from a property list that is read anew each time, so a grant written
 * by one call is seen by the next. Listing accounts depends on that grant, while requesting access
 * may record it and then reports on a new thread. Tokens and secrets come from the keychain
 * instead. The only state held in memory is the test prompt, guarded by its mutex.
 */
#include "accounts/ACAccountStore.h"

#include <mutex>

#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/NSThread.h"
#include "foundation/PropertyList.h"
#include "security/SecKeychain.h"

namespace {

std::mutex promptMutex;
ACAccountStore::AccessPrompt testPrompt;

// An unreadable file gives an empty value, which callers query just like a real entry.
PlistValue twitterEntry() {
    auto file = PropertyList::readFile(ACAccountStore::kAccountsPath);
    return file ? (*file)["Twitter"] : PlistValue();
}

void rememberGrant() {
    auto dict = PropertyList::readDictionaryForUpdate(ACAccountStore::kAccountsPath);
    if (!dict)
        return;
    // The old entry is copied first because the whole file is rewritten; otherwise the account
    // list and the stored answer would be lost.
    PlistDictionary twitter;
    if (const PlistDictionary* old = (*dict)["Twitter"].dictionary())
        twitter = *old;
    twitter["AccessGranted"] = PlistValue(true);
    (*dict)["Twitter"] = PlistValue(std::move(twitter));
    // A failed write is only logged: the requester still hears "granted", but later reads find no
    // grant.
    if (!PropertyList::writeFile(ACAccountStore::kAccountsPath, PlistValue(std::move(*dict)),
                                 PropertyList::Format::Binary))
        NSLog("ACAccountStore: cannot remember the granted access");
}

}  // namespace

bool ACAccountType::accessGranted() const {
    // Another type is refused before the file is read.
    return ident == ACAccountTypeIdentifierTwitter && twitterEntry()["AccessGranted"].boolValue();
}

bool ACAccountStore::isAvailable() { return NSFileManager::fileExistsAtPath(kAccountsPath); }

Ref<ACAccountType> ACAccountStore::accountTypeWithAccountTypeIdentifier(const std::string& identifier) const {
    if (identifier != ACAccountTypeIdentifierTwitter)
        return nullptr;
    return make<ACAccountType>(identifier);
}

std::vector<Ref<ACAccount>> ACAccountStore::accountsWithAccountType(const ACAccountType& type) const {
    std::vector<Ref<ACAccount>> accounts;
    if (!type.accessGranted())
        return accounts;
    const PlistValue twitter = twitterEntry();
    const PlistArray* list = twitter["Accounts"].array();
    if (!list)
        return accounts;
    for (const PlistValue& item : *list) {
        const std::string* identifier = item["identifier"].string();
        const std::string* username = item["username"].string();
        // An entry lacking either string is skipped without ending the list. Only the description
        // is optional: username "ann" then gives "@ann".
        if (!identifier || !username)
            continue;
        const std::string* description = item["accountDescription"].string();
        accounts.push_back(make<ACAccount>(*identifier, *username, description ? *description : "@" + *username));
    }
    return accounts;
}

void ACAccountStore::requestAccessToAccountsWithType(const ACAccountType& type, AccessCompletion completion) {
    // The completion is captured by value because a prompt may keep this function and call it
    // after the request has returned. The grant is written before the thread starts, so a
    // completion that lists the accounts can already find it.
    auto answer = [completion](bool granted) {
        if (granted)
            rememberGrant();
        NSThread::detachNewThread([completion, granted] {
            if (completion)
                completion(granted, std::nullopt);
        });
    };
    if (type.accessGranted()) {
        answer(true);
        return;
    }
    AccessPrompt prompt;
    {
        // The prompt is copied under the lock and called outside it. One that sets a new prompt
        // while running would otherwise block on the mutex already held.
        std::lock_guard lock(promptMutex);
        prompt = testPrompt;
    }
    if (prompt) {
        prompt(answer);
        return;
    }
    const PlistValue twitter = twitterEntry();
    const std::string* stored = twitter["AccessAnswer"].string();
    // Any other stored word counts as no answer, and the completion is then not called.
    if (stored && (*stored == "grant" || *stored == "refuse"))
        answer(*stored == "grant");
}

void ACAccountStore::setAccessPromptForTesting(AccessPrompt prompt) {
    std::lock_guard lock(promptMutex);
    testPrompt = std::move(prompt);
}

std::optional<std::pair<std::string, std::string>> ACAccountStore::credentialsForAccount(const ACAccount& account) {
    auto token = SecKeychain::passwordForService(kTokenService, account.identifier());
    auto secret = SecKeychain::passwordForService(kSecretService, account.identifier());
    // Half a pair counts as missing.
    if (!token || !secret)
        return std::nullopt;
    return std::make_pair(*token, *secret);
}
