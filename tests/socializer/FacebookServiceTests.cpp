// The Facebook service against a loopback Graph server: paths, parameters,
// errors, login outcomes and what they leave in the archive and keychain.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "Facebook+Fix.h"
#include "SFBPost.h"
#include "SFBUser.h"
#include "SFacebookService.h"
#include "SocialTestSupport.h"
#include "foundation/NSDate.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"

namespace {

// The token contains characters with a meaning in a query string, plus a blank. If it were sent
// without encoding, the server would read a shortened or altered access_token and the comparison
// in the path test would fail.
constexpr const char* kToken = "tok/&=+ 1";

// Passing nullopt leaves a field unset while "" sets it to empty text. The tests use both, since
// the service must treat an empty Id like a missing one.
Ref<SFBUser> user(std::optional<std::string> id, std::optional<std::string> username) {
    auto u = make<SFBUser>();
    u->setId(std::move(id));
    u->setUsername(std::move(username));
    return u;
}

// Chooses the answer by path alone: friends lists, then posts for searches and feeds, and a single
// user for everything else. The post's created_time is 1330837567 in seconds, the value
// getSinceIdForPosts is later expected to return.
LoopbackServer::Answer graphAnswer(const SeenRequest& r) {
    if (r.path.find("/friends") != std::string::npos)
        return {200, R"({"data": [{"id": "1", "name": "One"}, {"id": "2", "name": "Two"}]})", "application/json", {}};
    if (r.path == "/search" || r.path.find("/posts") != std::string::npos || r.path.find("/home") != std::string::npos)
        return {200, R"({"data": [{"id": "p1", "message": "hi", "created_time": "2012-03-04T05:06:07+0000"}]})", "application/json", {}};
    return {200, R"({"id": "100", "name": "Ann Berg", "username": "Ann", "email": "ann@example.org"})", "application/json", {}};
}

}  // namespace

// The service talks to a real HTTP server on the loopback address, so these tests cover encoding,
// sending and parsing together. The server is declared before the service and is therefore
// destroyed after it.
class SocialFacebookTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        // The address is static and shared by every Facebook client in the process, which is why
        // TearDown has to put the public one back.
        Facebook::setGraphURL(server.url());
        service = make<SFacebookService>();
        service->init();
        // The session gets its token directly, without a login. The service therefore has a usable
        // session but no login record, and the refusal of getLoginUserInfo further down relies on
        // that difference.
        service->facebook()->setAccessToken(std::string(kToken));
        service->facebook()->setExpirationDate(NSDate::timeIntervalSince1970Now() + 3600);
    }
    void TearDown() override {
        // The dialog handler is static too, and the handlers set by tests capture locals or the
        // fixture by reference. Left in place, it would refer to destroyed objects in the next
        // test.
        Facebook::setLoginDialog(nullptr);
        SocialTest::TearDown();
        Facebook::setGraphURL("https://graph.facebook.com");
    }

    // Runs one request to its end: the events in order and what finished got.
    struct Outcome {
        // Holds started and finished with the service number in the order they arrived, so a
        // missing, doubled or misplaced callback shows up in a single comparison.
        std::vector<std::string> events;
        std::optional<NSError> error;
        SResult result;
    };
    // Call receives the started and finished callbacks and passes them on to one service method.
    // The event loop is then run until finished arrives, so this suits requests that are certain
    // to report an end.
    template <class Call>
    Outcome run(Call call) {
        // Both callbacks hold this record by shared pointer, so they write to the same one however
        // often they are copied on the way through the service.
        auto outcome = std::make_shared<Outcome>();
        bool done = false;
        call([outcome](int32_t id) { outcome->events.push_back("started " + std::to_string(id)); },
             [outcome, &done](int32_t id, const std::optional<NSError>& error, const SResult& result) {
                 outcome->events.push_back("finished " + std::to_string(id));
                 outcome->error = error;
                 outcome->result = result;
                 done = true;
             });
        runUntil([&] { return done; });
        return *outcome;
    }

    // Answers with graphAnswer until a test replaces it through setResponder. Every test gets a
    // new server, so replaced answers and recorded requests do not carry over.
    LoopbackServer server{graphAnswer};
    Ref<SFacebookService> service;
};

