// The contact card and the people picker over a small address book.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/ABAddressBook.h"
#include "addressbook/ABDatabaseSchema.h"
#include "addressbookui/ABPeoplePickerNavigationController.h"
#include "addressbookui/ABPersonViewController.h"
#include "db/SQLiteDatabase.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "uikit/UIApplication.h"
#include "uikit/ViewRenderer.h"

namespace {

// Each test gets its own root with two fresh SQLite files, built from the schema constants. Tests
// write rows straight through book and then read them back through the address book API, so both
// must resolve to the same file under the root.
class AddressBookUITest : public MainLoopTest {
protected:
    // Declared before the databases because members are destroyed in reverse order: both database
    // objects go before the root that holds their files.
    TempRoot root;
    SQLiteDatabase book;
    SQLiteDatabase images;

    void SetUp() override {
        MainLoopTest::SetUp();
        // The application object is shared by every test in the process, so URLs opened by an
        // earlier test would otherwise show up in this one.
        UIApplication::sharedApplication()->resetForTesting();
        const std::string bookPath = root.host(ABDatabaseSchema::kAddressBookPath);
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // exist before the open.
        std::filesystem::create_directories(std::filesystem::path(bookPath).parent_path());
        // A fatal failure here ends SetUp, and the framework then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(book.open(bookPath, SQLiteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(book.execute(ABDatabaseSchema::kAddressBook));
        ASSERT_TRUE(images.open(root.host(ABDatabaseSchema::kImagesPath), SQLiteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(images.execute(ABDatabaseSchema::kImages));
    }
    void TearDown() override {
        UIApplication::sharedApplication()->resetForTesting();
        MainLoopTest::TearDown();
    }

    // Returns the new row's ROWID, which the tests use as the person's record ID. The check is
    // EXPECT because ASSERT needs a function returning void, so a failed insert is recorded and
    // the function still returns.
    ABRecordID addPerson(const std::string& first) {
        auto insert = book.prepare("INSERT INTO ABPerson (First) VALUES (?)");
        EXPECT_TRUE(insert && insert->bindText(1, first) && insert->execute());
        return static_cast<ABRecordID>(book.lastInsertRowId());
    }

    // Adds a value without a label. The identifier is stored as given and is independent of the
    // value's position among the person's values. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    void addValue(ABRecordID person, ABPropertyID property, int identifier, const std::string& value) {
        auto insert =
            book.prepare("INSERT INTO ABMultiValue (record_id, property, identifier, value) VALUES (?, ?, ?, ?)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bindInt64(1, person) && insert->bindInt64(2, property) &&
                    insert->bindInt64(3, identifier) && insert->bindText(4, value) && insert->execute());
    }

    // The value with a label, as the device stores one ("_$!<Mobile>!$_").
    void addLabelledValue(ABRecordID person, ABPropertyID property, int identifier, const std::string& label,
                          const std::string& value) {
        // The label row must exist before the value is inserted, because the subquery below would
        // otherwise find nothing and store NULL. OR IGNORE lets a label that breaks a uniqueness
        // constraint pass without an error.
        auto insertLabel = book.prepare("INSERT OR IGNORE INTO ABMultiValueLabel (value) VALUES (?)");
        ASSERT_TRUE(insertLabel && insertLabel->bindText(1, label) && insertLabel->execute());
        // The label column holds the ROWID of the label's row, not its text, so the text is bound
        // as parameter 4 only to look that row up.
        auto insert = book.prepare(
            "INSERT INTO ABMultiValue (record_id, property, identifier, label, value) "
            "VALUES (?, ?, ?, (SELECT ROWID FROM ABMultiValueLabel WHERE value = ?), ?)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bindInt64(1, person) && insert->bindInt64(2, property) &&
                    insert->bindInt64(3, identifier) && insert->bindText(4, label) && insert->bindText(5, value) &&
                    insert->execute());
    }

    static std::vector<std::string> openedURLs() { return UIApplication::sharedApplication()->openedURLs(); }
};

// Where a picture holds ink (anything not near white) within an area, and of what colour.
struct Ink {
    // The extremes start inverted so that the first ink pixel replaces all four. With no ink they
    // stay inverted and height() is hugely negative, so check count before using it.
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, count = 0;
    // Sums over the ink pixels; divide by count, which must not be zero, for the mean channel
    // value.
    long red = 0, blue = 0;
    int height() const { return maxY - minY + 1; }
};

Ink inkIn(const UIImage& image, CGRect area) {
    Ink ink;
    // The far edges are excluded and fractions are cut off: an area at y 46 with height 40 covers
    // rows 46 to 85.
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x) {
            const std::uint32_t p = image.pixelAt(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Skips pixels that are not fully opaque or whose mean brightness is above 160. A grey
            // of 170 is left out, while (80, 100, 140) has a mean of 106 and counts, so pale edges
            // of letters don't blur the measured size or colour.
            if ((p >> 24) != 0xFF || (r + g + b) / 3 > 160)
                continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
            ink.red += r;
            ink.blue += b;
        }
    return ink;
}

// A delegate whose reply the test sets beforehand. It logs each question as
// person/property/identifier, so a test can tell a refusal from never having been asked.
class CardAnswer : public Object, public ABPersonViewControllerDelegate {
public:
    bool answer = true;
    std::vector<std::string> asked;
    bool shouldPerformDefaultActionForPerson(ABPersonViewController*, const ABRecordRef& person, ABPropertyID property,
                                             ABMultiValueIdentifier identifier) override {
        asked.push_back(std::to_string(ABRecordGetRecordID(person)) + "/" + std::to_string(property) + "/" +
                        std::to_string(identifier));
        return answer;
    }
};

}  // namespace

TEST_F(AddressBookUITest, ACardCallsOrMailsATappedValueWhenItsDelegateAgrees) {
    const ABRecordID anna = addPerson("Anna");
    // Identifier 4 on the only phone value keeps identifier and position apart, and the space and
    // # need escaping in a URL.
    addValue(anna, kABPersonPhoneProperty, 4, "555 123#4");
    addValue(anna, kABPersonEmailProperty, 0, "anna@example.com");
    Ref<CardAnswer> answer = make<CardAnswer>();
    Ref<ABPersonViewController> card = makeViewController<ABPersonViewController>();
    card->setDisplayedPerson(ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), anna));
    card->setAllowsEditing(true);
    // The card is given a plain pointer, so the Ref in answer has to live as long as the card may
    // ask.
    card->setPersonViewDelegate(answer.get());
    EXPECT_TRUE(card->allowsEditing());

    struct Case {
        ABPropertyID property;
        ABMultiValueIdentifier identifier;
        bool agree;
        std::optional<std::string> url;  // none: nothing opened
    };
    // In the first URL the space becomes %20 and # becomes %23, so "%234" is an escaped # followed
    // by the digit 4. The fourth case names position 0, where the phone sits, but its identifier
    // is 4, so nothing matches.
    const Case cases[] = {
        {kABPersonPhoneProperty, 4, true, "tel:555%20123%234"},
        {kABPersonEmailProperty, 0, true, "mailto:anna@example.com"},
        {kABPersonPhoneProperty, 4, false, std::nullopt},
        {kABPersonPhoneProperty, 0, true, std::nullopt},  // the identifier, not the position
        {kABPersonFirstNameProperty, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + "/" + std::to_string(c.identifier));
        // Cleared for each case so that a URL from the previous one can't satisfy or spoil the
        // comparison.
        UIApplication::sharedApplication()->clearOpenedURLs();
        answer->answer = c.agree;
        // The return value tells whether something was opened, so a refusal by the delegate gives
        // false just like a missing value.
        EXPECT_EQ(card->selectValue(c.property, c.identifier), c.url.has_value());
        EXPECT_EQ(openedURLs(), c.url ? std::vector<std::string>{*c.url} : std::vector<std::string>{});
    }
    // The delegate is asked only about values that are there to act on.
    EXPECT_EQ(answer->asked.size(), 3u);
    EXPECT_EQ(answer->asked[0], std::to_string(anna) + "/3/4");
}

