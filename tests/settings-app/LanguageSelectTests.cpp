// The keypad-language screen: reading the pads folder, the sections, the
// move rule and the stored selection.

#include "SettingsAppFixture.h"
#include "UILanguageSelectView.h"
#include "foundation/NSLog.h"

namespace {

// Writes pad files and preferences, opens the keypad-language screen on them, and compares its
// four sections with the stored selection. Section 0 is the main keypad, 1 the secondary one, 2
// the search-only pads and 3 the disabled ones. A test must write its files before open(), since
// the screen reads them then. After that, drag() moves a row and lets the delayed reload happen,
// and the results are read from the screen and from the preferences.
class LanguageSelectTest : public SettingsAppTest {
protected:
    static constexpr const char* kPads = "/var/mobile/Library/VelqoDialer/pads/";

    void writePad(const std::string& file, const PlistValue& pad) {
        PlistDictionary dict{{"2", PlistValue("abc")}};
        // A none value leaves the key out, which gives a pad file without any "Pad" entry.
        if (!pad.isNone())
            dict["Pad"] = pad;
        ASSERT_TRUE(PropertyList::writeFile(std::string(kPads) + file, PlistValue(dict), PropertyList::Format::Xml));
    }

    Ref<UILanguageSelectView> open() {
        Ref<UILanguageSelectView> screen = makeViewController<UILanguageSelectView>();
        fullTable(screen.get());
        return screen;
    }

    // The outer index is the section number, so an expected value reads as main, secondary,
    // search-only, disabled.
    static std::vector<std::vector<std::string>> sections(UILanguageSelectView* screen) {
        std::vector<std::vector<std::string>> all;
        for (long s = 0; s < UILanguageSelectView::kSectionCount; ++s)
            all.push_back(screen->padNames(s));
        return all;
    }

    // Takes section before row, the reverse of indexPathForRow(), so the two are swapped in the
    // calls below.
    static void drag(UILanguageSelectView* screen, long fromSection, long fromRow, long toSection, long toRow) {
        Ref<NSIndexPath> from = NSIndexPath::indexPathForRow(fromRow, fromSection);
        Ref<NSIndexPath> to = NSIndexPath::indexPathForRow(toRow, toSection);
        ASSERT_TRUE(screen->tableView()->moveRow(from.get(), to.get()));
        // The pads pushed along show in their sections after the delayed reload.
        loop().advance(0.56);
    }

    static PlistValue stored(const std::string& key) { return pref(key); }
};

}  // namespace

TEST_F(LanguageSelectTest, PadsAreReadIntoTheDisabledSectionSorted) {
    writePad("ru.plist", PlistValue("ru"));
    // Pads in subfolders are found as well: "en" is among the expected names.
    writePad("sub/en.plist", PlistValue("en"));
    // One file may name several pads, separated by commas. After trimming, these two differ only
    // in case, so they give the single pad "he".
    writePad("he.plist", PlistValue("he, heE"));
    writePad("two.plist", PlistValue("el,xx"));
    writePad("dup.plist", PlistValue("XX"));              // found first; "xx" is the same name
    writePad("number.plist", PlistValue(5));               // "Pad" not a text: skipped
    writePad("none.plist", PlistValue());
    // Neither this unreadable list nor the text file below adds a name or stops the reading.
    ASSERT_TRUE(root.write(std::string(kPads) + "broken.plist", "garbage"));
    ASSERT_TRUE(root.write(std::string(kPads) + "symbols.txt", "-+"));
    Ref<UILanguageSelectView> screen = open();
    // A UIKit table offers its rows for dragging only while it is editing.
    EXPECT_TRUE(screen->tableView()->isEditing());
    // No selection is stored, so every pad is disabled. Sorted by code, "el" would come before
    // "en"; English comes before Greek, hence this order.
    const std::vector<std::vector<std::string>> expected = {{}, {}, {}, {"en", "el", "he", "ru", "XX"}};
    // Sorted by the names shown: English, Greek, Hebrew, Russian, XX.
    EXPECT_EQ(sections(screen.get()), expected);
    UITableView* table = screen->tableView();
    EXPECT_EQ(table->footerTitleForSection(1), "Drag secondary keypad in here");
    EXPECT_EQ(table->footerTitleForSection(2), "Drag supported search pads in here");
    EXPECT_EQ(table->footerTitleForSection(3), "If you want to disable pad support, drag it in here");
    EXPECT_EQ(table->headerTitleForSection(0), "Main Keypad");
}