TEST_F(SocialFacebookTest, GraphPathsAndParameters) {
    struct Case {
        const char* name;
        std::function<void(SStartedCallback, SFinishedCallback)> call;
        std::string path;
        // Just the parameters a case cares about. The token and the format are checked for every
        // case in the loop, and names that must not be sent go into absent.
        std::map<std::string, std::string> params;
        std::vector<std::string> absent;
    };
    // A limit of 0 is sent but -1 leaves it out; empty or unset since and until are left out,
    // while a missing query is sent as an empty q. The Id is preferred over the name. A home feed
    // falls back to "me" without a user and for the keys "." and "..", which would otherwise act
    // as relative path steps; with the Id "." the name "bo" is not tried.
    const Case cases[] = {
        {"user by Id", [&](auto s, auto f) { service->getUserInfo(user("100", "ann"), s, f); }, "/100", {}, {"q"}},
        {"user by name when the Id is empty", [&](auto s, auto f) { service->getUserInfo(user("", "ann"), s, f); },
         "/ann", {}, {}},
        {"an Id with a slash stays one segment",
         [&](auto s, auto f) { service->getUserInfo(user("a/b c", std::nullopt), s, f); }, "/a/b c", {}, {}},
        {"friends, any page", [&](auto s, auto f) { service->getFriends(user("100", std::nullopt), "p2", s, f); },
         "/100/friends", {}, {"page"}},
        {"search without query",
         [&](auto s, auto f) { service->searchPosts(std::nullopt, 2, 3, 0, "", std::nullopt, s, f); }, "/search",
         {{"q", ""}, {"limit", "0"}}, {"since", "until"}},
        {"search with paging",
         [&](auto s, auto f) { service->searchPosts("a&b #c åäö", 0, 0, -1, "1330837567", "1330800000", s, f); },
         "/search", {{"q", "a&b #c åäö"}, {"since", "1330837567"}, {"until", "1330800000"}}, {"limit"}},
        {"user feed", [&](auto s, auto f) { service->getUserFeeds(user("100", std::nullopt), -1, 21, "5", "", s, f); },
         "/100/posts", {{"limit", "21"}, {"since", "5"}}, {"until", "q"}},
        {"home feed of nobody", [&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); },
         "/me/home", {{"limit", "20"}}, {"since"}},
        {"home feed of a user", [&](auto s, auto f) { service->getHomeFeeds(user("", "bo"), -1, 20, "", "", s, f); },
         "/bo/home", {}, {}},
        {"home feed of a dot dot name",
         [&](auto s, auto f) { service->getHomeFeeds(user("", ".."), -1, 20, "", "", s, f); }, "/me/home", {}, {}},
        {"home feed of a dot Id", [&](auto s, auto f) { service->getHomeFeeds(user(".", "bo"), -1, 20, "", "", s, f); },
         "/me/home", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps the requests of earlier cases, so the count is taken before each call
        // to prove that exactly one was added.
        const size_t before = server.requests().size();
        Outcome outcome = run(c.call);
        EXPECT_EQ(outcome.events, (std::vector<std::string>{"started 1000", "finished 1000"}));
        EXPECT_FALSE(outcome.error);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        const SeenRequest& r = seen.back();
        EXPECT_EQ(r.method, "GET");
        // The recorded path is in decoded form, so a slash inside an Id looks like a separator
        // here. The encoded form is checked in ThePathIsPercentEncoded.
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.param("access_token"), kToken);
        EXPECT_EQ(r.param("format"), "json");
        for (const auto& [name, value] : c.params)
            EXPECT_EQ(r.param(name), value) << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(r.has(name)) << name;
    }
    // Finished requests must leave the service's list, or it would report activity for ever.
    EXPECT_FALSE(service->hasActiveRequests());
}

