// The main screen's recommend sheet and the compose sheet each system
// version and each device account choose.

#include "ShareFixture.h"
#include "social/SLComposeViewController.h"
#include "twitter/TWTweetComposeViewController.h"
#include "foundation/NSLog.h"
#include "weibo/WBShareComposer.h"

namespace {

const std::string kShareText = "I Like Velqo Dialer for iPhone (from Cydia !)";
// The Weibo text carries an address of its own, which matters for the Weibo component: it gets no
// separate link. The social sheet for Weibo gets this text and kLink as well.
const std::string kWeiboText = kShareText + " http://velqo.com/dialer";
const std::string kLink = "http://www.velqo.com/dialer";

}  // namespace

using RecommendTest = ShareTest;

TEST_F(RecommendTest, TheSheetOffersTwitterWeiboAndLater) {
    launchApp();
    mainScreen()->doShare();
    std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), "Select Social Network");
    EXPECT_EQ(sheets[0]->tag(), MainController::kShareSheetTag);
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Twitter", "Weibo", "Later"}));
    EXPECT_EQ(sheets[0]->cancelButtonIndex(), 2);

    // Button 2 is the cancel button, "Later". It must leave nothing behind: no sheet, no message
    // and no logged event.
    ASSERT_TRUE(tapSheet(2));
    loop().runUntilIdle();
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    EXPECT_TRUE(modals().empty());
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(AnalyticsClient::loggedEvents().empty());
}

TEST_F(RecommendTest, TheComposeSheetFollowsTheSystemVersionAndTheDeviceAccounts) {
    // The four outcomes of tapping a network. kAlert is the one that opens no compose sheet, so
    // its cases end early in the loop.
    enum class Opens { kSocialSheet, kTweetSheet, kWeiboComponent, kAlert };
    struct Case {
        const char* name;
        const char* systemVersion;
        std::vector<std::string> accounts;
        long button;  // 0 Twitter, 1 Weibo
        Opens opens;
        std::string text;
        size_t images;
        std::vector<std::string> urls;
        std::vector<std::string> events;  // once the sheet is up
    };
    // On version 6 the social sheet opens if the device has an account for the tapped network; an
    // account for the other one does not count. Otherwise Weibo goes to the component on each
    // version, and Twitter goes to the tweet sheet from 5.0 on and to an alert below that. So
    // "6.1" with just a Weibo account and a tap on Twitter gives the tweet sheet, which gets the
    // link but no picture.
    const std::vector<Case> cases = {
        {"6 with the Twitter service", "6.1", {"Twitter"}, 0, Opens::kSocialSheet, kShareText, 1, {kLink}, {}},
        {"6 with the Weibo service", "6.0", {"SinaWeibo"}, 1, Opens::kSocialSheet, kWeiboText, 1, {kLink}, {}},
        {"6 without a Twitter account", "6.1", {"SinaWeibo"}, 0, Opens::kTweetSheet, kShareText, 0, {kLink},
         {"Twitter Button Clicked"}},
        {"6 without a Weibo account", "6.1", {"Twitter"}, 1, Opens::kWeiboComponent, kWeiboText, 1, {},
         {"Weibo Button Clicked"}},
        {"5, Twitter", "5.1.1", {"Twitter"}, 0, Opens::kTweetSheet, kShareText, 0, {kLink}, {"Twitter Button Clicked"}},
        {"5, Weibo", "5.0", {"SinaWeibo"}, 1, Opens::kWeiboComponent, kWeiboText, 1, {}, {"Weibo Button Clicked"}},
        {"4, Twitter", "4.3.3", {"Twitter"}, 0, Opens::kAlert, "", 0, {}, {}},
        {"4, Weibo", "4.2", {"SinaWeibo"}, 1, Opens::kWeiboComponent, kWeiboText, 1, {}, {"Weibo Button Clicked"}},
    };
    launchApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Version and accounts change while the app is running, so the choice has to be made anew
        // for each share and not kept from launch.
        UIDevice::currentDevice()->setSystemVersion(c.systemVersion);
        setDeviceAccounts(c.accounts);
        // Events add up over the run; without the reset, a case would also see those of the cases
        // before it.
        AnalyticsClient::resetForTesting();
        mainScreen()->doShare();
        ASSERT_TRUE(tapSheet(c.button));
        loop().runUntilIdle();
        EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
        EXPECT_EQ(AnalyticsClient::loggedEvents(), c.events);

        if (c.opens == Opens::kAlert) {
            EXPECT_TRUE(modals().empty());
            EXPECT_EQ(alertTitles(), std::vector<std::string>{"Twitter posts are only supported on iOS 5.0 and up"});
            // All cases share one launched app, so the alert has to be dismissed here or the next
            // case would find it still showing.
            ASSERT_TRUE(tapAlert(0));
            continue;
        }
        auto* sheet = topModal<ComposeSheetController>();
        ASSERT_NE(sheet, nullptr);
        switch (c.opens) {
        case Opens::kSocialSheet: {
            auto* social = dynamic_cast<SLComposeViewController*>(sheet);
            ASSERT_NE(social, nullptr);
            EXPECT_EQ(social->serviceType(), c.button == 0 ? SLServiceTypeTwitter : SLServiceTypeSinaWeibo);
            EXPECT_EQ(social->presentingViewController(), mainScreen());
            break;
        }
        case Opens::kTweetSheet:
            EXPECT_NE(dynamic_cast<TWTweetComposeViewController*>(sheet), nullptr);
            EXPECT_EQ(sheet->presentingViewController(), mainScreen());
            break;
        // Only the Weibo component gets here, because the alert case has already moved on to the
        // next round.
        default:
            EXPECT_NE(dynamic_cast<WBShareComposer*>(sheet), nullptr);
            break;
        }
        EXPECT_EQ(sheet->initialText(), c.text);
        EXPECT_EQ(sheet->images().size(), c.images);
        EXPECT_EQ(sheet->urls(), c.urls);

        // The person posts; the sheet goes away.
        ASSERT_TRUE(sheet->post());
        loop().runUntilIdle();
        EXPECT_TRUE(modals().empty());
        // The social sheet logs nothing when it opens and one event when it ends. The tweet sheet
        // and the component log the button click by the time they are up.
        if (c.opens == Opens::kSocialSheet)
            EXPECT_EQ(AnalyticsClient::loggedEvents().back(), "Social Post Done");
        // Only the component's success brings up a message, which must be tapped away before the
        // next case; the other two sheets close silently.
        if (c.opens == Opens::kWeiboComponent) {
            EXPECT_EQ(alertTitles(), std::vector<std::string>{"Successfully posted on your wall !"});
            ASSERT_TRUE(tapAlert(0));
        } else {
            EXPECT_TRUE(alertTitles().empty());
        }
    }
}

