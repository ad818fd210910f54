// The feed manager over a scripted service: pages, merges, errors, the timer.
#include <gtest/gtest.h>

#include <deque>

#include "foundation/NSDate.h"
#include "SFBPost.h"
#include "SSocialNetworkManager.h"
#include "SocialTestSupport.h"
#include "foundation/NSDate.h"

namespace {

// Answers each feed request on the main queue with the next scripted page.
class ScriptedService : public SSocialNetworkService {
public:
    // The ids are stored exactly as the manager passed them, so a test can tell an absent id
    // (nullopt) from a given one.
    struct Call {
        bool home;
        int32_t pageIndex, pageCount;
        std::optional<std::string> sinceId, beforeId;
    };
    // A page with neither error nor posts stands for a successful but empty answer.
    struct Page {
        std::optional<NSError> error;
        std::vector<Ref<SEntity>> posts;
    };
    // The list grows for the life of the service, which all rows of the page table share, so that
    // test reads only back().
    std::vector<Call> calls;
    // Taken from the front, one per request; once the queue is empty, further requests get an
    // empty page without error.
    std::deque<Page> pages;

    Ref<Object> getHomeFeeds(Ref<SUser>, int32_t pageIndex, int32_t pageCount, std::optional<std::string> sinceId,
                             std::optional<std::string> beforeId, SStartedCallback started,
                             SFinishedCallback finished) override {
        return answer(true, pageIndex, pageCount, sinceId, beforeId, started, finished);
    }
    Ref<Object> getUserFeeds(Ref<SUser>, int32_t pageIndex, int32_t pageCount, std::optional<std::string> sinceId,
                             std::optional<std::string> beforeId, SStartedCallback started,
                             SFinishedCallback finished) override {
        return answer(false, pageIndex, pageCount, sinceId, beforeId, started, finished);
    }
    // Takes the front post where the before id takes the back one, so the two bound a list held
    // newest first: with 100, 99, 98 held they give "100" and "98".
    std::optional<std::string> getSinceIdForPosts(const SPost::PostList& posts) const override {
        return posts.empty() ? std::nullopt : posts.front()->Id();
    }
    std::optional<std::string> getBeforeIdForPosts(const SPost::PostList& posts) const override {
        return posts.empty() ? std::nullopt : posts.back()->Id();
    }

private:
    Ref<Object> answer(bool home, int32_t pageIndex, int32_t pageCount, std::optional<std::string> sinceId,
                       std::optional<std::string> beforeId, SStartedCallback started, SFinishedCallback finished) {
        // Recorded during the request itself, before any callback has run.
        calls.push_back({home, pageIndex, pageCount, sinceId, beforeId});
        Page page = pages.empty() ? Page{} : pages.front();
        if (!pages.empty())
            pages.pop_front();
        // The callbacks run only once the loop turns, never inside the request. Capturing by value
        // keeps the page and both callbacks alive after this function has returned.
        RunLoop::main().post([=] {
            if (started)
                started(1000);
            // An error travels with an empty result, while an empty page still carries its empty
            // list of posts.
            if (finished)
                finished(1000, page.error, page.error ? SResult{} : SResult{nullptr, page.posts});
        });
        return nullptr;
    }
};

// Posts numbered from `newest` down, one minute apart.
std::vector<Ref<SEntity>> postsFrom(int newest, int count) {
    // postsFrom(100, 3) gives ids 100, 99, 98 with dates 6000, 5940, 5880, so ids and dates agree
    // on the order.
    std::vector<Ref<SEntity>> out;
    for (int i = 0; i < count; ++i) {
        auto post = make<SFBPost>();
        post->setId(std::to_string(newest - i));
        post->setCreationDate(60.0 * (newest - i));
        out.push_back(post);
    }
    return out;
}

struct Report {
    int updatedCalls = 0;
    // 999 is a count no case adds, so it shows that the updated callback never ran.
    uint32_t lastAdded = 999;
    std::optional<NSError> updatedError;
    int finishedCalls = 0;
    std::optional<NSError> finishedError;
    size_t finishedCount = 0;
    std::vector<std::string> order;
};

}  // namespace

