/*
 * Holds the profile fields that users of both services share. The service classes fill them
 * through the setters in fillWithElement, and adapt what callers see by overriding displayName or
 * userImageUrl. Texts are optional, so an absent value stays distinct from an empty one.
 */
#pragma once
// A user of any service.
//
// Archived keys (after the entity's "Id"): "username", "firstname",
// "lastname", "name", "website", "email", "moto", "userImageUrl" (the value
// userImageUrl() answers, so a computed picture URL is stored too). The
// service identifier and the other fields are not archived.

#include <optional>
#include <string>

#include "SEntity.h"

class SUser : public SEntity {
    OBJECT_CLASS(SUser, SEntity)
public:
    // A field added to the archive needs a matching line in both this method and encodeWithCoder.
    void initWithCoder(NSKeyedUnarchiver& coder) override;
    void encodeWithCoder(NSKeyedArchiver& coder) const override;
    std::string description() const override;
    // STwitterUser overrides this to answer "@" and the username instead of the name.
    virtual std::optional<std::string> displayName() const { return name_; }

    using Text = std::optional<std::string>;
    const Text& username() const { return username_; }
    void setUsername(Text v) { username_ = std::move(v); }
    const Text& name() const { return name_; }
    void setName(Text v) { name_ = std::move(v); }
    const Text& firstname() const { return firstname_; }
    void setFirstname(Text v) { firstname_ = std::move(v); }
    const Text& lastname() const { return lastname_; }
    void setLastname(Text v) { lastname_ = std::move(v); }
    const Text& middlename() const { return middlename_; }
    void setMiddlename(Text v) { middlename_ = std::move(v); }
    const Text& gender() const { return gender_; }
    void setGender(Text v) { gender_ = std::move(v); }
    const Text& location() const { return location_; }
    void setLocation(Text v) { location_ = std::move(v); }
    const Text& birthday() const { return birthday_; }
    void setBirthday(Text v) { birthday_ = std::move(v); }
    const Text& email() const { return email_; }
    void setEmail(Text v) { email_ = std::move(v); }
    const Text& website() const { return website_; }
    void setWebsite(Text v) { website_ = std::move(v); }
    const Text& locale() const { return locale_; }
    void setLocale(Text v) { locale_ = std::move(v); }
    // Returns by value, unlike the plain getters, because an override may build the text on the
    // spot and has no field to refer to.
    virtual Text userImageUrl() const { return userImageUrl_; }
    void setUserImageUrl(Text v) { userImageUrl_ = std::move(v); }
    int32_t friendsCount() const { return friendsCount_; }
    void setFriendsCount(int32_t v) { friendsCount_ = v; }
    const Text& moto() const { return moto_; }
    void setMoto(Text v) { moto_ = std::move(v); }

private:
    // Of these, middlename, gender, location and birthday are absent again after a user is read
    // from an archive.
    Text username_, name_, firstname_, lastname_, middlename_, gender_, location_, birthday_, email_;
    Text website_;
    Text locale_;
    Text userImageUrl_;
    // Zero also stands for a count that was not filled; SFBUser's fill does not set it.
    int32_t friendsCount_ = 0;
    Text moto_;
};
