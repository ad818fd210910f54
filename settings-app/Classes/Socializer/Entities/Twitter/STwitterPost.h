#pragma once
// A Twitter status. Its inline entities are the links and media of the
// "entities" object, in the object's member order; other members (hashtags,
// mentions) are logged and skipped.

#include <vector>

#include "SPost.h"
#include "STwitterInlineEntity.h"
#include "STwitterLinkEntity.h"
#include "STwitterMediaEntity.h"

class STwitterPost : public SPost {
    OBJECT_CLASS(STwitterPost, SPost)
public:
    void fillWithElement(const SJSON* element) override;
    void fillWithParentElement(const SJSON* element) override;

    const std::vector<Ref<STwitterInlineEntity>>& inlineEntities() const { return inlineEntities_; }
    std::vector<Ref<STwitterMediaEntity>> mediaEntities() const;
    Ref<STwitterMediaEntity> firstPhotoEntity() const;
    std::vector<Ref<STwitterLinkEntity>> urlEntities() const;
    bool retweeted() const { return retweeted_; }
    void setRetweeted(bool v) { retweeted_ = v; }
    int32_t retweetCount() const { return retweetCount_; }
    void setRetweetCount(int32_t v) { retweetCount_ = v; }

private:
    std::vector<Ref<STwitterInlineEntity>> inlineEntities_;
    bool retweeted_ = false;
    int32_t retweetCount_ = 0;
};
