#pragma once
// A Facebook Graph user. Its picture URL is always computed from the Id
// (the Graph host's "/<Id>/picture"), never read.

#include "SUser.h"

class SFBUser : public SUser {
    OBJECT_CLASS(SFBUser, SUser)
public:
    void fillWithElement(const SJSON* element) override;
    Text userImageUrl() const override;
};
