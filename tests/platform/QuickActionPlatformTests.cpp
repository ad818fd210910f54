// The platform pieces the quick forms use: process requests, the message
// centre, the mail composer, the text view, rows of their own heights, the
// keyboard, view transitions, status-bar items and the window list.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MainLoopTest.h"
#include "TempRoot.h"
#include "coretelephony/CTMessageCenter.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"
#include "messageui/MFMailComposeViewController.h"
#include "system/SystemProcesses.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UITableView.h"
#include "uikit/UITextView.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIWindow.h"

namespace {

// --- Processes ----------------------------------------------------------------

TEST(SystemProcessesTest, AKillIsRecordedAndLoggedNeverRun) {
    // The system-log line is checked with the other recorded requests.
    SystemProcesses::resetRecorded();
    SystemProcesses::killAll("MobileSMS");
    // The name is kept exactly as given, spaces and punctuation included, as one entry of the
    // list.
    SystemProcesses::killAll("x; rm -rf /");
    EXPECT_EQ(SystemProcesses::recordedKills(),
              (std::vector<std::string>{"killall MobileSMS", "killall x; rm -rf /"}));
    // The record belongs to the whole process, so it is emptied for the tests that follow.
    SystemProcesses::resetRecorded();
    EXPECT_TRUE(SystemProcesses::recordedKills().empty());
}

// Four threads with 25 requests each must leave 100 entries. Without a lock around the list, some
// could be lost or the list itself damaged.
TEST(SystemProcessesThreadTest, RequestsFromSeveralThreadsAreAllKept) {
    SystemProcesses::resetRecorded();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i)
                SystemProcesses::killAll("MobileSMS");
        });
    // All threads must have ended before the list is counted, and a std::thread destroyed without
    // a join ends the program.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(SystemProcesses::recordedKills().size(), 100u);
    SystemProcesses::resetRecorded();
}

// --- Message centre -----------------------------------------------------------

class MessageCenterTest : public ::testing::Test {
protected:
    // The centre is one object for the whole process, so recorded messages and the accept switch
    // would otherwise leak into the next test. The device root is still in place at this point,
    // since members go after TearDown.
    void TearDown() override { CTMessageCenter::sharedMessageCenter()->resetForTesting(); }
    TempRoot root;
};

TEST_F(MessageCenterTest, EverySendIsRecordedWithItsAnswer) {
    CTMessageCenter* center = CTMessageCenter::sharedMessageCenter();
    ASSERT_TRUE(center);
    center->resetForTesting();
    NSLogCapture log;
    EXPECT_TRUE(center->sendSMSWithText("hi | there", std::nullopt, "+15550100"));
    // Stands in for a centre that turns a message down, with text and address otherwise fine.
    center->setAcceptsMessages(false);
    EXPECT_FALSE(center->sendSMSWithText("no", std::nullopt, "+15550100"));
    center->setAcceptsMessages(true);
    // Accepting is switched on again first, so the refusal here can come only from the empty
    // address.
    EXPECT_FALSE(center->sendSMSWithText("nobody", std::nullopt, ""));
    std::vector<CTMessageCenter::Message> sent = center->sentMessages();
    // Refused messages are recorded too, marked as not sent, in the order of the calls.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].text, "hi | there");
    EXPECT_EQ(sent[0].address, "+15550100");
    EXPECT_TRUE(sent[0].sent);
    EXPECT_FALSE(sent[1].sent);
    EXPECT_FALSE(sent[2].sent);
    // One line per message that went; the text itself stays out of the log.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("+15550100"));
    EXPECT_FALSE(log.contains("there"));
}

