// The Twitter service against a loopback server that checks every request's
// OAuth 1.0a signature; device accounts, login outcomes, errors and logout.
#include <gtest/gtest.h>
#include <oauth.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "STwitterPost.h"
#include "STwitterService.h"
#include "STwitterUser.h"
#include "SocialTestSupport.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "twitter/TWRequest.h"

namespace {

constexpr const char* kConsumerKey = "test-consumer-key";
// The secrets hold characters that must be percent-encoded, so a signing key joined from the raw
// texts would not match. Encoded, the key is test%20consumer%2Fsecret&sec%26bob, where the one
// bare ampersand is the separator.
constexpr const char* kConsumerSecret = "test consumer/secret";
constexpr const char* kToken = "tok-bob";
constexpr const char* kTokenSecret = "sec&bob";

// liboauth hands back a malloc'd C string, so the text is copied and the original released with
// free, not delete.
std::string escape(const std::string& s) {
    char* e = oauth_url_escape(s.c_str());
    std::string out(e);
    std::free(e);
    return out;
}

// Takes null for the length output because the result is read as a C string; the buffer is the
// caller's to free, as with escape.
std::string unescape(const std::string& s) {
    char* u = oauth_url_unescape(s.c_str(), nullptr);
    std::string out(u);
    std::free(u);
    return out;
}

// The OAuth parameters of an Authorization header, decoded.
std::map<std::string, std::string> oauthHeader(const std::string& header) {
    std::map<std::string, std::string> out;
    if (header.rfind("OAuth ", 0) != 0)
        return out;
    // Starts after the six characters of the scheme and takes one name="value" pair a round. With
    // `OAuth a="1", b="2"` the first round ends at position 11, just past the closing quote, and
    // the second reads `, b` as the name, from which the separators are then stripped.
    size_t pos = 6;
    while (pos < header.size()) {
        const size_t eq = header.find('=', pos);
        const size_t open = header.find('"', eq);
        const size_t close = header.find('"', open + 1);
        // All three positions are tested because a failed search does not carry through: when open
        // is npos, open + 1 wraps to 0 and close is searched from the front of the header, where
        // it may well be found.
        if (eq == std::string::npos || open == std::string::npos || close == std::string::npos)
            break;
        std::string name = header.substr(pos, eq - pos);
        name.erase(0, name.find_first_not_of(" ,"));
        out[unescape(name)] = unescape(header.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return out;
}

// Recomputes the signature the way the server would, with liboauth.
::testing::AssertionResult signatureValid(const SeenRequest& r, const std::string& baseURL) {
    auto it = r.headers.find("Authorization");
    if (it == r.headers.end())
        return ::testing::AssertionFailure() << "not signed";
    auto oauth = oauthHeader(it->second);
    // Indexing the map yields an empty string for a parameter that was not sent, so a missing one
    // fails here just as a wrong one does.
    if (oauth["oauth_consumer_key"] != kConsumerKey || oauth["oauth_token"] != kToken ||
        oauth["oauth_signature_method"] != "HMAC-SHA1")
        return ::testing::AssertionFailure() << "wrong oauth parameters: " << it->second;
    // The names and values are encoded before they are sorted, since OAuth defines the order over
    // the encoded forms. The signature itself is left out because it cannot be part of what it
    // signs.
    std::vector<std::string> pairs;
    for (const auto& [k, v] : r.params)
        pairs.push_back(escape(k) + "=" + escape(v));
    for (const auto& [k, v] : oauth)
        if (k != "oauth_signature")
            pairs.push_back(escape(k) + "=" + escape(v));
    std::sort(pairs.begin(), pairs.end());
    std::string joined;
    for (const auto& p : pairs)
        joined += (joined.empty() ? "" : "&") + p;
    // The joined parameters are encoded a second time as a whole. A space in a value is %20 in its
    // pair and so %2520 in the base string, and the ampersands between pairs become %26, leaving
    // just two bare ones around the URL.
    const std::string base = r.method + "&" + escape(baseURL + r.path) + "&" + escape(joined);
    const std::string key = escape(kConsumerSecret) + "&" + escape(kTokenSecret);
    char* expected = oauth_sign_hmac_sha1(base.c_str(), key.c_str());
    const bool same = oauth["oauth_signature"] == expected;
    // Copied before the buffer is released, because the failure message below still needs the
    // text.
    std::string expectedText(expected);
    std::free(expected);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "signature " << oauth["oauth_signature"] << " != " << expectedText;
}

// Keeps an absent value (nullopt) apart from an empty string, as tests pass both and the service
// has to treat both as no name or no id.
Ref<STwitterUser> twitterUser(std::optional<std::string> username, std::optional<std::string> id) {
    auto u = make<STwitterUser>();
    u->setUsername(std::move(username));
    u->setId(std::move(id));
    return u;
}

// Opened in binary mode so that the archive's bytes arrive unchanged. A file that cannot be opened
// gives an empty string, not a failure.
std::string fixtureBytes(const std::string& name) {
    std::ifstream in(std::string(SOCIAL_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The default responder, chosen by path. Timelines and post searches share one list whose entries
// are deliberately out of time order (17:00, 19:00, 18:00), so that FeedsComeNewestFirst can tell
// a sorted feed from one passed straight through.
LoopbackServer::Answer twitterAnswer(const SeenRequest& r) {
    if (r.path.find("timeline") != std::string::npos || r.path == "/search.json")
        return {200, R"([{"id": 1, "created_at": "Wed Aug 29 17:00:00 +0000 2012"},
                        {"id": 3, "created_at": "Wed Aug 29 19:00:00 +0000 2012"},
                        {"id": 2, "created_at": "Wed Aug 29 18:00:00 +0000 2012"}])", "application/json", {}};
    if (r.path == "/1/friends/ids.json" || r.path == "/1/users/search.json")
        return {200, R"([{"id_str": "7", "screen_name": "sue"}])", "application/json", {}};
    if (r.path == "/1/account/end_session.json")
        return {200, R"({"ok": true})", "application/json", {}};
    // Every remaining path gets a single user. The name is in capitals so that a test asking for
    // "bob" can see that its user object was refilled from the answer.
    return {200, R"({"id_str": "12", "screen_name": "BOB", "name": "Bob B", "followers_count": 3})", "application/json", {}};
}

}  // namespace

// Gives each test its own server and service. The service reports through callbacks on the main
// run loop, so login() and run() start a call, turn the loop until its final callback has come,
// and return what it delivered as a plain value. Accounts have to be written with deviceAccounts()
// before the login that should find them.
class SocialTwitterTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        // The URLs and consumer credentials are class-wide settings, so they are set afresh for
        // each test. ClosedPortEndsWithAnErrorAfterStarted leaves the REST URL pointing at a dead
        // port, and this is what puts it right for the next test.
        STwitterService::setRESTURL(server.url());
        STwitterService::setSearchURL(server.url());
        TWRequest::setConsumerCredentials(kConsumerKey, kConsumerSecret);
        service = make<STwitterService>();
        service->init();
    }
    void TearDown() override {
        // The prompt is class-wide too, and the ones tests install refer to their local variables,
        // so it must not outlive the test. The wait bound goes back to 30 for the same reason of
        // shared state.
        ACAccountStore::setAccessPromptForTesting(nullptr);
        STwitterLoginDetails::setAccessWaitBound(30);
        SocialTest::TearDown();
    }

    // The device's Twitter accounts; `granted` whether this app may read them.
    void deviceAccounts(bool granted, std::vector<std::string> usernames) {
        PlistArray accounts;
        for (size_t i = 0; i < usernames.size(); ++i) {
            // The identifier ties an account to its keychain items: the first is "acc-0", and its
            // token and secret are stored under that name. All accounts get the same pair, so
            // signatureValid need not know which of them signed.
            const std::string id = "acc-" + std::to_string(i);
            accounts.emplace_back(PlistDictionary{{"identifier", PlistValue(id)},
                                                  {"username", PlistValue(usernames[i])},
                                                  {"accountDescription", PlistValue("@" + usernames[i])}});
            // A failed ASSERT leaves only this helper, not the test that called it, and it
            // requires the helper to return void.
            ASSERT_TRUE(SecKeychain::setPassword(kToken, ACAccountStore::kTokenService, id));
            ASSERT_TRUE(SecKeychain::setPassword(kTokenSecret, ACAccountStore::kSecretService, id));
        }
        PlistDictionary twitter{{"AccessGranted", PlistValue(granted)}, {"Accounts", PlistValue(accounts)}};
        ASSERT_TRUE(PropertyList::writeFile(ACAccountStore::kAccountsPath,
                                            PlistValue(PlistDictionary{{"Twitter", PlistValue(twitter)}}),
                                            PropertyList::Format::Binary));
    }

    // Error and record are kept side by side because a refused login delivers both.
    struct LoginOutcome {
        std::optional<NSError> error;
        Ref<SLoginDetails> record;
        bool onMainThread = false;
    };
    // Logs in and turns the main loop until the callback has filled the outcome. If runUntil comes
    // back without one, the failure is recorded here and an empty outcome is returned, so that
    // callers never read an unset optional.
    LoginOutcome login() {
        std::optional<LoginOutcome> outcome;
        service->login([&](int32_t id, const std::optional<NSError>& error, Ref<SLoginDetails> record) {
            EXPECT_EQ(id, 1001);
            outcome = LoginOutcome{error, record, RunLoop::isMainThread()};
        });
        runUntil([&] { return outcome.has_value(); });
        EXPECT_TRUE(outcome);
        return outcome.value_or(LoginOutcome{});
    }

    // The events list keeps the callbacks in order of arrival. Comparing it with exactly
    // "started", "finished" catches a missing or swapped callback, and also a repeated one that
    // arrives before run() returns.
    struct Outcome {
        std::vector<std::string> events;
        std::optional<NSError> error;
        SResult result;
    };
    // Passes a pair of recording callbacks to `call`, which starts one service request with them,
    // then turns the loop until the finished one has run. The outcome is shared with both
    // callbacks, so it stays alive for as long as the service holds either, and the caller gets a
    // copy.
    template <class Call>
    Outcome run(Call call) {
        auto outcome = std::make_shared<Outcome>();
        bool done = false;
        call([outcome](int32_t) { outcome->events.push_back("started"); },
             [outcome, &done](int32_t, const std::optional<NSError>& error, const SResult& result) {
                 EXPECT_TRUE(RunLoop::isMainThread());
                 outcome->events.push_back("finished");
                 outcome->error = error;
                 outcome->result = result;
                 done = true;
             });
        runUntil([&] { return done; });
        return *outcome;
    }

    // Declared before the service because members are destroyed in reverse order: the fixture lets
    // go of its service while the server still exists.
    LoopbackServer server{twitterAnswer};
    Ref<STwitterService> service;
};

// Logs in first, since without a device account the requests would go out unsigned and
// signatureValid would refuse them all.
TEST_F(SocialTwitterTest, ParametersAndSignatures) {
    deviceAccounts(true, {"bob"});
    ASSERT_FALSE(login().error);
    // `params` need only be contained in the request, so one not listed goes unnoticed; a name
    // that must not be sent belongs in `absent`.
    struct Case {
        const char* name;
        std::function<void(SStartedCallback, SFinishedCallback)> call;
        std::string method;
        std::string path;
        std::map<std::string, std::string> params;
        std::vector<std::string> absent;
    };
    // The rules the table pins down: a user name wins over an id, and the id is used when the name
    // is empty. An empty cursor becomes "-1", the first page. Feeds leave out a page or count of
    // -1 but send page 0, while the post search sends -1 as it stands. Post search type 2 gives
    // "recent"; types 0 and 4 send no result_type. An empty user still sends an empty screen_name,
    // and a null user sends none.
    const Case cases[] = {
        {"user by name", [&](auto s, auto f) { service->getUserInfo(twitterUser("alice", "12"), s, f); }, "GET",
         "/1/users/show.json", {{"screen_name", "alice"}, {"include_entities", "1"}}, {"user_id"}},
        {"user by Id", [&](auto s, auto f) { service->getUserInfo(twitterUser("", "12"), s, f); }, "GET",
         "/1/users/show.json", {{"user_id", "12"}}, {"screen_name"}},
        {"follow", [&](auto s, auto f) { service->addUserAsFriendOrFollower(twitterUser("a b&c", ""), s, f); }, "POST",
         "/1/friendships/create.json", {{"screen_name", "a b&c"}, {"include_entities", "1"}}, {}},
        {"friends, first page",
         [&](auto s, auto f) { service->getFriends(twitterUser("alice", ""), std::string(""), s, f); }, "GET",
         "/1/friends/ids.json", {{"cursor", "-1"}, {"screen_name", "alice"}}, {}},
        {"friends, later page",
         [&](auto s, auto f) { service->getFriends(twitterUser("alice", ""), "1400000000000", s, f); }, "GET",
         "/1/friends/ids.json", {{"cursor", "1400000000000"}}, {}},
        {"user search", [&](auto s, auto f) { service->searchUsers("bo b", 3, 2, 10, s, f); }, "GET",
         "/1/users/search.json", {{"q", "bo b"}, {"per_page", "10"}, {"page", "2"}, {"include_entities", "1"}},
         {"result_type"}},
        {"post search, recent",
         [&](auto s, auto f) { service->searchPosts("a&b #c åäö=%", 2, -1, -1, "5", std::nullopt, s, f); }, "GET",
         "/search.json",
         {{"q", "a&b #c åäö=%"}, {"rpp", "-1"}, {"page", "-1"}, {"result_type", "recent"}, {"since_id", "5"},
          {"include_rts", "1"}},
         {"max_id"}},
        {"post search, no query, no type",
         [&](auto s, auto f) { service->searchPosts(std::nullopt, 0, 0, 20, "", "9", s, f); }, "GET", "/search.json",
         {{"q", ""}, {"max_id", "9"}}, {"result_type", "since_id"}},
        {"post search, type 4", [&](auto s, auto f) { service->searchPosts("x", 4, 0, 20, "", "", s, f); }, "GET",
         "/search.json", {}, {"result_type"}},
        {"home feed without paging",
         [&](auto s, auto f) { service->getHomeFeeds(twitterUser("", ""), -1, -1, "", "", s, f); }, "GET",
         "/1/statuses/home_timeline.json", {{"screen_name", ""}, {"include_entities", "1"}}, {"count", "page"}},
        {"home feed paged", [&](auto s, auto f) { service->getHomeFeeds(nullptr, 0, 20, "", "", s, f); }, "GET",
         "/1/statuses/home_timeline.json", {{"count", "20"}, {"page", "0"}}, {"screen_name"}},
        {"user feed", [&](auto s, auto f) { service->getUserFeeds(twitterUser("bob", ""), -1, 21, "", "77", s, f); },
         "GET", "/1/statuses/user_timeline.json", {{"screen_name", "bob"}, {"count", "21"}, {"max_id", "77"}},
         {"page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list grows over the whole test, so each case is measured against the count
        // before it: exactly one new request, which is then the last in the list.
        const size_t before = server.requests().size();
        Outcome outcome = run(c.call);
        EXPECT_EQ(outcome.events, (std::vector<std::string>{"started", "finished"}));
        EXPECT_FALSE(outcome.error);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        const SeenRequest& r = seen.back();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        for (const auto& [name, value] : c.params)
            EXPECT_EQ(r.param(name), value) << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(r.has(name)) << name;
        EXPECT_TRUE(signatureValid(r, server.url()));
    }
    // Checked after all cases, so a request that finished without being taken off the service's
    // books would show here.
    EXPECT_FALSE(service->hasActiveRequests());
    // The check itself refuses a request changed on the way.
    SeenRequest tampered = server.requests().back();
    tampered.params.emplace("count", "200");
    EXPECT_FALSE(signatureValid(tampered, server.url()));
}

TEST_F(SocialTwitterTest, ValuesArePercentEncodedInTheURL) {
    // The unreserved characters ~-._ must stay bare while the rest is encoded byte by byte: å is
    // two bytes in UTF-8 and becomes %C3%A5. The space has to be %20, not a plus, to agree with
    // the signature's encoding.
    TWRequest request(server.url() + "/search.json", {{"q", "a&b #c åäö"}, {"x y", "~-._"}}, TWRequestMethodGET);
    EXPECT_EQ(request.signedURLRequest().URL, server.url() + "/search.json?q=a%26b%20%23c%20%C3%A5%C3%A4%C3%B6&x%20y=~-._");
    // A POST carries the same encoding in its body. The plus sign has to become %2B, because a
    // form decoder reads a bare one as a space.
    TWRequest post(server.url() + "/p", {{"status", "1+1=2!"}}, TWRequestMethodPOST);
    EXPECT_EQ(post.signedURLRequest().HTTPBody, "status=1%2B1%3D2%21");
}

// The refusal is an exception from the call itself, not an error through the callbacks, which is
// why null callbacks will do here.
TEST_F(SocialTwitterTest, UsersWithoutANameOrIdAreRefused) {
    const Ref<STwitterUser> users[] = {twitterUser("", ""), twitterUser(std::nullopt, std::nullopt)};
    for (const auto& u : users) {
        EXPECT_THROW(service->getUserInfo(u, nullptr, nullptr), std::invalid_argument);
        EXPECT_THROW(service->addUserAsFriendOrFollower(u, nullptr, nullptr), std::invalid_argument);
        EXPECT_THROW(service->getFriends(u, std::nullopt, nullptr, nullptr), std::invalid_argument);
    }
    // Lets anything already queued on the loop run first; otherwise an empty request list could
    // just mean that a request had not gone out yet.
    loop().runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SocialTwitterTest, FeedsComeNewestFirst) {
    // The answer lists the ids as 1, 3, 2 with times 17:00, 19:00 and 18:00, so newest first is 3,
    // 2, 1. They are numbers in the JSON and strings in the entities.
    Outcome outcome = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
    ASSERT_TRUE(outcome.result.entities);
    std::vector<std::string> ids;
    for (const auto& e : *outcome.result.entities)
        ids.push_back(*e->Id());
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
    // Unsigned without a device account.
    EXPECT_EQ(server.requests().back().headers.count("Authorization"), 0u);

    // A lone object in place of a list has to come back as a feed of one entity.
    server.setResponder([](const SeenRequest&) { return LoopbackServer::Answer{200, R"({"id": 9})", "application/json", {}}; });
    outcome = run([&](auto s, auto f) { service->getUserFeeds(twitterUser("bob", ""), -1, 20, "", "", s, f); });
    ASSERT_TRUE(outcome.result.entities);
    ASSERT_EQ(outcome.result.entities->size(), 1u);
    EXPECT_EQ((*outcome.result.entities)[0]->Id(), "9");
}

TEST_F(SocialTwitterTest, ErrorStatusIsAnError) {
    // An answer that reports an error gives that error whatever its status;
    // an error status with any other body gives the status.
    struct Answer {
        const char* name;
        int status;
        std::string body;
        std::string domain;
        int code;
    };
    // For an answer that reports an error, the message becomes the domain and the code is 87333,
    // whatever code the answer itself gives, 32 or 34 here. Otherwise the lower-case status text
    // is the domain and the status is the code, even if the body would parse as data, as in the
    // last row.
    const Answer answers[] = {
        {"errors list, 401", 401, R"({"errors": [{"message": "Could not authenticate you", "code": 32}]})",
         "Could not authenticate you", 87333},
        {"errors list, 404", 404, R"({"errors": [{"message": "Sorry, that page does not exist", "code": 34}]})",
         "Sorry, that page does not exist", 87333},
        {"error member, 401", 401, R"({"error": "Not authorized"})", "Not authorized", 87333},
        {"error member, 200", 200, R"({"error": "Not authorized"})", "Not authorized", 87333},
        {"no body, 404", 404, "", "not found", 404},
        {"a page, 503", 503, "<html>busy</html>", "service unavailable", 503},
        {"data, 500", 500, R"({"id": 9})", "internal server error", 500},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        server.setResponder(
            [&](const SeenRequest&) { return LoopbackServer::Answer{a.status, a.body, "application/json", {}}; });
        Outcome outcome = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
        EXPECT_EQ(outcome.events, (std::vector<std::string>{"started", "finished"}));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, a.domain);
        EXPECT_EQ(outcome.error->code, a.code);
        EXPECT_FALSE(outcome.result.entities);
    }

    // An error answer nested 100,000 deep is a malformed answer.
    const std::string deep = R"({"error": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        int status;
        std::string domain;
        int code;
        bool askedUserReturned;  // an error status gives no result at all
    };
    // The status decides how far the answer gets. With 200 the body is parsed, the parse fails
    // with Cocoa error 3840, and the asked user is handed back as it was. With 400 the status is
    // the error and no entity comes back.
    for (const Case& c : {Case{200, "NSCocoaErrorDomain", 3840, true}, Case{400, "bad request", 400, false}}) {
        SCOPED_TRACE(c.status);
        server.setResponder([&](const SeenRequest&) {
            return LoopbackServer::Answer{c.status, deep, "application/json", {}};
        });
        auto asked = twitterUser("bob", "");
        Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(asked, s, f); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, c.domain);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(outcome.result.entity.get(), c.askedUserReturned ? asked.get() : nullptr);
        EXPECT_EQ(asked->username(), "bob");  // not refilled
    }
}

TEST_F(SocialTwitterTest, ClosedPortEndsWithAnErrorAfterStarted) {
    // Replaces the URL that SetUp chose with a port nobody listens on. The request still has to
    // report "started" before the connection error, -1004, finishes it.
    STwitterService::setRESTURL("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(twitterUser("bob", ""), s, f); });
    EXPECT_EQ(outcome.events, (std::vector<std::string>{"started", "finished"}));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, -1004);
    EXPECT_TRUE(outcome.result.isEmpty());
    EXPECT_FALSE(service->hasActiveRequests());
}

TEST_F(SocialTwitterTest, AnAnswerLongerThanTheLimitIsGivenUp) {
    // Tries both sides of the boundary: an answer of exactly the limit is accepted, and one byte
    // more ends with -1103, the URL loading code for too much data, and no entities.
    for (const long long length : {TWRequest::kMaximumAnswerLength, TWRequest::kMaximumAnswerLength + 1}) {
        SCOPED_TRACE(length);
        // An empty list, spaced out to the length.
        const std::string body = "[" + std::string(static_cast<size_t>(length) - 2, ' ') + "]";
        server.setResponder([&](const SeenRequest&) { return LoopbackServer::Answer{200, body, "application/json", {}}; });
        Outcome outcome = run([&](auto s, auto f) { service->getHomeFeeds(nullptr, -1, 20, "", "", s, f); });
        EXPECT_EQ(outcome.events, (std::vector<std::string>{"started", "finished"}));
        if (length <= TWRequest::kMaximumAnswerLength) {
            EXPECT_FALSE(outcome.error);
            ASSERT_TRUE(outcome.result.entities);
            EXPECT_TRUE(outcome.result.entities->empty());
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, "NSURLErrorDomain");
            EXPECT_EQ(outcome.error->code, -1103);
            EXPECT_FALSE(outcome.result.entities);
        }
        EXPECT_FALSE(service->hasActiveRequests());
    }
}

