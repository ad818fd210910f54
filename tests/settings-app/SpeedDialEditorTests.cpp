// The speed-dial editor: name lookup, assignments, the import from the
// Phone favourites and what reaches the speed-dial file.

#include "SettingsAppFixture.h"
#include "UISpeedDialView.h"
#include "addressbook/ABMultiValue.h"
#include "addressbook/ABPerson.h"
#include "devicebuilder/DeviceDatabases.h"
#include "devicebuilder/SampleDevice.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"

namespace {

// Fills an address book and drives the editor through its table: section 0 holds the switch,
// section 1 the import, and section 2 the keys, with key n in row n - 1. Stored values are read
// from the file, unsaved ones from the screen.
class SpeedDialEditorTest : public SettingsAppTest {
protected:
    static constexpr const char* kPath = UISpeedDialView::kSpeedDialPath;

    // Record identifiers in the order the contacts were written, so ids[0] is Ada.
    std::vector<int> ids;

    void SetUp() override {
        SettingsAppTest::SetUp();
        // The contacts are chosen for the lookup. Ada's first number and Second Owner's are equal
        // once punctuation is dropped, so the order of the book decides; one contact has only a
        // company name, and one only a first name.
        std::vector<SampleContact> contacts = {
            {"Ada", "Byron", "", {{"(555) 010-0001", "_$!<Mobile>!$_"}, {"555-010-0002", ""}}, {}, SampleDevice::photo(3)},
            {"Second", "Owner", "", {{"5550100001", ""}}, {}, ""},
            {"", "", "Only Company", {{"555 010 0003", ""}}, {}, ""},
            {"Solo", "", "", {{"(555) 010-0004", ""}}, {}, ""},
        };
        std::optional<std::vector<int>> written = DeviceDatabases::writeAddressBook(root.path(), contacts);
        // The identifiers are read only if the write succeeded, since taking the value of an empty
        // optional is undefined.
        ASSERT_TRUE(written);
        ids = *written;
    }

    void writeFile(const PlistDictionary& entries) {
        ASSERT_TRUE(PropertyList::writeFile(kPath, PlistValue(entries), PropertyList::Format::Xml));
    }

    // Gives nothing when the file is missing, can't be read or isn't a dictionary, which keeps
    // those cases apart from an empty dictionary.
    static std::optional<PlistDictionary> file() {
        std::optional<PlistValue> value = PropertyList::readFile(kPath);
        if (!value || !value->dictionary())
            return std::nullopt;
        return *value->dictionary();
    }

    static std::string label(UISpeedDialView* screen, long key, int tag) {
        UITableViewCell* c = cell(screen, 2, key - 1);
        auto* l = c ? dynamic_cast<UILabel*>(c->viewWithTag(tag).get()) : nullptr;
        return l ? l->text() : "<none>";
    }
    // The name and the number are separate labels in the same cell, told apart by their view tags.
    static std::string name(UISpeedDialView* screen, long key) { return label(screen, key, 750); }
    static std::string number(UISpeedDialView* screen, long key) { return label(screen, key, 751); }

    // Taps the key's row and answers its sheet with the button.
    static void answerKey(UISpeedDialView* screen, long key, long button) {
        // The sheet offers 0 for clearing, 1 for a typed number, 2 for the contacts and 3 for
        // cancelling. Key 5, for example, is tapped at row 4.
        tap(screen, 2, key - 1);
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        // Exactly one sheet may be open, so a sheet left from an earlier step would stop the
        // helper here.
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), "Clear");
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(3), "Cancel");
        ASSERT_TRUE(sheets[0]->tapButton(button));
    }

    void typeNumber(UISpeedDialView* screen, long key, const std::string& typed) {
        answerKey(screen, key, 1);
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        // The alert with the text field must be the only one, so a test that expects a refusal has
        // to close that alert before typing another number.
        ASSERT_EQ(alerts.size(), 1u);
        alerts[0]->textFieldAtIndex(0)->setText(typed);
        ASSERT_TRUE(alerts[0]->tapButton(1));
    }
};

}  // namespace