TEST_F(LanguageSelectTest, MovesFollowTheRuleAndStoreTheSelectionAtOnce) {
    for (const char* name : {"aa", "bb", "cc", "dd"})
        writePad(std::string(name) + ".plist", PlistValue(name));
    // No file names the pad "gone", so the stored choice is dropped and section 2 starts empty.
    // The count is a text here, while the screen writes it back as a number.
    writePrefs({{"DefaultPad", PlistValue("aa")}, {"SecondaryPad", PlistValue("bb")}, {"SubPadCount", PlistValue("1")},
                {"SubPad0", PlistValue("gone")}});
    Ref<UILanguageSelectView> screen = open();
    EXPECT_EQ(sections(screen.get()), (std::vector<std::vector<std::string>>{{"aa"}, {"bb"}, {}, {"cc", "dd"}}));

    // C onto the main keypad: main C, secondary A, B at the top of the search-only pads.
    drag(screen.get(), 3, 0, 0, 0);
    EXPECT_EQ(sections(screen.get()), (std::vector<std::vector<std::string>>{{"cc"}, {"aa"}, {"bb"}, {"dd"}}));
    EXPECT_EQ(stored("DefaultPad"), PlistValue("cc"));
    EXPECT_EQ(stored("SecondaryPad"), PlistValue("aa"));
    EXPECT_EQ(stored("SubPadCount"), PlistValue(1));
    EXPECT_EQ(stored("SubPad0"), PlistValue("bb"));
    EXPECT_TRUE(delegate->isNeedRestart());
    // The main section's footer is empty while a main pad is set; its hint returns once the pad is
    // dragged out.
    EXPECT_EQ(screen->tableView()->footerTitleForSection(0), "");

    // D dropped at the second place of the search-only pads keeps that place.
    drag(screen.get(), 3, 0, 2, 1);
    EXPECT_EQ(screen->padNames(2), (std::vector<std::string>{"bb", "dd"}));
    EXPECT_EQ(stored("SubPad1"), PlistValue("dd"));

    // The main pad into the disabled section.
    drag(screen.get(), 0, 0, 3, 0);
    // The key is removed, not stored with an empty value.
    EXPECT_TRUE(stored("DefaultPad").isNone());
    // rfind() from position 0 gives 0 only when the text begins with the hint, so whatever follows
    // the line break is left open.
    EXPECT_EQ(screen->tableView()->footerTitleForSection(0).rfind("Drag main search keypad in here\n", 0), 0u);
    // Only "cc": "dd" left this section in the move before.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(3), 1);

    // Everything disabled: the count is the number 0 and no numbered key is left.
    drag(screen.get(), 1, 0, 3, 0);
    // Row 0 twice, since after the first move the remaining pad takes its place.
    drag(screen.get(), 2, 0, 3, 0);
    drag(screen.get(), 2, 0, 3, 0);
    EXPECT_EQ(stored("SubPadCount"), PlistValue(0));
    EXPECT_TRUE(stored("SubPad0").isNone());
    EXPECT_TRUE(stored("SecondaryPad").isNone());
}

TEST_F(LanguageSelectTest, NoPadsFolderGivesFourEmptySections) {
    Ref<UILanguageSelectView> screen = open();
    for (long s = 0; s < 4; ++s)
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(s), 0);
    // Saving with nothing chosen still writes the count, as 0.
    screen->save();
    EXPECT_EQ(stored("SubPadCount"), PlistValue(0));
}

TEST_F(LanguageSelectTest, ADamagedSubPadCountReadsAndRewritesOnlyTheKeysUnderTheCap) {
    for (const char* name : {"aa", "bb", "cc"})
        writePad(std::string(name) + ".plist", PlistValue(name));
    // The count claims 1000 keys. SubPad0 is read but SubPad64 is not, although 64 is below 1000,
    // so the cap on the keys applies and not the stored count.
    writePrefs({{"SubPadCount", PlistValue(1000)}, {"SubPad0", PlistValue("aa")}, {"SubPad64", PlistValue("bb")}});
    // Set up before open(), because the message is logged while the selection is read.
    NSLogCapture log;
    Ref<UILanguageSelectView> screen = open();
    EXPECT_EQ(screen->padNames(2), std::vector<std::string>{"aa"});
    EXPECT_TRUE(log.contains("SubPadCount 1000"));
    screen->save();
    // The count is rewritten from the pads really shown, here one.
    EXPECT_EQ(stored("SubPadCount"), PlistValue(1));
    EXPECT_EQ(stored("SubPad0"), PlistValue("aa"));
    // Keys beyond the cap are neither read nor cleared, so this one keeps its value.
    EXPECT_EQ(stored("SubPad64"), PlistValue("bb"));
}
