/*
 * Keeps one feed up to date: the public loaders and the timer end in load, which asks the service
 * for the id bounding the held list, requests one page and merges the answer into _posts. The
 * completion handler may run after load has returned, so it works from captured copies of the
 * callbacks and a counted reference to the manager. It reports to the updated callback first and
 * to the finished callback last.
 */
#include "SSocialNetworkManager.h"

#include "foundation/NSDate.h"

SSocialNetworkManager::SSocialNetworkManager(Ref<SSocialNetworkService> service, Ref<SUser> user)
    : _socialService(std::move(service)), _user(std::move(user)) {}

void SSocialNetworkManager::dealloc() {
    stopRetrievingPostsTimer();
    Object::dealloc();
}

void SSocialNetworkManager::resetData() {
    _posts.clear();
    _lastRefresh.reset();
}

std::size_t SSocialNetworkManager::mergePosts(const SPost::PostList& newPosts) {
    std::set<int32_t> added;
    return _socialService->mergePostsByDate(newPosts, _posts, added);
}

void SSocialNetworkManager::startRetrievingPostsTimer(bool now) {
    // Stopping first keeps at most one timer running, so a second start replaces the earlier timer
    // and begins a new interval.
    stopRetrievingPostsTimer();
    _refreshTimer = NSTimer::scheduledTimerWithTimeInterval(
        kRefreshInterval, Ref<Object>(this), [](NSTimer& timer) {
            if (auto* manager = dynamic_cast<SSocialNetworkManager*>(timer.target()))
                manager->loadNewPostsFired();
        },
        true);
    if (now)
        _refreshTimer->fire();
}

void SSocialNetworkManager::stopRetrievingPostsTimer() {
    if (_refreshTimer)
        _refreshTimer->invalidate();
    // Clearing the reference is also what makes isRefreshing report false.
    _refreshTimer = nullptr;
}

void SSocialNetworkManager::loadNewPostsFired() {
    loadNewPosts(20, _postsUpdateStartedCallback, _postsUpdateFinishedCallback, _postsUpdatedCallback);
}

void SSocialNetworkManager::loadNewPosts(int32_t count, SStartedCallback started, SFinishedCallback finished,
                                         SPostsUpdatedCallback updated) {
    load(Direction::kNewer, count, std::move(started), std::move(finished), std::move(updated));
}

void SSocialNetworkManager::loadOlderPosts(int32_t count, SStartedCallback started, SFinishedCallback finished,
                                           SPostsUpdatedCallback updated) {
    load(Direction::kOlder, count, std::move(started), std::move(finished), std::move(updated));
}

void SSocialNetworkManager::load(Direction direction, int32_t count, SStartedCallback started,
                                 SFinishedCallback finished, SPostsUpdatedCallback updated) {
    std::optional<std::string> sinceId, beforeId;
    if (direction == Direction::kNewer)
        sinceId = _socialService->getSinceIdForPosts(_posts);
    else
        beforeId = _socialService->getBeforeIdForPosts(_posts);
    // The counted reference keeps the manager alive for as long as the handler exists, even if its
    // owner lets go of it meanwhile.
    Ref<SSocialNetworkManager> self(this);
    auto onFinished = [self, direction, count, finished, updated](int32_t, const std::optional<NSError>& error,
                                                                 const SResult& result) {
        self->_lastRefresh = NSDate::timeIntervalSince1970Now();
        if (!error) {
            SPost::PostList page;
            for (const auto& entity : result.entities.value_or(std::vector<Ref<SEntity>>{}))
                if (auto post = dynamicRef<SPost>(entity))
                    page.push_back(post);
            // With a count of 20 the request asks for 21: an answer of 21 loses its last post, one
            // of 20 or fewer stays whole. A negative count trims nothing.
            if (count >= 0 && page.size() > static_cast<std::size_t>(count))
                page.pop_back();
            // An empty page of newer posts leaves the updated callback silent. An empty older page
            // is still reported, with 0 added, so the caller learns that nothing further came.
            if (!page.empty() || direction == Direction::kOlder) {
                std::size_t added = 0;
                if (self->_posts.empty()) {
                    self->_posts = page;
                    added = page.size();
                } else {
                    added = self->mergePosts(page);
                }
                if (updated)
                    updated(*self, std::nullopt, self->_user, self->_posts, static_cast<uint32_t>(added));
            }
        } else if (updated) {
            updated(*self, error, self->_user, self->_posts, 0);
        }
        if (finished) {
            // The finished callback gets the whole held list, not just the new page, and gets it
            // after an error as well.
            std::vector<Ref<SEntity>> all(self->_posts.begin(), self->_posts.end());
            finished(self->_socialService->identifier(), error, SResult{nullptr, std::move(all)});
        }
    };
    if (_user)
        _socialService->getUserFeeds(_user, -1, count + 1, sinceId, beforeId, std::move(started), onFinished);
    else
        _socialService->getHomeFeeds(nullptr, -1, count + 1, sinceId, beforeId, std::move(started), onFinished);
}
