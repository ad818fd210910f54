// The quick forms staged on the Phone app's keypad: the holder and cover,
// the flips and their ends, Cancel before and after the flip, a second form
// replacing the first, the keypad coming back where it was, the e-mail's
// composer or mailto: link, the keyboard, hideView; and the SMS send on its
// own thread (suites named ...ThreadTest run under ThreadSanitizer too).

#include <algorithm>

#include "JBVelqoDialerWrapper.h"
#include "PersonInfo.h"
#include "PhoneAppFixture.h"
#include "SMSDatabase.h"
#include "audiotoolbox/AudioServices.h"
#include "coretelephony/CTMessageCenter.h"
#include "messageui/MFMailComposeViewController.h"
#include "system/SystemProcesses.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIWindow.h"

namespace {

// Builds the smallest view tree the staging code needs: the dialer holds the keypad's parent and
// the search view, and the parent holds the keypad and one sibling. Tests fill searchArray through
// results(), call smsSelectedNumber() or mailSelectedNumber(), then drive the delayed flip by
// advancing the loop by hand. The subview counts matter: at rest both the dialer and the keypad's
// parent have two children, and the checks rely on that.
class StagingTest : public PhoneAppTest {
protected:
    // On 6.x the keypad's parent lies in the dialer view, its grandparent.
    Ref<UIView> dialer = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> padParent = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> pad = makeView<UIView>(CGRectMake(0, 150, 320, 330));
    Ref<UIView> sibling = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    Ref<JBVelqoDialerWrapper> view;

    // The base SetUp comes first, since the resets and views below build on it. Keyboard,
    // animation, message centre and process records are shared by the whole test program, so they
    // are emptied here before a view can add to them.
    void SetUp() override {
        PhoneAppTest::SetUp();
        UIKeyboard::resetForTesting();
        UIViewAnimation::clearRecorded();
        CTMessageCenter::sharedMessageCenter()->resetForTesting();
        SystemProcesses::resetRecorded();
        dialer->addSubview(padParent);
        padParent->addSubview(pad);
        padParent->addSubview(sibling);  // the keypad is not the front-most child
        view = make<JBVelqoDialerWrapper>();
        ASSERT_TRUE(view->initWithFrame(CGRectMake(0, 0, 320, 100)));
        dialer->addSubview(view);
        // Waits for the contact list to finish loading, so that a test starts from a settled view
        // and the later loop advances run only what the test itself began.
        loop().runUntil([&] { return !view->peopleArray || !view->peopleArray->reloadingData(); });
        // The view is told by hand which keypad to move and where it lives. Both are plain
        // pointers to views the fixture owns.
        view->padView = pad.get();
        view->parentView = dialer.get();
    }

    // Runs even when SetUp stopped at a failed assertion, hence the check for a null view. The
    // view is let go before the shared keyboard and message centre are reset and before the base
    // class takes down the app around it.
    void TearDown() override {
        if (view)
            view->removeFromSuperview();
        view = nullptr;
        UIKeyboard::resetForTesting();
        CTMessageCenter::sharedMessageCenter()->resetForTesting();
        PhoneAppTest::TearDown();
    }

    void results(std::vector<Ref<PersonInfo>> persons) { view->searchArray = PersonList(std::move(persons)); }

    // The flips recorded so far.
    static std::size_t flips() {
        // Counts only animations that carry a transition, so plain slides, such as search mode
        // coming back, do not disturb the number.
        std::size_t count = 0;
        for (const Ref<UIViewAnimation>& a : UIViewAnimation::recorded())
            count += a->transition() != UIViewAnimationTransitionNone;
        return count;
    }

    // Without the second argument the person has no e-mail address, which is how a test gets a
    // contact that can be sent an SMS but no mail.
    static Ref<PersonInfo> person(const std::string& number, std::vector<std::string> emails = {}) {
        Ref<PersonInfo> p = make<PersonInfo>();
        p->setFullName(icu::UnicodeString(u"Ann Lee"));
        p->setPhoneNumber(number);
        p->setPhoneNumberType("mobile");
        p->setEmails(std::move(emails));
        return p;
    }

