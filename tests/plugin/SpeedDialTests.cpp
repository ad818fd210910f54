// Assigning a speed-dial key: the sheet, the typed number, the people picker,
// the notice and the speed-dial file they write.

#include <filesystem>

#include "PhoneAppFixture.h"
#include "UISpeedDialDialog.h"
#include "addressbook/ABPerson.h"
#include "uikit/UITextField.h"

namespace {

// Drives the dialog through its stages: start brings up the sheet, typeNumber or openPicker goes
// on from there, and endNotice lets the closing notice run out. entry then reads back what reached
// the file.
class SpeedDialTest : public PhoneAppTest {
protected:
    // Weak, so that it turns false as soon as the last owner lets go. The tests use this to see
    // whether the dialog has ended.
    WeakRef<UISpeedDialDialog> dialog;

    void TearDown() override {
        // A flow a test leaves open ends here, so the dialog does not outlive it.
        if (UISpeedDialDialog* open = dialog.get())
            open->finished();
        PhoneAppTest::TearDown();  // drops a pending notice's timer, which holds the dialog too
        EXPECT_FALSE(dialog);
    }

    // Starts the dialog for the key as the long press does, keeping no reference.
    void start(const std::string& key) {
        // The only strong reference is a temporary that is gone after this statement. The check
        // that follows therefore passes only if the running flow keeps the dialog alive by itself.
        dialog = make<UISpeedDialDialog>()->initWithKey(key, kSpeedDialPath, nullptr);
        ASSERT_TRUE(dialog);
    }

    // Chooses "Custom number", types the text and taps Save.
    void typeNumber(const std::string& text) {
        UIActionSheet* sheet = onlySheet();
        ASSERT_TRUE(sheet && sheet->tapButton(0));
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        // The strong reference keeps the alert alive through the tap, which takes it off the list
        // of visible alerts.
        Ref<UIAlertView> alert = UIAlertView::visibleAlerts()[0];
        alert->textFieldAtIndex(0)->setText(text);
        ASSERT_TRUE(alert->tapButton(1));
    }

    // Chooses "From contacts": the picker the current controller presents.
    ABPeoplePickerNavigationController* openPicker() {
        UIActionSheet* sheet = onlySheet();
        // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(sheet && sheet->tapButton(1));
        // The cast gives null both when nothing is presented and when it is some other controller,
        // and the test without a current controller relies on that.
        return dynamic_cast<ABPeoplePickerNavigationController*>(current->modalViewController());
    }

    // Lets the notice's two seconds pass.
    void endNotice() { loop().advance(UISpeedDialDialog::kNoticeDuration + 0.01); }

    static std::string entry(const std::string& key) {
        // The three markers tell a missing file, a missing key and a value that is no text apart
        // from an entry that is really empty, as key 3 has in the first test.
        std::optional<PlistDictionary> file = speedDial();
        if (!file)
            return "<no file>";
        auto it = file->find(key);
        if (it == file->end())
            return "<absent>";
        return it->second.string() ? *it->second.string() : "<not text>";
    }
};

}  // namespace

