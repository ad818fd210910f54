/*
 * Turns a Facebook post in JSON into an SFBPost. fillWithElement() lets the base class read first,
 * then sets the plain fields, place and author, and leaves the lists to parseComments() and
 * parseLikes(). A comment is itself an SFBPost filled by the same method, so comments nested in it
 * are read the same way.
 */
#include "SFBPost.h"

#include <strings.h>

#include "SFBUser.h"

// Case does not matter in the comparison; a missing or unknown type counts as a plain post.
int32_t postTypeFromElement(const SJSON* element) {
    auto type = aStrValue(element, "type");
    if (!type)
        return SPost::kPlain;
    if (strcasecmp(type->c_str(), "photo") == 0)
        return SPost::kPhoto;
    if (strcasecmp(type->c_str(), "video") == 0)
        return SPost::kVideo;
    if (strcasecmp(type->c_str(), "link") == 0)
        return SPost::kLink;
    return SPost::kPlain;
}

void SFBPost::fillWithElement(const SJSON* element) {
    SPost::fillWithElement(element);
    setId(aStrValue(element, "id"));
    setHomepage(aURL(aStrValue(element, "link")));
    setText(aStrValue(element, "message"));
    caption_ = aStrValue(element, "caption");
    sourceDescription_ = aStrValue(element, "description");
    thumbnailUrl_ = aURL(aStrValue(element, "picture"));
    sourceUrl_ = aURL(aStrValue(element, "source"));
    postTypeIconUrl_ = aURL(aStrValue(element, "icon"));
    videoUrl_ = aURL(aStrValue(element, "video"));
    setCreationDate(aDateTimeFromString(aStrValue(element, "created_time"), "yyyy-MM-dd'T'HH:mm:ssZZZZ"));

    if (const SJSON* place = aVariantValue(element, "place"); place && place->is_object()) {
        const std::optional<std::string> name = aStrValue(place, "name");
        const SJSON* where = aVariantValue(place, "location");
        if (where && where->is_object()) {
            auto number = [&](const char* key) {
                auto text = aStrValue(where, key);
                // A coordinate that is absent is stored as 0.0.
                return text ? std::strtod(text->c_str(), nullptr) : 0.0;
            };
            setLocationLatitude(number("latitude"));
            setLocationLongitude(number("longitude"));
            std::string text = aStr(name);
            // Country comes before city, and a comma is added only after existing text: name
            // "Cafe", country "France" and city "Paris" give "Cafe, France, Paris", and without
            // the country "Cafe, Paris".
            for (const char* key : {"country", "city"}) {
                if (auto part = aStrValue(where, key)) {
                    if (!text.empty())
                        text += ", ";
                    text += *part;
                }
            }
            setLocation(text);
        } else {
            setLocation(name);
        }
    }

    if (const SJSON* from = aVariantValue(element, "from"); from && from->is_object())
        setUser(createEntity<SFBUser>(socialServiceId(), from));

    setCommentsCount(0);
    if (const SJSON* comments = aVariantValue(element, "comments"))
        parseComments(comments);
    else
        setComments(std::nullopt);

    setLikesCount(0);
    // "likes" is read in two forms: an object with a count and perhaps the users, or a bare number
    // that gives the count alone.
    const SJSON* likes = aVariantValue(element, "likes");
    if (likes && likes->is_object())
        parseLikes(likes);
    else
        setLikesCount(aIntValue(element, "likes"));

    setPostType(postTypeFromElement(element));
}

void SFBPost::parseComments(const SJSON* comments) {
    // The count is the one stated in the JSON, not the length of the list: a count of 25 with 2
    // entries in "data" gives 25 and a list of 2. Below 1 no list is built, even if "data" has
    // entries.
    setCommentsCount(aIntValue(comments, "count"));
    if (commentsCount() < 1)
        return;
    PostList list;
    if (const SJSON* data = aVariantValue(comments, "data"); data && data->is_array()) {
        for (const SJSON& item : *data) {
            auto comment = make<SFBPost>();
            comment->fillWithElement(&item);
            list.push_back(comment);
        }
    }
    // Sorting has to wait until the comments are filled, since fillWithElement() sets their dates.
    sortPostsByDate(list);
    setComments(std::move(list));
}

void SFBPost::parseLikes(const SJSON* likes) {
    setLikesCount(aIntValue(likes, "count"));
    if (likesCount() < 1)
        return;
    UserList list;
    if (const SJSON* data = aVariantValue(likes, "data"); data && data->is_array()) {
        for (const SJSON& item : *data) {
            auto liker = make<SFBUser>();
            liker->fillWithElement(&item);
            list.push_back(liker);
        }
    }
    setLikes(std::move(list));
}