    // Stages the SMS form and lets the flip to it end.
    UISMSTextView* smsInFront() {
        // The number is written with a hyphen on purpose: the send tests expect it to reach the
        // message centre as 5550100.
        results({person("555-0100")});
        EXPECT_TRUE(view->smsSelectedNumber());
        // The extra 0.01 s carries the loop past the end of the flip, because padTextDialogVisible
        // is set by the flip's end and not by its start.
        loop().advance(JBVelqoDialerWrapper::kStagingDelay + JBVelqoDialerWrapper::kFlipDuration + 0.01);
        EXPECT_TRUE(view->padTextDialogVisible);
        // The form still belongs to view->smsView, so the plain pointer is good only while the
        // form is staged. The EXPECTs above do not stop the caller, which is why callers assert
        // the result themselves.
        return view->smsView.get();
    }

    // Checks more than the keypad's parent and frame. Index 0 proves it went back behind its
    // sibling, not on top; two children in the parent prove the cover is gone, and two in the
    // dialer prove the holder is gone, as either one left behind would make three.
    bool padIsHome() const {
        return pad->superview() == padParent && padParent->subviews().size() == 2 &&
               padParent->subviews()[0] == pad && pad->frame() == CGRectMake(0, 150, 320, 330) &&
               dialer->subviews().size() == 2;
    }
};

TEST_F(StagingTest, TheSmsFormFlipsInOverTheKeypad) {
    results({person("555-0100")});
    // Only the staging has happened at this point: the views are rearranged at once, while the
    // flip waits for kStagingDelay.
    ASSERT_TRUE(view->smsSelectedNumber());
    UIView* holder = view->padOwner.get();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->superview(), dialer);  // 6.x: in the keypad's grandparent
    // The holder fills the whole dialer, and the keypad's parent starts at the dialer's origin, so
    // the keypad keeps its frame at y 150 when it moves into the holder.
    EXPECT_EQ(holder->frame(), CGRectMake(0, 0, 320, 480));
    EXPECT_TRUE(holder->clipsToBounds());
    UIView* cover = view->coverOriginalPadView.get();
    ASSERT_TRUE(cover);
    // The cover stands in the parent at the keypad's old frame while the keypad itself is away in
    // the holder.
    EXPECT_EQ(cover->superview(), padParent);
    EXPECT_EQ(cover->frame(), CGRectMake(0, 150, 320, 330));
    EXPECT_EQ(pad->superview().get(), holder);
    EXPECT_EQ(pad->frame(), CGRectMake(0, 150, 320, 330));
    UISMSTextView* form = view->smsView.get();
    ASSERT_TRUE(form);
    EXPECT_EQ(holder->subviews().at(0).get(), form);  // behind the keypad
    EXPECT_EQ(form->frame(), CGRectMake(0, 150, 320, 330));
    EXPECT_EQ(flips(), 0u);

    // Advancing by exactly the delay starts the flip without ending it, so the checks below see
    // the state in between.
    loop().advance(JBVelqoDialerWrapper::kStagingDelay);
    Ref<UIViewAnimation> flip = UIViewAnimation::lastAnimationOf(holder);
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->transition(), UIViewAnimationTransitionFlipFromRight);
    EXPECT_EQ(flip->transitionView(), holder);
    EXPECT_TRUE(flip->cachesTransition());
    EXPECT_DOUBLE_EQ(flip->duration(), JBVelqoDialerWrapper::kFlipDuration);
    EXPECT_EQ(holder->subviews().at(1).get(), form);  // in front at once
    // Touches on the search view are off during the flip and stay off while the form is shown;
    // only closing the form turns them on again.
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_FALSE(view->padTextDialogVisible);

    loop().advance(JBVelqoDialerWrapper::kFlipDuration + 0.01);
    EXPECT_TRUE(view->padTextDialogVisible);
    // The form takes the focus only once the flip has ended, and the keyboard comes up animated
    // with it.
    EXPECT_TRUE(form->text()->isFirstResponder());
    ASSERT_TRUE(UIKeyboard::activeKeyboard());
    EXPECT_TRUE(UIKeyboard::activeKeyboard()->lastOrderWasAnimated());
    EXPECT_FALSE(view->isUserInteractionEnabled());
}