TEST_F(RecommendTest, ACancelledSheetIsLoggedAndAFailedWeiboShareSaysNothing) {
    UIDevice::currentDevice()->setSystemVersion("6.1");
    setDeviceAccounts({"Twitter"});
    launchApp();
    mainScreen()->doShare();
    ASSERT_TRUE(tapSheet(0));
    loop().runUntilIdle();
    auto* sheet = topModal<SLComposeViewController>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->cancel());
    // A sheet takes one answer: after cancel() a post is refused, so the log below holds the
    // cancellation alone.
    EXPECT_FALSE(sheet->post());
    loop().runUntilIdle();
    EXPECT_TRUE(modals().empty());
    EXPECT_EQ(AnalyticsClient::loggedEvents(), std::vector<std::string>{"Social Post Cancelled"});

    // Weibo without an account: the component; its cancel is a failure with no message of the app's own.
    mainScreen()->doShare();
    // The device still has just its Twitter account, so on 6.1 the Weibo button leads to the
    // component and not to the social sheet.
    ASSERT_TRUE(tapSheet(1));
    loop().runUntilIdle();
    auto* box = topModal<WBShareComposer>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->cancel());
    loop().runUntilIdle();
    EXPECT_TRUE(modals().empty());
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(RecommendTest, AWeiboPostIsRecordedAndOnlyARecordedPostIsCalledPosted) {
    struct Case {
        const char* name;
        bool configured;
        bool post;
        // The start of the expected line, not the whole of it: for a recorded post the picture's
        // entry follows, and it is known only after posting.
        std::string logLine;
        bool recorded;
    } cases[] = {
        {"posted", true, true, "Sina Weibo: posted \"" + kWeiboText + "\" and a picture ", true},
        {"posted without a Weibo key", false, true, "Sina Weibo: share not posted (no application key)", false},
        {"cancelled", true, false, "Sina Weibo: share not posted (cancelled)", false},
    };
    // Version 5.0 sends Weibo to the component whatever accounts the device has, so none are set
    // here.
    UIDevice::currentDevice()->setSystemVersion("5.0");
    launchApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded posts and the key belong to the class, not to one sheet, so both are set again
        // for each case before the sheet opens.
        WBShareComposer::resetRecorded();
        WBShareComposer::setAppKey(c.configured ? "0000000001" : "", c.configured ? "dummy-weibo-secret" : "");
        std::vector<std::string> lines;
        NSLogHandler previous = setNSLogHandler([&lines](const std::string& line) { lines.push_back(line); });
        mainScreen()->doShare();
        ASSERT_TRUE(tapSheet(1));
        loop().runUntilIdle();
        auto* box = topModal<WBShareComposer>();
        ASSERT_NE(box, nullptr);
        // post() returns true even without a key: it says that the sheet took the answer, not that
        // the share went out. The log line, the record and the alert tell those two apart.
        ASSERT_TRUE(c.post ? box->post() : box->cancel());
        loop().runUntilIdle();
        setNSLogHandler(previous);
        EXPECT_TRUE(modals().empty());
        const auto logged = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            return line.rfind(c.logLine, 0) == 0;
        });
        EXPECT_NE(logged, lines.end()) << ::testing::PrintToString(lines);
        const std::vector<WBShareComposer::Post> posts = WBShareComposer::recordedPosts();
        // An assertion that ends the test, because the checks below read posts[0].
        ASSERT_EQ(posts.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(posts[0].text, kWeiboText);
            ASSERT_EQ(posts[0].images.size(), 1u);
            // The log line must end with the same picture entry as the record, which ties the two
            // together.
            EXPECT_EQ(*logged, c.logLine + posts[0].images[0]);
        }
        // The success message only for what was recorded.
        EXPECT_EQ(alertTitles(), c.recorded ? std::vector<std::string>{"Successfully posted on your wall !"}
                                            : std::vector<std::string>{});
        // A recorded post leaves its success message up; it is cleared so that the next case,
        // which expects none, starts without it.
        UIAlertView::removeAllForTesting();
    }
}
