// The quick SMS and e-mail forms themselves: the counter, the rows and
// buttons, right-to-left rules, the address choice, and the e-mail's subject
// and mailto: link.

#include <unicode/unistr.h>

#include "JBVelqoDialerWrapper.h"
#include "PersonInfo.h"
#include "PhoneAppFixture.h"
#include "UIEmailTextView.h"
#include "UISMSTextView.h"
#include "messageui/MFMailComposeViewController.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIWindow.h"

namespace {

// The label is fixed to "mobile", which the SMS form shows in brackets after the name, as in "Ann
// Lee (mobile)". Without the last argument the person has no e-mail address, which is enough for
// the SMS tests.
Ref<PersonInfo> person(const char16_t* name, const std::string& number, std::vector<std::string> emails = {}) {
    Ref<PersonInfo> p = make<PersonInfo>();
    p->setFullName(icu::UnicodeString(name));
    p->setPhoneNumber(number);
    p->setPhoneNumberType("mobile");
    p->setEmails(emails);
    return p;
}

// The count is of copies, not bytes: 70 copies of a two-byte Hebrew letter make 140 bytes but 70
// UTF-16 units. A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Records what a form tells its receiver.
class FormReceiver : public Object, public UISMSTextViewDelegate, public UIEmailTextViewDelegate {
public:
    // Holds the reported button tags in order of arrival: 0 for the close button, 1 for Send.
    std::vector<long> smsPresses;
    std::vector<long> mailPresses;
    std::vector<std::string> chosen;
    // The answer given to the e-mail form when it proposes an address. With false the form is
    // expected to report a Cancel press.
    bool accept = true;
    void smsButtonClicked(UISMSTextView*, long index) override { smsPresses.push_back(index); }
    bool selectedEmail(UIEmailTextView*, const std::string& email, PersonInfo*) override {
        // The address is recorded before the answer is given, so a refused one is listed as well.
        chosen.push_back(email);
        return accept;
    }
    void emailButtonClicked(UIEmailTextView*, long index) override { mailPresses.push_back(index); }
};

// The counter ----------------------------------------------------------------

TEST(SmsCounterTest, CharactersMessagesAndTheLimitThatApplies) {
    // The first two numbers are the limits handed to countMessage, for 16-bit and for plain text.
    // The last three are what it must return, limit being the one it settled on.
    struct Case {
        const char* name;
        std::string text;
        int unicode, english;
        long characters, limit, messages;
    };
    const std::string e = "\xC3\xA9";              // é
    const std::string smile = "\xF0\x9F\x98\x80";  // outside the 16-bit plane
    // Characters are UTF-16 units and the message count rounds up: 320 plain letters fill two
    // messages of 160, and the 321st starts a third. A single character outside the plain set
    // moves the whole text to the 70 limit, so "héllo" has 5 characters under 70. A limit of zero
    // or below is replaced by the default of its kind, 160 or 70.
    const Case cases[] = {
        {"empty", "", 70, 160, 0, 160, 0},
        {"one", "a", 70, 160, 1, 160, 1},
        {"160 plain", repeat("a", 160), 70, 160, 160, 160, 1},
        {"161 plain", repeat("a", 161), 70, 160, 161, 160, 2},
        {"320 plain", repeat("a", 320), 70, 160, 320, 160, 2},
        {"321 plain", repeat("a", 321), 70, 160, 321, 160, 3},
        {"70 unicode", repeat("\xD7\xA9", 70), 70, 160, 70, 70, 1},
        {"71 unicode", repeat("\xD7\xA9", 71), 70, 160, 71, 70, 2},
        {"héllo needs 16 bits", "h" + e + "llo", 70, 160, 5, 70, 1},
        {"an emoji counts two", smile, 70, 160, 2, 70, 1},
        {"35 emoji fill one message", repeat(smile, 35), 70, 160, 70, 70, 1},
        {"36 emoji take two", repeat(smile, 36), 70, 160, 72, 70, 2},
        {"limit 0 takes 160", repeat("a", 161), 70, 0, 161, 160, 2},
        {"limit -5 takes 70", repeat(e, 71), -5, 160, 71, 70, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISMSTextView::Count count =
            UISMSTextView::countMessage(icu::UnicodeString::fromUTF8(c.text), c.unicode, c.english);
        EXPECT_EQ(count.characters, c.characters);
        EXPECT_EQ(count.limit, c.limit);
        EXPECT_EQ(count.messages, c.messages);
    }
}

// The fixture's Ref is what holds the receiver, since a form is handed it through a WeakProtocol.
// A test that replaces the receiver must do so before it makes the form, or the new one hears
// nothing.
class FormTest : public PhoneAppTest {
protected:
    Ref<FormReceiver> receiver = make<FormReceiver>();

    Ref<UISMSTextView> smsForm(Ref<PersonInfo> p, int unicode = 70, int english = 160) {
        Ref<UISMSTextView> form = make<UISMSTextView>();
        // EXPECT is used because the gtest ASSERT macros return without a value and so cannot
        // stand in a function that returns a form.
        EXPECT_TRUE(form->initWithButtons(CGRectMake(0, 0, 320, 330), p, "Send", "Cancel", nullptr,
                                          "/var/mobile/Library/VelqoDialer", unicode, english));
        form->setButtonDelegate(WeakProtocol<UISMSTextViewDelegate>(receiver.get()));
        return form;
    }

    Ref<UIEmailTextView> mailForm(Ref<PersonInfo> p) {
        Ref<UIEmailTextView> form = make<UIEmailTextView>();
        EXPECT_TRUE(form->initWithButtons(CGRectMake(0, 0, 320, 330), p, "Send", "Cancel", nullptr,
                                          "/var/mobile/Library/VelqoDialer"));
        form->setButtonDelegate(WeakProtocol<UIEmailTextViewDelegate>(receiver.get()));
        return form;
    }

    static void type(UITextView* area, const std::string& text) {
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // text not typed.
        ASSERT_TRUE(area->becomeFirstResponder());
        ASSERT_TRUE(area->insertText(text));
    }
};

TEST_F(FormTest, TheSmsFormStartsWithACounterOfNothingAndSendOff) {
    Ref<UISMSTextView> form = smsForm(person(u"Ann Lee", "5550100"));
    ASSERT_TRUE(form->recipient() && form->text() && form->charactersLabel());
    ASSERT_TRUE(form->sendButton() && form->closeButton());
    EXPECT_EQ(form->recipient()->text(), "Ann Lee (mobile)");
    EXPECT_FALSE(form->recipient()->isEnabled());
    EXPECT_EQ(form->charactersLabel()->text(), "Characters: 0 , Messages to send: 0");
    EXPECT_FALSE(form->sendButton()->isEnabled());
    EXPECT_TRUE(form->closeButton()->isEnabled());
    EXPECT_EQ(form->closeButton()->currentTitle(), "CANCEL");
    EXPECT_EQ(form->closeButton()->tag(), 0);
    // These tags are the numbers that smsButtonClicked receives, so changing them changes what a
    // press means to the receiver.
    EXPECT_EQ(form->sendButton()->tag(), 1);
    // Two rows, 30 and 290 high; a third has no cell.
    EXPECT_EQ(form->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0).get()), CGRectMake(0, 30, 320, 290));
    EXPECT_FALSE(form->cellForRowAtIndexPath(form.get(), NSIndexPath::indexPathForRow(2, 0).get()));
}

