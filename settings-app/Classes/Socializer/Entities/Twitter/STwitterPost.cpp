/*
 * Fills a status from its JSON element, together with its author, a stub of the status it answers
 * and its inline entities. The inline entities share one list in document order, and the media and
 * link getters pick theirs out of it by class. The service number must be set before filling,
 * because the author and the parent are created with it.
 */
#include "STwitterPost.h"

#include <strings.h>

#include "STwitterUser.h"
#include "foundation/NSLog.h"

void STwitterPost::fillWithElement(const SJSON* element) {
    SPost::fillWithElement(element);
    setId(aStrValue(element, "id"));
    setText(aStrValue(element, "text"));
    setLocation(aStrValue(element, "geo"));
    retweeted_ = aBoolValue(element, "retweeted");
    retweetCount_ = aIntValue(element, "retweet_count");
    setCreationDate(aDateTimeFromString(aStrValue(element, "created_at"), "EEE MMM dd HH:mm:ss ZZZZ yyyy"));

    // Without a user object the author from an earlier fill stays in place.
    if (const SJSON* author = aVariantValue(element, "user"); author && author->is_object())
        setUser(createEntity<STwitterUser>(socialServiceId(), author));

    if (aVariantValue(element, "in_reply_to_status_id")) {
        // The element holds only the parent's Id and author, so the parent is created empty and
        // then filled from the reply members of this status.
        auto parent = createEntity<STwitterPost>(socialServiceId());
        parent->fillWithParentElement(element);
        setParentPost(parent);
    }

    // Cleared before the early return below, so a refill without entities leaves none from the
    // last one.
    inlineEntities_.clear();
    const SJSON* entities = aVariantValue(element, "entities");
    if (!entities || !entities->is_object())
        return;
    for (const auto& [name, items] : entities->items()) {
        const bool media = strcasecmp(name.c_str(), "media") == 0;
        if (!media && name != "urls") {
            NSLog("** Unknown Inline entity found: %s", name.c_str());
            continue;
        }
        // A member of a known name but another shape is skipped without a log line.
        if (!items.is_array())
            continue;
        for (const SJSON& item : items) {
            Ref<STwitterInlineEntity> entity;
            if (media)
                entity = make<STwitterMediaEntity>();
            else
                entity = make<STwitterLinkEntity>();
            entity->fillWithElement(&item);
            inlineEntities_.push_back(entity);
        }
    }
}

void STwitterPost::fillWithParentElement(const SJSON* element) {
    setId(aStrValue(element, "in_reply_to_status_id_str"));
    // Only the Id and the username of this author are known; its other fields stay unfilled.
    auto author = createEntity<STwitterUser>(socialServiceId());
    author->setId(aStrValue(element, "in_reply_to_user_id_str"));
    author->setUsername(aStrValue(element, "in_reply_to_screen_name"));
    setUser(author);
}

std::vector<Ref<STwitterMediaEntity>> STwitterPost::mediaEntities() const {
    std::vector<Ref<STwitterMediaEntity>> out;
    for (const auto& entity : inlineEntities_)
        if (auto media = dynamicRef<STwitterMediaEntity>(entity))
            out.push_back(media);
    return out;
}

Ref<STwitterMediaEntity> STwitterPost::firstPhotoEntity() const {
    // The first photo in list order wins; media of another type are passed over.
    for (const auto& media : mediaEntities())
        if (media->mediaType() == 0)
            return media;
    return nullptr;
}

std::vector<Ref<STwitterLinkEntity>> STwitterPost::urlEntities() const {
    std::vector<Ref<STwitterLinkEntity>> out;
    for (const auto& entity : inlineEntities_)
        if (auto link = dynamicRef<STwitterLinkEntity>(entity))
            out.push_back(link);
    return out;
}
