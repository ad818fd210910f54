// The number auto-complete: the two database readers against the device's
// schemas, the manager's timing and hand-over on the manual clock, the
// completion label's split, drawing, call hold and finger hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AutoCompleteManager.h"
#include "CallHistoryDB.h"
#include "ContactsDB.h"
#include "PhoneAppFixture.h"
#include "UIVelqoDialerCheckDelegate.h"
#include "addressbook/ABPerson.h"
#include "addressbookui/ABPersonViewController.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NSTimer.h"
#include "runtime/Messaging.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"
#include "uikit/ViewRenderer.h"

namespace {

// Tests the number completion from the bottom up. The two readers look up digits in SQLite files
// written under the test's root; then the label splits, draws and calls a completion; then the
// manager joins these parts. There, typed text is queued, a look-up thread finds the answer, and
// the main loop hands it to the label and the number display. Time moves only through
// loop().advance, so timers can be checked just before and at their limit, while settle lets the
// thread answer without moving the clock.
constexpr const char* kAddressBook = ABDatabaseSchema::kAddressBookPath;

// The number display as the auto-complete meets it: its text, and its own
// name and label setters under the names the installer keeps them by.
class TestNumberDisplay : public UIView {
    OBJECT_CLASS_WITH_METHODS(TestNumberDisplay, UIView)
public:
    std::string number;
    std::string name;
    std::string label;
    int ownSetterCalls = 0;

private:
    static void registerMethods(Class& cls) {
        bool ok = cls.addMethod("text", IMP::of([](TestNumberDisplay* self) { return self->number; }));
        // The call stands before "&& ok", so a failed registration does not keep the later ones
        // from running, and one check at the end covers all three.
        ok = cls.addMethod(AutoCompleteManager::kOwnSetNameSelector, IMP::of([](TestNumberDisplay* self, std::string v) {
                 self->name = std::move(v);
                 ++self->ownSetterCalls;
             })) && ok;
        ok = cls.addMethod(AutoCompleteManager::kOwnSetLabelSelector,
                           IMP::of([](TestNumberDisplay* self, std::string v) {
                               self->label = std::move(v);
                               ++self->ownSetterCalls;
                           })) && ok;
        EXPECT_TRUE(ok);
    }
};

// Reads the raw bytes through stream buffer iterators, which skip no whitespace. A file that
// cannot be opened gives an empty string.
std::string fileBytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaves the organization and the other fields at their defaults, so a test can tell a field that
// was not stored from one that was.
SampleContact person(std::string first, std::string last, std::vector<SampleValue> phones,
                     std::vector<SampleValue> emails = {}) {
    SampleContact c;
    c.first = std::move(first);
    c.last = std::move(last);
    c.phones = std::move(phones);
    c.emails = std::move(emails);
    return c;
}

// A contact of -1 stands for a call that belongs to no contact.
SampleCall call(std::string address, std::int64_t date, std::int32_t contact = -1) {
    SampleCall c;
    c.address = std::move(address);
    c.date = date;
    c.contact = contact;
    return c;
}

}  // namespace

// --- The readers ------------------------------------------------------------

class AutoCompleteDatabaseTest : public PhoneAppTest {
protected:
    // Gathers the readers' output arguments in one value. A recordID of -1 means no match, and an
    // empty optional means that the contact has no such field.
    struct Found {
        int recordID = -1;
        std::optional<std::string> first, last, organization;
        std::string number, type;
    };

    Ref<ContactsDB> contacts = make<ContactsDB>();

    void SetUp() override {
        PhoneAppTest::SetUp();
        // The book does not exist yet at this point; tests write it afterwards. Naming the file
        // here must therefore neither need it nor create it.
        contacts->initWithDBFilename(kAddressBook);
    }

