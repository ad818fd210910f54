#pragma once
// A Twitter user; shown as "@" and the screen name.

#include "SUser.h"

class STwitterUser : public SUser {
    OBJECT_CLASS(STwitterUser, SUser)
public:
    void fillWithElement(const SJSON* element) override;
    std::optional<std::string> displayName() const override { return "@" + aStr(username()); }
    int32_t followersCount() const { return followersCount_; }
    void setFollowersCount(int32_t v) { followersCount_ = v; }

private:
    int32_t followersCount_ = 0;
};
