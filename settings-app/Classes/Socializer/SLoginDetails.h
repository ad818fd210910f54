#pragma once
// The login record of a service: the user, the access token and its expiry.
//
// Archived with its service under "accessExpiration" and "user"; the token
// is kept in the keychain by the service, never written into the archive.
// An archive written before that rule may still carry "accessToken": it is
// read (and then moved to the keychain by the service).

#include <optional>
#include <string>

#include "Entities/SUser.h"
#include "foundation/NSKeyedArchiver.h"

class SLoginDetails : public Object, public NSCoding {
    OBJECT_CLASS(SLoginDetails, Object)
public:
    SLoginDetails() = default;
    virtual void init() {}
    virtual void initWithCoder(NSKeyedUnarchiver& coder);
    void encodeWithCoder(NSKeyedArchiver& coder) const override;
    // A token (an empty one counts) and an expiry strictly later than now.
    virtual bool isSessionValid() const;

    const Ref<SUser>& user() const { return user_; }
    void setUser(Ref<SUser> v) { user_ = std::move(v); }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    void setAccessToken(std::optional<std::string> v) { accessToken_ = std::move(v); }
    const std::optional<double>& accessExpiration() const { return accessExpiration_; }
    void setAccessExpiration(std::optional<double> v) { accessExpiration_ = v; }
    // Whether the token was read from an archive rather than the keychain.
    bool tokenFromArchive() const { return tokenFromArchive_; }

private:
    Ref<SUser> user_;
    std::optional<std::string> accessToken_;
    std::optional<double> accessExpiration_;
    bool tokenFromArchive_ = false;
};