    Found prefix(const std::string& digits) {
        Found f;
        f.recordID = contacts->findFirstContactWithPhoneNumberPrefix(digits, f.first, f.last, f.organization, f.number,
                                                                     f.type);
        return f;
    }
    Found exact(const std::string& digits) {
        Found f;
        f.recordID = contacts->findFirstContactWithExactPhoneNumber(digits, f.first, f.last, f.organization, f.number,
                                                                    f.type);
        return f;
    }

    // Changes the book through a connection of its own, so the reader under test has to notice a
    // change it did not make. A failed ASSERT leaves only this helper; the calling test goes on
    // with the failure recorded.
    void sql(const std::string& statements) {
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(kAddressBook), SQLiteDatabase::OpenMode::ReadWrite));
        ASSERT_TRUE(book.execute(statements));
    }
};

TEST_F(AutoCompleteDatabaseTest, AWrittenNumberIsFoundByItsDigitsAndTheBookStaysAsItWas) {
    std::vector<int> ids = writeContacts({person("Ann", "Lee", {{"(555) 123-4567", kABPersonPhoneMobileLabel}})});
    // Taken before the first look-up, so the comparison at the end covers whatever the reader does
    // to the file from opening to closing.
    const std::string before = fileBytes(root.host(kAddressBook));
    Found f = prefix("5551");
    EXPECT_EQ(f.recordID, ids[0]);
    EXPECT_EQ(f.first, "Ann");
    EXPECT_EQ(f.last, "Lee");
    // No organization was written, and that is reported as no value, not as an empty string.
    EXPECT_EQ(f.organization, std::nullopt);
    // The number comes back without its brackets, blank and hyphen, in the same form the typed
    // digits are compared with.
    EXPECT_EQ(f.number, "5551234567");
    EXPECT_EQ(f.type, kABPersonPhoneMobileLabel);
    EXPECT_EQ(exact("5551234567").recordID, ids[0]);
    // Nine of the ten digits would do as a prefix, but not as an exact number.
    EXPECT_EQ(exact("555123456").recordID, -1);
    contacts = nullptr;  // closes the database
    EXPECT_EQ(fileBytes(root.host(kAddressBook)), before);
    EXPECT_FALSE(std::filesystem::exists(root.host(kAddressBook) + "-journal"));
}

TEST_F(AutoCompleteDatabaseTest, TheSmallerStrippedNumberWinsAndOnlyPhoneNumbersCount) {
    std::vector<int> ids = writeContacts({
        person("Late", "", {{"555-1999", kABHomeLabel}}),
        person("Early", "", {{"(555) 123-4567", kABWorkLabel}}),
        person("Mail", "", {}, {{"5551000@example.net", kABHomeLabel}}),
    });
    EXPECT_EQ(prefix("5551").recordID, ids[1]);  // "5551234567" < "5551999"
    // With one more digit Early's 5551234567 no longer fits, so Late's 5551999 is the answer
    // although it is the larger number.
    EXPECT_EQ(prefix("55519").recordID, ids[0]);
    EXPECT_EQ(prefix("5551000").recordID, -1);  // an e-mail address is no number
    EXPECT_EQ(exact("5551000@example.net").recordID, -1);
}

TEST_F(AutoCompleteDatabaseTest, TypedCharactersAreNeverPatterns) {
    std::vector<int> ids = writeContacts({
        person("Star", "", {{"*31#555", ""}}),
        person("Dots", "", {{"555.123.4567", ""}}),
        person("Plain", "", {{"5512", ""}}),
    });
    struct Case {
        const char* name;
        const char* digits;
        int contact;  // index into ids, -1 for none
    };
    // Read as patterns, "*31*" would fit "*31#555", and both "5%" and "55_2" would fit "5512".
    // Each must find nothing, because typed characters stand for themselves. Dots stay in the
    // stored number, so "555.1" finds it and "5551" does not.
    const Case cases[] = {
        {"star and hash as typed", "*31#", 0},
        {"hash is no wildcard", "*31*", -1},
        {"percent is no wildcard", "5%", -1},
        {"underscore is no wildcard", "55_2", -1},
        {"dots are compared as stored", "555.1", 1},
        {"dots are not stripped", "5551", -1},
        {"one digit still searches the book", "5", 2},  // "5512" < "555.1"
        {"empty finds nothing", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prefix(c.digits).recordID, c.contact < 0 ? -1 : ids[static_cast<size_t>(c.contact)]);
    }
}