TEST_F(SocialFacebookTest, AnswersBecomeEntities) {
    Outcome friends = run([&](auto s, auto f) { service->getFriends(user("100", std::nullopt), std::nullopt, s, f); });
    ASSERT_TRUE(friends.result.entities);
    ASSERT_EQ(friends.result.entities->size(), 2u);
    // The list holds general entities, so the dynamic type is checked: friends must be Facebook
    // users and feed items Facebook posts.
    EXPECT_TRUE(dynamicRef<SFBUser>((*friends.result.entities)[1]));
    EXPECT_EQ((*friends.result.entities)[1]->Id(), "2");

    Outcome posts = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
    ASSERT_TRUE(posts.result.entities);
    auto post = dynamicRef<SFBPost>((*posts.result.entities)[0]);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->text(), "hi");
    EXPECT_EQ(service->getSinceIdForPosts({post}), "1330837567");

    auto p = make<SFBPost>();
    // A fraction of a second must not reach the since parameter, so 1330837567.4 gives the same
    // text as the whole second. An empty list gives "0".
    p->setCreationDate(1330837567.4);
    EXPECT_EQ(service->getSinceIdForPosts({p}), "1330837567");
    EXPECT_EQ(service->getSinceIdForPosts({}), "0");
}

TEST_F(SocialFacebookTest, ThePathIsPercentEncoded) {
    bool done = false;
    auto handle = service->getUserInfo(user("a/b c?d", std::nullopt), nullptr,
                                       [&](int32_t, const std::optional<NSError>&, const SResult&) { done = true; });
    // The handle is the request operation itself, which allows the address to be read as it will
    // be sent, before any server has decoded it.
    auto operation = dynamicRef<FBRequestOperation>(handle);
    ASSERT_TRUE(operation);
    ASSERT_TRUE(operation->request());
    // The slash, blank and question mark of the Id become %2F, %20 and %3F. Left as they are, the
    // slash would start a new path segment and the question mark would start the query.
    EXPECT_EQ(operation->request()->url(), server.url() + "/a%2Fb%20c%3Fd");
    // The callback refers to the local done, so the test must not return before it has run.
    runUntil([&] { return done; });
}

TEST_F(SocialFacebookTest, UsersWithoutAKeyAreRefusedBeforeSending) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The exception comes straight from the call, and neither callback is needed. Friends and user
    // feeds refuse the dot keys, unlike home feeds, which fall back to "me". The last case is
    // refused although the session has a token, because no login record names a user.
    const Case cases[] = {
        {"no user", [&] { service->getUserInfo(nullptr, nullptr, nullptr); }},
        {"neither Id nor name", [&] { service->getUserInfo(user("", ""), nullptr, nullptr); }},
        {"dot", [&] { service->getFriends(user(".", std::nullopt), std::nullopt, nullptr, nullptr); }},
        {"dot dot", [&] { service->getUserFeeds(user("..", std::nullopt), -1, 1, "", "", nullptr, nullptr); }},
        {"login user while logged out", [&] { service->getLoginUserInfo(nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Missing user info");
        }
    }
    // Runs whatever may have been queued, so that a request sent late in spite of the exception
    // would be seen by the next check.
    loop().runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SocialFacebookTest, ErrorStatusIsAnErrorWithoutResult) {
    server.setResponder([](const SeenRequest&) {
        return LoopbackServer::Answer{401, R"({"error": {"message": "Invalid OAuth access token.", "code": 190}})", "application/json", {}};
    });
    Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(user("100", std::nullopt), s, f); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "Invalid OAuth access token.");
    // The error takes its domain from the message in the answer but its code from the HTTP status,
    // so it is 401 and not the 190 inside the body.
    EXPECT_EQ(outcome.error->code, 401);
    EXPECT_TRUE(outcome.result.isEmpty());

    server.setResponder([](const SeenRequest&) { return LoopbackServer::Answer{503, "busy", "text/plain", {}}; });
    outcome = run([&](auto s, auto f) { service->getUserInfo(user("100", std::nullopt), s, f); });
    ASSERT_TRUE(outcome.error);
    // The body is no JSON and so offers no message. The text for the HTTP status takes its place,
    // and the code is still the status.
    EXPECT_EQ(outcome.error->domain, "service unavailable");
    EXPECT_EQ(outcome.error->code, 503);

    // Answers nested 100,000 deep are malformed answers.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The status is 200 here, so the parser has to find the fault. A parser or destructor that
    // recurses once per level could exhaust the stack at this depth. Both keys are tried since an
    // answer may carry either an error or data.
    for (const std::string& body : {R"({"error": )" + deep + "}", R"({"data": )" + deep + "}"}) {
        server.setResponder([&](const SeenRequest&) { return LoopbackServer::Answer{200, body, "application/json", {}}; });
        outcome = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, "the answer is no JSON");
        EXPECT_EQ(outcome.error->code, 10000);
        EXPECT_TRUE(outcome.result.isEmpty());
    }
}