TEST_F(AddressBookUITest, ACardDrawsAValuesLabelSmallBesideTheBoldValue) {
    const ABRecordID anna = addPerson("Anna");
    addLabelledValue(anna, kABPersonPhoneProperty, 0, "_$!<Mobile>!$_", "(212) 555-0000");
    Ref<ABPersonViewController> card = makeViewController<ABPersonViewController>();
    card->setDisplayedPerson(ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), anna));
    card->view()->setFrame(CGRectMake(0, 0, 320, 200));
    // Begin and end go together as one full appearance, completed before the rows are read and the
    // view is drawn.
    card->beginAppearanceTransition(true, false);
    card->endAppearanceTransition();
    ASSERT_EQ(card->rows().size(), 2u);
    // The stored marker form "_$!<Mobile>!$_" is shown as plain lower-case text.
    EXPECT_EQ(card->rows()[1].detail, "mobile");
    EXPECT_EQ(card->rows()[1].text, "(212) 555-0000");

    Ref<UIImage> picture = renderViewToImage(card->view());
    ASSERT_TRUE(picture);
    // The phone's row is the second, 44 points high: the label in its column
    // at the left, the value after it.
    const Ink label = inkIn(*picture, CGRectMake(0, 46, 88, 40));
    const Ink value = inkIn(*picture, CGRectMake(88, 46, 232, 40));
    // These must be fatal: the checks below divide by count and use height(), which mean nothing
    // without ink.
    ASSERT_GT(label.count, 20);
    ASSERT_GT(value.count, 100);
    EXPECT_LT(label.height(), value.height());
    // Blue-grey letters beside black ones.
    EXPECT_GT(label.blue / label.count, label.red / label.count + 25);
    EXPECT_LT(std::abs(value.blue / value.count - value.red / value.count), 10);
}