TEST_F(FormTest, EditsUpdateTheCounterAndSendAndTheLimitFollowsTheWholeText) {
    Ref<UISMSTextView> form = smsForm(person(u"Ann", "5550100"));
    UITextView* area = form->text();
    // 71 letters is one more than a 16-bit message holds but well under 160, so the count shows
    // which limit was used. Plain text gives 1 message, the added é makes 72 units under 70 and so
    // 2, and deleting it brings back 1.
    type(area, repeat("a", 71));
    EXPECT_EQ(form->charactersLabel()->text(), "Characters: 71 , Messages to send: 1");
    EXPECT_TRUE(form->sendButton()->isEnabled());
    ASSERT_TRUE(area->insertText("\xC3\xA9"));  // now 16-bit: the 70 limit
    EXPECT_EQ(form->charactersLabel()->text(), "Characters: 72 , Messages to send: 2");
    ASSERT_TRUE(area->deleteBackward());  // the last non-plain character goes
    EXPECT_EQ(form->charactersLabel()->text(), "Characters: 71 , Messages to send: 1");
    // The text is set to one letter so that a single deletion empties it. The counter is read
    // after the deletion, so this says nothing about what setText does to it alone.
    area->setText("a");
    ASSERT_TRUE(area->deleteBackward());
    EXPECT_EQ(form->charactersLabel()->text(), "Characters: 0 , Messages to send: 0");
    EXPECT_FALSE(form->sendButton()->isEnabled());
}

