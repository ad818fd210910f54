// The Phone app stand-in in this process stands for system version 6.x; the
// older profile runs in a process of its own (PhoneAppProcessTests).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ABMembersViewController.h"
#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneNavigationController.h"
#include "PhoneScript.h"
#include "VoicemailNavigationController.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/NSLog.h"
#include "RunningPhoneApp.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "runtime/Messaging.h"
#include "runtime/Substrate.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"

namespace {

// Puts a class's own method back when the test ends, so a replacement
// installed by one test does not reach the next. For a method the class only
// inherits, what goes back is an override that reaches the inherited one.
class MethodRestorer {
public:
    // Must be constructed before the replacement is installed, since it saves whatever the class
    // answers with at that moment.
    MethodRestorer(const std::string& className, std::string selector)
        : cls(Class::named(className)), selector(std::move(selector)) {
        if (!cls)
            return;
        // The parameter of the same name has been moved from by now, so the member is reached
        // through this.
        own = cls->ownMethod(this->selector);
        if (!own && cls->superclass())
            own = cls->superclass()->lookupMethod(this->selector).forwarder(cls->superclass(), this->selector);
    }
    // Runs when the test body ends, before the fixture's TearDown. With an unknown class, or a
    // selector found nowhere, there is nothing to put back.
    ~MethodRestorer() {
        if (cls && own)
            cls->replaceMethod(selector, own);
    }
    // A copy would put the method back a second time, and the first of the two could do so while
    // the test still needs its replacement.
    MethodRestorer(const MethodRestorer&) = delete;
    MethodRestorer& operator=(const MethodRestorer&) = delete;

private:
    // Null when the runtime knows no class of that name.
    Class* cls;
    std::string selector;
    IMP own;
};

// The running app, the key scripts and the main loop come from RunningPhoneAppTest. Time in the
// loop is moved on by the tests, so timers are checked without waiting.
class PhoneAppTest : public RunningPhoneAppTest {
protected:
    void SetUp() override {
        // The list of played sounds outlives a test. It is emptied before the app starts, so that
        // a test can compare the whole list with its own keys.
        AudioServicesResetPlayedSystemSounds();
        RunningPhoneAppTest::SetUp();
    }

    // Asks the dialer for its number field each time, because the dialer can drop its screen and
    // build another. It must not be called while the screen is gone, when numberField() is null.
    std::string display() const { return app->dialerController()->numberField()->displayedText(); }
    const std::vector<std::string>& urls() const { return UIApplication::sharedApplication()->openedURLs(); }