TEST_F(StagingTest, CancelBeforeTheFlipPutsTheKeypadBackAtOnce) {
    results({person("5550100")});
    ASSERT_TRUE(view->smsSelectedNumber());
    UISMSTextView* form = view->smsView.get();
    // The button's action runs inside this call, so the checks that follow need no turn of the
    // loop: with no flip begun there is nothing to animate back.
    form->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(padIsHome());
    EXPECT_FALSE(view->padOwner.get());
    EXPECT_FALSE(view->smsView.get());
    // Gives a flip that was still pending the time to fire, which would show up in the count
    // below.
    loop().advance(2);
    EXPECT_EQ(flips(), 0u);  // the flip due was cancelled
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST_F(StagingTest, CancelAfterTheFlipFlipsBackAndShowsSearchModeAgain) {
    UISMSTextView* form = smsInFront();
    ASSERT_TRUE(form);
    // Taken before Cancel, since the holder is needed to look up the flip that brings the keypad
    // back.
    UIView* holder = view->padOwner.get();
    form->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The flip back is recorded as soon as Cancel is pressed, with its wait stored as the
    // animation's delay rather than as a separate timer.
    Ref<UIViewAnimation> back = UIViewAnimation::lastAnimationOf(holder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->transition(), UIViewAnimationTransitionFlipFromLeft);
    EXPECT_DOUBLE_EQ(back->delay(), JBVelqoDialerWrapper::kFlipBackDelay);
    EXPECT_FALSE(UIKeyboard::activeKeyboard());
    // The keyboard is gone at once, but the keypad stays in the holder until the flip back has
    // ended; only then are holder and cover removed.
    EXPECT_FALSE(padIsHome());
    loop().advance(JBVelqoDialerWrapper::kFlipBackDelay + JBVelqoDialerWrapper::kFlipDuration + 0.01);
    EXPECT_TRUE(padIsHome());
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(UIViewAnimation::lastAnimationOf(view.get()));  // search mode slid back in
}

TEST_F(StagingTest, ASecondFormReplacesTheFirst) {
    results({person("5550100", {"ann@x.example"})});
    ASSERT_TRUE(view->smsSelectedNumber());
    // Called while the SMS form still waits for its flip. The first staging has to be undone
    // before the second, or the keypad's remembered place would be the first holder.
    ASSERT_TRUE(view->mailSelectedNumber());
    EXPECT_FALSE(view->smsView.get());
    EXPECT_TRUE(view->emailView.get());
    // The keypad's parent, the search view and a single holder make three; a holder left over from
    // the SMS form would make four.
    EXPECT_EQ(dialer->subviews().size(), 3u);    // one holder
    EXPECT_EQ(padParent->subviews().size(), 2u);  // one cover and the sibling
    loop().advance(JBVelqoDialerWrapper::kStagingDelay + JBVelqoDialerWrapper::kFlipDuration + 0.01);
    EXPECT_TRUE(view->padTextDialogVisible);
    // The mail form puts the focus in its Subject field, where the SMS form puts it in the message
    // text.
    EXPECT_TRUE(view->emailView->subject()->isEditing());
}

TEST_F(StagingTest, BeforeSixTheHolderTakesTheKeypadsPlaceAndGivesItBack) {
    // Must be set before the form is staged, because the system version decides where the holder
    // goes.
    UIDevice::currentDevice()->setSystemVersion("5.1");
    results({person("5550100")});
    ASSERT_TRUE(view->smsSelectedNumber());
    UIView* holder = view->padOwner.get();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->superview(), padParent);
    EXPECT_EQ(holder->frame(), CGRectMake(0, 150, 320, 330));
    // The holder now has the keypad's own frame, so inside it the keypad moves to the origin: y
    // 150 becomes y 0. Putting it back must restore 150 from what was saved, not from the frame it
    // has here.
    EXPECT_EQ(pad->frame(), CGRectMake(0, 0, 320, 330));
    EXPECT_EQ(view->smsView->frame().origin, CGPointZero);
    // Takes the staging down directly, with no flip, so the keypad is home as soon as the call
    // returns.
    view->disposePadView();
    EXPECT_TRUE(padIsHome());
}