TEST_F(AddressBookUITest, ACardWithoutAPersonOrDelegateStillBehaves) {
    const ABRecordID anna = addPerson("Anna");
    addValue(anna, kABPersonPhoneProperty, 0, "5550100");
    Ref<ABPersonViewController> card = makeViewController<ABPersonViewController>();
    // With no person set there is no value to find, so the call reports false.
    EXPECT_FALSE(card->selectValue(kABPersonPhoneProperty, 0));
    card->setDisplayedPerson(ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), anna));
    EXPECT_TRUE(card->selectValue(kABPersonPhoneProperty, 0));  // no delegate: the default action
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"tel:5550100"});
}

namespace {

// Answers the picker as configured and records what it was told.
class PickerLog : public Object, public ABPeoplePickerNavigationControllerDelegate {
public:
    // The reply to the person step; false stops the picker before it reports the value.
    bool continueAfterPerson = true;
    std::vector<std::string> heard;
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController*, const ABRecordRef& person) override {
        heard.push_back("person " + std::to_string(ABRecordGetRecordID(person)));
        return continueAfterPerson;
    }
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController*, const ABRecordRef& person,
                                          ABPropertyID property, ABMultiValueIdentifier identifier) override {
        heard.push_back("value " + std::to_string(ABRecordGetRecordID(person)) + " " + std::to_string(property) +
                        " " + std::to_string(identifier));
        // The choice still counts as accepted: choosePerson returns true in the test below despite
        // this false.
        return false;
    }
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController*) override {
        heard.push_back("cancel");
    }
};

}  // namespace

TEST_F(AddressBookUITest, APickerHandsTheChoiceToItsDelegateStepByStep) {
    const ABRecordID anna = addPerson("Anna");
    addValue(anna, kABPersonPhoneProperty, 7, "5550100");
    Ref<PickerLog> log = make<PickerLog>();
    Ref<ABPeoplePickerNavigationController> picker = makeViewController<ABPeoplePickerNavigationController>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->addressBook());
    ASSERT_EQ(picker->viewControllers().size(), 1u);  // the list of people
    // Limits which properties can be chosen, which is why the email choice below is turned down.
    picker->setDisplayedProperties({kABPersonPhoneProperty});
    picker->setPeoplePickerDelegate(log.get());

    EXPECT_TRUE(picker->choosePerson(anna, kABPersonPhoneProperty, 7));
    EXPECT_FALSE(picker->choosePerson(anna + 100, kABPersonPhoneProperty, 7));      // no such person
    EXPECT_FALSE(picker->choosePerson(anna, kABPersonEmailProperty, 0));            // not displayed
    log->continueAfterPerson = false;
    // Still true although the delegate stops after the person: the return value says the choice
    // was valid, not that both steps ran.
    EXPECT_TRUE(picker->choosePerson(anna, kABPersonPhoneProperty, 7));
    picker->cancel();
    const std::string a = std::to_string(anna);
    // The first choice logs person and value, the two rejected ones log nothing, the stopped one
    // logs only the person, and then comes the cancel. The 3 is the phone property and the 7 the
    // identifier.
    EXPECT_EQ(log->heard, (std::vector<std::string>{"person " + a, "value " + a + " 3 7", "person " + a, "cancel"}));
}

TEST_F(AddressBookUITest, APickerWithoutDelegateIgnoresChoices) {
    const ABRecordID anna = addPerson("Anna");
    Ref<ABPeoplePickerNavigationController> picker = makeViewController<ABPeoplePickerNavigationController>();
    EXPECT_TRUE(picker->displayedProperties().empty());  // every property
    // Anna has no email value, yet the choice is accepted, since an empty property list excludes
    // nothing.
    EXPECT_TRUE(picker->choosePerson(anna, kABPersonEmailProperty, 0));
    // With no delegate to tell, cancelling must simply do nothing harmful.
    picker->cancel();
    EXPECT_EQ(picker->peoplePickerDelegate(), nullptr);
}