TEST_F(MessageCenterTest, WithoutACellularServiceEverySendIsRefused) {
    struct Case {
        const char* name;
        std::optional<PlistValue> file;  // the device root's service file; none: no file
        bool sent;
    };
    // Service is assumed unless the file says otherwise: of these cases, only an InService that
    // reads as false, as a switch or as the text "NO", takes it away. A missing file or one whose
    // root is an array leaves it on.
    const std::vector<Case> cases = {
        {"no file: in service", std::nullopt, true},
        {"out of service", PlistValue(PlistDictionary{{"InService", PlistValue(false)}}), false},
        {"out of service, as a text", PlistValue(PlistDictionary{{"InService", PlistValue("NO")}}), false},
        {"in service", PlistValue(PlistDictionary{{"InService", PlistValue(true)}}), true},
        {"a file that says nothing", PlistValue(PlistArray{}), true},
    };
    CTMessageCenter* center = CTMessageCenter::sharedMessageCenter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the record, so that exactly one message can be expected below.
        center->resetForTesting();
        // Removes the file of the previous case, and does nothing if there is none. Without this,
        // the cases would depend on their order.
        std::filesystem::remove(root.host(CTMessageCenter::kServicePath));
        if (c.file) {
            ASSERT_TRUE(PropertyList::writeFile(CTMessageCenter::kServicePath, *c.file, PropertyList::Format::Xml));
        }
        NSLogCapture log;
        // The file changes between the cases in one process, so an answer kept from an earlier
        // case would fail here.
        EXPECT_EQ(CTMessageCenter::hasCellularService(), c.sent);
        EXPECT_EQ(center->sendSMSWithText("hi", std::nullopt, "+15550100"), c.sent);
        std::vector<CTMessageCenter::Message> sent = center->sentMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].sent, c.sent);
        EXPECT_EQ(log.contains("no cellular service"), !c.sent);
    }
}

TEST_F(MessageCenterTest, ATakenAwayCentreIsNotFound) {
    EXPECT_TRUE(Class::named("CTMessageCenter"));
    CTMessageCenter::setAvailable(false);
    EXPECT_FALSE(CTMessageCenter::sharedMessageCenter());
    // Availability is shared by the process and has to be restored here: TearDown calls a method
    // on the shared centre, which is null while it is taken away.
    CTMessageCenter::setAvailable(true);
    EXPECT_TRUE(CTMessageCenter::sharedMessageCenter());
}

// --- Mail composer ------------------------------------------------------------

class Finished : public Object, public MFMailComposeViewControllerDelegate {
public:
    // Keeps each answer in a list rather than the last one alone, so that a second call to the
    // delegate would show.
    std::vector<MFMailComposeResult> results;
    void mailComposeController(MFMailComposeViewController*, MFMailComposeResult result, const std::string&) override {
        results.push_back(result);
    }
};

// Goes through four states of the settings in turn: no file, an unreadable file, an empty list of
// accounts and a list with one entry. Only the last allows mail.
TEST(MailComposerTest, CanSendOnlyWithAnAccountInTheDeviceSettings) {
    TempRoot root;
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    ASSERT_TRUE(root.write("/var/mobile/Library/Preferences/com.apple.accountsettings.plist", "not a plist"));
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    ASSERT_TRUE(PropertyList::writeFile(MFMailComposeViewController::kAccountsPath,
                                        PlistValue(PlistDictionary{{"Accounts", PlistValue(PlistArray{})}}),
                                        PropertyList::Format::Xml));
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    ASSERT_TRUE(PropertyList::writeFile(
        MFMailComposeViewController::kAccountsPath,
        PlistValue(PlistDictionary{{"Accounts", PlistValue(PlistArray{PlistValue(std::string("me"))})}}),
        PropertyList::Format::Xml));
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
}

