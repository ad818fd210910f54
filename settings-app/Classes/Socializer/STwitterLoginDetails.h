#pragma once
// The login record of the Twitter service: the device's Twitter accounts.
//
// Making a record (and restoring one) reads the device's Twitter accounts.
// When this app may not read them yet, the person is asked and the calling
// thread waits for the answer, at most accessWaitBound() seconds; an answer
// that comes later is ignored. The answer is applied by the waiting thread,
// so the record is only ever changed by the thread that made it.
// Valid exactly when an account was read (or, failing that, by the base
// rule).

#include <optional>
#include <vector>

#include "SLoginDetails.h"
#include "accounts/ACAccountStore.h"

class STwitterLoginDetails : public SLoginDetails {
    OBJECT_CLASS(STwitterLoginDetails, SLoginDetails)
public:
    static double accessWaitBound();
    static void setAccessWaitBound(double seconds);

    void init() override;
    void initializeAccount();
    bool isSessionValid() const override;
    Ref<ACAccount> defaultAccount() const;
    const std::optional<std::vector<Ref<ACAccount>>>& accounts() const { return _accounts; }
    void setAccounts(std::optional<std::vector<Ref<ACAccount>>> list) { _accounts = std::move(list); }

private:
    void takeAccounts(const std::vector<Ref<ACAccount>>& list);

    Ref<ACAccountStore> _store;
    std::optional<std::vector<Ref<ACAccount>>> _accounts;
};
