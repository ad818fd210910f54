/*
 * Keeps a link's three addresses beside the Id and indices held by the base class.
 */
#pragma once
// A link inside a status.

#include "STwitterInlineEntity.h"

class STwitterLinkEntity : public STwitterInlineEntity {
    OBJECT_CLASS(STwitterLinkEntity, STwitterInlineEntity)
public:
    using Text = std::optional<std::string>;
    void fillWithElement(const SJSON* element) override;

    const Text& displayUrl() const { return displayUrl_; }
    void setDisplayUrl(Text v) { displayUrl_ = std::move(v); }
    const Text& expandedUrl() const { return expandedUrl_; }
    void setExpandedUrl(Text v) { expandedUrl_ = std::move(v); }
    const Text& url() const { return url_; }
    void setUrl(Text v) { url_ = std::move(v); }

private:
    // The fill passes the expanded and plain addresses through aURL, but keeps the display form as
    // the text it was given.
    Text displayUrl_, expandedUrl_, url_;
};
