// Posting the recommendation to Twitter: the PIN login against a loopback
// Twitter host, the access data kept in the keychain, the posted text, and
// the URL-shortening service's answers.

#include "CredentialStore.h"
#include "ShareFixture.h"
#include "VelqoTwitter.h"
#include "WebController.h"
#include "socializer/SocialTestSupport.h"
#include "support/NetworkReachable.h"
#include "twitter/TwitterPINLoginController.h"

namespace {

// Serves twice: as the body the loopback server sends for an access token, and as the keychain
// item the tests write or expect back. The two are compared as whole strings, so the item has to
// equal the answer byte for byte.
const std::string kAccessData = "oauth_token=AT&oauth_token_secret=AS&user_id=7&screen_name=someone";

// Records what the wrapper reports.
class Listener : public Object, public VelqoTwitterDelegate {
public:
    void showViewcontroller(VelqoTwitter*, UIViewController* controller) override { screens.emplace_back(controller); }
    // A login that worked is recorded as an empty optional, so the vector's size counts the
    // outcomes and each element tells success from failure.
    void twitterLoggedIn(VelqoTwitter*, const std::optional<NSError>& error) override { logins.push_back(error); }
    void twitterFailedWithError(VelqoTwitter*, const NSError& error) override { failures.push_back(error); }
    void twitterMessagePosted(VelqoTwitter*) override { ++posted; }

    // Held as Refs, so that the bare pointers the tests cast out of this list stay valid as long
    // as the listener does.
    std::vector<Ref<UIViewController>> screens;
    std::vector<std::optional<NSError>> logins;
    std::vector<NSError> failures;
    int posted = 0;
};

class TwitterShareTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        ASSERT_TRUE(setNetworkReachable(root));
        // The server comes before the settings because its URL and port are known once it runs.
        // Its callback uses this fixture's members, which ties its life to them; see TearDown.
        server = std::make_unique<LoopbackServer>([this](const SeenRequest& r) { return answer(r); });
        // The two settings differ in form: the API's is a full URL, the shortener's a host and
        // port without a scheme.
        setBundleSettings({{"VelqoTwitterAPIURL", PlistValue(server->url())},
                           {"VelqoShortURLHost", PlistValue("127.0.0.1:" + std::to_string(server->port))}});
        ShareSettings::apply();
    }

    void TearDown() override {
        // Worker threads may still be talking to the server when a test's body ends, so they are
        // waited for before it is destroyed. The base class's teardown comes last, after both are
        // gone.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        server.reset();
        ShareTest::TearDown();
    }

    // Plays both services, picked by the request's exact path. The statuses and the shortener's
    // body are read under the lock because a test may change them while the server is answering.
    LoopbackServer::Answer answer(const SeenRequest& r) {
        std::lock_guard lock(answersMutex);
        if (r.path == "/oauth/request_token")
            return {requestTokenStatus, "oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true",
                    "text/plain"};
        // A wrong PIN still gets the complete access data, with status 401: a client that looked
        // at the body and not at the status would log in and fail the first test.
        if (r.path == "/oauth/access_token")
            return {r.param("oauth_verifier") == "1234" ? 200 : 401, kAccessData, "text/plain"};
        if (r.path == "/1.1/statuses/update.json")
            return {updateStatus, "{}", "application/json"};
        if (r.path == "/api.php")
            return {shortStatus, shortBody, "text/plain"};
        return {404, "", "text/plain"};
    }

    // Status and body change under one lock, so no answer can pair a new status with the previous
    // case's body.
    void setShortener(int status, std::string body) {
        std::lock_guard lock(answersMutex);
        shortStatus = status;
        shortBody = std::move(body);
    }

    // Requests pile up over a whole test, so callers compare counts or take back() for the latest
    // one. The result is a copy in the server's order.
    std::vector<SeenRequest> requestsTo(const std::string& path) const {
        std::vector<SeenRequest> found;
        for (const SeenRequest& r : server->requests())
            if (r.path == path)
                found.push_back(r);
        return found;
    }

    // Takes a bare pointer and holds no Ref to it. The tests declare the listener before the
    // wrapper, so at the end of the scope the wrapper is destroyed first.
    Ref<VelqoTwitter> wrapper(Listener* listener) {
        Ref<VelqoTwitter> twitter = make<VelqoTwitter>();
        twitter->initWithDelegate(listener);
        return twitter;
    }

    // Reset in TearDown and not left to the destructor: members are destroyed in reverse order, so
    // the mutex and the values that answer() reads would go before the server.
    std::unique_ptr<LoopbackServer> server;
    // Guards the three statuses and the shortener's body below.
    std::mutex answersMutex;
    int requestTokenStatus = 200;
    int updateStatus = 200;
    int shortStatus = 200;
    std::string shortBody = "http://vel.qo/abc";
};

}  // namespace