TEST(MailComposerTest, TheUserAnswersOnceThroughTheScreensButtons) {
    // The composer is handed a weak reference, so this variable is what keeps the delegate alive
    // through the test.
    Ref<Finished> delegate = make<Finished>();
    Ref<MFMailComposeViewController> composer = makeViewController<MFMailComposeViewController>();
    composer->setMailComposeDelegate(WeakProtocol<MFMailComposeViewControllerDelegate>(delegate.get()));
    composer->setToRecipients({"ann@x.example"});
    composer->setSubject("Lunch");
    composer->setMessageBody("At one", false);
    // Asked for after the recipients, subject and body are set, so the labels checked below show
    // those values.
    UIView* screen = composer->view();
    ASSERT_TRUE(screen);
    std::vector<std::string> texts;
    for (const Ref<UIView>& sub : screen->subviews()) {
        // Buttons are compared by their title and the other views by their accessibility label, so
        // the cast decides which text is taken. The expected list also fixes the order of the
        // subviews.
        auto* button = dynamic_cast<UIButton*>(sub.get());
        texts.push_back(button ? button->currentTitle() : sub->accessibilityLabel());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Cancel", "Send", "To: ann@x.example", "Subject: Lunch", "At one"}));
    auto* send = dynamic_cast<UIButton*>(screen->viewWithAccessibilityIdentifier("mail-send").get());
    ASSERT_TRUE(send);
    // Acts as a tap on the button, so the path from the control to the delegate is tested and not
    // just a method of the composer.
    send->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(composer->isFinished());
    // The composer has already finished, so cancelling must report false and must not reach the
    // delegate. The single entry in the results proves it.
    EXPECT_FALSE(composer->cancel());
    EXPECT_EQ(delegate->results, std::vector<MFMailComposeResult>{MFMailComposeResultSent});
}

// --- Text view ----------------------------------------------------------------

class Edits : public Object, public UITextViewDelegate {
public:
    // Counts the calls, so that a test can tell an edit that was reported twice from one that was
    // not reported.
    int changes = 0;
    bool allowBegin = true;
    bool textViewShouldBeginEditing(UITextView*) override { return allowBegin; }
    void textViewDidChange(UITextView*) override { ++changes; }
};

TEST(TextViewTest, TypingTellsTheDelegateAndOneFieldOrViewEditsAtATime) {
    Ref<Edits> edits = make<Edits>();
    Ref<UITextView> area = makeView<UITextView>(CGRectMake(0, 0, 200, 100));
    area->setDelegate(WeakProtocol<UITextViewDelegate>(edits.get()));
    EXPECT_FALSE(area->insertText("x"));  // not editing
    edits->allowBegin = false;
    // The delegate's refusal has to reach the caller as false, and the view must not start
    // editing.
    EXPECT_FALSE(area->becomeFirstResponder());
    edits->allowBegin = true;
    ASSERT_TRUE(area->becomeFirstResponder());
    EXPECT_EQ(UITextView::currentFirstResponder(), area.get());
    // The accented letter is two bytes in UTF-8. Deleting has to take both of them, or half a
    // character would be left behind the h.
    ASSERT_TRUE(area->insertText("h\xC3\xA9"));
    ASSERT_TRUE(area->deleteBackward());  // a whole character
    EXPECT_EQ(area->text(), "h");
    // One change for the insertion, although it brought two characters, and one for the deletion.
    EXPECT_EQ(edits->changes, 2);
    area->setText("set");  // not a person's edit
    EXPECT_EQ(edits->changes, 2);

    Ref<UITextField> field = makeView<UITextField>(CGRectMake(0, 0, 100, 30));
    // A text field and a text view share the one place of first responder, so starting in either
    // must end editing in the other. Both directions are tried.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(area->isFirstResponder());
    ASSERT_TRUE(area->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    area->setEditable(false);
    // Gives up the place first, so that the next line tests whether a view that is not editable
    // can start anew.
    ASSERT_TRUE(area->resignFirstResponder());
    EXPECT_FALSE(area->becomeFirstResponder());
}

class Alignment : public Object, public UITextFieldDelegate {
public:
    // One entry per question, in the form "location,length,replacement".
    std::vector<std::string> asked;
    bool allow = true;
    bool shouldChangeCharactersInRange(UITextField*, long location, long length, const std::string& with) override {
        asked.push_back(std::to_string(location) + "," + std::to_string(length) + "," + with);
        return allow;
    }
};

TEST(TextViewTest, ATextFieldAsksBeforeEachTypedChange) {
    Ref<Alignment> delegate = make<Alignment>();
    Ref<UITextField> field = makeView<UITextField>(CGRectMake(0, 0, 100, 30));
    field->setDelegate(WeakProtocol<UITextFieldDelegate>(delegate.get()));
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->insertText("\xF0\x9F\x98\x80"));
    ASSERT_TRUE(field->insertText("a"));
    ASSERT_TRUE(field->deleteBackward());
    // The question is still asked and recorded, but the answer false must leave the text as it
    // was.
    delegate->allow = false;
    EXPECT_FALSE(field->insertText("b"));
    EXPECT_EQ(field->text(), "\xF0\x9F\x98\x80");
    // Ranges count UTF-16 units: the emoji is four bytes in UTF-8 but two units, so the next
    // letter goes in at 2. Deleting the "a" asks for one unit at 2 with an empty replacement.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"0,0,\xF0\x9F\x98\x80", "2,0,a", "2,1,", "2,0,b"}));
}

// --- Rows of their own heights -----------------------------------------------------

class TallRows : public Object, public UITableViewDataSource, public UITableViewDelegate {
public:
    // The number of rows and their heights both come from this list, so the two cannot disagree.
    std::vector<CGFloat> heights{30, 290, 30};
    long numberOfRowsInSection(UITableView*, long) override { return static_cast<long>(heights.size()); }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        Ref<UITableViewCell> cell = make<UITableViewCell>();
        cell->initWithFrame(CGRectZero, "");
        return cell;
    }
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        // The row is used as an index without a check, which relies on the table asking only for
        // rows within the count given above.
        return heights[static_cast<std::size_t>(path->row())];
    }
};