TEST_F(AutoCompleteDatabaseTest, ALabelIsFoundByItsRowNotByItsPosition) {
    std::vector<int> ids = writeContacts({
        person("A", "", {{"5550001", kABPersonPhoneMobileLabel}}),
        person("B", "", {{"5550002", kABHomeLabel}}),
        person("C", "", {{"5550003", "Boat"}}),  // a custom label, the table's last row
        person("D", "", {{"5550004", ""}}),      // no label
        person("E", "", {{"5550005", kABHomeLabel}}),
        person("F", "", {{"5550006", kABHomeLabel}}),
    });
    // Makes three broken references: a label of 0, a label of 999 that has no row, and a label
    // whose row is deleted. The remaining rows keep their row ids, so B's label must still be the
    // home label and C's still "Boat".
    sql("UPDATE ABMultiValue SET label = 0 WHERE value = '5550005';"
        "UPDATE ABMultiValue SET label = 999 WHERE value = '5550006';"
        // The first label row goes: a list by position would shift every label.
        "DELETE FROM ABMultiValueLabel WHERE value = '" + std::string(kABPersonPhoneMobileLabel) + "';");
    struct Case {
        const char* name;
        const char* number;
        std::string label;
    };
    const Case cases[] = {
        {"a deleted row", "5550001", ""},
        {"a row after the deleted one", "5550002", kABHomeLabel},
        {"the last row", "5550003", "Boat"},
        {"none", "5550004", ""},
        {"row 0", "5550005", ""},
        {"past the end", "5550006", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Found f = exact(c.number);
        // A label that cannot be found does not cost the match: the contact is returned with an
        // empty type.
        EXPECT_NE(f.recordID, -1);
        EXPECT_EQ(f.type, c.label);
    }
}

TEST_F(AutoCompleteDatabaseTest, AChangedBookIsReadAgainAndAMissingOrBusyOneFindsNothing) {
    EXPECT_EQ(prefix("555").recordID, -1);  // no database yet, and none is made
    EXPECT_FALSE(std::filesystem::exists(root.host(kAddressBook)));

    std::vector<int> ids = writeContacts({person("A", "", {{"555 0001", ""}})});
    EXPECT_EQ(prefix("555").recordID, ids[0]);
    // last_insert_rowid ties the number to the person just added. "555 0000" strips to 5550000,
    // which sorts before A's 5550001, so New is the answer only if the book was read again.
    sql("INSERT INTO ABPerson (First) VALUES ('New');"
        "INSERT INTO ABMultiValue (record_id, property, identifier, label, value)"
        " VALUES (last_insert_rowid(), 3, 0, NULL, '555 0000');");
    Found f = prefix("555");
    EXPECT_EQ(f.first, "New");
    EXPECT_EQ(f.number, "5550000");
    // A number whose contact was deleted is passed over.
    sql("DELETE FROM ABPerson WHERE First = 'New'");
    // The number's row is still in the table and still the smallest match. The reader has to pass
    // over it and go on to A, not report that nothing was found.
    EXPECT_EQ(prefix("555").recordID, ids[0]);

    SQLiteDatabase writer;
    ASSERT_TRUE(writer.open(root.host(kAddressBook), SQLiteDatabase::OpenMode::ReadWrite));
    // The transaction holds an exclusive lock, so the reader cannot read the book and answers as
    // if there were no match.
    ASSERT_TRUE(writer.execute("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                               "UPDATE ABPerson SET First = 'Held' WHERE ROWID = " + std::to_string(ids[0])));
    EXPECT_EQ(prefix("555").recordID, -1);
    ASSERT_TRUE(writer.execute("ROLLBACK"));
}

TEST_F(AutoCompleteDatabaseTest, TheNewestRecentCallWithoutAContactIsFoundAsStored) {
    // Of the calls that begin with 555123, the one dated 900 is the newest but has contact 7, so
    // it does not count. Between the other two, 300 beats 100.
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {
                                                                   call("5551230000", 100),
                                                                   call("5551239999", 300),
                                                                   call("5551235555", 900, 7),  // has a contact
                                                                   call("555-1234", 800),
                                                                   call("*86#5", 50),
                                                               }));
    Ref<CallHistoryDB> calls = make<CallHistoryDB>();
    calls->initWithDBFilename(DeviceDatabases::kCallHistoryPath);
    struct Case {
        const char* name;
        const char* digits;
        int found;  // -1 for none
        std::string address;
        double date;
    };
    // Addresses are compared and returned as stored, unlike the address book's numbers: "555-"
    // finds "555-1234", while "5551234" does not.
    const Case cases[] = {
        {"the newest wins", "555123", 1, "5551239999", 300},
        {"the address as stored", "555-", 1, "555-1234", 800},
        {"separators are not stripped", "5551234", -1, "", 0},
        {"star and hash as typed", "*86#", 1, "*86#5", 50},
        {"no wildcard", "*86*", -1, "", 0},
        {"empty", "", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values no call has, which shows that a look-up without a match
        // leaves both of them alone.
        std::string address = "untouched";
        double date = -1;
        int row = calls->findFirstContactWithPhoneNumberPrefix(c.digits, address, date);
        EXPECT_EQ(row >= 0, c.found >= 0);
        EXPECT_EQ(address, c.found >= 0 ? c.address : "untouched");
        EXPECT_EQ(date, c.found >= 0 ? c.date : -1);
    }
    Ref<CallHistoryDB> missing = make<CallHistoryDB>();
    missing->initWithDBFilename("/var/wireless/Library/CallHistory/call_history.db");
    std::string address;
    double date = 0;
    // A missing call history gives -1 like any other miss, and the look-up must not create the
    // file.
    EXPECT_EQ(missing->findFirstContactWithPhoneNumberPrefix("555", address, date), -1);
    EXPECT_FALSE(std::filesystem::exists(root.host("/var/wireless/Library/CallHistory/call_history.db")));
}

// --- The completion label ---------------------------------------------------

TEST(AutoCompleteLabelTest, TheCompletionSplitsAfterTheTypedDigitsAndTheirSeparators) {
    struct Case {
        const char* typed;
        const char* completion;
        const char* typedPart;
        const char* rest;
    };
    // The cut is found by counting digits, not characters. "(555) 123" has six, so the typed part
    // ends after the sixth digit of the completion and takes the following hyphen with it. The
    // typed "5" has one, which gives "(5". When nothing is typed, or all the digits are, the whole
    // completion is the typed part and the rest is empty.
    const Case cases[] = {
        {"(555) 12", "(555) 123-4567", "(555) 12", "3-4567"},
        {"(555) 123", "(555) 123-4567", "(555) 123-", "4567"},
        {"5", "(555) 123-4567", "(5", "55) 123-4567"},
        {"", "(555) 123-4567", "(555) 123-4567", ""},
        {"5551234567", "(555) 123-4567", "(555) 123-4567", ""},
        {"+1 (555", "+1 (555) 010-0000", "+1 (555) ", "010-0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto [typedPart, rest] = UIPhoneNumberAutoComplete::splitCompletion(c.typed, c.completion);
        EXPECT_EQ(typedPart, c.typedPart);
        EXPECT_EQ(rest, c.rest);
    }
}

class AutoCompleteLabelFixture : public PhoneAppTest {
protected:
    Ref<UIPhoneNumberAutoComplete> label = makeView<UIPhoneNumberAutoComplete>(CGRectMake(0, 0, 320, 60));
};

TEST_F(AutoCompleteLabelFixture, HoldingTheCallButtonCallsTheEncodedCompletionAndAShortPressDoesNot) {
    struct Case {
        const char* completion;
        const char* url;
    };
    // Blanks, brackets and hyphens are dropped, while "+" and "*" stay. Characters with a meaning
    // in a URL are percent-encoded: "#" becomes %23, ";" becomes %3B, "=" becomes %3D and "?"
    // becomes %3F, so they remain part of the number.
    const Case cases[] = {
        {"+1 (555) 123-4567", "tel:+15551234567"},
        {"*31#555 0100", "tel:*31%235550100"},
        {"555;ext=1?x", "tel:555%3Bext%3D1%3Fx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completion);
        // The cases share one application object, so the URL opened by the case before has to go
        // first.
        app->clearOpenedURLs();
        label->setPhoneNumber("555", std::string(c.completion));
        label->startCallTimer();
        // The hold takes 0.7 seconds: nothing may be called at 0.69, and the next hundredth makes
        // the call.
        loop().advance(0.69);
        EXPECT_TRUE(app->openedURLs().empty());
        loop().advance(0.01);
        EXPECT_EQ(app->openedURLs(), std::vector<std::string>{c.url});
        // Asking clears the mark, so one hold is reported once and the second question gets false.
        EXPECT_TRUE(label->takeHoldCall());
        EXPECT_FALSE(label->takeHoldCall());
    }
    app->clearOpenedURLs();
    label->startCallTimer();
    loop().advance(0.3);
    // Released after 0.3 seconds, the timer is stopped. The two seconds that follow show that it
    // does not fire later.
    label->stopCallTimer();
    loop().advance(2);
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_FALSE(label->takeHoldCall());
    // No completion: nothing to call.
    label->setText("555");
    label->startCallTimer();
    loop().advance(1);
    EXPECT_TRUE(app->openedURLs().empty());
}

TEST_F(AutoCompleteLabelFixture, TheTypedPartIsDrawnInTheTextColourAndTheRestInGrey) {
    // With a clear background, white and grey pixels can come only from the text.
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setHighlightColor(UIColor::lightGrayColor());
    label->setFont(UIFont::systemFontOfSize(41));
    // Left alignment starts the text at the left edge, so the width of the typed part is also the
    // column where the colour changes.
    label->setTextAlignment(UITextAlignmentLeft);
    label->setPhoneNumber("(555) 12", std::string("(555) 123-4567"));
    // Measured with the same font and size the label draws with; a different size would move the
    // border and put pixels on the wrong side.
    const CGFloat typedWidth = sizeWithFont("(555) 12", *UIFont::systemFontOfSize(41)).width;
    Ref<UIImage> image = renderViewToImage(label.get());
    ASSERT_TRUE(image);
    const int w = image->pixelWidth();
    int whiteBefore = 0, whiteAfter = 0, greyBefore = 0, greyAfter = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t px = image->pixels()[static_cast<size_t>(y * w + x)];
            const bool before = x < typedWidth;
            // Only pixels of the full colour are counted. The blended ones at the edges of the
            // glyphs match neither value and cannot blur the border.
            if (px == 0xFFFFFFFFu)
                (before ? whiteBefore : whiteAfter)++;
            if (px == 0xFFAAAAAAu)
                (before ? greyBefore : greyAfter)++;
        }
    }
    EXPECT_GT(whiteBefore, 0);
    EXPECT_EQ(whiteAfter, 0);
    EXPECT_EQ(greyBefore, 0);
    EXPECT_GT(greyAfter, 0);
    const std::vector<UIAccessibilityTextRun> runs = label->accessibilityTextRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "(555) 123-4567");
    // Accessibility sees one run with the whole text. The highlight goes from 8, the length of
    // "(555) 12", to 14, the length of the full number.
    EXPECT_EQ(runs[0].highlights, (std::vector<std::pair<int32_t, int32_t>>{{8, 14}}));
}

// --- The manager --------------------------------------------------------------

class AutoCompleteManagerTest : public PhoneAppTest {
protected:
    Ref<TestNumberDisplay> display = makeView<TestNumberDisplay>(CGRectMake(0, 0, 320, 86));
    Ref<AutoCompleteManager> manager;
    std::vector<int> ids;

    void SetUp() override {
        PhoneAppTest::SetUp();
        // Ann's number sorts before Bob's, so the address book alone would complete "55" to Ann's.
        // Bob's number is also in the call history below, which turns that choice round.
        ids = writeContacts({
            person("Ann", "Lee", {{"(555) 123-4567", kABPersonPhoneMobileLabel}}),
            person("Bob", "", {{"555-987-6543", kABWorkLabel}}),
        });
        // Neither call names a contact. The first number is in no contact's card; the second is
        // Bob's, stored here without hyphens.
        ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {
                                                                       call("4155550199", 1356000000),
                                                                       call("5559876543", 1355000000),
                                                                   }));
        manager = make<AutoCompleteManager>();
        ASSERT_TRUE(manager->initWithLCDView(display.get()));
    }

    void TearDown() override {
        // The manager goes first and the loop then settles, so no look-up is still under way when
        // the base class takes down the rest.
        manager = nullptr;
        settle();
        PhoneAppTest::TearDown();
    }

    // The Phone app's _updateName as the replacement drives it.
    void type(const std::string& number) {
        display->number = number;
        // Stopping first cancels a timer still running for the earlier text, so the wait starts
        // again with each digit. The new text is queued before the look-up starts, so that the
        // look-up finds it.
        manager->stopLookup();
        manager->queuePhoneNumberInThread(number);
        manager->startLookup();
    }

    // Lets the look-up thread answer, without moving the clock.
    void settle() {
        // Both counts have to reach zero: a thread may be done while the task with its answer is
        // still waiting for the main loop.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0 && RunLoop::main().pendingTaskCount() == 0; });
        loop().runUntilIdle();
    }

    std::string shownCompletion() const {
        // Gives a missing completion a text of its own, so it can be told from an empty one.
        return manager->autoComplete()->autoCompletePhoneNumber().value_or("<none>");
    }
};