TEST_F(SpeedDialTest, ATypedNumberIsTrimmedAndWrittenBesideTheOtherKeys) {
    // The other keys hold a three-part entry, an empty one and a plain number. All of them must
    // come through the rewrite unchanged.
    writeSpeedDial({{"1", PlistValue("5550100;3;7")}, {"3", PlistValue("")}, {"9", PlistValue("5559")}});
    start("5");
    UIActionSheet* sheet = onlySheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "How would you like to assign\nthe phone number for key number 5");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Custom number");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "From contacts");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    ASSERT_TRUE(sheet->tapButton(0));

    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    Ref<UIAlertView> alert = UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(alert->title(), "Speed Dial");
    EXPECT_EQ(alert->message(), "Enter phone number to associate with key number 5");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Save");
    // The tag carries the key as a number, "5" becoming 5.
    EXPECT_EQ(alert->tag(), 5);
    UITextField* field = alert->textFieldAtIndex(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->placeholder(), "Phone Number");
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypePhonePad);
    EXPECT_EQ(field->clearButtonMode(), UITextFieldViewModeNever);
    EXPECT_EQ(field->autocorrectionType(), UITextAutocorrectionTypeNo);
    EXPECT_TRUE(field->adjustsFontSizeToFitWidth());

    field->setText(" (555) 12-34 56 ");
    ASSERT_TRUE(alert->tapButton(1));
    // The dialog keeps the text as typed. Only the entry in the file is trimmed: spaces, brackets
    // and hyphens go, so " (555) 12-34 56 " becomes 555123456.
    EXPECT_EQ(dialog->selectedPhoneNumber(), " (555) 12-34 56 ");
    EXPECT_EQ(entry("5"), "555123456");
    EXPECT_EQ(entry("1"), "5550100;3;7");
    EXPECT_EQ(entry("3"), "");
    EXPECT_EQ(entry("9"), "5559");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Successfully saved number for key number 5"});

    // Stops a hundredth of a second before the notice is due to end. The later step of 0.02 passes
    // that moment, so the two checks enclose the duration.
    loop().advance(UISpeedDialDialog::kNoticeDuration - 0.01);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(dialog);
    loop().advance(0.02);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_FALSE(dialog);
}

TEST_F(SpeedDialTest, AMissingFileAndItsFolderAreCreated) {
    ASSERT_FALSE(std::filesystem::exists(root.host("/var/mobile/Library/VelqoDialer")));
    start("2");
    typeNumber("5550123");
    // Compares the whole dictionary, so a stray extra key would fail the test as well.
    EXPECT_EQ(speedDial(), (PlistDictionary{{"2", PlistValue("5550123")}}));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Successfully saved number for key number 2"});
}

TEST_F(SpeedDialTest, NumbersThatCannotBeAnEntryAreRefused) {
    struct Case {
        const char* typed;
        std::vector<std::string> notice;  // empty: the dialog ends without one
    };
    // The first two leave nothing after trimming and count as no entry at all. The others hold the
    // semicolon that separates the parts of an entry: "555;1;2" would read back as number 555 with
    // record 1 and identifier 2.
    const Case cases[] = {
        {"", {}},
        {" ( - ) ", {}},
        {"555;1;2", {"Could not save number for key number 4"}},
        {";", {"Could not save number for key number 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // The key starts with a number, so a refused one that still overwrote or removed the entry
        // would be noticed.
        writeSpeedDial({{"4", PlistValue("5550100")}});
        start("4");
        typeNumber(c.typed);
        EXPECT_EQ(alertTitles(), c.notice);
        EXPECT_EQ(entry("4"), "5550100");
        // The dialog lives on exactly when there is a notice to show. Without one it must be gone
        // already, before any time passes.
        EXPECT_EQ(dialog.get() != nullptr, !c.notice.empty());
        endNotice();
        EXPECT_FALSE(dialog);
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
}

TEST_F(SpeedDialTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // The second text is well-formed, but its root is an array, which has no keys to add an entry
    // to. Writing a new dictionary would lose what the file holds.
    const char* contents[] = {"not a property list", "<plist><array><string>1</string></array></plist>"};
    for (const char* bytes : contents) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(root.write(kSpeedDialPath, bytes));
        start("7");
        typeNumber("5550777");
        EXPECT_EQ(root.read(kSpeedDialPath), bytes);
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Could not save number for key number 7"});
        // The notice must be gone before the next round, since typeNumber expects its alert to be
        // the only one visible.
        endNotice();
    }
}

TEST_F(SpeedDialTest, AFailedWriteIsNotReportedAsSaved) {
    // The library folder's place is taken by a file, so nothing can be written below it.
    ASSERT_TRUE(root.write("/var/mobile/Library/VelqoDialer", "a file"));
    start("8");
    typeNumber("5550888");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Could not save number for key number 8"});
    EXPECT_EQ(root.read("/var/mobile/Library/VelqoDialer"), "a file");
}

TEST_F(SpeedDialTest, CancelInTheSheetOrTheAlertEndsTheDialogAndWritesNothing) {
    start("3");
    // Cancel is button 2 in the sheet but button 0 in the alert further down.
    ASSERT_TRUE(onlySheet()->tapButton(2));
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    start("3");
    ASSERT_TRUE(onlySheet()->tapButton(0));
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(0));
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // No value at all means that no file was made, which differs from a file with an empty
    // dictionary.
    EXPECT_EQ(speedDial(), std::nullopt);
}

TEST_F(SpeedDialTest, OkOnTheNoticeClosesItAtOnceAndTheDialogEndsWithItsTimer) {
    start("6");
    typeNumber("5550666");
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(0));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // Tapping OK takes the notice away but leaves its timer running. The timer still holds the
    // dialog, so the dialog ends only once the time has passed.
    EXPECT_TRUE(dialog);
    endNotice();
    EXPECT_FALSE(dialog);
}