TEST_F(SpeedDialEditorTest, RowsShowTheNamesFoundByTrimmedNumber) {
    // Covers the forms an entry can take: a bare number, a number followed by a record identifier
    // and a phone identifier split by semicolons, an empty text, and a value that isn't text.
    writeFile({{"1", PlistValue("555.010.0009")},
               {"2", PlistValue("(555) 010-0001;" + std::to_string(ids[0]) + ";0")},
               {"3", PlistValue("555 010 0003")},
               {"4", PlistValue("")},
               {"5", PlistValue(5550100004LL)},
               {"6", PlistValue("555-010-0004")}});
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    EXPECT_EQ(name(screen.get(), 1), "Unknown");               // no contact has it
    EXPECT_EQ(name(screen.get(), 2), "Ada Byron");             // first in address-book order
    // Only the part before the first semicolon is shown, with its punctuation kept; the trimming
    // serves the search alone.
    EXPECT_EQ(number(screen.get(), 2), "(555) 010-0001");
    // Row 1 is key 2, whose contact was given a photo.
    auto* photo = dynamic_cast<UIImageView*>(cell(screen.get(), 2, 1)->viewWithTag(749).get());
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->image());
    EXPECT_EQ(name(screen.get(), 3), "Unknown");               // a company alone is never found
    EXPECT_EQ(name(screen.get(), 4), "");
    EXPECT_EQ(name(screen.get(), 5), "");                      // not a text: absent
    EXPECT_EQ(name(screen.get(), 6), "Solo");
    EXPECT_EQ(name(screen.get(), 9), "");
    // No preference was written, so the switch is on by default.
    EXPECT_TRUE(switchOn(screen.get(), 0, 0));
}

TEST_F(SpeedDialEditorTest, AssignmentsClearAndTypedNumbersReachTheFileAtSave) {
    writeFile({{"5", PlistValue("5550100004")}});
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    answerKey(screen.get(), 5, 0);  // Clear
    // Clearing leaves an empty text, not a missing entry. That difference lets the save overwrite
    // the 5550100004 already in the file.
    EXPECT_EQ(screen->entryForKey(5), std::optional<std::string>(""));
    EXPECT_TRUE(delegate->isNeedRestart());

    typeNumber(screen.get(), 7, "555 010-0004");
    EXPECT_EQ(name(screen.get(), 7), "Solo");
    typeNumber(screen.get(), 8, "");
    typeNumber(screen.get(), 8, "555;12;3");  // would read as a contact reference
    // Neither attempt assigned anything: the empty text was dropped without an alert and the one
    // with semicolons was refused, so just one alert is open below.
    EXPECT_EQ(screen->entryForKey(8), std::nullopt);
    std::vector<Ref<UIAlertView>> refusal = UIAlertView::visibleAlerts();
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0]->title(), "Speed Dial");
    EXPECT_NE(refusal[0]->message().find("\";\""), std::string::npos);
    // Closed before going on, so it can't be taken for a later alert.
    ASSERT_TRUE(refusal[0]->tapButton(0));

    // From contacts: the second number of Ada.
    answerKey(screen.get(), 3, 2);
    auto* picker = dynamic_cast<ABPeoplePickerNavigationController*>(screen->modalViewController());
    ASSERT_NE(picker, nullptr);
    ABRecordRef ada = ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), ids[0]);
    ABMultiValueRef phones = ABRecordCopyMultiValue(ada, kABPersonPhoneProperty);
    // The entry stores the identifier of the number within the contact, not its index, so the
    // value is asked for rather than assumed to be 1.
    const ABMultiValueIdentifier second = ABMultiValueGetIdentifierAtIndex(phones, 1);
    ASSERT_TRUE(picker->choosePerson(ids[0], kABPersonPhoneProperty, second));
    // The picker's dismissal is only checked after the loop has run.
    loop().runUntilIdle();
    EXPECT_EQ(screen->modalViewController(), nullptr);
    EXPECT_EQ(screen->entryForKey(3),
              std::optional<std::string>("555-010-0002;" + std::to_string(ids[0]) + ";" + std::to_string(second)));
    // Choosing a number in the picker must assign it and not dial it; a call would have shown up
    // as an opened URL.
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());

    flip(screen.get(), 0, 0);
    screen->save();
    std::optional<PlistDictionary> saved = file();
    ASSERT_TRUE(saved);
    // The cleared key reaches the file as an empty text, while the refused key 8 below is not
    // written at all.
    EXPECT_EQ((*saved)["5"], PlistValue(""));
    EXPECT_EQ((*saved)["7"], PlistValue("555 010-0004"));
    EXPECT_EQ(saved->count("8"), 0u);
    // The switch was on before the flip, so saving stores NO.
    EXPECT_EQ(pref("EnableSpeedDial"), PlistValue("NO"));
}