TEST_F(StagingTest, AFullSmsCycleLeavesTheKeypadExactlyWhereItWas) {
    UISMSTextView* form = smsInFront();
    ASSERT_TRUE(form);
    form->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // One second has to outlast kFlipBackDelay plus kFlipDuration; if those constants grow, this
    // wait must grow with them.
    loop().advance(1);
    EXPECT_TRUE(padIsHome());
}

TEST_F(StagingTest, WithTheQuickFormsOffKeysOneAndStarOpenLinks) {
    view->quickSendSMS = false;
    view->quickSendMail = false;
    results({person("5550100", {"ann@x.example"})});
    // Opening a link counts as success just as staging a form does, so both calls return true
    // although no holder is made.
    EXPECT_TRUE(view->smsSelectedNumber());
    EXPECT_TRUE(view->mailSelectedNumber());
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"sms:5550100", "mailto:ann@x.example"}));
    EXPECT_FALSE(view->padOwner.get());
}

TEST_F(StagingTest, NothingIsStagedWithoutANumberOrAnAddress) {
    // An empty number and an empty address list are both refused before any view is moved.
    results({person("", {})});
    EXPECT_FALSE(view->smsSelectedNumber());
    EXPECT_FALSE(view->mailSelectedNumber());
    // No search result at all, a null array, is refused in the same way as a person with nothing
    // to send to.
    view->searchArray.reset();
    EXPECT_FALSE(view->smsSelectedNumber());
    EXPECT_FALSE(view->padOwner.get());
    EXPECT_TRUE(padIsHome());
}

TEST_F(StagingTest, AMailFormWithoutAUsableAddressGoesAtOnce) {
    results({person("5550100", {"not-an-address"})});
    // Any address is enough for the form to be staged and the call to return true. That it cannot
    // be used comes out by the end of the delay, when the keypad is put back instead of the flip
    // starting.
    ASSERT_TRUE(view->mailSelectedNumber());
    loop().advance(JBVelqoDialerWrapper::kStagingDelay);
    EXPECT_TRUE(padIsHome());
    EXPECT_EQ(flips(), 0u);
}

TEST_F(StagingTest, MailWithoutAnAccountOpensTheEncodedLinkAndTheKeypadIsBackAtOnce) {
    results({person("5550100", {"ann@x.example"})});
    ASSERT_TRUE(view->mailSelectedNumber());
    loop().advance(JBVelqoDialerWrapper::kStagingDelay + JBVelqoDialerWrapper::kFlipDuration + 0.01);
    UIEmailTextView* form = view->emailView.get();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->subject()->insertText("Lunch & more"));
    form->text()->setText("At 1?");
    // Forgets the flip to the form and anything before it, so the last check sees only animations
    // begun by Send.
    UIViewAnimation::clearRecorded();
    form->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Subject and body are percent-encoded one by one. A bare & in "Lunch & more" would end the
    // subject early, so it becomes %26, and the ? in the body becomes %3F.
    EXPECT_EQ(app->openedURLs(),
              std::vector<std::string>{"mailto:ann@x.example?subject=Lunch%20%26%20more&body=At%201%3F"});
    // Unlike Cancel, this way out does not flip back: the keypad is home before the loop runs
    // again.
    EXPECT_TRUE(padIsHome());
    loop().advance(1);
    EXPECT_FALSE(UIViewAnimation::lastAnimationOf(view.get()));  // search mode is not shown again
}

