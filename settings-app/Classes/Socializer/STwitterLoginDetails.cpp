#include "STwitterLoginDetails.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Entities/Twitter/STwitterUser.h"
#include "Socializer Helpers/NSArray+Extended.h"
#include "foundation/NSLog.h"

namespace {

std::atomic<double> waitBound{30.0};

// What the access answer hands to the waiting thread.
struct AccessAnswer {
    std::mutex mutex;
    std::condition_variable answered;
    int condition = 1;  // 1 while waiting, 0 once answered
    bool abandoned = false;
    bool granted = false;
    std::vector<Ref<ACAccount>> accounts;
};

}  // namespace

double STwitterLoginDetails::accessWaitBound() { return waitBound.load(); }
void STwitterLoginDetails::setAccessWaitBound(double seconds) { waitBound.store(seconds); }

void STwitterLoginDetails::init() {
    SLoginDetails::init();
    initializeAccount();
}

void STwitterLoginDetails::takeAccounts(const std::vector<Ref<ACAccount>>& list) {
    _accounts = list;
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
    Ref<ACAccountType> type = _store->accountTypeWithAccountTypeIdentifier(ACAccountTypeIdentifierTwitter);
    if (!type)
        return;
    if (type->accessGranted()) {
        auto list = _store->accountsWithAccountType(*type);
        if (!list.empty())
            takeAccounts(list);
        return;
    }
    auto answer = std::make_shared<AccessAnswer>();
    Ref<ACAccountStore> store = _store;
    _store->requestAccessToAccountsWithType(
        *type, [answer, store, type](bool granted, const std::optional<NSError>&) {
            std::vector<Ref<ACAccount>> list;
            if (granted)
                list = store->accountsWithAccountType(*type);
            std::lock_guard lock(answer->mutex);
            if (answer->abandoned)
                return;  // too late: the record was made without it
            answer->granted = granted;
            answer->accounts = std::move(list);
            answer->condition = 0;
            answer->answered.notify_all();
        });
    std::unique_lock lock(answer->mutex);
    const auto bound = std::chrono::duration<double>(accessWaitBound());
    if (!answer->answered.wait_for(lock, bound, [&] { return answer->condition == 0; })) {
        answer->abandoned = true;
        NSLog("STwitterLoginDetails: no answer to the access request in time");
        return;
    }
    if (!answer->granted)
        return;
    if (answer->accounts.empty()) {
        setUser(nullptr);
        return;
    }
    takeAccounts(answer->accounts);
    NSLog("ID %s", answer->accounts.front()->identifier().c_str());
}

bool STwitterLoginDetails::isSessionValid() const {
    if (defaultAccount())
        return true;
    return SLoginDetails::isSessionValid();
}

Ref<ACAccount> STwitterLoginDetails::defaultAccount() const {
    return _accounts ? firstObject(*_accounts) : Ref<ACAccount>();
}