TEST_F(SpeedDialEditorTest, ImportTakesTheFirstNineFavouritesWithNumbers) {
    PlistArray favourites;
    // Twelve favourites, of which number 2 has no value and number 4 has one that isn't text. The
    // others carry (555) 020-0010 for i = 0 up to (555) 020-0021 for i = 11.
    for (int i = 0; i < 12; ++i) {
        PlistDictionary favourite{{"Name", PlistValue("Favourite " + std::to_string(i))}};
        if (i == 4)
            favourite["Value"] = PlistValue(PlistArray{});  // not a text
        else if (i != 2)
            favourite["Value"] = PlistValue("(555) 020-00" + std::to_string(10 + i));
        favourites.push_back(PlistValue(favourite));
    }
    ASSERT_TRUE(PropertyList::writeFile(UISpeedDialView::kFavoritesPath, PlistValue(favourites),
                                        PropertyList::Format::Binary));
    // Keys 3 and 5 are the places of the two favourites without a usable number, so these values
    // show whether such a favourite wipes its key.
    writeFile({{"3", PlistValue("kept")}, {"5", PlistValue("kept too")}});
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    tap(screen.get(), 1, 0);
    Ref<UIActionSheet> sheet = UIActionSheet::visibleSheets().at(0);
    // The import starts only after the sheet's destructive button confirms it.
    ASSERT_TRUE(sheet->tapButton(sheet->destructiveButtonIndex()));
    EXPECT_TRUE(delegate->isNeedRestart());
    // Imported numbers are trimmed, so (555) 020-0010 becomes 5550200010.
    EXPECT_EQ(screen->entryForKey(1), std::optional<std::string>("5550200010"));
    EXPECT_EQ(screen->entryForKey(3), std::optional<std::string>("kept"));
    EXPECT_EQ(screen->entryForKey(5), std::optional<std::string>("kept too"));
    // A favourite keeps its position: number i goes to key i + 1 and a skipped one doesn't pull
    // the rest forward. Key 9 therefore gets i = 8, which is 5550200018.
    EXPECT_EQ(screen->entryForKey(9), std::optional<std::string>("5550200018"));
    screen->save();
    // The favourites past the ninth have no key to go to and must not appear in the file.
    EXPECT_EQ(file()->count("10"), 0u);
}

TEST_F(SpeedDialEditorTest, APlugInWriteDuringTheRunSurvivesTheSave) {
    writeFile({{"1", PlistValue("111")}, {"2", PlistValue("222")}});
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    // Rewritten after the screen was made, so the screen has not seen key 4 when it saves.
    writeFile({{"1", PlistValue("111")}, {"2", PlistValue("222")}, {"4", PlistValue("from the plug-in")}});
    typeNumber(screen.get(), 2, "999");
    screen->save();
    // The save puts only the changed key into the file's present contents: 2 becomes 999, 1 stays,
    // and the 4 added meanwhile is kept. Writing out what was loaded at the start would have lost
    // it.
    EXPECT_EQ(file(), (std::optional<PlistDictionary>{
                          {{"1", PlistValue("111")}, {"2", PlistValue("999")}, {"4", PlistValue("from the plug-in")}}}));
    EXPECT_FALSE(delegate->needRespring());
}

