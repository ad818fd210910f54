/*
 * Carries three strings that are set at construction and have no setters, so an account is a
 * snapshot of what was stored. The getters return references that are valid only while the account
 * object lives.
 */
#pragma once
// One account of the device's account store.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class ACAccount : public Object {
    OBJECT_CLASS(ACAccount, Object)
public:
    ACAccount(std::string identifier, std::string username, std::string accountDescription)
        : ident(std::move(identifier)), user(std::move(username)), description(std::move(accountDescription)) {}

    const std::string& identifier() const { return ident; }
    const std::string& username() const { return user; }
    const std::string& accountDescription() const { return description; }

private:
    std::string ident;
    std::string user;
    std::string description;
};