// --- From contacts --------------------------------------------------------

namespace {

// Adds two contacts whose phone identifiers differ from their positions, so code that takes one
// for the other fails here.
class SpeedDialPickerTest : public SpeedDialTest {
protected:
    int anna = 0;
    int bert = 0;

    void SetUp() override {
        SpeedDialTest::SetUp();
        std::vector<int> ids = writeContacts({
            {"Anna", "Berg", "", {{"555-0100", "_$!<Home>!$_"}, {"(555) 0101", "_$!<Mobile>!$_"}}, {}, ""},
            {"Bert", "", "", {{"555;0200", "_$!<Work>!$_"}}, {}, ""},
        });
        // Stops before the list is indexed. A fatal failure in SetUp also keeps the test body from
        // running with ids of 0.
        ASSERT_EQ(ids.size(), 2u);
        anna = ids[0];
        bert = ids[1];
        // Identifiers 10 and 11 at positions 0 and 1.
        shiftPhoneIdentifiers(10);
    }
};

}  // namespace

TEST_F(SpeedDialPickerTest, AChosenNumberIsWrittenWithTheRecordAndTheValuesIdentifier) {
    writeSpeedDial({{"1", PlistValue("5559")}});
    start("2");
    ABPeoplePickerNavigationController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->displayedProperties(), std::vector<ABPropertyID>{kABPersonPhoneProperty});
    EXPECT_FALSE(picker->isNavigationBarHidden());
    EXPECT_EQ(picker->peoplePickerDelegate(), static_cast<ABPeoplePickerNavigationControllerDelegate*>(dialog.get()));

    // Identifier 11 belongs to Anna's second number, at position 1. The entry is the trimmed
    // number, her record and that identifier, joined by semicolons, so "(555) 0101" is stored as
    // 5550101 in front.
    ASSERT_TRUE(picker->choosePerson(anna, kABPersonPhoneProperty, 11));
    EXPECT_EQ(entry("2"), "5550101;" + std::to_string(anna) + ";11");
    EXPECT_EQ(entry("1"), "5559");
    EXPECT_EQ(dialog->selectedPhoneNumber(), "(555) 0101");
    EXPECT_EQ(current->modalViewController(), nullptr);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Successfully saved number for key number 2"});
    endNotice();
    EXPECT_FALSE(dialog);
}

