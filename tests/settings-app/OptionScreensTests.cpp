// The Visible Rows and SMS Characters screens: radio groups, the delayed
// reload, the back button's title and the number picker in its sheet.

#include "SettingsAppFixture.h"
#include "UICustomizeView.h"
#include "UISMSOptionsView.h"
#include "UIVisibleRowsView.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIPickerView.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

using OptionScreensTest = SettingsAppTest;

namespace {

// Collects the accessory of each row in row order, so a radio group compares as one vector:
// {kNone, kCheck, kNone} means that the middle row, and no other, is chosen.
std::vector<UITableViewCellAccessoryType> checks(UITableViewController* screen, long section) {
    std::vector<UITableViewCellAccessoryType> marks;
    UITableView* table = screen->tableView();
    for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, section);
        marks.push_back(table->cellForRowAtIndexPath(path.get())->accessoryType());
    }
    return marks;
}

constexpr auto kCheck = UITableViewCellAccessoryCheckmark;
constexpr auto kNone = UITableViewCellAccessoryNone;

}  // namespace

TEST_F(OptionScreensTest, VisibleRowsRadioGroupsAndTheirDelayedReload) {
    Ref<UIVisibleRowsView> screen = makeViewController<UIVisibleRowsView>();
    // Empty store: the status group shows its default choice without storing it.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().objectForKey("TextProgressDisplay").isNone());
    SettingsAppTest::fullTable(screen.get());
    EXPECT_EQ(checks(screen.get(), 0), (std::vector{kNone, kCheck, kNone}));
    EXPECT_EQ(checks(screen.get(), 1), (std::vector{kNone, kCheck, kNone}));
    // The second section holds the status choices. It is inactive at the default row count, and
    // the taps below show it active for one visible row and inactive again for three.
    EXPECT_FALSE(screen->isSecondSectionEnabled());

    // Inactive status rows ignore taps entirely.
    tap(screen.get(), 1, 2);
    EXPECT_FALSE(delegate->isNeedRestart());
    EXPECT_EQ(checks(screen.get(), 1), (std::vector{kNone, kCheck, kNone}));

    tap(screen.get(), 0, 0);
    EXPECT_EQ(pref("NumberOfVisibleRows"), PlistValue("1"));
    EXPECT_TRUE(delegate->isNeedRestart());
    EXPECT_TRUE(screen->isSecondSectionEnabled());
    Ref<NSIndexPath> status = NSIndexPath::indexPathForRow(0, 1);
    // Black text within 0.2 seconds.
    loop().advance(0.2);
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath(status.get())->textLabel()->textColor()->red(), 0);

    // The same tap that was ignored above now counts, because the section has become active.
    tap(screen.get(), 1, 2);
    const std::vector<PlistValue> radio = {
        NSUserDefaults::standardUserDefaults().objectForKey("NoProgressDisplay"),
        NSUserDefaults::standardUserDefaults().objectForKey("TextProgressDisplay"),
        NSUserDefaults::standardUserDefaults().objectForKey("ProgressDisplay")};
    // The three keys together form one radio value: choosing row 2 writes "YES" to its own key and
    // "NO" to the other two. They are strings, not booleans, and the comparison depends on that.
    EXPECT_EQ(radio, (std::vector<PlistValue>{"NO", "NO", "YES"}));

    tap(screen.get(), 0, 2);
    EXPECT_EQ(pref("NumberOfVisibleRows"), PlistValue("3"));
    EXPECT_FALSE(screen->isSecondSectionEnabled());
    // Going to three rows turns the status section off but leaves its stored choice alone.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("ProgressDisplay"), PlistValue("YES"));
}