TEST_F(SocialFacebookTest, ClosedPortEndsWithAnErrorAfterStarted) {
    Facebook::setGraphURL("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(user("100", std::nullopt), s, f); });
    // started is reported even though no connection is ever made, so callers can pair it with
    // finished on every path, for example to show and hide an activity indicator.
    EXPECT_EQ(outcome.events, (std::vector<std::string>{"started 1000", "finished 1000"}));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "NSURLErrorDomain");
    // The value is NSURLErrorCannotConnectToHost, as Foundation would report it for a refused
    // connection.
    EXPECT_EQ(outcome.error->code, -1004);
    EXPECT_FALSE(service->hasActiveRequests());
}

TEST_F(SocialFacebookTest, AnAnswerLongerThanTheLimitIsGivenUp) {
    // Tests both sides of the limit: exactly the maximum is accepted and one byte more is refused.
    // The fixed parts of the body are 10 and 2 characters long, hence the 12 taken off the
    // padding.
    for (const long long length : {FBRequest::kMaximumAnswerLength, FBRequest::kMaximumAnswerLength + 1}) {
        SCOPED_TRACE(length);
        // An empty feed, spaced out to the length.
        const std::string body = R"({"data": [)" + std::string(static_cast<size_t>(length) - 12, ' ') + "]}";
        server.setResponder([&](const SeenRequest&) { return LoopbackServer::Answer{200, body, "application/json", {}}; });
        Outcome outcome = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
        EXPECT_EQ(outcome.events, (std::vector<std::string>{"started 1000", "finished 1000"}));
        if (length <= FBRequest::kMaximumAnswerLength) {
            EXPECT_FALSE(outcome.error);
            ASSERT_TRUE(outcome.result.entities);
            EXPECT_TRUE(outcome.result.entities->empty());
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, "NSURLErrorDomain");
            // This is NSURLErrorDataLengthExceedsMaximum. The request ends with an error and an
            // empty result, not with a cut-off answer that would then fail as bad JSON.
            EXPECT_EQ(outcome.error->code, -1103);
            EXPECT_TRUE(outcome.result.isEmpty());
        }
        EXPECT_FALSE(service->hasActiveRequests());
    }
}

TEST_F(SocialFacebookTest, RefreshedLoginUserIsStoredAndArchived) {
    auto details = make<SLoginDetails>();
    // The record's user has a name but no Id, and the user asked for has an Id but no name. They
    // can be matched only after the answer has filled in the name.
    details->setUser(user(std::nullopt, "ann"));
    details->setAccessToken(std::string(kToken));
    service->setLoginDetails(details);
    auto asked = user("100", std::nullopt);
    Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(asked, s, f); });
    // The object passed in is filled and handed back, not a copy, so whoever holds it sees the new
    // values.
    EXPECT_EQ(outcome.result.entity.get(), asked.get());
    EXPECT_EQ(asked->name(), "Ann Berg");
    EXPECT_EQ(service->loginDetails()->user().get(), asked.get());  // "Ann" equals "ann" ignoring case
    // Nothing in this test saves the service explicitly. The archive appears because the refreshed
    // user replaced the one in the login record.
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer/SSocial1000.qmo"));
}

