// The Facebook wall post: the in-app login, the feed dialog's exact
// parameters, and the token kept in the keychain between posts.

#include <nlohmann/json.hpp>

#include "CredentialStore.h"
#include "WebController.h"
#include "ShareFixture.h"
#include "foundation/NSDate.h"

namespace {

// Posts a recommendation to the Facebook wall and checks what the login and the post dialog are
// given. The login is replaced by a function that records its URL and finishes with a chosen
// redirect, so no server is needed. A post either finds a valid token in CredentialStore and opens
// the dialog directly, or logs in first and stores the token and its expiry. The tests move the
// loop's clock or write the stored items themselves to choose between the two paths.
const std::string kLink = "http://www.velqo.com/dialer";
const std::string kIcon = "http://apt.velqo.com/icon/com.velqo.dialer.png";

// Keeps the recorded login URLs in the fixture, so their count runs on when a test starts a fresh
// app.
class FacebookPostTest : public ShareTest {
protected:
    // The login dialog: counts its openings and answers with `redirect`.
    void answerLoginsWith(const std::string& redirect) {
        // Calls finish before returning, so a login is over within the call that opens it. The
        // redirect is captured by value, because the caller's string may be gone when a login
        // comes.
        Facebook::setLoginDialog([this, redirect](const std::string& url, std::function<void(const std::string&)> finish) {
            loginURLs.push_back(url);
            finish(redirect);
        });
    }

    // Only the three arguments that the tests vary are parameters; std::nullopt leaves one out,
    // while a default stands for the usual post.
    static void postTheRecommendation(FacebookPost::Text imageUrl = kIcon, FacebookPost::Text alternateTitle = "Purchase",
                                      FacebookPost::Text alternateLink = kLink) {
        FacebookPost* post = FacebookPost::create();
        ASSERT_NE(post, nullptr);
        post->postToWall("Velqo Dialer",
                         "(This message was sent using 'Velqo Dialer' for the iPhone. Now with iOS 6.0 support !)",
                         kLink, imageUrl, kLink, "I Like Velqo Dialer for iPhone (from Cydia !)", alternateTitle,
                         alternateLink);
    }

    // A missing parameter gives a null value and text that is not JSON a discarded one, as
    // exceptions are switched off in parse(). Either way a comparison with the expected JSON fails
    // instead of throwing.
    static nlohmann::json param(const FBDialog& dialog, const std::string& name) {
        auto it = dialog.params().find(name);
        return it == dialog.params().end() ? nlohmann::json() : nlohmann::json::parse(it->second, nullptr, false);
    }

    std::vector<std::string> loginURLs;
};

}  // namespace

