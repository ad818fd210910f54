/*
 * Adds a link's three addresses to the Id and indices read by the base.
 */
#include "STwitterLinkEntity.h"

void STwitterLinkEntity::fillWithElement(const SJSON* element) {
    STwitterInlineEntity::fillWithElement(element);
    displayUrl_ = aStrValue(element, "display_url");
    expandedUrl_ = aURL(aStrValue(element, "expanded_url"));
    url_ = aURL(aStrValue(element, "url"));
}