TEST_F(SocialFacebookTest, TheLoggedInUserIsFoundByNameOrElseById) {
    struct Case {
        const char* name;
        std::optional<std::string> recordId, recordName;  // the record's user
        const char* answer;                              // the refreshed user
        bool loggedIn;
    };
    // Equal names match without regard to case. Differing names do not rule a match out: after a
    // change from ann to anna the equal Id 100 still identifies the user. Ids ignore case as well,
    // and when neither agrees the record must stay as it was.
    const Case cases[] = {
        {"same name, other case", std::nullopt, "ann", R"({"id": "100", "username": "Ann"})", true},
        {"renamed: other names, same Id", "100", "ann", R"({"id": "100", "username": "anna"})", true},
        {"no names, same Id in other case", "AbC", std::nullopt, R"({"id": "abc"})", true},
        {"other names, other Ids", "101", "ann", R"({"id": "100", "username": "anna"})", false},
        {"a name on one side only, no Ids", std::nullopt, "ann", R"({"name": "Ann"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = c.answer;
        server.setResponder([answer](const SeenRequest&) {
            return LoopbackServer::Answer{200, answer, "application/json", {}};
        });
        // Without this, the archive written by an earlier case would satisfy or break the check at
        // the end of the loop. setLoginDetails must not write it either, or the cases without a
        // match would fail.
        std::filesystem::remove(root.host("/var/mobile/Documents/Socializer/SSocial1000.qmo"));
        auto details = make<SLoginDetails>();
        const Ref<SFBUser> recordUser = user(c.recordId, c.recordName);
        details->setUser(recordUser);
        service->setLoginDetails(details);
        auto asked = user("100", std::nullopt);
        run([&](auto s, auto f) { service->getUserInfo(asked, s, f); });
        // Compares object identity, not contents: on a match the record holds the refreshed user
        // itself, otherwise still the user it was given.
        EXPECT_EQ(service->loginDetails()->user().get(), c.loggedIn ? asked.get() : recordUser.get());
        EXPECT_EQ(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer/SSocial1000.qmo"), c.loggedIn);
    }
}

TEST_F(SocialFacebookTest, CancelledRequestStillEnds) {
    bool done = false;
    auto handle = service->getUserInfo(user("100", std::nullopt), nullptr,
                                       [&](int32_t, const std::optional<NSError>&, const SResult&) { done = true; });
    // Waits until the service lists the request. The check of done ends the wait as well if the
    // request finishes first.
    runUntil([&] { return service->hasActiveRequests() || done; });
    EXPECT_TRUE(service->cancelRequest(handle.get()));
    // The request leaves the list at once, before its finished callback has been waited for. Code
    // that reacts to finished can therefore already rely on the list being up to date.
    EXPECT_FALSE(service->hasActiveRequests());
    runUntil([&] { return done; });
    EXPECT_TRUE(done);
}

class SocialFacebookLoginTest : public SocialFacebookTest {
protected:
    // The login dialog answers with `redirect` once shown.
    void answerLoginWith(std::string redirect) {
        // Stands in for the web dialog and finishes at once, inside the call that shows it. The
        // redirect is captured by value because the parameter is gone by the time the dialog
        // opens, while the fixture pointer stays valid until TearDown removes the handler.
        Facebook::setLoginDialog([this, redirect](const std::string& url, std::function<void(const std::string&)> finish) {
            dialogURL = url;
            finish(redirect);
        });
    }
    // The address of the dialog opened last, kept so that a test can check which permissions were
    // asked for.
    std::string dialogURL;
};

TEST_F(SocialFacebookLoginTest, Outcomes) {
    // With this installed a login goes straight to the dialog. The two log checks in the loop
    // assert that neither the app nor the browser is tried first.
    installFacebookFix();
    struct Case {
        const char* name;
        std::string redirect;
        std::optional<NSError> error;
        std::optional<std::string> token;
        std::optional<double> expiresIn;  // from now; nullopt: far future
    };
    // An expires_in of 0 means that the token does not expire and is stored as kDistantFuture. A
    // denial by the user and a closed dialog, seen as an empty redirect, both give code 5; any
    // other error in the redirect gives code 2.
    const Case cases[] = {
        {"offline token", "fbconnect://success#access_token=AAA&expires_in=0", std::nullopt, "AAA", std::nullopt},
        {"expiring token", "fbconnect://success#access_token=BBB&expires_in=5000", std::nullopt, "BBB", 5000.0},
        {"cancelled", "fbconnect://success?error_reason=user_denied", NSError{"FB Did not login (Cancelled)", 5, {}},
         std::nullopt, std::nullopt},
        {"dialog closed", "", NSError{"FB Did not login (Cancelled)", 5, {}}, std::nullopt, std::nullopt},
        {"failed", "fbconnect://success?error=server_error", NSError{"FB Did not login", 2, {}}, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts logged out, with an empty keychain entry. Otherwise the token of a
        // successful case would still be found after the failing ones.
        service->setLoginDetails(nullptr);
        (void)SecKeychain::deletePassword(SSocialNetworkService::kKeychainService, "1000");
        answerLoginWith(c.redirect);
        // The outer optional tells whether the callback ran, the inner one is the error it got.
        // Assigning an empty error still sets the outer one, so a success without an error also
        // ends the wait.
        std::optional<std::optional<NSError>> reported;
        Ref<SLoginDetails> reportedRecord;
        NSLogCapture log;
        service->login([&](int32_t id, const std::optional<NSError>& error, Ref<SLoginDetails> record) {
            EXPECT_EQ(id, 1000);
            reported = error;
            reportedRecord = record;
        });
        runUntil([&] { return reported.has_value(); });
        ASSERT_TRUE(reported);
        EXPECT_EQ(*reported, c.error);
        EXPECT_FALSE(log.contains("trying the Facebook app"));
        EXPECT_FALSE(log.contains("trying the browser"));
        // The permissions are one comma-separated value, with the commas encoded as %2C.
        // offline_access belongs to the list that must be requested.
        EXPECT_NE(dialogURL.find("scope=email%2Cread_stream%2Cpublish_stream%2Coffline_access"), std::string::npos);
        auto stored = SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000");
        // For the failing cases the expected token is nullopt, which means that the keychain must
        // hold no entry at all.
        EXPECT_EQ(stored, c.token);
        // The archive is written after failed logins too, so the stored state follows the one in
        // memory.
        EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer/SSocial1000.qmo"));
        if (c.token) {
            ASSERT_TRUE(reportedRecord);
            EXPECT_EQ(reportedRecord->accessToken(), c.token);
            // No record existed before, so the new one gets the placeholder name "me", which the
            // Graph API accepts as the current user.
            EXPECT_EQ(reportedRecord->user()->username(), "me");
            const double expected = c.expiresIn ? NSDate::timeIntervalSince1970Now() + *c.expiresIn : Facebook::kDistantFuture;
            // The comparison is exact, so the clock has to give the same reading here as it did
            // when the login was handled.
            EXPECT_EQ(reportedRecord->accessExpiration(), expected);
            EXPECT_FALSE(service->shouldLogin());
        } else {
            EXPECT_TRUE(service->shouldLogin());
        }
    }
}

TEST_F(SocialFacebookLoginTest, FailedLoginKeepsTheUserButNotTheToken) {
    installFacebookFix();
    auto details = make<SLoginDetails>();
    details->setUser(user("100", "ann"));
    details->setAccessToken(std::string("old"));
    // The old token is still valid for a minute, so the later demand for a new login comes from
    // the token being removed and not from its expiry.
    details->setAccessExpiration(NSDate::timeIntervalSince1970Now() + 60);
    service->setLoginDetails(details);
    answerLoginWith("fbconnect://success?error_reason=user_denied");
    bool called = false;
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { called = true; });
    runUntil([&] { return called; });
    EXPECT_EQ(service->loginDetails()->user()->username(), "ann");
    EXPECT_EQ(service->loginDetails()->accessToken(), std::nullopt);
    EXPECT_TRUE(service->shouldLogin());
}

TEST_F(SocialFacebookLoginTest, OnlyTheLastLoginCallbackIsCalled) {
    installFacebookFix();
    // Stays empty until the first dialog opens. The handler uses that to tell the two logins
    // apart: it keeps the first one's finish function and lets the second succeed at once.
    std::function<void(const std::string&)> firstFinish;
    Facebook::setLoginDialog([&](const std::string&, std::function<void(const std::string&)> finish) {
        if (!firstFinish)
            firstFinish = finish;
        else
            finish("fbconnect://success#access_token=T&expires_in=0");
    });
    int first = 0, second = 0;
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { ++first; });
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { ++second; });
    runUntil([&] { return second > 0; });
    // The first dialog answers after the second login is done. Its denial must reach neither
    // callback: the first was replaced by the second login, and the second has already been used.
    firstFinish("fbconnect://success?error_reason=user_denied");
    loop().runUntilIdle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SocialFacebookLoginTest, LogoutForgetsTheRecordEverywhere) {
    installFacebookFix();
    answerLoginWith("fbconnect://success#access_token=T&expires_in=0");
    bool called = false;
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { called = true; });
    runUntil([&] { return called; });
    ASSERT_TRUE(SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000"));
    // Both callbacks may be null. The record, the session token and the keychain entry are checked
    // directly afterwards, without running the loop, so logout has to clear them before it
    // returns.
    service->logout(nullptr, nullptr);
    EXPECT_FALSE(service->loginDetails());
    EXPECT_FALSE(service->facebook()->accessToken());
    EXPECT_FALSE(SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000"));
    // Logging out must reach the archive as well. A service restored from it still exists but has
    // no login record, so the user does not reappear at the next launch.
    auto restored = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->loginDetails());
}

