// The About page's share sheet (e-mail and cancel) and the credentials an
// earlier installation left in the user defaults.

#include "CredentialStore.h"
#include "ShareFixture.h"
#include "VelqoTwitter.h"
#include "WebController.h"
#include "foundation/NSDate.h"
#include "messageui/MFMailComposeViewController.h"

namespace {

class ShareSheetTest : public ShareTest {
protected:
    WebController* aboutScreen() {
        // Takes the second tab, so the app must have been launched and have at least two tabs. The
        // result is null when that tab isn't a navigation controller or its top screen isn't a web
        // controller.
        auto* nav = dynamic_cast<UINavigationController*>(delegate->tabbarController()->viewControllers()[1].get());
        return nav ? dynamic_cast<WebController*>(nav->topViewController()) : nullptr;
    }
};

}  // namespace

TEST_F(ShareSheetTest, CancellingTheSheetDoesNothingAndPressingShareAgainUsesTheSameController) {
    launchApp();
    WebController* about = aboutScreen();
    ASSERT_NE(about, nullptr);
    about->doShare();
    // Kept as a plain pointer so that the second press can be compared with it by identity.
    ShareController* first = about->shareController();
    ASSERT_NE(first, nullptr);
    // Pins the cancel button's index before it is tapped by number; if a button were added, this
    // would fail rather than the tap quietly choosing another action.
    EXPECT_EQ(UIActionSheet::visibleSheets().back()->cancelButtonIndex(), 3);
    ASSERT_TRUE(tapSheet(3));
    // Lets queued work finish first; otherwise the checks that nothing appeared could pass merely
    // because it had not appeared yet.
    loop().runUntilIdle();
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    EXPECT_TRUE(modals().empty());
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(AnalyticsClient::loggedEvents().empty());

    about->doShare();
    EXPECT_EQ(about->shareController(), first);
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1u);
}

TEST_F(ShareSheetTest, EmailNeedsAnAccountThenOpensTheComposerWithTheHTMLMessage) {
    launchApp();
    WebController* about = aboutScreen();
    about->doShare();
    // Index 2 is the e-mail button. No mail account has been written at this point, so the first
    // attempt ends in an alert.
    ASSERT_TRUE(tapSheet(2));
    loop().runUntilIdle();
    // The click is logged even though no message can be composed, so the event counts presses, not
    // mails sent.
    EXPECT_EQ(AnalyticsClient::loggedEvents(), std::vector<std::string>{"Email Share Clicked"});
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"You must setup an Email account on this device before you can "
                                                      "share anything by Email from this Application !"});
    EXPECT_TRUE(modals().empty());
    // The alert has to be dismissed, because the end of the test expects no alert titles left.
    ASSERT_TRUE(tapAlert(0));

    // The account is added while the app is running and the same About screen is used again, so
    // the check for an account must be made at each press and not remembered.
    ASSERT_TRUE(PropertyList::writeFile(
        MFMailComposeViewController::kAccountsPath,
        PlistValue(PlistDictionary{{"Accounts", PlistValue(PlistArray{PlistValue("me@example.org")})}}),
        PropertyList::Format::Xml));
    about->doShare();
    ASSERT_TRUE(tapSheet(2));
    loop().runUntilIdle();
    auto* composer = topModal<MFMailComposeViewController>();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->presentingViewController(), about);
    EXPECT_EQ(composer->subject(), "Check out Velqo Dialer +");
    EXPECT_TRUE(composer->isHTML());
    EXPECT_EQ(composer->messageBody(),
              "Hi,<br/><br/>You must check this application in Cydia - <a href='http://www.velqo.com/dialer'>"
              "Velqo Dialer +</a><br/>It's the best iPhone Dialer addon ever !");
    // The message is prepared but the recipient is left for the user to fill in.
    EXPECT_TRUE(composer->toRecipients().empty());

    // Send is the navigation item's right button; whatever the result, the composer goes.
    ASSERT_NE(composer->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(composer->navigationItem()->rightBarButtonItem()->title(), "Send");
    // Goes through the button's own action rather than calling the composer, so the wiring of the
    // button and the dismissal are both covered.
    ASSERT_TRUE(composer->navigationItem()->rightBarButtonItem()->sendAction());
    loop().runUntilIdle();
    EXPECT_TRUE(modals().empty());
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(ShareSheetTest, CredentialsLeftInTheDefaultsMoveToTheKeychainAndLeaveTheFileAtOnce) {
    const double expiry = 1700003600;
    // The stored date counts seconds from 2001 while expiry counts from 1970, hence the
    // subtraction: 1700003600 - 978307200 gives 721696400. The last key is no credential and
    // serves to show that the move leaves other settings alone.
    writePrefs({{"authData", PlistValue("oauth_token=T&oauth_token_secret=S&screen_name=someone")},
                {"fb_accessToken", PlistValue("FB-TOKEN")},
                {"fb_expirationDate", PlistValue::date(expiry - NSDate::kIntervalFrom1970To2001)},
                {"VelqoDialerEnabled", PlistValue("YES")}});

    // Fetching the Twitter access data through the wrapper.
    Ref<VelqoTwitter> twitter = make<VelqoTwitter>();
    twitter->initWithDelegate(nullptr);
    // The name asked for differs from the stored screen name, and the data comes back all the
    // same: the lookup doesn't filter by user.
    EXPECT_EQ(twitter->cachedTwitterOAuthDataForUsername("anyone"),
              "oauth_token=T&oauth_token_secret=S&screen_name=someone");
    EXPECT_EQ(SecKeychain::passwordForService(CredentialStore::kService, "authData"),
              "oauth_token=T&oauth_token_secret=S&screen_name=someone");
    // The move happens key by key on reading. Once authData has been fetched it is gone from the
    // file, while the Facebook token, not read so far, is still there.
    EXPECT_TRUE(pref("authData").isNone());
    EXPECT_EQ(pref("fb_accessToken"), PlistValue("FB-TOKEN"));

    // A Facebook post reads the token and its expiry; the session is valid.
    FacebookPost* post = FacebookPost::create();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->facebook()->accessToken(), "FB-TOKEN");
    ASSERT_TRUE(post->facebook()->expirationDate());
    // Compares seconds since 1970 again, so the value has been converted back from the 2001 base;
    // the tolerance absorbs floating-point rounding.
    EXPECT_NEAR(*post->facebook()->expirationDate(), expiry, 0.01);
    EXPECT_TRUE(post->facebook()->isSessionValid());
    EXPECT_TRUE(pref("fb_accessToken").isNone());
    EXPECT_TRUE(pref("fb_expirationDate").isNone());
    EXPECT_EQ(pref("VelqoDialerEnabled"), PlistValue("YES"));
    EXPECT_EQ(SecKeychain::passwordForService(CredentialStore::kService, "fb_accessToken"), "FB-TOKEN");

    // The keychain wins over whatever the defaults hold later.
    writePrefs({{"authData", PlistValue("oauth_token=OLD&oauth_token_secret=OLD")}});
    // The older value put back into the defaults is ignored, because a value in the keychain is
    // preferred to one in the file.
    EXPECT_EQ(CredentialStore::read("authData"), "oauth_token=T&oauth_token_secret=S&screen_name=someone");
}