TEST_F(AutoCompleteManagerTest, TheFirstLookUpWaitsForTheTimerAndLaterOnesComeAtOnce) {
    type("5");
    loop().advance(0.5);
    type("55");
    // 1.19 seconds have passed since the first digit, but only 0.69 since the second. A timer that
    // was not restarted would have fired at 0.7.
    loop().advance(0.69);
    settle();
    EXPECT_FALSE(manager->hasLookupThread());
    EXPECT_EQ(shownCompletion(), "<none>");
    loop().advance(0.01);  // 0.7 s after the second digit
    settle();
    EXPECT_TRUE(manager->hasLookupThread());
    // Bob's number is a recent call's.
    EXPECT_EQ(shownCompletion(), "(555) 987-6543");
    // Recent calls come before the address book: the call to 5559876543 fits "55", and its number
    // leads to Bob, although Ann's 5551234567 is the smaller match in the book.
    EXPECT_EQ(manager->recordID(), ids[1]);
    EXPECT_EQ(display->name, "Bob");
    EXPECT_EQ(display->label, "work");

    // The thread lives: a further digit is looked up without the timer.
    type("5551");
    settle();
    // The clock still stands at 0.5 + 0.69 + 0.01, so the answer for "5551" came without any
    // timer.
    EXPECT_EQ(loop().now(), 1.2);
    // No recent call begins with 5551, so this answer comes from the address book.
    EXPECT_EQ(shownCompletion(), "(555) 123-4567");
    EXPECT_EQ(manager->recordID(), ids[0]);
    EXPECT_EQ(display->name, "Ann Lee");
    EXPECT_EQ(display->label, "mobile");
}