TEST(TableRowHeightTest, RowsLieAtTheHeightsTheDelegateGives) {
    Ref<TallRows> rows = make<TallRows>();
    Ref<UITableView> table = makeView<UITableView>(CGRectMake(0, 0, 320, 330));
    table->setDataSource(WeakProtocol<UITableViewDataSource>(rows.get()));
    table->setDelegate(WeakProtocol<UITableViewDelegate>(rows.get()));
    // The rows are laid out after both the data source and the delegate are set, since the table
    // needs the count from one and the heights from the other.
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0).get()), CGRectMake(0, 30, 320, 290));
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0).get()), CGRectMake(0, 320, 320, 30));
    // 30 + 290 + 30 = 350, with the rows starting at 0, 30 and 320.
    EXPECT_EQ(table->contentSize().height, 350);
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(5, 29))->row(), 0);
    // A row owns its top edge but not its bottom edge: 29 is still row 0, 30 is row 1, and 350,
    // the end of the content, belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(5, 30))->row(), 1);
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(5, 349))->row(), 2);
    EXPECT_FALSE(table->indexPathForRowAtPoint(CGPointMake(5, 350)));
    // The table is 330 high and the last row starts at 320, so ten points of it show.
    EXPECT_EQ(table->visibleCells().size(), 3u);  // the last one only in part
    EXPECT_EQ(table->visibleCells()[1]->frame(), CGRectMake(0, 30, 320, 290));
}

// --- Keyboard, transitions, status bar and windows -----------------------------------

class KeyboardTest : public MainLoopTest {
protected:
    // The keyboard's state is shared by the process, and one test leaves it unavailable. It is
    // reset before the main loop of the base class is taken down.
    void TearDown() override {
        UIKeyboard::resetForTesting();
        MainLoopTest::TearDown();
    }
};