TEST_F(OptionScreensTest, TheVisibleRowsScreensBackButtonShowsSearchOptions) {
    installPlugin();
    ASSERT_TRUE(launch());
    tap(mainScreen(), 1, 0);
    auto* search = top<UICustomizeView>();
    ASSERT_NE(search, nullptr);
    tap(search, 0, 0);
    ASSERT_NE(top<UIVisibleRowsView>(), nullptr);
    loop().runUntilIdle();

    // The view is found by tag and held in a Ref, which keeps it alive while the plain pointer
    // from the cast is in use.
    Ref<UIView> found = delegate->nav()->navigationBar()->viewWithTag(UINavigationController::kBackButtonTag);
    auto* back = dynamic_cast<UIButton*>(found.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), "Search Options");
    // The picture shows its white letters.
    Ref<UIImage> picture = renderViewToImage(delegate->window());
    ASSERT_TRUE(picture);
    // A null target converts to window coordinates. The picture is drawn from the window, so the
    // result can serve directly as a pixel position, with one pixel to a point.
    const CGPoint corner = back->convertPointToView(back->bounds().origin, nullptr);
    int letters = 0;
    // The insets, 4 at the top, bottom and right and 10 at the left, leave the button's edges out,
    // so that a bright border is not counted as lettering.
    for (int y = static_cast<int>(corner.y) + 4; y < static_cast<int>(corner.y + back->bounds().size.height) - 4; ++y)
        for (int x = static_cast<int>(corner.x) + 10; x < static_cast<int>(corner.x + back->bounds().size.width) - 4; ++x) {
            const std::uint32_t p = picture->pixelAt(x, y);
            // A pixel counts when red, green and blue are each above 225: 0xE2E2E2 (226) is
            // counted, 0xE1E1E1 (225) is not.
            letters += ((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225;
        }
    EXPECT_GT(letters, 60);
}

TEST_F(OptionScreensTest, RowCountOutsideTheChoicesChecksNothing) {
    // The store is filled before the screen is made, because making it is what repairs the status
    // group: with all three keys at "NO" nothing is chosen, and the text choice becomes "YES".
    // With the keys absent, as in the first test, nothing is written.
    writePrefs({{"NumberOfVisibleRows", PlistValue("7")}, {"NoProgressDisplay", PlistValue("NO")},
                {"TextProgressDisplay", PlistValue("NO")}, {"ProgressDisplay", PlistValue("NO")}});
    Ref<UIVisibleRowsView> screen = makeViewController<UIVisibleRowsView>();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("TextProgressDisplay"), PlistValue("YES"));
    fullTable(screen.get());
    // A count of 7 matches none of the three rows, and the screen does not fall back to the
    // default row.
    EXPECT_EQ(checks(screen.get(), 0), (std::vector{kNone, kNone, kNone}));
}

TEST_F(OptionScreensTest, SmsPickerShowsTheStoredNumberAndStoresTheChoice) {
    struct Case {
        const char* name;
        PlistValue stored;
        // Rows count from zero and characters from one, so a stored 120 is shown at row 119.
        long shownRow;  // -1: the default
    };
    // Numbers are held to 1 to 300: 9999 is shown as 300 (row 299), while -5 and text that is no
    // number are shown as 1 (row 0). With nothing stored the picker starts at 70 (row 69).
    const Case cases[] = {
        {"default", PlistValue(), 69},
        {"stored 120", PlistValue("120"), 119},
        {"too large", PlistValue("9999"), 299},
        {"not a number", PlistValue("many"), 0},
        {"negative", PlistValue(-5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecorders();
        PlistDictionary values;
        // The default case leaves the key out altogether instead of storing an empty value.
        if (!c.stored.isNone())
            values["SMSCharsUnicode"] = c.stored;
        writePrefs(values);
        Ref<UISMSOptionsView> screen = makeViewController<UISMSOptionsView>();
        tap(screen.get(), 0, 0);
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        auto* picker = dynamic_cast<UIPickerView*>(sheets[0]->viewWithTag(UISMSOptionsView::kPickerTag).get());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->selectedRowInComponent(0), c.shownRow);
        EXPECT_EQ(picker->numberOfRowsInComponent(0), 300);
        EXPECT_EQ(picker->titleForRow(0, 0), "1 Chars");
        EXPECT_EQ(picker->titleForRow(299, 0), "300 Chars");
        // Closing the sheet stores the row on show even when nobody has moved the picker. A bad
        // value is thereby replaced: 9999 becomes "300" and "many" becomes "1".
        ASSERT_TRUE(sheets[0]->tapButton(sheets[0]->cancelButtonIndex()));
        EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("SMSCharsUnicode"),
                  PlistValue(std::to_string(c.shownRow + 1)));
        EXPECT_TRUE(delegate->isNeedRestart());
    }
    Ref<UISMSOptionsView> screen = makeViewController<UISMSOptionsView>();
    tap(screen.get(), 0, 1);
    Ref<UIActionSheet> sheet = UIActionSheet::visibleSheets().at(0);
    auto* picker = dynamic_cast<UIPickerView*>(sheet->viewWithTag(UISMSOptionsView::kPickerTag).get());
    // The English limit has a key and a default of its own, 160 characters at row 159; the Unicode
    // values stored by the loop do not reach it.
    EXPECT_EQ(picker->selectedRowInComponent(0), 159);
    // Row 119 stands for 120 characters. The choice has to arrive both in the store and in the
    // label of the row that opened the sheet.
    ASSERT_TRUE(picker->pickRow(119, 0));
    ASSERT_TRUE(sheet->tapButton(0));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("SMSCharsEnglish"), PlistValue("120"));
    auto* value = dynamic_cast<UILabel*>(cell(screen.get(), 0, 1)->viewWithTag(UISMSOptionsView::kValueLabelTag).get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), "120");
}