TEST_F(AutoCompleteManagerTest, ARecentCallWithoutAContactWinsAndShowsItsDate) {
    type("41");
    loop().advance(0.7);
    settle();
    EXPECT_EQ(manager->recordID(), AutoCompleteManager::kRecentCall);
    // The manager keeps the plain digits, and the label shows them formatted.
    EXPECT_EQ(manager->autoCompletePhoneNumber(), "4155550199");
    EXPECT_EQ(shownCompletion(), "(415) 555-0199");
    EXPECT_EQ(display->name, "");
    // The expected text is made by the same formatter, so the check does not depend on the locale
    // or time zone of the machine.
    EXPECT_EQ(display->label, NSDateFormatter::localizedStringFromDate(1356000000, NSDateFormatterMediumStyle,
                                                                         NSDateFormatterShortStyle));
    // Without this check, the comparison above would also pass if the formatter returned nothing
    // for both sides.
    EXPECT_FALSE(display->label.empty());
    // The call's number is also a contact's: the contact's name and label.
    type("5559");
    settle();
    EXPECT_EQ(manager->recordID(), ids[1]);
    EXPECT_EQ(display->name, "Bob");
    EXPECT_EQ(display->label, "work");
    // A finger hold on a recent call without a contact opens nothing.
    type("415");
    settle();
    // The result's recordID is a marker for a recent call, not a contact, so there is no card to
    // open.
    manager->fingerHold();
    EXPECT_EQ(current->modalViewController(), nullptr);
}