    // Being a member, it is constructed before SetUp runs, so it is in place when the app starts.
    TempRoot root;
};

TEST_F(PhoneAppTest, StartsOnTheKeypadWithItsViewsOnScreen) {
    DialerController* dialer = app->dialerController();
    EXPECT_EQ(app->tabBarController()->selectedIndex(), PhoneApplication::kKeypadTab);
    EXPECT_TRUE(dialer->isAppeared());
    EXPECT_EQ(app->window(), UIWindow::keyWindow());
    EXPECT_NE(dialer->phonePad(), nullptr);
    EXPECT_NE(dialer->callButton(), nullptr);
    EXPECT_EQ(display(), "");
    // On the keypad tab this is the dialer itself; the contacts tab answers with a navigation
    // controller instead.
    EXPECT_EQ(send<UIViewController*>(app.get(), "currentViewController"), dialer);
}

TEST_F(PhoneAppTest, KeypadAndDeleteEditTheNumber) {
    struct Case {
        const char* script;
        const char* shown;
    };
    std::vector<Case> cases = {
        {"5 6 #", "56#"},
        {"1 2 3 * 0", "123*0"},
        {"1 2 3 delete", "12"},
        {"delete", ""},
        {"4 delete delete 7", "7"},
        {"hold:0 1", "+1"},           // holding 0 types "+"
        {"0 1", "01"},                // a short press does not
        {"1 2 3 4 5 hold:delete", ""},  // held, delete keeps deleting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The cases share one running app, so each starts by emptying the display; otherwise the
        // "56#" of the first would stand before the keys of the second.
        send<void>(app->dialerController()->numberField(), "setText:needsFormat:", std::string(), false);
        keys(c.script);
        EXPECT_EQ(display(), c.shown);
        // The field's "text" message has to agree with what the view shows.
        EXPECT_EQ(send<std::string>(app->dialerController()->numberField(), "text"), c.shown);
    }
}

TEST_F(PhoneAppTest, HeldDeleteRepeatsAfterAPause) {
    keys("1 2 3 4 5 6 7 8 9");
    DialerController* dialer = app->dialerController();
    TouchScreen screen(app->window());
    UIButton* remove = dialer->deleteButton();
    // The middle of the button, converted to window coordinates (no target view), which is where
    // the touch is put down.
    CGPoint point = remove->convertPointToView(CGPointMake(CGRectGetMidX(remove->bounds()), CGRectGetMidY(remove->bounds())), nullptr);
    Ref<UITouch> finger = screen.touchDown(point);
    // The first digit goes as the finger lands, before any timer runs.
    EXPECT_EQ(display(), "12345678");
    loop().advance(DialerController::kDeleteRepeatDelay - 0.01);
    EXPECT_EQ(display(), "12345678");
    // The 0.01 completes the delay and brings the first repeat, and 2.5 intervals bring two more,
    // so three digits go and 12345678 becomes 12345. The half interval keeps the check clear of
    // the moment a repeat is due.
    loop().advance(0.01 + 2.5 * DialerController::kDeleteRepeatInterval);  // the first repeat and two more
    EXPECT_EQ(display(), "12345");
    screen.touchUp(finger.get());
    // Lifting the finger has to end the repeats, so a further second deletes nothing.
    loop().advance(1);
    EXPECT_EQ(display(), "12345");
}

TEST_F(PhoneAppTest, CallButtonOpensTelForTheNumberAndBringsItBack) {
    keys("5 5 5 1 2 3 4 call");
    EXPECT_EQ(urls(), std::vector<std::string>{"tel:5551234"});
    // "#" and the like are percent-encoded; "*" and "+" stay.
    send<void>(app->dialerController()->numberField(), "setText:needsFormat:", std::string(), false);
    keys("* 3 1 # call");
    EXPECT_EQ(urls().back(), "tel:*31%23");
    // With the display empty, the call button brings back the last number.
    keys("delete delete delete delete call");
    // Four deletes empty "*31#", and the call button then only refills the display. The count of
    // two below shows that this press opened no URL.
    EXPECT_EQ(display(), "*31#");
    EXPECT_EQ(urls().size(), 2u);
    // The space and the brackets are encoded as well, as %20, %28 and %29, while the digits stay.
    EXPECT_EQ(DialerController::telURL("12 (3)"), "tel:12%20%283%29");
}

TEST_F(PhoneAppTest, KeysPlayTheirTones) {
    keys("5 * #");
    // One sound for each key, in the order pressed.
    EXPECT_EQ(AudioServicesPlayedSystemSounds(), (std::vector<SystemSoundID>{1205, 1210, 1211}));
}

TEST_F(PhoneAppTest, DisplayNamesTheContactOfTheNumberAfterALookUp) {
    // No address book on this device: the look-up runs and finds nobody.
    keys("5 5");
    PhoneNameAndLabelView* line = app->dialerController()->numberField()->nameAndLabelView();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), "");
    // Set by message, as no look-up can find a name here.
    send<void>(app->dialerController()->numberField(), "setName:", std::string("Ann"));
    EXPECT_EQ(line->name(), "Ann");
    // A pending look-up is stopped by _stopLookupTimer and a new key restarts it.
    keys("5");
    // The name belonged to the number before this key, so the key has to clear it.
    EXPECT_EQ(line->name(), "");
}

TEST_F(PhoneAppTest, ReplacementOfAPhoneAppSelectorTakesEffect) {
    MethodRestorer restore("DialerController", "phonePad:appendString:");
    Class* cls = Class::named("DialerController");
    // Kept to check that MSHookMessage hands back the very method it replaced.
    IMP own = cls->ownMethod("phonePad:appendString:");
    std::vector<std::string> seen;
    IMP previous = MSHookMessage(cls, "phonePad:appendString:",
                                 IMP::of([&seen](Object* self, Object* pad, std::string text) {
                                     // Records every text but passes on all except "#". The
                                     // original is reached under the prefix given to MSHookMessage
                                     // joined to the selector, so 1 # 2 is seen as three texts and
                                     // shown as 12.
                                     seen.push_back(text);
                                     if (text != "#")
                                         send<void>(self, "__$DH_Original_DialerController_phonePad:appendString:",
                                                    pad, text);
                                 }),
                                 "__$DH_Original_DialerController_");
    EXPECT_TRUE(previous == own);
    keys("1 # 2");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "#", "2"}));
    EXPECT_EQ(display(), "12");
}

