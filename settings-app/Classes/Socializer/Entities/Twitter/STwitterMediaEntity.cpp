/*
 * Reads a media item's type and addresses after the base has read its Id and indices.
 */
#include "STwitterMediaEntity.h"

#include <strings.h>

int32_t mediaTypeFromString(const std::optional<std::string>& text) {
    return text && strcasecmp(text->c_str(), "photo") == 0 ? 0 : -1;
}

void STwitterMediaEntity::fillWithElement(const SJSON* element) {
    STwitterInlineEntity::fillWithElement(element);
    // A missing type turns the initial 0 into -1, so it does not pass for a photo.
    mediaType_ = mediaTypeFromString(aStrValue(element, "type"));
    mediaUrl_ = aURL(aStrValue(element, "media_url"));
    displayUrl_ = aStrValue(element, "display_url");
    expandedUrl_ = aURL(aStrValue(element, "expanded_url"));
    url_ = aURL(aStrValue(element, "url"));
}