TEST_F(AutoCompleteManagerTest, OneDigitOrDeletingToNothingShowsNoCompletion) {
    type("5551");
    loop().advance(0.7);
    settle();
    ASSERT_EQ(shownCompletion(), "(555) 123-4567");
    // A further digit keeps the completion until its answer comes.
    type("55512");
    // Checked before the loop runs. The label keeps the old completion so that it does not flicker
    // between digits, while the manager has already dropped its own number, which belonged to the
    // earlier text.
    EXPECT_EQ(shownCompletion(), "(555) 123-4567");
    EXPECT_EQ(manager->autoCompletePhoneNumber(), "");
    settle();
    type("5");
    settle();
    // Both contacts begin with 5, and the reader itself would search for a single digit. The limit
    // is the manager's: one digit gives no match.
    EXPECT_EQ(manager->recordID(), AutoCompleteManager::kNoMatch);
    EXPECT_EQ(shownCompletion(), "<none>");
    // The typed digit is still shown, just without a completion.
    EXPECT_EQ(manager->autoComplete()->phoneNumber(), "5");
    type("");
    settle();
    EXPECT_EQ(manager->autoComplete()->phoneNumber(), "");
    EXPECT_EQ(shownCompletion(), "<none>");
    // An empty text also clears the name and label that the earlier match left on the display.
    EXPECT_EQ(display->name, "");
    EXPECT_EQ(display->label, "");
}

