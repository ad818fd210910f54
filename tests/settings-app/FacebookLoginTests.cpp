// The in-app Facebook login dialog the program shows: Log In loads the
// login page from the dialog host and takes its redirect.

#include "CredentialStore.h"
#include "ShareFixture.h"
#include "WebController.h"
#include "facebook/FBLoginDialog.h"
#include "foundation/NSLog.h"
#include "socializer/SocialTestSupport.h"
#include "support/NetworkReachable.h"

namespace {

// Runs the Facebook login from the share sheet's button to its end against a loopback server. The
// server gives whatever answer setAnswer() stored last, and the dialog URL in the bundle settings
// points the app at it. Each test sets an answer, opens the dialog with pressFacebook(), and then
// runs the loop until a dialog or an alert appears. The answer is shared with the server's
// handler, so both sides take the mutex. TearDown lets the worker threads end before the server
// goes.
class FacebookLoginTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        ASSERT_TRUE(setNetworkReachable(root));
        // The handler looks the answer up at each request, so a test can set it after the server
        // has started.
        server = std::make_unique<LoopbackServer>([this](const SeenRequest&) {
            std::lock_guard lock(mutex);
            return answer;
        });
        // The URL is known only once the server exists, so the server is made first, and both come
        // before launchApp().
        setBundleSettings({{"VelqoFacebookDialogURL", PlistValue(server->url())}});
        Facebook::setLoginDialog(FBLoginDialog::show);
        launchApp();
    }

    void TearDown() override {
        // Waits until no thread is live, so the server is not destroyed while a request could
        // still be using it.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        server.reset();
        // This setting outlives the fixture; left alone, it would point later tests at a server
        // that is gone.
        Facebook::setDialogURL("https://m.facebook.com");
        ShareTest::TearDown();
    }

    void setAnswer(LoopbackServer::Answer value) {
        std::lock_guard lock(mutex);
        answer = std::move(value);
    }

    // The About sheet's Facebook button; answers the login dialog it opens.
    FBLoginDialog* pressFacebook() {
        auto* nav = dynamic_cast<UINavigationController*>(delegate->tabbarController()->viewControllers()[1].get());
        dynamic_cast<WebController*>(nav->topViewController())->doShare();
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and this
        // method has one to return. The callers check the dialog for null instead.
        EXPECT_TRUE(tapSheet(0));
        loop().runUntilIdle();
        return topModal<FBLoginDialog>();
    }

    std::unique_ptr<LoopbackServer> server;
    std::mutex mutex;
    LoopbackServer::Answer answer;
};

}  // namespace

TEST_F(FacebookLoginTest, LogInTakesTheRedirectOfTheLoginPageThenOpensThePostDialog) {
    setAnswer({302, "", "text/html", {{"Location", "fbconnect://success#access_token=T-9&expires_in=600"}}});
    // Lines may come from any thread.
    struct Lines {
        std::mutex mutex;
        std::vector<std::string> all;
    };
    // The handler holds its own reference, so a line that arrives late still finds the list alive.
    auto lines = std::make_shared<Lines>();
    NSLogHandler previous = setNSLogHandler([lines](const std::string& line) {
        std::lock_guard lock(lines->mutex);
        lines->all.push_back(line);
    });
    FBLoginDialog* dialog = pressFacebook();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->navigationItem()->rightBarButtonItem()->sendAction());
    loop().runUntil([] { return !FBDialog::openDialogs().empty(); });
    ASSERT_EQ(FBDialog::openDialogs().size(), 1u);
    EXPECT_EQ(topModal<FBDialog>(), FBDialog::openDialogs()[0].get());
    EXPECT_EQ(CredentialStore::read(FacebookPost::kTokenItem), "T-9");

    std::vector<SeenRequest> seen = server->requests();
    // The login page is the one request made here; opening the post dialog adds none.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/dialog/oauth");
    EXPECT_EQ(seen[0].param("scope"), "publish_stream,read_stream");
    EXPECT_EQ(seen[0].param("client_id"), "000000000000001");
    // The token never reaches the log.
    loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
    // The handler is put back only after the threads have ended, so their last lines are among
    // those checked below.
    setNSLogHandler(previous);
    std::lock_guard lock(lines->mutex);
    // With no line caught, the loop below would pass without having checked anything.
    EXPECT_FALSE(lines->all.empty());
    for (const std::string& line : lines->all)
        EXPECT_EQ(line.find("T-9"), std::string::npos) << line;
}

TEST_F(FacebookLoginTest, APageWithoutTheRedirectIsAFailedLoginAndCancelIsNot) {
    setAnswer({200, "<html>log in</html>", "text/html", {}});
    FBLoginDialog* dialog = pressFacebook();
    ASSERT_NE(dialog, nullptr);
    // The server answers 200 with a page and no redirect, which counts as a failed login and
    // brings the alert.
    dialog->logIn();
    loop().runUntil([this] { return !alertTitles().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Facebook"});
    EXPECT_TRUE(FBDialog::openDialogs().empty());
    EXPECT_TRUE(modals().empty());
    // Dismissed here, so that the empty alert list checked after the cancel speaks for the cancel
    // alone.
    ASSERT_TRUE(tapAlert(0));

    dialog = pressFacebook();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->navigationItem()->leftBarButtonItem()->sendAction());
    loop().runUntilIdle();
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(modals().empty());
    // Still the request of the first login: cancelling sent nothing to the server.
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(FacebookLoginTest, WithoutANetworkLogInFailsAndAsksNothing) {
    // Removes the settings that SetUp wrote through setNetworkReachable(); the ASSERT also proves
    // that they were there.
    ASSERT_TRUE(std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath)));
    // An answer that would log in if it were asked for, so the failure below can only come from
    // the missing network.
    setAnswer({302, "", "text/html", {{"Location", "fbconnect://success#access_token=T-9&expires_in=600"}}});
    FBLoginDialog* dialog = pressFacebook();
    ASSERT_NE(dialog, nullptr);
    dialog->logIn();
    loop().runUntil([this] { return !alertTitles().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Facebook"});
    EXPECT_TRUE(FBDialog::openDialogs().empty());
    EXPECT_FALSE(CredentialStore::read(FacebookPost::kTokenItem));
    EXPECT_TRUE(server->requests().empty());
}