TEST_F(FormTest, ACounterFormatFromTheBundleIsFilledInNeverUsedAsAFormat) {
    // The key is the form's own English counter text and the value replaces it. The value holds
    // conversions that would read or write through missing arguments if it reached a printf-style
    // function.
    ASSERT_TRUE(root.write("/Applications/Test.app/English.lproj/Localizable.strings",
                           "\"Characters: %d , Messages to send: %d\" = \"%s%n %d chars / %d msgs %d\";"));
    // The form is made by hand here because smsForm passes no bundle.
    Ref<UISMSTextView> form = make<UISMSTextView>();
    ASSERT_TRUE(form->initWithButtons(CGRectMake(0, 0, 320, 330), person(u"Ann", "1"), "", "",
                                      NSBundle::bundleWithPath("/Applications/Test.app"), "/nowhere", 70, 160));
    type(form->text(), "hi");
    // The first %d takes the 2 characters and the second the 1 message. The %s, the %n and the
    // third %d stay as plain text.
    EXPECT_EQ(form->charactersLabel()->text(), "%s%n 2 chars / 1 msgs %d");
}

TEST_F(FormTest, ButtonsHideTheKeyboardAndReportTheirTag) {
    Ref<UISMSTextView> form = smsForm(person(u"Ann", "5550100"));
    type(form->text(), "x");
    // The keyboard is checked after the close button, while the text still has the focus from
    // typing; Send is pressed afterwards with the focus already gone.
    form->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(form->text()->isFirstResponder());
    form->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Close reports 0 and Send reports 1, in the order pressed.
    EXPECT_EQ(receiver->smsPresses, (std::vector<long>{0, 1}));
}

TEST_F(FormTest, RightToLeftDecisions) {
    EXPECT_FALSE(UISMSTextView::isStringIsRTL("\xD7\x9D"));  // final mem alone
    // One Hebrew letter anywhere is enough, here after a Latin one. The final mem above does not
    // count although it is Hebrew, so the set is narrower than the alphabet.
    EXPECT_TRUE(UISMSTextView::isStringIsRTL("a\xD7\x90"));
    EXPECT_FALSE(UISMSTextView::isStringIsRTL("\xD8\xA7"));  // Arabic is not in the set
    struct Case {
        const char* localization;
        bool rtl;
    };
    // The name of the .lproj directory decides, compared as a whole and without regard to case:
    // "HeBrEw" counts, while "he_IL" does not although it begins with "he".
    for (const Case& c : {Case{"he", true}, Case{"HeBrEw", true}, Case{"Arabic", true}, Case{"ar", true},
                          Case{"he_IL", false}, Case{"English", false}}) {
        SCOPED_TRACE(c.localization);
        // Each case gets a new root because the bundle path is the same throughout; in a shared
        // root the directories of earlier cases would still be there to be found.
        TempRoot fresh;
        ASSERT_TRUE(fresh.write(std::string("/Applications/T.app/") + c.localization + ".lproj/Localizable.strings",
                                "\"x\" = \"y\";"));
        Ref<UISMSTextView> form = make<UISMSTextView>();
        ASSERT_TRUE(form->initWithButtons(CGRectMake(0, 0, 320, 330), person(u"Ann", "1"), "", "",
                                          NSBundle::bundleWithPath("/Applications/T.app"), "/nowhere", 70, 160));
        EXPECT_EQ(form->isLocalLanguageRTL(), c.rtl);
        // The recipient field is 45 points from the left in a left-to-right language (320 - 275)
        // and at the left edge otherwise, where its text is aligned right.
        EXPECT_EQ(form->recipient()->frame().origin.x, c.rtl ? 0 : 320 - 275);
        EXPECT_EQ(form->recipient()->textAlignment(), c.rtl ? UITextAlignmentRight : UITextAlignmentLeft);
    }
}