TEST_F(SocialTwitterTest, LoginWithADeviceAccount) {
    // With two accounts on the device, the login has to settle on the first, "bob".
    deviceAccounts(true, {"bob", "carl"});
    LoginOutcome outcome = login();
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.onMainThread);
    // The callback delivers the base type, so the record is cast to reach the Twitter account; a
    // record of another class gives null and stops the test.
    auto record = dynamicRef<STwitterLoginDetails>(outcome.record);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isSessionValid());
    EXPECT_EQ(record->defaultAccount()->username(), "bob");
    EXPECT_EQ(record->user()->username(), "bob");
    // The motto is filled from the account's description, which deviceAccounts() writes as "@" and
    // the name.
    EXPECT_EQ(record->user()->moto(), "@bob");
    EXPECT_FALSE(service->shouldLogin());
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer/SSocial1001.qmo"));
}

TEST_F(SocialTwitterTest, LoginWithoutAccounts) {
    struct Case {
        const char* name;
        std::function<void()> device;
    };
    // The order matters: the first case relies on no accounts file having been written yet, and
    // the later ones overwrite it. In the last, account and keychain items both exist, so the
    // refusal alone makes the login fail.
    const Case cases[] = {
        {"no account store", [] {}},
        {"no accounts", [&] { deviceAccounts(true, {}); }},
        {"access refused", [&] {
             deviceAccounts(false, {"bob"});
             ACAccountStore::setAccessPromptForTesting([](auto answer) { answer(false); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.device();
        LoginOutcome outcome = login();
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, 505);
        EXPECT_EQ(outcome.error->domain, "Login not granted. Please enter your details in Settings->Twitter");
        EXPECT_TRUE(service->shouldLogin());
        EXPECT_TRUE(outcome.record);
        EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer/SSocial1001.qmo"));
    }
}

TEST_F(SocialTwitterTest, LoginAsksForAccessAndReportsOnceAnswered) {
    deviceAccounts(false, {"bob"});
    // The prompt only stores its reply function, so the test decides when the person answers and
    // can look at the state in between. That is also why login() is not used here: it would turn
    // the loop until the outcome was in.
    std::function<void(bool)> answer;
    ACAccountStore::setAccessPromptForTesting([&](auto a) { answer = a; });
    // The loop's clock must read the same at the end, which shows that the answer ended the wait
    // and not the time bound.
    const double start = loop().now();
    std::optional<LoginOutcome> outcome;
    service->login([&](int32_t, const std::optional<NSError>& error, Ref<SLoginDetails> record) {
        outcome = LoginOutcome{error, record, RunLoop::isMainThread()};
    });
    // The login returned at once; the person has not answered yet.
    loop().runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(outcome);
    answer(true);
    runUntil([&] { return outcome.has_value(); });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_EQ(dynamicRef<STwitterLoginDetails>(outcome->record)->defaultAccount()->username(), "bob");
    EXPECT_EQ(loop().now(), start);
    // The grant is remembered: the next login does not ask.
    ACAccountStore::setAccessPromptForTesting([](auto) { ADD_FAILURE() << "asked again"; });
    EXPECT_FALSE(login().error);
}

TEST_F(SocialTwitterTest, ALateAccessAnswerIsIgnored) {
    deviceAccounts(false, {"bob"});
    std::function<void(bool)> late;
    // Keeps the reply function without calling it, so login() can end only through the wait bound.
    ACAccountStore::setAccessPromptForTesting([&](auto answer) { late = answer; });
    const double start = loop().now();
    LoginOutcome outcome = login();
    // The login gave up after the wait bound, on the run loop's clock.
    EXPECT_EQ(loop().now() - start, STwitterLoginDetails::accessWaitBound());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 505);
    ASSERT_TRUE(late);
    late(true);
    // Waits for the worker threads to end and then empties the loop, so that whatever the late
    // grant might set off has happened before the record is checked.
    runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
    loop().runUntilIdle();
    auto record = dynamicRef<STwitterLoginDetails>(service->loginDetails());
    EXPECT_FALSE(record->defaultAccount());
    EXPECT_FALSE(record->user());
}

TEST_F(SocialTwitterTest, RestoringDoesNotAskButTheFirstRequestDoes) {
    struct Case {
        const char* name;
        std::optional<bool> answer;  // nullopt: the person never answers
        bool signedRequest;
        double waited;
    };
    // A refusal ends the wait at once, just as a grant does. Only silence costs the full bound of
    // 30, after which the request still goes out, but unsigned.
    const Case cases[] = {
        {"granted", true, true, 0},
        {"refused", false, false, 0},
        {"never answered", std::nullopt, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting the accounts file with access off also wipes the grant remembered from the
        // round before, so that every round starts unanswered.
        deviceAccounts(false, {"bob"});
        ASSERT_TRUE(root.write("/var/mobile/Documents/Socializer/SSocial1001.qmo",
                               fixtureBytes("SSocial1001.qmo")));
        int asked = 0;
        std::function<void(bool)> answer;
        ACAccountStore::setAccessPromptForTesting([&](auto a) {
            ++asked;
            answer = a;
        });
        STwitterLoginDetails::setAccessWaitBound(0);  // were the restore to wait, not for long

        auto restored = dynamicRef<STwitterService>(SSocialNetworkService::loadFromFile(STwitterService::twitterClass()));
        ASSERT_TRUE(restored);
        EXPECT_EQ(asked, 0);
        // Set back before the first request, because that one does wait, and the unanswered case
        // expects exactly this much time to pass.
        STwitterLoginDetails::setAccessWaitBound(30);
        // Until the first use: the archived user, no account, not valid, unsigned.
        auto record = dynamicRef<STwitterLoginDetails>(restored->loginDetails());
        ASSERT_TRUE(record);
        // Held as a reference so that the comparison after the request can show that the very same
        // user object is still in the record, not a new one with an equal name.
        const Ref<SUser> archivedUser = record->user();
        ASSERT_TRUE(archivedUser);
        EXPECT_EQ(archivedUser->username(), "bob");
        EXPECT_FALSE(record->defaultAccount());
        EXPECT_FALSE(record->isSessionValid());
        EXPECT_FALSE(restored->shouldLogin());  // a user name is enough

        const size_t before = server.requests().size();
        const double start = loop().now();
        bool done = false;
        restored->getHomeFeeds(nullptr, -1, 20, "", "", nullptr,
                               [&](int32_t, const std::optional<NSError>&, const SResult&) { done = true; });
        loop().runUntilIdle();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(server.requests().size(), before);  // waits for the answer
        // With no answer in the table nothing is called, and the loop below runs on until the
        // bound expires.
        if (c.answer)
            answer(*c.answer);
        runUntil([&] { return done; });
        EXPECT_EQ(loop().now() - start, c.waited);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().headers.count("Authorization"), c.signedRequest ? 1u : 0u);
        if (c.signedRequest) {
            EXPECT_TRUE(signatureValid(seen.back(), server.url()));
        }
        EXPECT_EQ(record->isSessionValid(), c.signedRequest);
        EXPECT_EQ(record->user().get(), archivedUser.get());

        // Asked once: the next request goes out at once, as it did.
        done = false;
        restored->getHomeFeeds(nullptr, -1, 20, "", "", nullptr,
                               [&](int32_t, const std::optional<NSError>&, const SResult&) { done = true; });
        runUntil([&] { return done; });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(server.requests().back().headers.count("Authorization"), c.signedRequest ? 1u : 0u);
        // The prompt refers to `asked` and `answer`, which end with this round, so it is taken
        // away before they go.
        ACAccountStore::setAccessPromptForTesting(nullptr);
    }
}

TEST_F(SocialTwitterTest, RefreshedLoginUserIsArchived) {
    deviceAccounts(true, {"bob"});
    ASSERT_FALSE(login().error);
    // A separate object from the one the login made, but with the same user name, which is what
    // makes the service treat the answer as news about the logged-in user.
    auto asked = twitterUser("bob", "");
    Outcome outcome = run([&](auto s, auto f) { service->getUserInfo(asked, s, f); });
    EXPECT_EQ(outcome.result.entity.get(), asked.get());
    EXPECT_EQ(asked->name(), "Bob B");
    EXPECT_EQ(asked->username(), "BOB");
    // The record now holds the asked object itself, not a copy of its fields.
    EXPECT_EQ(service->loginDetails()->user().get(), asked.get());
    // Reads the archive back without any explicit save in the test, so the request must have
    // written it.
    auto restored = SSocialNetworkService::loadFromFile(STwitterService::twitterClass());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->loginDetails()->user()->name(), "Bob B");
}

TEST_F(SocialTwitterTest, LogoutClearsTheRecordButNotTheArchive) {
    deviceAccounts(true, {"bob"});
    ASSERT_FALSE(login().error);
    Outcome outcome = run([&](auto s, auto f) { service->logout(s, f); });
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(service->loginDetails());
    // Loading from the file stands in for a new launch: the login is gone from memory, yet the
    // archived user comes back.
    auto relaunched = SSocialNetworkService::loadFromFile(STwitterService::twitterClass());
    ASSERT_TRUE(relaunched);
    ASSERT_TRUE(relaunched->loginDetails());
    EXPECT_EQ(relaunched->loginDetails()->user()->username(), "bob");
    EXPECT_TRUE(server.requests().back().path == "/1/account/end_session.json");
}

TEST_F(SocialTwitterTest, RequestsAreNotCancellable) {
    bool done = false;
    auto handle = service->getHomeFeeds(nullptr, -1, 1, "", "", nullptr,
                                        [&](int32_t, const std::optional<NSError>&, const SResult&) { done = true; });
    EXPECT_FALSE(service->cancelRequest(handle.get()));
    // The callback writes to the local `done`, so the test has to stay until the request has
    // finished.
    runUntil([&] { return done; });
}
