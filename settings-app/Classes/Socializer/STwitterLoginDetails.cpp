/*
 * Reads the device's Twitter accounts into a login record and holds back work that needs them
 * until they are known. A record starts as known; initializeAccount moves it to unasked when
 * access is not yet granted, the first whenAccountsKnown moves it to asking, and settle moves it
 * back to known and runs the queue. The state, the queue and the accounts are guarded by
 * accessMutex, while the timer is set and cancelled on the main thread.
 */
#include "STwitterLoginDetails.h"

#include <atomic>

#include "Entities/Twitter/STwitterUser.h"
#include "Socializer Helpers/NSArray+Extended.h"
#include "foundation/NSLog.h"

namespace {

std::atomic<double> waitBound{30.0};

}  // namespace

double STwitterLoginDetails::accessWaitBound() { return waitBound.load(); }
void STwitterLoginDetails::setAccessWaitBound(double seconds) { waitBound.store(seconds); }

void STwitterLoginDetails::init() {
    SLoginDetails::init();
    initializeAccount();
}

void STwitterLoginDetails::initWithCoder(NSKeyedUnarchiver& coder) {
    SLoginDetails::initWithCoder(coder);
    userFromArchive = true;
}

// The list must not be empty, since its first account names the user. The lock covers only the
// accounts and is released before setUser.
void STwitterLoginDetails::takeAccounts(const std::vector<Ref<ACAccount>>& list) {
    {
        std::lock_guard lock(accessMutex);
        _accounts = list;
    }
    if (userFromArchive)
        return;
    auto user = make<STwitterUser>();
    user->setUsername(list.front()->username());
    user->setMoto(list.front()->accountDescription());
    setUser(user);
}

void STwitterLoginDetails::initializeAccount() {
    if (!ACAccountStore::isAvailable()) {
        NSLog("STwitterLoginDetails: no account store on this device");
        return;
    }
    _store = make<ACAccountStore>();
    _type = _store->accountTypeWithAccountTypeIdentifier(ACAccountTypeIdentifierTwitter);
    if (!_type)
        return;
    if (_type->accessGranted()) {
        auto list = _store->accountsWithAccountType(*_type);
        if (!list.empty())
            takeAccounts(list);
        return;
    }
    // Asking now would hold up whoever makes the record (the restore at
    // launch among them) until the person answers: ask at first use instead.
    std::lock_guard lock(accessMutex);
    access = Access::kUnasked;
}

bool STwitterLoginDetails::accountsKnown() const {
    std::lock_guard lock(accessMutex);
    return access == Access::kKnown;
}

void STwitterLoginDetails::whenAccountsKnown(std::function<void()> then) {
    {
        std::lock_guard lock(accessMutex);
        if (access != Access::kKnown) {
            waiting.push_back(std::move(then));
            if (access == Access::kAsking)
                return;
            access = Access::kAsking;
            // A moved-from function has an unspecified value, so it is cleared here; the test
            // below then tells the caller that must ask from one whose accounts are known.
            then = nullptr;
        }
    }
    if (then) {
        then();
        return;
    }
    Ref<STwitterLoginDetails> self(this);
    if (RunLoop::isMainThread())
        ask();
    else
        RunLoop::main().post([self] { self->ask(); });
}

void STwitterLoginDetails::ask() {
    Ref<STwitterLoginDetails> self(this);
    boundTimer = RunLoop::main().scheduleTimer(accessWaitBound(), 0, self, [self] {
        {
            std::lock_guard lock(self->accessMutex);
            if (self->access != Access::kAsking)
                return;
        }
        NSLog("STwitterLoginDetails: no answer to the access request in time");
        self->settle();
    });
    Ref<ACAccountStore> store = _store;
    Ref<ACAccountType> type = _type;
    // The closure holds the record, the store and the type until the answer comes. It reads the
    // accounts here and leaves the change of the record to answered on the main thread.
    _store->requestAccessToAccountsWithType(*type, [self, store, type](bool granted, const std::optional<NSError>&) {
        std::vector<Ref<ACAccount>> list;
        if (granted)
            list = store->accountsWithAccountType(*type);
        RunLoop::main().post([self, granted, list] { self->answered(granted, list); });
    });
}

void STwitterLoginDetails::answered(bool granted, const std::vector<Ref<ACAccount>>& list) {
    {
        std::lock_guard lock(accessMutex);
        if (access != Access::kAsking)
            return;  // too late: the record settled without it
    }
    RunLoop::main().cancelTimer(boundTimer);
    // Accounts are stored before settle, so the queued callbacks find them. A grant without
    // accounts clears a user that was not archived; a refusal leaves the user alone.
    if (granted && !list.empty()) {
        takeAccounts(list);
        NSLog("ID %s", list.front()->identifier().c_str());
    } else if (granted && !userFromArchive) {
        setUser(nullptr);
    }
    settle();
}

void STwitterLoginDetails::settle() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(accessMutex);
        access = Access::kKnown;
        // Taking the queue out lets the callbacks run with the mutex free: they may call
        // defaultAccount or isSessionValid, which lock it again and would deadlock.
        ready.swap(waiting);
    }
    for (auto& then : ready)
        then();
}

bool STwitterLoginDetails::isSessionValid() const {
    if (defaultAccount())
        return true;
    return SLoginDetails::isSessionValid();
}

Ref<ACAccount> STwitterLoginDetails::defaultAccount() const {
    std::lock_guard lock(accessMutex);
    return _accounts ? firstObject(*_accounts) : Ref<ACAccount>();
}

std::optional<std::vector<Ref<ACAccount>>> STwitterLoginDetails::accounts() const {
    std::lock_guard lock(accessMutex);
    return _accounts;
}

void STwitterLoginDetails::setAccounts(std::optional<std::vector<Ref<ACAccount>>> list) {
    std::lock_guard lock(accessMutex);
    _accounts = std::move(list);
}