TEST_F(StagingTest, TheSubjectSentFollowsWhatWasDoneInTheSubjectField) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // typed into the Subject field; "<del>" deletes a character
        std::string body;
        std::string url;
    };
    // An untouched subject goes out as a single space, %20, while one typed into and emptied again
    // takes its text from the message. The form therefore has to remember that the field was
    // edited; its being empty is not enough. The body= part stays even when there is no message.
    const std::vector<Case> cases = {
        {"untouched, no message", {}, "", "mailto:ann@x.example?subject=%20&body="},
        {"untouched, a message", {}, "Hi Bob", "mailto:ann@x.example?subject=%20&body=Hi%20Bob"},
        {"typed and deleted: the message", {"x", "<del>"}, "Hi Bob",
         "mailto:ann@x.example?subject=Hi%20Bob&body=Hi%20Bob"},
        {"typed", {"Lunch"}, "Hi Bob", "mailto:ann@x.example?subject=Lunch&body=Hi%20Bob"},
    };
    // All cases share one view, so each pass also shows that a form can be staged again after the
    // last one was sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clearOpenedURLs();
        results({person("5550100", {"ann@x.example"})});
        ASSERT_TRUE(view->mailSelectedNumber());
        loop().advance(JBVelqoDialerWrapper::kStagingDelay + JBVelqoDialerWrapper::kFlipDuration + 0.01);
        UIEmailTextView* form = view->emailView.get();
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->subject()->isEditing());
        for (const std::string& key : c.typed)
            EXPECT_TRUE(key == "<del>" ? form->subject()->deleteBackward() : form->subject()->insertText(key));
        // With no message the text view is left alone, so the first case tests a body that was
        // never set.
        if (!c.body.empty())
            form->text()->setText(c.body);
        form->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(app->openedURLs(), std::vector<std::string>{c.url});
        // Lets whatever Send left pending run out before the next case stages its form.
        loop().advance(1);
    }
}

TEST_F(StagingTest, MailWithAnAccountGoesToTheComposer) {
    // One entry under Accounts is what makes canSendMail() true here; without it Send would open a
    // mailto: link instead.
    ASSERT_TRUE(PropertyList::writeFile(
        MFMailComposeViewController::kAccountsPath,
        PlistValue(PlistDictionary{{"Accounts", PlistValue(PlistArray{PlistValue(std::string("ann"))})}}),
        PropertyList::Format::Xml));
    ASSERT_TRUE(MFMailComposeViewController::canSendMail());
    results({person("5550100", {"ann@x.example"})});
    ASSERT_TRUE(view->mailSelectedNumber());
    loop().advance(1);
    UIEmailTextView* form = view->emailView.get();
    ASSERT_TRUE(form);
    // A subject typed and deleted again is empty: the message gives it.
    ASSERT_TRUE(form->subject()->insertText("x"));
    ASSERT_TRUE(form->subject()->deleteBackward());
    form->text()->setText(std::string(31, 'b'));
    form->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The cast gives null both when nothing is presented and when another kind of controller is,
    // so the assertion covers both.
    auto* composer = dynamic_cast<MFMailComposeViewController*>(current->modalViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer, view->mailComposer());
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"ann@x.example"});
    // A subject taken from the message is cut at 30 characters and marked with two dots: 31
    // letters b give 30 and "..". The body keeps all 31.
    EXPECT_EQ(composer->subject(), std::string(30, 'b') + "..");
    EXPECT_EQ(composer->messageBody(), std::string(31, 'b'));
    EXPECT_FALSE(composer->isHTML());
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_TRUE(padIsHome());
    // Cancelling the composer both dismisses it and makes the view drop its reference. The plain
    // composer pointer is not used after this.
    EXPECT_TRUE(composer->cancel());
    EXPECT_FALSE(current->modalViewController());
    EXPECT_FALSE(view->mailComposer());
}

TEST_F(StagingTest, ADisposeInsideTheDelayNeverLeavesTheSearchViewDeaf) {
    results({person("5550100")});
    ASSERT_TRUE(view->smsSelectedNumber());
    // The dialer goes away between staging and flip. A flip step that still ran afterwards could
    // turn touches off with no form left to turn them on again, so the test waits two seconds
    // before it looks.
    view->dialerControllerNowHidden();
    loop().advance(2);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(padIsHome());
}