TEST_F(PhoneAppTest, ReplacementOfAnInheritedKeypadMethodMutesTheTone) {
    // _playSoundForKey: belongs to TPPhonePad; DialerPhonePad only inherits it.
    MethodRestorer restore("DialerPhonePad", "_playSoundForKey:");
    // The premise of this test: if the class had the method itself, the hook would not be one on
    // an inherited method.
    ASSERT_FALSE(Class::named("DialerPhonePad")->ownMethod("_playSoundForKey:"));
    bool mute = true;
    // The flag is captured by reference, so the test can turn the tone back on without hooking
    // again. The prefix ends in an underscore and the selector begins with one, hence the two in a
    // row in the original's name.
    IMP previous = MSHookMessage(Class::named("DialerPhonePad"), "_playSoundForKey:", IMP::of([&mute](Object* self, int key) {
                                     if (!mute)
                                         send<void>(self, "__$DH_Original_DialerPhonePad__playSoundForKey:", key);
                                 }),
                                 "__$DH_Original_DialerPhonePad_");
    // The class had no method of its own, yet the hook still has to return one: the inherited
    // method it now covers.
    ASSERT_TRUE(previous);
    keys("1 2");
    EXPECT_TRUE(AudioServicesPlayedSystemSounds().empty());
    EXPECT_EQ(display(), "12");
    mute = false;
    keys("3");
    // The muted 1 and 2 left nothing in the list, so the tone of 3 stands alone.
    EXPECT_EQ(AudioServicesPlayedSystemSounds(), std::vector<SystemSoundID>{1203});
}

TEST_F(PhoneAppTest, TabsSelectTheirControllersAndTheDelegateMayRefuse) {
    keys("tab:contacts");
    EXPECT_EQ(app->tabBarController()->selectedIndex(), PhoneApplication::kContactsTab);
    EXPECT_FALSE(app->dialerController()->isAppeared());
    // The contacts tab shows a navigation controller, and the list of contacts is the root inside
    // it.
    auto* navigation = dynamic_cast<PhoneNavigationController*>(send<UIViewController*>(app.get(), "currentViewController"));
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<ABMembersViewController*>(send<UIViewController*>(navigation, "rootViewController")), nullptr);
    EXPECT_TRUE(navigation->isAppeared());

    MethodRestorer restore("PhoneRootViewController", "tabBarController:shouldSelectViewController:");
    Class* voicemail = Class::named("VoicemailNavigationController");
    ASSERT_NE(voicemail, nullptr);
    // Answers false for the voicemail controller and passes other tabs to the original. The
    // refusal leaves contacts selected, and the keypad can still be chosen afterwards.
    MSHookMessage(Class::named("PhoneRootViewController"), "tabBarController:shouldSelectViewController:",
                  IMP::of([voicemail](Object* self, Object* tabs, Object* controller) {
                      if (controller->isKindOfClass(*voicemail))
                          return false;
                      return send<bool>(self, "__$DH_Original_PhoneRootViewController_tabBarController:shouldSelectViewController:",
                                        tabs, controller);
                  }),
                  "__$DH_Original_PhoneRootViewController_");
    keys("tab:voicemail");
    EXPECT_EQ(app->tabBarController()->selectedIndex(), PhoneApplication::kContactsTab);
    keys("tab:keypad");
    EXPECT_EQ(app->tabBarController()->selectedIndex(), PhoneApplication::kKeypadTab);
    EXPECT_TRUE(app->dialerController()->isAppeared());
}

// A yes/no question that waits in a nested run of the main loop, as the
// plug-in's blocking alert does.
class Question : public Object, public UIAlertViewDelegate {
public:
    // Button 0 is "Yes" and 1 is "No". Stopping the loop is what lets ask() return.
    void clickedButtonAtIndex(UIAlertView*, long index) override {
        answer = index;
        RunLoop::main().stop();
    }
    // Returns only when the nested run ends, so the caller has to hold the question alive until
    // then; it is also the alert's delegate.
    long ask(const std::string& text) {
        Ref<UIAlertView> alert = make<UIAlertView>();
        alert->initWithTitle(text, "", this, "Yes", {"No"});
        alert->show();
        RunLoop::main().run();
        return answer;
    }
    // Starts as 0, the "Yes" button, so this is the answer when the run ends without a tap.
    long answer = 0;
};