TEST_F(SpeedDialEditorTest, AnUnreadableFileIsNeverLost) {
    ASSERT_TRUE(root.write(kPath, "<plist>garbage"));
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    EXPECT_EQ(name(screen.get(), 1), "");
    // With no change made, the save leaves the unreadable bytes exactly as they were.
    screen->save();
    EXPECT_EQ(root.read(kPath), "<plist>garbage");

    typeNumber(screen.get(), 1, "5550100004");
    // Now there is something to write, so the old bytes are first set aside under a new name and
    // the fresh file holds only the typed key.
    screen->save();
    EXPECT_EQ(root.read(std::string(kPath) + ".unreadable"), "<plist>garbage");
    EXPECT_EQ(file(), (std::optional<PlistDictionary>{{{"1", PlistValue("5550100004")}}}));

    // Unreadable again: set aside under the next free name, the first kept.
    ASSERT_TRUE(root.write(kPath, "<plist>more garbage"));
    // A new screen starts without the first one's change, which is why the last file holds key 2
    // alone.
    screen = makeViewController<UISpeedDialView>();
    typeNumber(screen.get(), 2, "5550100005");
    screen->save();
    EXPECT_EQ(root.read(std::string(kPath) + ".unreadable"), "<plist>garbage");
    // The first name is taken, so a counter goes in before the suffix and neither copy overwrites
    // the other.
    EXPECT_EQ(root.read(std::string(kPath) + ".1.unreadable"), "<plist>more garbage");
    EXPECT_EQ(file(), (std::optional<PlistDictionary>{{{"2", PlistValue("5550100005")}}}));
}

TEST_F(SpeedDialEditorTest, NoFileAndNoAddressBookShowNineEmptyKeys) {
    // Removes the whole directory that SetUp filled, so the lookup has no database to open.
    std::filesystem::remove_all(root.host("/var/mobile/Library/AddressBook"));
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    fullTable(screen.get());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(2), 9);
    for (long key = 1; key <= 9; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(name(screen.get(), key), "");
        EXPECT_EQ(number(screen.get(), key), "");
    }
    screen->save();
    // With no file there at all, a save without changes still creates one holding an empty
    // dictionary, unlike the unreadable file, which is left alone.
    EXPECT_EQ(file(), std::optional<PlistDictionary>(PlistDictionary{}));
    // Merely opening and saving is no reason to ask for a restart.
    EXPECT_FALSE(delegate->isNeedRestart());
}

TEST_F(SpeedDialEditorTest, KeyRowsAreTallEnoughForTheContactsPhoto) {
    // Key 2 refers to Ada by record identifier, and hers is the contact with a photo.
    writeFile({{"2", PlistValue("(555) 010-0001;" + std::to_string(ids[0]) + ";0")}});
    Ref<UISpeedDialView> screen = makeViewController<UISpeedDialView>();
    UITableView* table = fullTable(screen.get());
    // Takes the section first, as cell() and tap() do, while the index path wants the row first;
    // the lambda swaps them.
    auto heightOf = [table](long section, long row) {
        return table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section).get()).size.height;
    };
    EXPECT_EQ(heightOf(0, 0), table->rowHeight());
    EXPECT_EQ(heightOf(1, 0), table->rowHeight());
    // All nine key rows have the taller height, not just the one with a photo, while the switch
    // and import rows keep the table's default.
    for (long row = 0; row < 9; ++row)
        EXPECT_EQ(heightOf(2, row), UISpeedDialView::kKeyRowHeight) << row;
    // The photo lies within its row, not over the next one.
    UITableViewCell* key2 = cell(screen.get(), 2, 1);
    auto* photo = dynamic_cast<UIImageView*>(key2->viewWithTag(749).get());
    ASSERT_NE(photo, nullptr);
    // The photo's lower and right edges are held to the cell's own size, so a change to the photo
    // or the row height that no longer fits fails here.
    EXPECT_LE(CGRectGetMaxY(photo->frame()), key2->bounds().size.height);
    EXPECT_LE(CGRectGetMaxX(photo->frame()), key2->bounds().size.width);
}