TEST_F(AutoCompleteManagerTest, AnAnswerForATextNoLongerTypedIsDropped) {
    type("55");
    loop().advance(0.7);
    settle();
    // The thread may answer "5559" before or after the text is deleted: the
    // answer is dropped either way.
    type("5559");
    type("");
    settle();
    EXPECT_EQ(shownCompletion(), "<none>");
    EXPECT_EQ(display->name, "");
    EXPECT_EQ(display->label, "");

    // A hand-made answer for another text takes the thread's timing out of the check.
    AutoCompleteManager::LookupResult stale;
    stale.text = "5551";
    stale.recordID = ids[0];
    stale.phoneNumber = "5551234567";
    type("5559");
    manager->foundMatch(stale);
    // The last accepted answer is the one for "55". Neither the dropped "5559" nor the stale
    // "5551" replaced it, and the answer for the text typed just now cannot have arrived, since
    // the loop has not run since.
    EXPECT_EQ(manager->lastResult().text, "55");
    settle();
    // Dropping the stale answer did not disturb the look-up in progress: its own answer still
    // arrives and is accepted.
    EXPECT_EQ(manager->lastResult().text, "5559");
    EXPECT_EQ(manager->recordID(), ids[1]);
}

TEST_F(AutoCompleteManagerTest, AFingerHoldOpensTheCardOfAContactThatIsStillThere) {
    type("5559");
    loop().advance(0.7);
    settle();
    ASSERT_EQ(manager->recordID(), ids[1]);
    // Goes through the label's timer, so the path from the hold to the manager is covered too.
    // Further down, fingerHold is called directly.
    manager->autoComplete()->startFingerHoldTimer();
    loop().advance(2);
    auto* navigation = dynamic_cast<UINavigationController*>(current->modalViewController());
    ASSERT_NE(navigation, nullptr);
    auto* card = dynamic_cast<ABPersonViewController*>(navigation->topViewController());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(ABRecordGetRecordID(card->displayedPerson()), ids[1]);
    EXPECT_TRUE(card->allowsEditing());
    // Takes the card away again, so a null modal controller at the end means that no new card was
    // opened.
    current->dismissModalViewControllerAnimated(false);

    // Deleted since the look-up: no card.
    {
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(kAddressBook), SQLiteDatabase::OpenMode::ReadWrite));
        // The manager still holds Bob's id from its last answer, so the hold has to check the book
        // again before it opens a card.
        ASSERT_TRUE(book.execute("DELETE FROM ABPerson WHERE ROWID = " + std::to_string(ids[1])));
    }
    manager->fingerHold();
    EXPECT_EQ(current->modalViewController(), nullptr);
}