TEST_F(FacebookPostTest, TheFirstPostLogsInThenOpensTheDialogWithTheExactParameters) {
    answerLoginsWith("fbconnect://success#access_token=TOKEN-1&expires_in=3600");
    postTheRecommendation();
    loop().runUntilIdle();

    ASSERT_EQ(loginURLs.size(), 1u);
    // The URL is searched as it stands, so the comma between the two permissions appears as %2C.
    EXPECT_NE(loginURLs[0].find("scope=publish_stream%2Cread_stream"), std::string::npos) << loginURLs[0];
    EXPECT_NE(loginURLs[0].find("client_id=000000000000001"), std::string::npos);

    std::vector<Ref<FBDialog>> dialogs = FBDialog::openDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const FBDialog& dialog = *dialogs[0];
    EXPECT_EQ(dialog.action(), "stream.publish");
    // The four are api_key, user_message_prompt, attachment and action_links; the count catches an
    // extra one.
    EXPECT_EQ(dialog.params().size(), 4u);
    EXPECT_EQ(dialog.params().at("api_key"), "000000000000001");
    EXPECT_EQ(dialog.params().at("user_message_prompt"), "Enter custom message:");
    const nlohmann::json attachment = nlohmann::json::parse(R"json({"name":"Velqo Dialer",
        "caption":"(This message was sent using 'Velqo Dialer' for the iPhone. Now with iOS 6.0 support !)",
        "href":"http://www.velqo.com/dialer",
        "description":"I Like Velqo Dialer for iPhone (from Cydia !)",
        "media":[{"type":"image","src":"http://apt.velqo.com/icon/com.velqo.dialer.png",
                  "href":"http://www.velqo.com/dialer"}]})json");
    // Compared as parsed JSON, so blanks and the order of keys do not matter, but the order within
    // a list does.
    EXPECT_EQ(param(dialog, "attachment"), attachment);
    EXPECT_EQ(param(dialog, "action_links"),
              nlohmann::json::parse(R"([{"text":"Purchase","href":"http://www.velqo.com/dialer"}])"));

    // The token and its expiry are in the keychain, not in the defaults.
    EXPECT_EQ(CredentialStore::read(FacebookPost::kTokenItem), "TOKEN-1");
    std::optional<std::string> expiry = CredentialStore::read(FacebookPost::kExpiryItem);
    ASSERT_TRUE(expiry);
    // The expiry is a time stored as text, the current time plus expires_in: a login at 1000000
    // would store 1003600. One second of tolerance covers the time passing between the login and
    // this check.
    EXPECT_NEAR(std::stod(*expiry), NSDate::timeIntervalSince1970Now() + 3600, 1);
    EXPECT_TRUE(pref(FacebookPost::kTokenItem).isNone());
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(FacebookPostTest, ACachedValidTokenGoesStraightToTheDialogAndAnExpiredOneLogsInAgain) {
    answerLoginsWith("fbconnect://success#access_token=TOKEN-1&expires_in=3600");
    postTheRecommendation();
    loop().runUntilIdle();
    ASSERT_EQ(loginURLs.size(), 1u);
    ASSERT_TRUE(FBDialog::openDialogs().back()->publish());

    // A later post, also from a new run of the app: the dialog at once.
    FacebookPost::releaseAllForTesting();
    startFreshApp();
    postTheRecommendation();
    // Checked before the loop runs: with a valid token the dialog opens within postToWall()
    // itself.
    EXPECT_EQ(FBDialog::openDialogs().size(), 1u);
    loop().runUntilIdle();
    // Still the login of the first run, so the second run used the stored token.
    EXPECT_EQ(loginURLs.size(), 1u);

    // Past the token's life the post logs in again.
    loop().advance(3601);
    // The clock now stands 3601 seconds further on, one more than the 3600 the redirect granted.
    postTheRecommendation();
    loop().runUntilIdle();
    EXPECT_EQ(loginURLs.size(), 2u);
    // The second run's dialog was not closed, so the two are that one and the new one.
    EXPECT_EQ(FBDialog::openDialogs().size(), 2u);
}

TEST_F(FacebookPostTest, ACancelledLoginSaysNothingAndAFailedOneAlertsBothEmptyTheCache) {
    struct Case {
        const char* name;
        std::string redirect;
        std::vector<std::string> alerts;
    };
    // An empty redirect is a dialog closed by the user, and user_denied is a refusal; both stay
    // silent. Only the server error brings an alert.
    const std::vector<Case> cases = {
        {"closed", "", {}},
        {"denied", "fbconnect://success?error_reason=user_denied", {}},
        {"failed", "fbconnect://success?error=server_error", {"Facebook"}},
    };
    // Puts the clock past the expiry of 1000 written below, even if it started at 0.
    loop().advance(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again in each round, because the round before has emptied the store and the
        // checks at the end would otherwise prove nothing.
        ASSERT_TRUE(CredentialStore::write(FacebookPost::kTokenItem, "OLD"));
        ASSERT_TRUE(CredentialStore::write(FacebookPost::kExpiryItem, "1000"));  // long expired
        answerLoginsWith(c.redirect);
        postTheRecommendation();
        loop().runUntilIdle();
        EXPECT_TRUE(FBDialog::openDialogs().empty());
        EXPECT_EQ(alertTitles(), c.alerts);
        if (!c.alerts.empty()) {
            EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(),
                      "Error occurred while trying to Login to Facebook.\nPlease check your internet connection !");
            // Dismisses the alert, so it would not be counted in a case that followed.
            ASSERT_TRUE(tapAlert(0));
        }
        EXPECT_FALSE(CredentialStore::read(FacebookPost::kTokenItem));
        EXPECT_FALSE(CredentialStore::read(FacebookPost::kExpiryItem));
    }
}

// Each case leaves out one optional argument. Without an image the attachment has no media, and
// without a link action_links is missing; a link without a title stays, with an empty text.
TEST_F(FacebookPostTest, WithoutImageThereIsNoMediaAndWithoutAlternateLinkNoActionLinks) {
    struct Case {
        const char* name;
        FacebookPost::Text imageUrl, alternateTitle, alternateLink;
        bool media;
        nlohmann::json actionLinks;  // null: absent
    };
    const std::vector<Case> cases = {
        {"no image", std::nullopt, "Purchase", kLink, false,
         nlohmann::json::parse(R"([{"text":"Purchase","href":"http://www.velqo.com/dialer"}])")},
        {"no alternate link", kIcon, "Purchase", std::nullopt, true, nullptr},
        {"no alternate title", kIcon, std::nullopt, kLink, true,
         nlohmann::json::parse(R"([{"text":"","href":"http://www.velqo.com/dialer"}])")},
    };
    ASSERT_TRUE(CredentialStore::write(FacebookPost::kTokenItem, "TOKEN"));
    // Valid for another 60 seconds, so no case logs in; the empty loginURLs at the end confirms
    // it.
    ASSERT_TRUE(CredentialStore::write(FacebookPost::kExpiryItem, std::to_string(NSDate::timeIntervalSince1970Now() + 60)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog of the previous case is still open; removing it makes the one dialog found
        // below this case's own.
        FBDialog::removeAllForTesting();
        postTheRecommendation(c.imageUrl, c.alternateTitle, c.alternateLink);
        ASSERT_EQ(FBDialog::openDialogs().size(), 1u);
        const FBDialog& dialog = *FBDialog::openDialogs()[0];
        nlohmann::json attachment = param(dialog, "attachment");
        EXPECT_EQ(attachment.contains("media"), c.media);
        EXPECT_EQ(attachment["name"], "Velqo Dialer");
        // A null in the table means that the key is absent altogether, not that it holds an empty
        // list.
        EXPECT_EQ(dialog.params().count("action_links"), c.actionLinks.is_null() ? 0u : 1u);
        if (!c.actionLinks.is_null()) {
            EXPECT_EQ(param(dialog, "action_links"), c.actionLinks);
        }
    }
    EXPECT_TRUE(loginURLs.empty());
}

TEST_F(FacebookPostTest, TheAboutSheetsFacebookButtonPostsAndIsLogged) {
    // With expires_in=0 the token must still be kept, which is checked after the dialog has
    // opened.
    answerLoginsWith("fbconnect://success#access_token=TOKEN-2&expires_in=0");
    launchApp();
    delegate->tabbarController()->setSelectedIndex(1);
    auto* nav = dynamic_cast<UINavigationController*>(delegate->tabbarController()->viewControllers()[1].get());
    ASSERT_NE(nav, nullptr);
    auto* about = dynamic_cast<WebController*>(nav->topViewController());
    ASSERT_NE(about, nullptr);
    about->doShare();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Facebook", "Twitter", "Email", "CANCEL"}));
    EXPECT_EQ(UIActionSheet::visibleSheets().back()->title(), "Share via..");
    ASSERT_TRUE(tapSheet(0));
    loop().runUntilIdle();
    EXPECT_EQ(AnalyticsClient::loggedEvents(), std::vector<std::string>{"Facebook Share Clicked"});
    ASSERT_EQ(FBDialog::openDialogs().size(), 1u);
    EXPECT_EQ(topModal<FBDialog>(), FBDialog::openDialogs()[0].get());
    // An offline token never expires.
    EXPECT_EQ(CredentialStore::read(FacebookPost::kTokenItem), "TOKEN-2");
    // Cancelling must close the modal screen without an alert.
    ASSERT_TRUE(FBDialog::openDialogs()[0]->cancel());
    loop().runUntilIdle();
    EXPECT_TRUE(modals().empty());
    EXPECT_TRUE(alertTitles().empty());
}