TEST_F(TwitterShareTest, TheFirstLoginShowsThePINScreenAndTheStoredDataLogsInAtOnceLater) {
    Ref<Listener> listener = make<Listener>();
    Ref<VelqoTwitter> twitter = wrapper(listener.get());
    twitter->login();
    // The loop has not run yet, so the screen is shown within login() itself. Its authorize URL is
    // filled in later, when the request token arrives, hence the wait below.
    ASSERT_EQ(listener->screens.size(), 1u);
    auto* screen = dynamic_cast<TwitterPINLoginController*>(listener->screens[0].get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(listener->logins.empty());
    loop().runUntil([&] { return screen->authorizeURL().has_value(); });
    EXPECT_EQ(screen->authorizeURL(), server->url() + "/oauth/authorize?oauth_token=RT");
    std::vector<SeenRequest> tokenRequests = requestsTo("/oauth/request_token");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].method, "POST");
    EXPECT_EQ(tokenRequests[0].param("oauth_callback"), "oob");
    // rfind with position 0 can match at the start alone, so a result of 0 means the header begins
    // with "OAuth ".
    EXPECT_EQ(tokenRequests[0].headers["Authorization"].rfind("OAuth ", 0), 0u);
    EXPECT_NE(tokenRequests[0].headers["Authorization"].find("oauth_consumer_key=\"dummy-consumer-key\""),
              std::string::npos);

    // A wrong PIN fails the login; nothing is kept.
    screen->enterPIN("9999");
    loop().runUntil([&] { return !listener->logins.empty(); });
    ASSERT_EQ(listener->logins.size(), 1u);
    ASSERT_TRUE(listener->logins[0]);
    EXPECT_EQ(listener->logins[0]->domain, "Authentication Failed");
    EXPECT_EQ(listener->logins[0]->code, 1);
    EXPECT_FALSE(CredentialStore::read(VelqoTwitter::kAuthDataItem));

    // The right PIN: logged in, the access data in the keychain.
    twitter->login();
    // Each login without stored data shows a new screen and asks for a new request token; the
    // first screen is not used again.
    ASSERT_EQ(listener->screens.size(), 2u);
    screen = dynamic_cast<TwitterPINLoginController*>(listener->screens[1].get());
    loop().runUntil([&] { return screen->authorizeURL().has_value(); });
    screen->enterPIN("1234");
    loop().runUntil([&] { return listener->logins.size() == 2; });
    EXPECT_FALSE(listener->logins[1]);
    // back() is needed because the refused 9999 was sent to the same path earlier.
    EXPECT_EQ(requestsTo("/oauth/access_token").back().param("oauth_verifier"), "1234");
    EXPECT_EQ(CredentialStore::read(VelqoTwitter::kAuthDataItem), kAccessData);

    // A new wrapper, as after a restart: no screen, logged in at once.
    Ref<Listener> later = make<Listener>();
    Ref<VelqoTwitter> again = wrapper(later.get());
    again->login();
    EXPECT_TRUE(later->screens.empty());
    ASSERT_EQ(later->logins.size(), 1u);
    EXPECT_FALSE(later->logins[0]);
    // Still the two from the first wrapper's logins: the later wrapper asked for none.
    EXPECT_EQ(requestsTo("/oauth/request_token").size(), 2u);
}