TEST_F(AutoCompleteManagerTest, ReleasingTheManagerDuringALookUpEndsTheThreadWithoutWaiting) {
    type("55");
    loop().advance(0.7);
    settle();
    // Alternates two texts and runs the loop only after every fifth, so queued texts, running
    // look-ups and waiting answers are likely to overlap when the manager is released.
    for (int i = 0; i < 20; ++i) {
        type(i % 2 ? "5551" : "5559");
        if (i % 5 == 4)
            loop().runUntilIdle();
    }
    // Weak references watch both objects without keeping them alive; a strong one to the manager
    // would defeat the test.
    WeakRef<UIPhoneNumberAutoComplete> label = manager->autoComplete();
    WeakRef<AutoCompleteManager> released = manager.get();
    manager->stopLookup();  // the pending timer would hold the manager
    manager = nullptr;      // the thread is likely in the middle of a look-up
    // Checked before the loop runs again: neither the thread nor a queued task may keep the
    // manager alive.
    EXPECT_EQ(released.get(), nullptr);
    EXPECT_EQ(label.get() != nullptr, true);  // the display still holds it
    // The label outlives the manager, so its delegate has to be cleared, or a later hold would
    // reach an object that is gone.
    EXPECT_EQ(label->delegate(), nullptr);
    settle();
    // Once the loop has settled, the thread has ended by itself, though nothing waited for it at
    // the release.
    EXPECT_EQ(loop().liveThreadCount(), 0);
}

TEST_F(AutoCompleteManagerTest, TheSearchViewsDelegateForgetsAManagerThatWent) {
    Ref<UIVelqoDialerCheckDelegate> delegate = make<UIVelqoDialerCheckDelegate>();
    // The delegate does not own the manager. After the release below it answers null, and it must
    // not keep the manager alive.
    delegate->setAutoCompleteManager(manager.get());
    ASSERT_TRUE(delegate->respondsToAddressBookChanged());
    // Called first with a living manager, so both states are covered; the link has to survive the
    // call.
    delegate->addressBookChanged();
    EXPECT_EQ(delegate->autoCompleteManager(), manager.get());
    manager = nullptr;
    EXPECT_EQ(delegate->autoCompleteManager(), nullptr);
    delegate->addressBookChanged();  // reaches no released manager
}
