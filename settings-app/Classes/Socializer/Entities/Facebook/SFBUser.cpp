/*
 * Copies a Graph user object into the shared user fields and computes the picture address from the
 * Id on each call, so a changed Id changes the picture too.
 */
#include "SFBUser.h"

#include "facebook/Facebook.h"
#include "foundation/URLEncoding.h"

void SFBUser::fillWithElement(const SJSON* element) {
    SUser::fillWithElement(element);
    // Replaces whatever service number createEntity set before this fill.
    setSocialServiceId(kFacebookServiceIdentifier);
    setId(aStrValue(element, "id"));
    setName(aStrValue(element, "name"));
    setFirstname(aStrValue(element, "first_name"));
    setLastname(aStrValue(element, "last_name"));
    setUsername(aStrValue(element, "username"));
    setGender(aStrValue(element, "gender"));
    setLocale(aStrValue(element, "locale"));
    setEmail(aStrValue(element, "email"));
}

SUser::Text SFBUser::userImageUrl() const {
    // Without an Id the path would name no user, so no address is given.
    if (!Id() || Id()->empty())
        return std::nullopt;
    return aURL(Facebook::graphURL() + "/" + URLEncoding::encodeComponent(*Id()) + "/picture");
}