TEST_F(SpeedDialPickerTest, AnIdentifierThatNamesNoValueLeavesThePickerOpen) {
    start("2");
    ABPeoplePickerNavigationController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // 1 is a position in Anna's list, but no identifier of hers.
    for (int identifier : {1, -1, 99}) {
        SCOPED_TRACE(identifier);
        // The call answers true even for an identifier that matches nothing, so the outcome has to
        // be read from the picker, the file and the alerts.
        ASSERT_TRUE(picker->choosePerson(anna, kABPersonPhoneProperty, identifier));
        EXPECT_EQ(current->modalViewController(), picker);
        EXPECT_EQ(speedDial(), std::nullopt);
        EXPECT_TRUE(alertTitles().empty());
    }
    // The same picker still accepts a valid choice after the three that led nowhere.
    ASSERT_TRUE(picker->choosePerson(anna, kABPersonPhoneProperty, 10));
    EXPECT_EQ(entry("2"), "5550100;" + std::to_string(anna) + ";10");
}

TEST_F(SpeedDialPickerTest, AContactNumberHoldingASemicolonIsRefused) {
    start("2");
    ABPeoplePickerNavigationController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Bert's number is "555;0200". Its semicolon would add a fourth part to the entry and shift
    // the record and identifier. Unlike an unknown identifier, this closes the picker and shows
    // the failure notice.
    ASSERT_TRUE(picker->choosePerson(bert, kABPersonPhoneProperty, 10));
    EXPECT_EQ(speedDial(), std::nullopt);
    EXPECT_EQ(current->modalViewController(), nullptr);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Could not save number for key number 2"});
}

TEST_F(SpeedDialPickerTest, CancellingThePickerEndsTheDialog) {
    start("2");
    ABPeoplePickerNavigationController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    picker->cancel();
    EXPECT_EQ(current->modalViewController(), nullptr);
    // Cancelling ends the dialog at once, with no notice time to wait for.
    EXPECT_FALSE(dialog);
    EXPECT_EQ(speedDial(), std::nullopt);
}

TEST_F(SpeedDialPickerTest, WithoutACurrentControllerThereIsNoPickerAndTheDialogEnds) {
    // Only the application's answer is cleared. The fixture's own current controller stays, so
    // openPicker can still look there and find nothing presented.
    app->current = nullptr;
    start("2");
    // openPicker also checks that the sheet appeared and took the tap, so the sheet itself must
    // work without a controller.
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_FALSE(dialog);

    // An application that does not answer currentViewController at all.
    UIApplication::setSharedApplication(make<UIApplication>());
    start("2");
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_FALSE(dialog);
}

TEST_F(SpeedDialTest, TextsComeFromTheBundleWhenItHasThem) {
    ASSERT_TRUE(root.write("/Applications/VelqoDialer.app/Info.plist",
                           PropertyList::serialize(PlistValue(PlistDictionary{{"CFBundleIdentifier", PlistValue("x")}}),
                                                   PropertyList::Format::Xml)));
    // Only one of the texts is translated, so the other shows what happens to a text the bundle
    // lacks: it comes back as the key itself.
    ASSERT_TRUE(root.write("/Applications/VelqoDialer.app/English.lproj/Localizable.strings",
                           "\"Custom number\" = \"Eigene Nummer\";\n"));
    Ref<NSBundle> texts = NSBundle::bundleWithPath("/Applications/VelqoDialer.app");
    ASSERT_TRUE(texts);
    // Calls initWithKey directly because start passes no bundle. The dialog is left open, and
    // TearDown ends it.
    dialog = make<UISpeedDialDialog>()->initWithKey("5", kSpeedDialPath, texts);
    EXPECT_EQ(dialog->localizeString("Custom number"), "Eigene Nummer");
    EXPECT_EQ(dialog->localizeString("From contacts"), "From contacts");
    // The sheet is already up when initWithKey returns, so the bundle must be in place before the
    // sheet's buttons are named.
    EXPECT_EQ(onlySheet()->buttonTitleAtIndex(0), "Eigene Nummer");
    EXPECT_EQ(dialog->plist(), kSpeedDialPath);
    EXPECT_EQ(dialog->forKey(), "5");
    EXPECT_EQ(dialog->bundle(), texts);
}
