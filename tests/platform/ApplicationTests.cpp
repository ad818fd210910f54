/*
 * Checks the application object, alerts, the accelerometer and system sounds by what they record
 * or pass on: opened URLs, alerts on screen, samples handed to a delegate, sounds played. These
 * keep their state process-wide, so the fixtures reset it, and the sound test does so itself. The
 * badge also has to outlast the application's memory: it is stored in the home screen's property
 * list, and resetForTesting plays the part of a restart that forces it to be read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "TempRoot.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "uikit/UIAccelerometer.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { app->resetForTesting(); }
    void TearDown() override {
        app->resetForTesting();
        // The badge test sets a main bundle, which is static too and would otherwise still be
        // there for later tests.
        NSBundle::setMainBundle(nullptr);
    }
    // Tests go on using this pointer after resetForTesting, so a reset has to leave the object in
    // place.
    UIApplication* app = UIApplication::sharedApplication();
};

TEST_F(ApplicationTest, OpenURLRecordsWhatCanBeOpened) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is matched without regard to case, must be known and cannot start with a digit,
    // so 1tel:123 fails although tel is known. Raw spaces, angle brackets and bytes outside ASCII
    // make a URL fail even after a good scheme.
    const Case cases[] = {
        {"tel:+15551234", true},
        {"sms:0501234567", true},
        {"mailto:joan@example.com", true},
        {"TEL:123", true},
        {"https://example.com/a?b=c#d", true},
        {"tel:555 1234", false},  // a space cannot be in a URL
        {"tel:05\xD7\xA9", false},
        {"tel:<1>", false},
        {"nosuchapp:x", false},
        {"no scheme", false},
        {":123", false},
        {"1tel:123", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Asking must leave no trace: if canOpenURL recorded too, each good URL would be listed
        // twice.
        EXPECT_EQ(app->canOpenURL(c.url), c.opens);
        EXPECT_EQ(app->openURL(c.url), c.opens);
        if (c.opens)
            expected.push_back(c.url);
    }
    EXPECT_EQ(app->openedURLs(), expected);
    app->clearOpenedURLs();
    EXPECT_TRUE(app->openedURLs().empty());
}

TEST_F(ApplicationTest, HandlerGetsTheURLAndGivesTheAnswer) {
    std::vector<std::string> handed;
    EXPECT_FALSE(app->setURLHandler([&](const std::string& url) {
        handed.push_back(url);
        return url != "tel:911";
    }));
    EXPECT_TRUE(app->openURL("tel:123"));
    EXPECT_FALSE(app->openURL("tel:911"));
    // An invalid URL is turned down before the handler is asked, so it appears in neither list.
    // tel:911 does appear in both, since a URL is recorded once it is handed over, whatever the
    // answer.
    EXPECT_FALSE(app->openURL("tel:1 2"));
    EXPECT_EQ(handed, (std::vector<std::string>{"tel:123", "tel:911"}));
    EXPECT_EQ(app->openedURLs(), handed);

    UIApplication::URLHandler previous = app->setURLHandler({});
    EXPECT_TRUE(previous);
    EXPECT_TRUE(app->openURL("tel:911"));
}

TEST_F(ApplicationTest, PackageStoreLinksOpenWhileItsAppIsInstalled) {
    TempRoot root;
    const std::string link = "cydia://package/com.example.tool";
    EXPECT_FALSE(app->openURL(link));
    // Creating the folder is enough, with no reset in between, so the earlier refusal must not be
    // remembered.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(UIApplication::kPackageStoreAppPath, true));
    EXPECT_TRUE(app->canOpenURL("CYDIA://package/x"));
    EXPECT_TRUE(app->openURL(link));
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{link});
}

TEST_F(ApplicationTest, StatusBarAndActivityFlags) {
    EXPECT_EQ(UIApplication::sharedApplication(), app);
    EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
    app->setNetworkActivityIndicatorVisible(true);
    app->setStatusBarStyle(UIStatusBarStyleBlackOpaque, true);
    app->setStatusBarHidden(true, false);
    EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleBlackOpaque);
    EXPECT_TRUE(app->isStatusBarHidden());
}

TEST_F(ApplicationTest, TheHomeScreenKeepsTheBadgeBesideOtherAppsEntries) {
    TempRoot root;
    ASSERT_TRUE(PropertyList::writeFile("/Applications/Some.app/Info.plist",
                                        PlistValue(PlistDictionary{{"CFBundleIdentifier", PlistValue("com.example.some")}}),
                                        PropertyList::Format::Xml));
    // The badge is filed under the main bundle's identifier, here com.example.some, so the bundle
    // must be set before the badge.
    NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/Some.app"));
    // A neighbour with a badge and a key of its own. Writing our badge must carry this whole entry
    // over unchanged, not rebuild the file.
    const PlistValue other(PlistDictionary{{UIApplication::kBadgeKey, PlistValue(7)}, {"Other", PlistValue("x")}});
    ASSERT_TRUE(PropertyList::writeFile(UIApplication::kIconStatePath,
                                        PlistValue(PlistDictionary{{"com.example.mail", other}}),
                                        PropertyList::Format::Binary));
    app->setApplicationIconBadgeNumber(3);
    // The next start of the app: a new application object reads it from the home screen.
    app->resetForTesting();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    std::optional<PlistValue> state = PropertyList::readFile(UIApplication::kIconStatePath);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ((*state)["com.example.some"][UIApplication::kBadgeKey].integer(), 3);
    EXPECT_EQ((*state)["com.example.mail"], other);

    app->removeApplicationBadge();
    // Drops the value in memory, so that the 0 below does not come from there.
    app->resetForTesting();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    state = PropertyList::readFile(UIApplication::kIconStatePath);
    ASSERT_TRUE(state.has_value());
    // Removing the badge removes the app's entry; no 0 is stored.
    EXPECT_TRUE((*state)["com.example.some"].isNone());
    EXPECT_EQ((*state)["com.example.mail"], other);

    // A file that cannot be read is never overwritten; the badge lives on in memory only.
    ASSERT_TRUE(root.write(UIApplication::kIconStatePath, "damaged"));
    app->setApplicationIconBadgeNumber(1);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 1);
    EXPECT_EQ(root.read(UIApplication::kIconStatePath), "damaged");
}

// Logs what the alert tells it.
class AlertLog : public Object, public UIAlertViewDelegate {
public:
    std::vector<std::string> heard;
    void clickedButtonAtIndex(UIAlertView*, long i) override { heard.push_back("clicked " + std::to_string(i)); }
    void willDismissWithButtonIndex(UIAlertView*, long i) override { heard.push_back("will " + std::to_string(i)); }
    // The suffix makes the order testable: the expected plain "did 2" holds only if the alert has
    // left the screen before this call.
    void didDismissWithButtonIndex(UIAlertView* a, long i) override {
        heard.push_back("did " + std::to_string(i) + (a->isVisible() ? " visible" : ""));
    }
};

class AlertTest : public ::testing::Test {
protected:
    void TearDown() override { UIAlertView::removeAllForTesting(); }
};

TEST_F(AlertTest, AShownAlertStaysUntilTapped) {
    WeakRef<UIAlertView> weak;
    {
        Ref<UIAlertView> alert = make<UIAlertView>();
        ASSERT_TRUE(alert->initWithTitle("hehe.. Your using all 4 fingers ?!", "", nullptr, "OK", {}));
        alert->show();
        alert->show();  // once only
        weak = alert.get();
    }
    ASSERT_TRUE(weak);  // the screen holds it
    std::vector<Ref<UIAlertView>> shown = UIAlertView::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "hehe.. Your using all 4 fingers ?!");
    EXPECT_EQ(shown[0]->numberOfButtons(), 1);
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(shown[0]->cancelButtonIndex(), 0);
    // These are strong references; kept, they would hold the alert alive past the tap and the last
    // check would fail.
    shown.clear();

    // The one button has index 0, so 1 is out of range: the call reports false and the alert stays
    // up.
    EXPECT_FALSE(weak->tapButton(1));
    EXPECT_TRUE(weak->tapButton(0));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_FALSE(weak);
}

TEST_F(AlertTest, ButtonsAndWhatTheDelegateHears) {
    Ref<AlertLog> log = make<AlertLog>();
    Ref<UIAlertView> alert = make<UIAlertView>();
    ASSERT_TRUE(alert->initWithTitle("Title", "Message", log.get(), "Cancel", {"Yes", "Maybe"}));
    // Indexes run on from the cancel button: Cancel 0, Yes 1, Maybe 2, so the added one is 3.
    EXPECT_EQ(alert->addButtonWithTitle("Later"), 3);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Maybe");
    EXPECT_EQ(alert->buttonTitleAtIndex(9), "");

    EXPECT_FALSE(alert->tapButton(1));  // not shown yet
    // A hidden alert ignores dismissal as well as taps, and its delegate hears nothing.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(log->heard.empty());

    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->tapButton(2));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));

    log->heard.clear();
    // An alert can be shown again after it was dismissed. Dismissal by the program gives no
    // clicked call, because nobody tapped.
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will 0", "did 0"}));

    Ref<UIAlertView> plain = make<UIAlertView>();
    ASSERT_TRUE(plain->initWithTitle("No cancel", "", nullptr, "", {"A"}));
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    EXPECT_EQ(plain->firstOtherButtonIndex(), 0);
}

class SampleLog : public Object, public UIAccelerometerDelegate {
public:
    // Sums of the three axes, so one number checks that all were passed on; 0.5 + 0.25 + 0.25 is
    // exactly 1 in binary.
    std::vector<double> xs;
    double lastTime = -1;
    void accelerometer(UIAccelerometer* a, UIAcceleration* s) override {
        EXPECT_EQ(a, UIAccelerometer::sharedAccelerometer());
        xs.push_back(s->x() + s->y() + s->z());
        lastTime = s->timestamp();
    }
};

class AccelerometerTest : public MainLoopTest {
protected:
    void TearDown() override {
        acc->resetForTesting();
        MainLoopTest::TearDown();
    }
    UIAccelerometer* acc = UIAccelerometer::sharedAccelerometer();
};

TEST_F(AccelerometerTest, SamplesReachTheDelegateWhileItLives) {
    acc->setUpdateInterval(1.0 / 47);
    // Zero and negative intervals are ignored and the last valid one stays.
    acc->setUpdateInterval(0);
    acc->setUpdateInterval(-1);
    EXPECT_DOUBLE_EQ(acc->updateInterval(), 1.0 / 47);

    acc->deliverAcceleration(1, 2, 3);  // nobody listens: dropped
    Ref<SampleLog> log = make<SampleLog>();
    acc->setDelegate(log.get());
    loop().advance(1.5);
    acc->deliverAcceleration(0.5, 0.25, 0.25);
    // A single entry also shows that the first sample, with sum 6, was not queued for the new
    // delegate.
    EXPECT_EQ(log->xs, (std::vector<double>{1}));
    EXPECT_DOUBLE_EQ(log->lastTime, 1.5);

    // The accelerometer does not own its delegate: dropping this reference destroys the log, and
    // the delegate then reads as null.
    log = nullptr;
    EXPECT_EQ(acc->delegate(), nullptr);
    acc->deliverAcceleration(1, 1, 1);
}

TEST(AudioServices, SoundsAreRecorded) {
    AudioServicesResetPlayedSystemSounds();
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    AudioServicesPlaySystemSound(1103);
    EXPECT_EQ(AudioServicesPlayedSystemSounds(), (std::vector<SystemSoundID>{4095, 1103}));
    // With the two above this makes 1007 sounds. The list keeps the newest 1000, so 7 go from the
    // front: 4095, 1103 and 0 to 4, which leaves 5 first and 1004 last.
    for (int i = 0; i < 1005; ++i)
        AudioServicesPlaySystemSound(static_cast<SystemSoundID>(i));
    std::vector<SystemSoundID> kept = AudioServicesPlayedSystemSounds();
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), 5u);
    EXPECT_EQ(kept.back(), 1004u);
    AudioServicesResetPlayedSystemSounds();
    EXPECT_TRUE(AudioServicesPlayedSystemSounds().empty());
}

}  // namespace