// The tab step is still waiting inside the delegate's method when the alert step is due. The
// script therefore has to carry on from within the nested run, or the question would not get its
// scripted tap.
TEST_F(PhoneAppTest, AScriptedTapAnswersAQuestionAskedInsideATabSelection) {
    MethodRestorer restore("PhoneRootViewController", "tabBarController:shouldSelectViewController:");
    std::vector<long> answers;
    MSHookMessage(Class::named("PhoneRootViewController"), "tabBarController:shouldSelectViewController:",
                  IMP::of([&answers](Object*, Object*, Object*) {
                      Ref<Question> question = make<Question>();
                      answers.push_back(question->ask("Sure?"));
                      // Only "Yes" lets the tab be selected.
                      return answers.back() == 0;
                  }),
                  "__$DH_Original_PhoneRootViewController_");
    struct Case {
        const char* script;
        long answer;
        std::size_t selected;
    };
    // The cases run on one app and their order matters: the refusal leaves the starting keypad
    // selected, then voicemail and recents are selected in turn.
    std::vector<Case> cases = {
        {"tab:voicemail alert:1", 1, PhoneApplication::kKeypadTab},
        {"tab:voicemail alert:0", 0, PhoneApplication::kVoicemailTab},
        // Nobody answers: the nested run ends when nothing is left to do, with the first button.
        {"tab:recents", 0, PhoneApplication::kRecentsTab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The replacement adds to this list in every case, so it has to start empty.
        answers.clear();
        keys(c.script);
        EXPECT_EQ(answers, std::vector<long>{c.answer});
        EXPECT_EQ(app->tabBarController()->selectedIndex(), c.selected);
        // An alert left unanswered, as in the last case, must not reach whatever runs next.
        UIAlertView::removeAllForTesting();
    }
}

TEST_F(PhoneAppTest, ClassesMethodsAndFieldsAreThoseOfThe6xPhoneApp) {
    DialerController* dialer = app->dialerController();
    // The class names of the older app must be absent, since a plug-in can tell the versions apart
    // by which class it finds.
    EXPECT_EQ(Class::named("DialerLCDField"), nullptr);
    EXPECT_EQ(Class::named("DialerFieldView"), nullptr);
    EXPECT_NE(Class::named("DialerLCDView"), nullptr);
    EXPECT_NE(Class::named("DialerLCDNameAndLabelView"), nullptr);
    EXPECT_NE(Class::named("PhoneRootViewController"), nullptr);
    EXPECT_TRUE(dialer->respondsToSelector("viewWillBeDisplayed"));
    EXPECT_FALSE(dialer->respondsToSelector("viewWithFrame:"));
    EXPECT_FALSE(app->respondsToSelector("dockSelectionChanged:"));
    EXPECT_FALSE(Class::named("DialerLCDView")->respondsToSelector("defaultHeight"));

    // Fields the controller lacks read as none; the dialer view holds the rest.
    EXPECT_EQ(object_getIvar<Object*>(dialer, "_lcd"), std::nullopt);
    EXPECT_EQ(object_getIvar<Object*>(dialer, "_pad"), std::nullopt);
    Object* dialerView = object_getIvar<Object*>(dialer, "_dialerView").value_or(nullptr);
    ASSERT_NE(dialerView, nullptr);
    EXPECT_EQ(object_getIvar<Object*>(dialerView, "_phonePadView"), dialer->phonePad());
    EXPECT_EQ(object_getIvar<Object*>(dialerView, "_callButton"), dialer->callButton());
    EXPECT_EQ(send<Object*>(dialerView, "lcdView"), dialer->numberField());
    send<void>(dialerView, "layoutSubviews");
    // Sent to the class itself, not to the dialer object.
    EXPECT_FALSE(sendClass<bool>(&dialer->getClass(), "requiresNavigationControllerContainer"));
}

TEST_F(PhoneAppTest, TheDialerLetsItsScreenGoOnlyOffScreen) {
    DialerController* dialer = app->dialerController();
    app->applicationDidReceiveMemoryWarning();
    // The dialer is on screen here, so the warning must leave its view loaded.
    EXPECT_TRUE(dialer->isViewLoaded());
    keys("5 tab:favorites");
    app->applicationDidReceiveMemoryWarning();
    // With another tab in front, the same warning drops the view, and the number field goes with
    // it.
    EXPECT_FALSE(dialer->isViewLoaded());
    EXPECT_EQ(dialer->numberField(), nullptr);
    // Coming back builds a new screen.
    keys("tab:keypad 7");
    // The 5 typed before the screen was dropped is not carried over to the new one.
    EXPECT_EQ(display(), "7");

    // While suspended the dialer hears the suspended warning instead.
    MethodRestorer restore("DialerController", "didReceiveMemoryWarningWhenSuspended");
    int warnings = 0;
    // Hooked without a prefix, so the replacement only counts and does not call the original.
    MSHookMessage(Class::named("DialerController"), "didReceiveMemoryWarningWhenSuspended",
                  IMP::of([&warnings](Object*) { ++warnings; }));
    // The home step suspends the app, and the memory step then delivers the warning.
    keys("home memory");
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(dialer->isViewLoaded());
}

// Parsing needs no running app, so this is a plain test without the fixture.
TEST(PhoneScript, UnknownWordsAreRefused) {
    struct Case {
        const char* script;
        bool ok;
    };
    // Each key is a word of its own, so "55" is refused. A hold needs its key, a wait needs a
    // number that is not negative, and a tab must be a known one. An empty script is valid.
    std::vector<Case> cases = {
        {"5 6 # call", true}, {"hold:5 wait:1.5 tab:voicemail alert:0", true}, {"home resume memory", true},
        {"", true},           {"55", false},                                  {"hold:", false},
        {"wait:-1", false},   {"wait:x", false},                              {"tab:settings", false},
        {"dial", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        EXPECT_EQ(PhoneScript::parse(c.script, &error).has_value(), c.ok);
        // The error text is filled exactly when parsing fails.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

}  // namespace