TEST_F(FormTest, TheMailFormTakesOnlyAddressesWithAnAt) {
    struct Case {
        const char* name;
        std::vector<std::string> emails;
        // What show() must return. It is true when an address was taken at once or a sheet was put
        // up, and false when no address could be used.
        bool shown;
        std::vector<std::string> chosen;
        std::vector<long> presses;
        long sheetButtons;  // 0: no sheet
    };
    // A single usable address is taken without asking. Addresses that exist but lack an @ are
    // reported as Cancel, 0, while a person with no addresses gets false and no report. Three
    // usable ones give a sheet with four buttons, the last being Cancel.
    const Case cases[] = {
        {"one address", {"ann@example.com"}, true, {"ann@example.com"}, {}, 0},
        {"only the second has an @", {"ann", "ann@work.example"}, true, {"ann@work.example"}, {}, 0},
        {"none usable reports Cancel", {"ann"}, false, {}, {0}, 0},
        {"no addresses at all", {}, false, {}, {}, 0},
        {"three offer a sheet", {"a@x.example", "b@x.example", "c@x.example"}, true, {}, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver's lists grow with every call, so each case starts with a new one, made
        // before the form that is told about it.
        receiver = make<FormReceiver>();
        UIActionSheet::removeAllForTesting();
        Ref<UIEmailTextView> form = mailForm(person(u"Ann", "1", c.emails));
        EXPECT_EQ(form->show(), c.shown);
        EXPECT_EQ(receiver->chosen, c.chosen);
        EXPECT_EQ(receiver->mailPresses, c.presses);
        UIActionSheet* sheet = form->addressSheet();
        EXPECT_EQ(sheet ? sheet->numberOfButtons() : 0, c.sheetButtons);
        if (!c.chosen.empty())
            EXPECT_EQ(form->recipient()->text(), c.chosen.front());
    }
}

TEST_F(FormTest, TheAddressSheetListsTheAddressesThenCancel) {
    Ref<UIEmailTextView> form = mailForm(person(u"Ann", "1", {"a@x.example", "nope", "b@x.example", "c@x.example"}));
    ASSERT_TRUE(form->show());
    UIActionSheet* sheet = onlySheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Please select contact Email");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "a@x.example");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "b@x.example");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "c@x.example");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "CANCEL");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    ASSERT_TRUE(sheet->tapButton(1));
    EXPECT_EQ(receiver->chosen, std::vector<std::string>{"b@x.example"});
    EXPECT_EQ(form->recipient()->text(), "b@x.example");
    // The form lets go of the sheet once it is dismissed.
    EXPECT_FALSE(form->addressSheet());
}

TEST_F(FormTest, CancelOrAnIndexThatIsNoAddressCountsAsCancel) {
    // With three addresses 3 is the Cancel button, while 7 and -1 belong to no button. The form's
    // dismiss method is called directly so that such indexes can be tried.
    for (long index : {3L, 7L, -1L}) {
        SCOPED_TRACE(index);
        receiver = make<FormReceiver>();
        UIActionSheet::removeAllForTesting();
        Ref<UIEmailTextView> form = mailForm(person(u"Ann", "1", {"a@x.example", "b@x.example", "c@x.example"}));
        ASSERT_TRUE(form->show());
        form->didDismissWithButtonIndex(form->addressSheet(), index);
        EXPECT_TRUE(receiver->chosen.empty());
        EXPECT_EQ(receiver->mailPresses, std::vector<long>{0});
    }
}

TEST_F(FormTest, AReceiverThatRefusesTheAddressGetsCancel) {
    receiver->accept = false;
    Ref<UIEmailTextView> form = mailForm(person(u"Ann", "1", {"a@x.example"}));
    // The only address is proposed without a sheet, so the refusal comes during show(). The result
    // is still true, and the refusal shows up as a press of 0.
    EXPECT_TRUE(form->show());
    EXPECT_EQ(receiver->mailPresses, std::vector<long>{0});
}

TEST_F(FormTest, TheSubjectFieldAlignsToItsLetters) {
    Ref<UIEmailTextView> form = mailForm(person(u"Ann", "1", {"a@x.example"}));
    UITextField* subject = form->subject();
    ASSERT_TRUE(subject && subject->becomeFirstResponder());
    // The field starts at 75 and ends at 315, 5 points short of the form's right edge.
    EXPECT_EQ(subject->frame(), CGRectMake(320 - 245, 0, 240, 30));
    ASSERT_TRUE(subject->insertText("\xD7\xA9"));
    EXPECT_EQ(subject->textAlignment(), UITextAlignmentRight);
    ASSERT_TRUE(subject->insertText("a"));  // the text before holds a Hebrew letter
    EXPECT_EQ(subject->textAlignment(), UITextAlignmentRight);
    // Replacing the text removes the Hebrew letter, so the next insertion finds only Latin text
    // before it and aligns left.
    subject->setText("abc");
    ASSERT_TRUE(subject->insertText("d"));
    EXPECT_EQ(subject->textAlignment(), UITextAlignmentLeft);
    // No body has been typed in this test, so Send on the e-mail form does not wait for text as it
    // does on the SMS form.
    EXPECT_TRUE(form->sendButton()->isEnabled());
}

// The subject and the mailto: link -----------------------------------------

TEST(MailTextTest, AnEmptySubjectTakesTheBodyCutOnWholeCharacters) {
    struct Case {
        const char* name;
        // No value means that there is no subject field, which gives a single space. An empty
        // string means a field left blank, which takes its subject from the body.
        std::optional<std::string> subject;
        std::string body;
        std::string expected;
    };
    const std::string smile = "\xF0\x9F\x98\x80";
    // The dots start at 30 characters, even when nothing is cut off: 29 letters stay as they are,
    // 30 keep all their letters and gain "..". In the emoji case 29 letters and the emoji make 30
    // characters, though 31 UTF-16 units, so the emoji is kept whole and "zz" goes.
    const Case cases[] = {
        {"subject kept", std::string("Hello"), "body", "Hello"},
        {"no subject field", std::nullopt, "body", " "},
        {"29 characters", std::string(), repeat("b", 29), repeat("b", 29)},
        {"30 characters", std::string(), repeat("b", 30), repeat("b", 30) + ".."},
        {"31 characters", std::string(), repeat("b", 31), repeat("b", 30) + ".."},
        {"emoji never split", std::string(), repeat("a", 29) + smile + "zz", repeat("a", 29) + smile + ".."},
        {"empty body", std::string(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JBVelqoDialerWrapper::mailSubject(c.subject, c.body), c.expected);
    }
}

TEST(MailTextTest, TheMailtoLinkEncodesEachPartAsAComponent) {
    struct Case {
        const char* name;
        std::string recipient, subject, body, url;
    };
    const Case cases[] = {
        {"plain", "ann@x.example", "Hi", "See you", "mailto:ann@x.example?subject=Hi&body=See%20you"},
        {"ampersand and equals", "ann@x.example", "a&cc=eve@x.example", "b",
         "mailto:ann@x.example?subject=a%26cc%3Deve%40x.example&body=b"},
        {"question mark and hash", "ann@x.example", "why?", "#1 & ok",
         "mailto:ann@x.example?subject=why%3F&body=%231%20%26%20ok"},
        {"recipient with a query", "ann@x.example?bcc=eve@x.example", "s", "b",
         "mailto:ann@x.example%3Fbcc%3Deve@x.example?subject=s&body=b"},
        {"non-ASCII subject", "ann@x.example", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "",
         "mailto:ann@x.example?subject=%D7%A9%D7%9C%D7%95%D7%9D&body="},
        {"plus in the address", "ann+tag@x.example", " ", "", "mailto:ann+tag@x.example?subject=%20&body="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JBVelqoDialerWrapper::mailtoURL(c.recipient, c.subject, c.body), c.url);
        // These tests use no fixture, so there may be no application object; the link is tried on
        // it only if one exists.
        EXPECT_TRUE(UIApplication::sharedApplication() == nullptr ||
                    UIApplication::sharedApplication()->canOpenURL(c.url));
    }
}

}  // namespace
