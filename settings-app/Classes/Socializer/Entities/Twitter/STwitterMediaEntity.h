#pragma once
// A media item inside a status; mediaType 0 for a photo, -1 for anything
// else.

#include "STwitterInlineEntity.h"

class STwitterMediaEntity : public STwitterInlineEntity {
    OBJECT_CLASS(STwitterMediaEntity, STwitterInlineEntity)
public:
    using Text = std::optional<std::string>;
    void fillWithElement(const SJSON* element) override;

    int32_t mediaType() const { return mediaType_; }
    void setMediaType(int32_t v) { mediaType_ = v; }
    const Text& mediaUrl() const { return mediaUrl_; }
    void setMediaUrl(Text v) { mediaUrl_ = std::move(v); }
    const Text& displayUrl() const { return displayUrl_; }
    void setDisplayUrl(Text v) { displayUrl_ = std::move(v); }
    const Text& expandedUrl() const { return expandedUrl_; }
    void setExpandedUrl(Text v) { expandedUrl_ = std::move(v); }
    const Text& url() const { return url_; }
    void setUrl(Text v) { url_ = std::move(v); }

private:
    int32_t mediaType_ = 0;
    Text mediaUrl_, displayUrl_, expandedUrl_, url_;
};

// "photo" (any case) 0; empty, absent or anything else -1.
int32_t mediaTypeFromString(const std::optional<std::string>& text);