class SocialFeedManagerTest : public SocialTest {
protected:
    void load(bool older, int32_t count) {
        auto started = [this](int32_t) { report.order.push_back("started"); };
        auto finished = [this](int32_t, const std::optional<NSError>& error, const SResult& result) {
            report.order.push_back("finished");
            ++report.finishedCalls;
            report.finishedError = error;
            // Counts what the manager hands to finished, which the page table expects to be the
            // whole held list, not just the new page.
            report.finishedCount = result.entities ? result.entities->size() : 0;
        };
        auto updated = [this](SSocialNetworkManager&, const std::optional<NSError>& error, Ref<SUser>,
                              const SPost::PostList&, uint32_t added) {
            report.order.push_back("updated");
            ++report.updatedCalls;
            report.updatedError = error;
            report.lastAdded = added;
        };
        // Clears the previous load's records, so call counts and order cover this load alone.
        // Running the loop until idle below then delivers the scripted answer before load returns.
        report = Report{};
        if (older)
            manager->loadOlderPosts(count, started, finished, updated);
        else
            manager->loadNewPosts(count, started, finished, updated);
        loop().runUntilIdle();
    }

    Ref<ScriptedService> service = make<ScriptedService>();
    // Declared after the service because its initializer uses it. With a null user the manager
    // asks for the home feed.
    Ref<SSocialNetworkManager> manager = make<SSocialNetworkManager>(service, nullptr);
    Report report;
};