TEST_F(KeyboardTest, TheKeyboardComesInAndGoesOutAndMayBeAbsent) {
    UIKeyboard::resetForTesting();
    UIKeyboard* keyboard = UIKeyboard::automaticKeyboard();
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->frame().size.height, UIKeyboard::kDefaultHeight);
    // Having a keyboard is not the same as showing it: it counts as active from being ordered in
    // until it is minimized.
    EXPECT_FALSE(UIKeyboard::activeKeyboard());
    keyboard->orderInWithAnimation(true);
    EXPECT_EQ(UIKeyboard::activeKeyboard(), keyboard);
    EXPECT_TRUE(keyboard->lastOrderWasAnimated());
    keyboard->minimize();
    EXPECT_FALSE(UIKeyboard::activeKeyboard());
    UIKeyboard::setAvailable(false);
    EXPECT_FALSE(UIKeyboard::automaticKeyboard());
    // Taking the keyboard away has to close both ways to it, the automatic one and a keyboard made
    // directly.
    EXPECT_FALSE(make<UIKeyboard>()->initWithDefaultSize());
}

TEST_F(KeyboardTest, ATransitionIsRecordedChangesAtOnceAndEndsOnTheClock) {
    UIViewAnimation::clearRecorded();
    Ref<UIView> holder = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    Ref<UIView> back = makeView<UIView>(CGRectZero);
    Ref<UIView> front = makeView<UIView>(CGRectZero);
    holder->addSubview(back);
    holder->addSubview(front);
    bool ended = false;
    // The settings and the exchange must lie between begin and commit, since that is what ties
    // them to this animation.
    UIView::beginAnimations("flip");
    UIView::setAnimationTransition(UIViewAnimationTransitionFlipFromRight, holder.get(), true);
    UIView::setAnimationDuration(0.58);
    // The block holds a reference to `ended` and runs later from the clock, so the variable must
    // live until the loop has been advanced.
    UIView::setAnimationDidStopSelector([&](const std::string&, bool, Object*) { ended = true; });
    holder->exchangeSubviewAtIndex(0, 1);
    UIView::commitAnimations();
    // Checked before the clock moves: the views have changed places at once, and only the end of
    // the animation waits.
    EXPECT_EQ(holder->subviews()[1], back);
    Ref<UIViewAnimation> record = UIViewAnimation::lastAnimationOf(holder.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->transition(), UIViewAnimationTransitionFlipFromRight);
    EXPECT_EQ(record->transitionView(), holder.get());
    EXPECT_TRUE(record->cachesTransition());
    // At 0.5 seconds the 0.58 are not over yet. The next step brings the clock to 0.6 and past the
    // end.
    loop().advance(0.5);
    EXPECT_FALSE(ended);
    loop().advance(0.1);
    EXPECT_TRUE(ended);
}

TEST(StatusBarTest, NamedItemsAreListedOnceUntilRemoved) {
    Ref<UIApplication> app = make<UIApplication>();
    app->addStatusBarImageNamed("SMS", true);
    app->addStatusBarImageNamed("SMS", true);
    app->addStatusBarImageNamed("Alarm", false);
    EXPECT_EQ(app->statusBarImageNames(), (std::vector<std::string>{"SMS", "Alarm"}));
    // Added twice but listed once, so a single removal must take the name away completely.
    app->removeStatusBarImageNamed("SMS");
    EXPECT_EQ(app->statusBarImageNames(), std::vector<std::string>{"Alarm"});
}

TEST(StatusBarTest, TheWindowsAreListedInTheOrderTheyWereMade) {
    Ref<UIApplication> app = make<UIApplication>();
    Ref<UIWindow> first = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    Ref<UIWindow> second = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(app->windows(), (std::vector<UIWindow*>{first.get(), second.get()}));
    // Drops the last reference to the window, which must then leave the list by itself. The list
    // holds plain pointers, so an entry left behind would point to a destroyed window.
    first = nullptr;
    EXPECT_EQ(app->windows(), std::vector<UIWindow*>{second.get()});
}

}  // namespace