TEST_F(SocialFacebookLoginTest, ARenewedTokenIsKeptAndReportedOnce) {
    installFacebookFix();
    struct Case {
        const char* name;
        std::optional<std::string> userId, username;  // nullopt twice: no record before
        std::optional<std::string> expectedId, expectedName;
    };
    // A renewal without a record has to create one, with "me" as both Id and name. With a record
    // it must replace the token and expiry but leave the user alone.
    const Case cases[] = {
        {"no record yet", std::nullopt, std::nullopt, "me", "me"},
        {"a logged-in user", "100", "ann", "100", "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->setLoginDetails(nullptr);
        if (c.userId || c.username) {
            auto details = make<SLoginDetails>();
            details->setUser(user(c.userId, c.username));
            details->setAccessToken(std::string("tok-OLD"));
            details->setAccessExpiration(NSDate::timeIntervalSince1970Now() + 60);
            service->setLoginDetails(details);
        }
        // A login is open (its dialog never finishes) when the client renews.
        Facebook::setLoginDialog([](const std::string&, std::function<void(const std::string&)>) {});
        int calls = 0;
        Ref<SLoginDetails> reported;
        service->login([&](int32_t id, const std::optional<NSError>& error, Ref<SLoginDetails> record) {
            EXPECT_EQ(id, 1000);
            EXPECT_FALSE(error);
            ++calls;
            reported = record;
        });
        // 5184000 seconds are 60 days, far from the 60 seconds of the old record, so an expiry
        // that was not updated would be noticed.
        const double expiry = NSDate::timeIntervalSince1970Now() + 5184000;
        // As the client does: its session holds the new token, then it tells.
        service->facebook()->setAccessToken(std::string("tok-RENEWED"));
        service->facebook()->setExpirationDate(expiry);
        service->fbDidExtendToken("tok-RENEWED", expiry);
        service->fbDidLogin();  // the callback was dropped after the renewal
        loop().runUntilIdle();
        // Two notices were sent, the renewal and then the login. The first one answers the open
        // login and drops its callback, so the second has nothing left to call.
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(reported);
        EXPECT_EQ(reported->user()->Id(), c.expectedId);
        EXPECT_EQ(reported->user()->username(), c.expectedName);
        EXPECT_FALSE(service->shouldLogin());
        EXPECT_EQ(SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000"), "tok-RENEWED");
        // Loading a second service object imitates a new launch. Token, expiry and user must all
        // come from what was stored, with the expiry unchanged to the last digit.
        auto relaunched = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
        ASSERT_TRUE(relaunched);
        ASSERT_TRUE(relaunched->loginDetails());
        EXPECT_EQ(relaunched->loginDetails()->accessToken(), "tok-RENEWED");
        EXPECT_EQ(relaunched->loginDetails()->accessExpiration(), expiry);
        EXPECT_EQ(relaunched->loginDetails()->user()->username(), c.expectedName);
    }
}

TEST_F(SocialFacebookLoginTest, AnInvalidatedSessionForgetsTheRecordAndTheOpenLogin) {
    installFacebookFix();
    // A real login comes first so that a record, a keychain entry and an archive exist for the
    // invalidation to remove.
    answerLoginWith("fbconnect://success#access_token=T&expires_in=0");
    bool loggedIn = false;
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { loggedIn = true; });
    runUntil([&] { return loggedIn; });
    ASSERT_TRUE(SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000"));

    Facebook::setLoginDialog([](const std::string&, std::function<void(const std::string&)>) {});
    int calls = 0;
    service->login([&](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { ++calls; });
    // Arrives while the second login is still open. It removes the record and also drops the
    // waiting callback without calling it, so the caller of that login hears nothing more.
    service->fbSessionInvalidated();
    service->fbDidNotLogin(true);  // a later notice finds no callback
    loop().runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(service->loginDetails());
    EXPECT_TRUE(service->shouldLogin());
    EXPECT_FALSE(SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, "1000"));
    // The archive must have been rewritten too, or the next launch would bring back a session that
    // is no longer valid.
    auto relaunched = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    ASSERT_TRUE(relaunched);
    EXPECT_FALSE(relaunched->loginDetails());
}

TEST_F(SocialFacebookTest, TheClientsOwnLoginTriesAppAndBrowserFirst) {
    NSLogCapture log;
    Facebook::setLoginDialog([](const std::string&, std::function<void(const std::string&)> finish) { finish(""); });
    // Calls the client directly with both ways allowed, where the service's login uses the dialog
    // alone. This is the counterpart to the log checks in Outcomes and proves that those messages
    // really are written when the two ways are tried.
    service->facebook()->authorizeWithFBAppAuth(true, true);
    EXPECT_TRUE(log.contains("trying the Facebook app"));
    EXPECT_TRUE(log.contains("trying the browser"));
    // Lets everything the login has queued run out before TearDown removes the dialog handler.
    loop().runUntilIdle();
}

TEST_F(SocialFacebookTest, NotOverriddenOperationsOnlyLog) {
    NSLogCapture log;
    bool called = false;
    // The base class handles this call, as its name in the log shows. It returns an empty handle
    // and calls neither callback, so run() cannot be used here: it waits for finished.
    auto handle = service->addUserAsFriendOrFollower(
        user("1", std::nullopt), [&](int32_t) { called = true; },
        [&](int32_t, const std::optional<NSError>&, const SResult&) { called = true; });
    loop().runUntilIdle();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("-[SSocialNetworkService addUserAsFriendOrFollower:started:finished:]: Not implemented;"));
}
