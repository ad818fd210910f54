/*
 * Copies a Twitter user object into the shared user fields and adds the followers count.
 */
#include "STwitterUser.h"

void STwitterUser::fillWithElement(const SJSON* element) {
    SUser::fillWithElement(element);
    // Replaces the number createEntity passed in.
    setSocialServiceId(kTwitterServiceIdentifier);
    setId(aStrValue(element, "id_str"));
    setUsername(aStrValue(element, "screen_name"));
    setName(aStrValue(element, "name"));
    setWebsite(aURL(aStrValue(element, "url")));
    setUserImageUrl(aURL(aStrValue(element, "profile_image_url")));
    setLocale(aStrValue(element, "lang"));
    setLocation(aStrValue(element, "location"));
    setFriendsCount(aIntValue(element, "friends_count"));
    followersCount_ = aIntValue(element, "followers_count");
    // The member "description" is the user's own text and is kept as moto; the method
    // description() is unrelated to it.
    setMoto(aStrValue(element, "description"));
}