TEST_F(SocialFeedManagerTest, PageTable) {
    // One load of 20 against a list that already holds some posts; held is merged in before the
    // load.
    struct Case {
        const char* name;
        std::vector<Ref<SEntity>> held;
        bool older;
        ScriptedService::Page page;
        size_t heldAfter;
        int updatedCalls;
        uint32_t added;
    };
    // The manager asks for one post more than wanted and keeps at most 20 of them: 3 held plus an
    // older page of 21 ends at 23. In the merging row the page is 103 to 100 and 100 is already
    // held, so 3 are added and 6 remain. An empty newer page skips the updated callback, while an
    // empty older page still reports 0 added.
    const Case cases[] = {
        {"21 into empty keeps 20", {}, false, {std::nullopt, postsFrom(100, 21)}, 20, 1, 20},
        {"15 into empty keeps 15", {}, false, {std::nullopt, postsFrom(100, 15)}, 15, 1, 15},
        {"exactly 20 into empty keeps 20", {}, false, {std::nullopt, postsFrom(100, 20)}, 20, 1, 20},
        {"older page of exactly 20 keeps 20", postsFrom(100, 3), true, {std::nullopt, postsFrom(97, 20)}, 23, 1, 20},
        {"older page of 21 keeps 20", postsFrom(100, 3), true, {std::nullopt, postsFrom(97, 21)}, 23, 1, 20},
        {"newer page merges", postsFrom(100, 3), false, {std::nullopt, postsFrom(103, 4)}, 6, 1, 3},
        {"duplicates add nothing", postsFrom(100, 3), false, {std::nullopt, postsFrom(100, 3)}, 3, 1, 0},
        {"error", postsFrom(100, 3), false, {NSError{"down", 7, {}}, {}}, 3, 1, 0},
        {"empty newer page", postsFrom(100, 3), false, {std::nullopt, {}}, 3, 0, 999},
        {"empty older page", postsFrom(100, 3), true, {std::nullopt, {}}, 3, 1, 0},
        {"one older post kept", postsFrom(100, 3), true, {std::nullopt, postsFrom(90, 1)}, 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one manager, so each must start from an empty list.
        manager->resetData();
        if (!c.held.empty()) {
            SPost::PostList held;
            for (const auto& e : c.held)
                held.push_back(dynamicRef<SPost>(e));
            // The return value counts the posts really added; a lower count would mean the row
            // starts from the wrong list.
            ASSERT_EQ(manager->mergePosts(held), held.size());
        }
        // Replaces the whole queue, so nothing unread from an earlier row can answer this one.
        service->pages = {c.page};
        load(c.older, 20);
        EXPECT_EQ(manager->posts().size(), c.heldAfter);
        EXPECT_EQ(report.updatedCalls, c.updatedCalls);
        if (c.updatedCalls)
            EXPECT_EQ(report.lastAdded, c.added);
        EXPECT_EQ(report.updatedError, c.page.error);
        EXPECT_EQ(report.finishedCalls, 1);
        EXPECT_EQ(report.finishedError, c.page.error);
        // Holds for the error row too: finished gets the 3 held posts along with the error.
        EXPECT_EQ(report.finishedCount, c.heldAfter);
        EXPECT_EQ(report.order.back(), "finished");
        // Exact equality works because the fixture's manual clock does not move during a load. A
        // failed load counts as a refresh as well.
        EXPECT_EQ(manager->lastRefresh(), NSDate::timeIntervalSince1970Now());
        ASSERT_FALSE(service->calls.empty());
        // 21 is the requested 20 plus the one extra post.
        EXPECT_EQ(service->calls.back().pageCount, 21);
        EXPECT_EQ(service->calls.back().pageIndex, -1);
    }
}

TEST_F(SocialFeedManagerTest, AsksFromTheEndsOfTheHeldList) {
    // Only the first load gets posts; the two after it get empty pages, so the held list stays
    // 100, 99, 98 throughout.
    service->pages = {{std::nullopt, postsFrom(100, 3)}};
    load(false, 20);
    // Nothing is held yet, so there is no id to start from.
    EXPECT_EQ(service->calls[0].sinceId, std::nullopt);
    load(false, 20);
    EXPECT_EQ(service->calls[1].sinceId, "100");
    EXPECT_EQ(service->calls[1].beforeId, std::nullopt);
    load(true, 20);
    // An older load sends only the before id, taken from the oldest held post.
    EXPECT_EQ(service->calls[2].beforeId, "98");
    EXPECT_EQ(service->calls[2].sinceId, std::nullopt);
    EXPECT_TRUE(service->calls[2].home);

    auto user = make<SUser>();
    user->setId("5");
    auto own = make<SSocialNetworkManager>(service, user);
    // A manager with a user asks for that user's feed, and null callbacks are accepted. Asking for
    // 3 sends a page count of 4.
    own->loadNewPosts(3, nullptr, nullptr, nullptr);
    loop().runUntilIdle();
    EXPECT_FALSE(service->calls.back().home);
    EXPECT_EQ(service->calls.back().pageCount, 4);
}

TEST_F(SocialFeedManagerTest, ResetEmptiesTheList) {
    service->pages = {{std::nullopt, postsFrom(100, 3)}};
    load(false, 20);
    // Besides the posts, the reset also clears the refresh time, which the load had set.
    manager->resetData();
    EXPECT_TRUE(manager->posts().empty());
    EXPECT_EQ(manager->lastRefresh(), std::nullopt);
}

TEST_F(SocialFeedManagerTest, OneHourlyTimer) {
    // Both starts fetch at once, giving two requests, but the second must not leave a second timer
    // running.
    manager->startRetrievingPostsTimer(true);
    manager->startRetrievingPostsTimer(true);
    loop().runUntilIdle();
    EXPECT_EQ(service->calls.size(), 2u);
    EXPECT_EQ(service->calls[0].pageCount, 21);
    // One hour adds exactly one request; two live timers would have made it 4 here instead of 3.
    loop().advance(3600);
    EXPECT_EQ(service->calls.size(), 3u);
    loop().advance(3600);
    EXPECT_EQ(service->calls.size(), 4u);
    manager->stopRetrievingPostsTimer();
    // Two more periods pass without a request, and the count of pending timers shows the timer is
    // gone, not just silent.
    loop().advance(7200);
    EXPECT_EQ(service->calls.size(), 4u);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}