TEST_F(StagingTest, WithoutAKeyboardTheFormIsShownAllTheSame) {
    UIKeyboard::setAvailable(false);
    UISMSTextView* form = smsInFront();
    ASSERT_TRUE(form);
    // Focus does not depend on the keyboard: the text becomes first responder even when no
    // keyboard can be shown.
    EXPECT_TRUE(form->text()->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::activeKeyboard());
}

TEST_F(StagingTest, HideViewHidesTheSecondWindowsContentUnlessItIsKey) {
    Ref<UIWindow> first = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> firstContent = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    first->addSubview(firstContent);
    view->hideView();  // a single window: nothing changes
    EXPECT_FALSE(firstContent->isHidden());

    Ref<UIWindow> second = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> content = makeView<UIView>(CGRectMake(0, 0, 10, 10));
    second->addSubview(content);
    // hideView works on the window at index 1, so the order of the list is checked before the test
    // relies on it.
    ASSERT_EQ(app->windows(), (std::vector<UIWindow*>{first.get(), second.get()}));
    first->makeKeyWindow();
    view->hideView();
    EXPECT_TRUE(content->isHidden());
    EXPECT_FALSE(firstContent->isHidden());
    // Undoes the first hideView, so that the content staying visible below is the result of the
    // second call.
    content->setHidden(false);
    second->makeKeyWindow();
    view->hideView();
    EXPECT_FALSE(content->isHidden());
}

// --- Sending, on its own thread --------------------------------------------

class SmsSendThreadTest : public StagingTest {
protected:
    // The database is written under root, which the base SetUp has to provide first. Clearing the
    // played sounds lets the tests count exactly one sound for a send.
    void SetUp() override {
        StagingTest::SetUp();
        ASSERT_TRUE(DeviceDatabases::writeSmsDatabase(root.path()));
        AudioServicesResetPlayedSystemSounds();
        ASSERT_TRUE(root.write(JBVelqoDialerWrapper::kSentMessageSoundPath, "sound"));
    }

    // Types the message and presses Send; waits for the closing step.
    void sendFromForm(const std::string& message) {
        // A failed assertion in here ends only this helper, not the test that called it.
        UISMSTextView* form = smsInFront();
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->text()->insertText(message));
        form->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // The status bar image is there as soon as Send returns and goes away when the send is
        // over. Waiting for it to vanish is how the test joins up with the sending thread without
        // touching it.
        EXPECT_EQ(app->statusBarImageNames(), std::vector<std::string>{"SMS"});
        loop().runUntil([&] { return app->statusBarImageNames().empty(); });
    }

    // Reads the messages back through a connection of its own, as "address: text" in the order the
    // rows were added.
    std::vector<std::string> storedTexts() {
        SQLiteDatabase db;
        EXPECT_TRUE(db.openDevicePath(SMSDatabase::kPath, SQLiteDatabase::OpenMode::ReadOnly));
        std::vector<std::string> texts;
        auto s = db.prepare("SELECT address || ': ' || text FROM message ORDER BY ROWID");
        while (s && s->step() == SQLiteStatement::Step::Row)
            texts.push_back(s->columnText(0));
        return texts;
    }
};

TEST_F(SmsSendThreadTest, ASentMessageLandsInItsConversationAndEndsTheMessagesApp) {
    // The bar, semicolon and quotes would break a text pasted into an SQL statement or joined with
    // separators, so the message must arrive unchanged at both the centre and the database.
    sendFromForm("a|b; it's \"ok\"");
    std::vector<CTMessageCenter::Message> sent = CTMessageCenter::sharedMessageCenter()->sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "5550100");  // trimmed
    EXPECT_EQ(sent[0].text, "a|b; it's \"ok\"");
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(storedTexts(), std::vector<std::string>{"5550100: a|b; it's \"ok\""});
    // The kill is only recorded, and only a send that succeeded makes one; the failure tests
    // expect none.
    EXPECT_EQ(SystemProcesses::recordedKills(), std::vector<std::string>{"killall MobileSMS"});
    EXPECT_EQ(AudioServicesPlayedSystemSounds().size(), 1u);
    EXPECT_TRUE(alertTitles().empty());
    loop().advance(1);
    EXPECT_TRUE(padIsHome());
}

