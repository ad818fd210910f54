#pragma once
// The login record of the Twitter service: the device's Twitter accounts.
//
// Making a record (and restoring one) reads the device's Twitter accounts at
// once when this app may already read them, and never waits. Otherwise the
// record starts without accounts and the person is asked only when the
// record is first needed (a login or a request, through whenAccountsKnown);
// no thread waits meanwhile. The answer is applied on the main thread; when
// none came within accessWaitBound() seconds of the main run loop's clock,
// the record settles without accounts and a later answer is ignored. A
// restored record keeps its archived user whatever the answer.
// Valid exactly when an account was read (or, failing that, by the base
// rule).

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "SLoginDetails.h"
#include "accounts/ACAccountStore.h"
#include "foundation/RunLoop.h"

class STwitterLoginDetails : public SLoginDetails {
    OBJECT_CLASS(STwitterLoginDetails, SLoginDetails)
public:
    static double accessWaitBound();
    static void setAccessWaitBound(double seconds);

    void init() override;
    void initWithCoder(NSKeyedUnarchiver& coder) override;
    // Reads the accounts when access is already granted; never asks.
    void initializeAccount();
    // Runs `then` once the accounts are known: at once on the calling thread
    // when they are, else on the main thread after the person's answer or the
    // wait bound, asking first when nobody has asked yet.
    void whenAccountsKnown(std::function<void()> then);
    bool accountsKnown() const;

    bool isSessionValid() const override;
    Ref<ACAccount> defaultAccount() const;
    std::optional<std::vector<Ref<ACAccount>>> accounts() const;
    void setAccounts(std::optional<std::vector<Ref<ACAccount>>> list);

private:
    enum class Access { kKnown, kUnasked, kAsking };

    void takeAccounts(const std::vector<Ref<ACAccount>>& list);
    void ask();
    void answered(bool granted, const std::vector<Ref<ACAccount>>& list);
    void settle();

    Ref<ACAccountStore> _store;
    Ref<ACAccountType> _type;
    mutable std::mutex accessMutex;
    Access access = Access::kKnown;
    std::vector<std::function<void()>> waiting;
    RunLoop::TimerId boundTimer = 0;
    std::optional<std::vector<Ref<ACAccount>>> _accounts;
    bool userFromArchive = false;
};
