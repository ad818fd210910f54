#pragma once
// A Facebook Graph post, also used for the comments of a post.
//
// Filling again replaces the comment and like lists rather than adding to
// them.

#include "SPost.h"

class SFBPost : public SPost {
    OBJECT_CLASS(SFBPost, SPost)
public:
    void fillWithElement(const SJSON* element) override;
    void fillWithParentElement(const SJSON* element) override {}
    void parseComments(const SJSON* comments) override;
    void parseLikes(const SJSON* likes) override;

    const Text& caption() const { return caption_; }
    void setCaption(Text v) { caption_ = std::move(v); }
    const Text& sourceDescription() const { return sourceDescription_; }
    void setSourceDescription(Text v) { sourceDescription_ = std::move(v); }
    const Text& thumbnailUrl() const { return thumbnailUrl_; }
    void setThumbnailUrl(Text v) { thumbnailUrl_ = std::move(v); }
    const Text& sourceUrl() const { return sourceUrl_; }
    void setSourceUrl(Text v) { sourceUrl_ = std::move(v); }
    const Text& videoUrl() const { return videoUrl_; }
    void setVideoUrl(Text v) { videoUrl_ = std::move(v); }
    const Text& postTypeIconUrl() const { return postTypeIconUrl_; }
    void setPostTypeIconUrl(Text v) { postTypeIconUrl_ = std::move(v); }

private:
    Text caption_, sourceDescription_, thumbnailUrl_, sourceUrl_, videoUrl_, postTypeIconUrl_;
};

// "photo" 2, "video" 3, "link" 1 (any case), else 0.
int32_t postTypeFromElement(const SJSON* element);