TEST_F(SmsSendThreadTest, ARefusedOrImpossibleSendIsReportedAndWritesNothing) {
    struct Case {
        const char* name;
        bool available, accepts, cellularService;
    };
    // Each case turns off exactly one of the three conditions, so a failure points to the check
    // that was missed.
    for (const Case& c : {Case{"refused", true, false, true}, Case{"no message centre", false, true, true},
                          Case{"no cellular service", true, true, false}}) {
        SCOPED_TRACE(c.name);
        UIAlertView::removeAllForTesting();
        AudioServicesResetPlayedSystemSounds();
        // Set while the centre is still available, before the next line may take it away.
        CTMessageCenter::sharedMessageCenter()->setAcceptsMessages(c.accepts);
        CTMessageCenter::setAvailable(c.available);
        // Rewritten for each case, so the service state never carries over from the one before.
        ASSERT_TRUE(PropertyList::writeFile(
            CTMessageCenter::kServicePath,
            PlistValue(PlistDictionary{{"InService", PlistValue(c.cellularService)}}), PropertyList::Format::Xml));
        sendFromForm("hello");
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error occured while trying to send SMS !"});
        // Rows and kills are not cleared between cases, so these checks also cover the cases
        // already run.
        EXPECT_TRUE(storedTexts().empty());
        EXPECT_TRUE(SystemProcesses::recordedKills().empty());
        EXPECT_EQ(AudioServicesPlayedSystemSounds().size(), 1u);  // played for failures too
        // The centre is made available again before the next case and TearDown ask for it.
        CTMessageCenter::setAvailable(true);
        loop().advance(1);
    }
}

TEST_F(SmsSendThreadTest, ACommandWithoutANumberFailsAndSaysSo) {
    // Goes straight to the sending code without a form, since the form could not be staged for an
    // empty number.
    view->executeCommand({"", "hello"});
    loop().runUntil([&] { return app->statusBarImageNames().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error occured while trying to send SMS !"});
    EXPECT_TRUE(CTMessageCenter::sharedMessageCenter()->sentMessages().empty());
    EXPECT_TRUE(SystemProcesses::recordedKills().empty());
}

TEST_F(SmsSendThreadTest, ANulNeverMakesTheStoredMessageDifferFromTheOneThatWent) {
    // The text goes without its NUL, the same to the centre and into the
    // database; a number holding one is no number.
    sendFromForm(std::string("a\0b", 3));
    std::vector<CTMessageCenter::Message> sent = CTMessageCenter::sharedMessageCenter()->sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "ab");
    EXPECT_EQ(storedTexts(), std::vector<std::string>{"5550100: ab"});

    UIAlertView::removeAllForTesting();
    // The literal is split because \0 followed by 0100 would be read as the octal escape \001 and
    // then 00. The length, 3 + 1 + 4 = 8, is given so that the string does not end at the NUL.
    view->executeCommand({std::string("555\0" "0100", 8), "hello"});
    loop().runUntil([&] { return app->statusBarImageNames().empty(); });
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error occured while trying to send SMS !"});
    // Still the one message from the first half: the second number is refused whole, not shortened
    // to 555.
    EXPECT_EQ(CTMessageCenter::sharedMessageCenter()->sentMessages().size(), 1u);
    EXPECT_EQ(storedTexts(), std::vector<std::string>{"5550100: ab"});
}

TEST_F(SmsSendThreadTest, TwoSendsAtOnceEachGetTheirOwnRow) {
    view->executeCommand({"5550100", "one"});
    view->executeCommand({"5550100", "two"});
    // Each successful send records one kill, so two of them show that both threads got that far.
    loop().runUntil([&] { return SystemProcesses::recordedKills().size() == 2; });
    loop().runUntil([&] { return app->statusBarImageNames().empty(); });
    std::vector<std::string> texts = storedTexts();
    // The two threads may finish in either order, so the rows are sorted before they are compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"5550100: one", "5550100: two"}));
}

}  // namespace
