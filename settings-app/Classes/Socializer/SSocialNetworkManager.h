#pragma once
// A feed: the posts of one service, newest first, either the home feed of
// the logged-in account (no user) or the own posts of one user. Loads newer
// posts on demand and once an hour, older pages on demand, merges every page
// by date and reports through three callbacks. Main thread only.
//
// Each load asks for count + 1 posts and drops the last when more than count
// arrive. The added number a callback gets is how much the list grew.

#include <optional>

#include "SSocialNetworkService.h"
#include "foundation/NSTimer.h"

class SSocialNetworkManager;

using SPostsUpdatedCallback =
    std::function<void(SSocialNetworkManager& manager, const std::optional<NSError>& error, Ref<SUser> user,
                       const SPost::PostList& posts, uint32_t added)>;

class SSocialNetworkManager : public Object {
    OBJECT_CLASS(SSocialNetworkManager, Object)
public:
    static constexpr double kRefreshInterval = 3600.0;

    SSocialNetworkManager(Ref<SSocialNetworkService> service, Ref<SUser> user);
    void dealloc() override;

    void resetData();
    std::size_t mergePosts(const SPost::PostList& newPosts);
    void startRetrievingPostsTimer(bool now);
    void stopRetrievingPostsTimer();
    void loadNewPostsFired();
    void loadNewPosts(int32_t count, SStartedCallback started, SFinishedCallback finished,
                      SPostsUpdatedCallback updated);
    void loadOlderPosts(int32_t count, SStartedCallback started, SFinishedCallback finished,
                        SPostsUpdatedCallback updated);

    const Ref<SSocialNetworkService>& socialService() const { return _socialService; }
    const Ref<SUser>& user() const { return _user; }
    const SPost::PostList& posts() const { return _posts; }
    const std::optional<double>& lastRefresh() const { return _lastRefresh; }
    bool hasMoreOldPosts() const { return _hasMoreOldPosts; }
    void setHasMoreOldPosts(bool v) { _hasMoreOldPosts = v; }
    bool isRefreshing() const { return _refreshTimer != nullptr; }
    void setPostsUpdateStartedCallback(SStartedCallback c) { _postsUpdateStartedCallback = std::move(c); }
    void setPostsUpdateFinishedCallback(SFinishedCallback c) { _postsUpdateFinishedCallback = std::move(c); }
    void setPostsUpdatedCallback(SPostsUpdatedCallback c) { _postsUpdatedCallback = std::move(c); }

private:
    enum class Direction { kNewer, kOlder };
    void load(Direction direction, int32_t count, SStartedCallback started, SFinishedCallback finished,
              SPostsUpdatedCallback updated);

    Ref<NSTimer> _refreshTimer;
    Ref<SSocialNetworkService> _socialService;
    Ref<SUser> _user;
    SPost::PostList _posts;
    std::optional<double> _lastRefresh;
    bool _hasMoreOldPosts = false;
    SStartedCallback _postsUpdateStartedCallback;
    SFinishedCallback _postsUpdateFinishedCallback;
    SPostsUpdatedCallback _postsUpdatedCallback;
};
