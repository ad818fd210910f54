#pragma once
// A post of any service; Facebook and Twitter fill it (SFBPost,
// STwitterPost). Lists of posts are kept newest first.
//
// compareWithPostDate orders by creation date, newest first; a post without
// a date counts as older than every dated post, so sorting is a strict weak
// order. Posts are never archived.

#include <optional>
#include <string>
#include <vector>

#include "SEntity.h"
#include "SUser.h"

class SPost : public SEntity {
    OBJECT_CLASS(SPost, SEntity)
public:
    enum PostType { kPlain = 0, kLink = 1, kPhoto = 2, kVideo = 3 };
    using Text = std::optional<std::string>;
    using PostList = std::vector<Ref<SPost>>;
    using UserList = std::vector<Ref<SUser>>;

    std::string description() const override;
    // The other post's date compared with the receiver's.
    NSComparisonResult compareWithPostDate(const SPost& other) const;
    virtual void fillWithParentElement(const SJSON* element) {}
    virtual void parseLikes(const SJSON* likes) {}
    virtual void parseComments(const SJSON* comments) {}
    // "59s", "1m", "23h", "6d", "52w", "1y" from the creation date to now;
    // nothing without a creation date.
    std::optional<std::string> formattedTimeAgo() const;

    int32_t postType() const { return postType_; }
    void setPostType(int32_t v) { postType_ = v; }
    const Text& text() const { return text_; }
    void setText(Text v) { text_ = std::move(v); }
    const Text& location() const { return location_; }
    void setLocation(Text v) { location_ = std::move(v); }
    double locationLatitude() const { return latitude_; }
    void setLocationLatitude(double v) { latitude_ = v; }
    double locationLongitude() const { return longitude_; }
    void setLocationLongitude(double v) { longitude_ = v; }
    const Ref<SUser>& user() const { return user_; }
    void setUser(Ref<SUser> v) { user_ = std::move(v); }
    const Ref<SPost>& parentPost() const { return parentPost_; }
    void setParentPost(Ref<SPost> v) { parentPost_ = std::move(v); }
    const std::optional<double>& creationDate() const { return creationDate_; }
    void setCreationDate(std::optional<double> v) { creationDate_ = v; }
    const Text& homepage() const { return homepage_; }
    void setHomepage(Text v) { homepage_ = std::move(v); }
    const std::optional<PostList>& comments() const { return comments_; }
    void setComments(std::optional<PostList> v) { comments_ = std::move(v); }
    int32_t commentsCount() const { return commentsCount_; }
    void setCommentsCount(int32_t v) { commentsCount_ = v; }
    const std::optional<UserList>& likes() const { return likes_; }
    void setLikes(std::optional<UserList> v) { likes_ = std::move(v); }
    int32_t likesCount() const { return likesCount_; }
    void setLikesCount(int32_t v) { likesCount_ = v; }

private:
    int32_t postType_ = kPlain;
    Text text_;
    Text location_;
    double latitude_ = 0;
    double longitude_ = 0;
    Ref<SUser> user_;
    Ref<SPost> parentPost_;
    std::optional<double> creationDate_;
    Text homepage_;
    std::optional<PostList> comments_;
    int32_t commentsCount_ = 0;
    std::optional<UserList> likes_;
    int32_t likesCount_ = 0;
};

// Sorts newest first; posts of equal dates keep their order.
void sortPostsByDate(SPost::PostList& posts);