TEST_F(TwitterShareTest, TheStatusIsTheMessageABlankAndTheLinkSignedWithTheAccessToken) {
    // Stored before login(), this stands in for the PIN exchange: the login is reported within the
    // call, with no loop run in between.
    ASSERT_TRUE(CredentialStore::write(VelqoTwitter::kAuthDataItem, kAccessData));
    Ref<Listener> listener = make<Listener>();
    Ref<VelqoTwitter> twitter = wrapper(listener.get());
    twitter->login();
    ASSERT_EQ(listener->logins.size(), 1u);
    twitter->postMessage("You gotta check it", "http://vel.qo/abc");
    loop().runUntil([&] { return listener->posted > 0; });
    std::vector<SeenRequest> updates = requestsTo("/1.1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].param("status"), "You gotta check it http://vel.qo/abc");
    EXPECT_NE(updates[0].headers["Authorization"].find("oauth_token=\"AT\""), std::string::npos);

    // A refused status (a duplicate, say) is the client's error.
    {
        // The lock must be released before the next post. Held during runUntil, it would block
        // answer() and the failure waited for would not come.
        std::lock_guard lock(answersMutex);
        updateStatus = 403;
    }
    twitter->postMessage("You gotta check it", "http://vel.qo/abc");
    loop().runUntil([&] { return !listener->failures.empty(); });
    EXPECT_EQ(listener->failures[0].code, 403);
    EXPECT_EQ(listener->posted, 1);
}

TEST_F(TwitterShareTest, CancellingOrFailingThePINScreenReportsTheLoginError) {
    Ref<Listener> listener = make<Listener>();
    Ref<VelqoTwitter> twitter = wrapper(listener.get());
    twitter->login();
    ASSERT_EQ(listener->screens.size(), 1u);
    // The loop has not run since login(), so the cancel comes before the screen can have handled a
    // token, and the error is reported within the call.
    dynamic_cast<TwitterPINLoginController*>(listener->screens[0].get())->cancel();
    ASSERT_EQ(listener->logins.size(), 1u);
    EXPECT_EQ(listener->logins[0]->domain, "Authentication Cancelled");

    {
        std::lock_guard lock(answersMutex);
        requestTokenStatus = 500;
    }
    twitter->login();
    loop().runUntil([&] { return listener->logins.size() == 2; });
    EXPECT_EQ(listener->logins[1]->domain, "Authentication Failed");
}

TEST_F(TwitterShareTest, TheShortenerIsUsedOnlyForOneWebURLOtherwiseTheLongURL) {
    const std::string link = "http://www.velqo.com/dialer/a b?x=1&y=2";
    // The blank becomes %20 while ?, & and = stay. When the shortener fails, this encoded form is
    // returned, not the link as given.
    const std::string longURL = "http://www.velqo.com/dialer/a%20b?x=1&y=2";
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool closed;
        std::string expected;
    };
    // The 500 row carries a good short URL, so its status alone must rule it out. The newline row
    // shows that an answer is refused and not trimmed.
    const std::vector<Case> cases = {
        {"200", 200, "http://vel.qo/abc", false, "http://vel.qo/abc"},
        {"200 https", 200, "https://vel.qo/abc", false, "https://vel.qo/abc"},
        {"empty", 200, "", false, longURL},
        {"500", 500, "http://vel.qo/abc", false, longURL},
        {"newline-terminated", 200, "http://vel.qo/abc\n", false, longURL},
        {"not a web URL", 200, "javascript:alert(1)", false, longURL},
        {"two URLs", 200, "http://vel.qo/a http://vel.qo/b", false, longURL},
        // Last: it points the app at a port where nothing listens.
        {"closed port", 200, "", true, longURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setShortener(c.status, c.body);
        // The new host takes effect without another ShareSettings::apply().
        if (c.closed)
            setBundleSettings({{"VelqoShortURLHost", PlistValue("127.0.0.1:" + std::to_string(closedLoopbackPort()))}});
        const size_t before = requestsTo("/api.php").size();
        EXPECT_EQ(VelqoTwitter::getShortURL(link), c.expected);
        if (c.closed) {
            EXPECT_EQ(requestsTo("/api.php").size(), before);
            continue;
        }
        std::vector<SeenRequest> asked = requestsTo("/api.php");
        // Exactly one request per call, whatever the answer: a failure is not retried.
        ASSERT_EQ(asked.size(), before + 1);
        // The long URL arrives whole, as one query value.
        EXPECT_EQ(asked.back().param("longurl"), longURL);
        // If the & in the long URL were sent unescaped, the query would split: longurl would end
        // at x=1 and y=2 would count as a second parameter.
        EXPECT_EQ(asked.back().params.size(), 1u);
    }
}

TEST_F(TwitterShareTest, TheAboutSheetsTwitterButtonLogsInPostsTheShortLinkAndSaysSo) {
    launchApp();
    auto* nav = dynamic_cast<UINavigationController*>(delegate->tabbarController()->viewControllers()[1].get());
    auto* about = dynamic_cast<WebController*>(nav->topViewController());
    ASSERT_NE(about, nullptr);
    about->doShare();
    ASSERT_TRUE(tapSheet(1));
    loop().runUntilIdle();
    EXPECT_EQ(AnalyticsClient::loggedEvents(), std::vector<std::string>{"Twitter Share Clicked"});
    auto* screen = topModal<TwitterPINLoginController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->presentingViewController(), about);
    // A weak reference, so that the test does not itself keep the wrapper alive and can see below
    // that the second press let it go.
    WeakRef<VelqoTwitter> first(about->shareController()->twitter());

    // The person types the PIN into the alert that Enter PIN shows.
    loop().runUntil([&] { return screen->authorizeURL().has_value(); });
    ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem()->sendAction());
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Enter PIN"});
    UIAlertView::visibleAlerts().back()->textFieldAtIndex(0)->setText("1234");
    ASSERT_TRUE(tapAlert(1));
    // Tapping the button has closed the PIN alert, so the next alert to appear is the one that
    // reports the post.
    loop().runUntil([&] { return !alertTitles().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Message successfully posted to your Twitter account !"});
    EXPECT_TRUE(modals().empty());
    std::vector<SeenRequest> updates = requestsTo("/1.1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].param("status"),
              "You gotta check 'Velqo Dialer +' for the iPhone (in Cydia). Now with iOS 4.0 support ! "
              "http://vel.qo/abc");
    // Dismissed before the second press; left open, it would satisfy the next wait at once.
    ASSERT_TRUE(tapAlert(0));

    // A second press: the first wrapper goes, the stored data logs in at once and posts.
    about->doShare();
    ASSERT_TRUE(tapSheet(1));
    EXPECT_EQ(first.get(), nullptr);
    loop().runUntil([&] { return !alertTitles().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Message successfully posted to your Twitter account !"});
    EXPECT_EQ(requestsTo("/oauth/request_token").size(), 1u);
}

TEST_F(TwitterShareTest, WithoutANetworkTheLoginThePostAndTheShortenerFailAndAskNothing) {
    // remove() returns false when there is no such file, so the assertion also proves that the
    // network was set up as reachable until now.
    ASSERT_TRUE(std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath)));
    Ref<Listener> listener = make<Listener>();
    Ref<VelqoTwitter> twitter = wrapper(listener.get());
    twitter->login();
    loop().runUntil([&] { return !listener->logins.empty(); });
    ASSERT_EQ(listener->logins.size(), 1u);
    ASSERT_TRUE(listener->logins[0]);
    EXPECT_EQ(listener->logins[0]->domain, "Authentication Failed");

    // Kept access data logs in without a request; the status then fails.
    ASSERT_TRUE(CredentialStore::write(VelqoTwitter::kAuthDataItem, kAccessData));
    Ref<Listener> stored = make<Listener>();
    Ref<VelqoTwitter> again = wrapper(stored.get());
    again->login();
    ASSERT_EQ(stored->logins.size(), 1u);
    EXPECT_FALSE(stored->logins[0]);
    again->postMessage("You gotta check it", "http://vel.qo/abc");
    loop().runUntil([&] { return !stored->failures.empty(); });
    ASSERT_EQ(stored->failures.size(), 1u);
    // -1009 is Foundation's NSURLErrorNotConnectedToInternet.
    EXPECT_EQ(stored->failures[0].code, -1009);
    EXPECT_EQ(stored->posted, 0);

    EXPECT_EQ(VelqoTwitter::getShortURL("http://www.velqo.com/dialer"), "http://www.velqo.com/dialer");
    // The server is running and would have answered, so an empty list shows that the login, the
    // post and the shortener all stopped before sending.
    EXPECT_TRUE(server->requests().empty());
}
