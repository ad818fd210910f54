// The photo grid as the Favorites tab: the one-time offer to import the
// Phone app's favourites, the clear-all sheet, what the tab does when it
// leaves the screen, and the tab in its navigation and tab bar stack through
// the pickers, the screen against the store after every outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FacedeckViewController.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"
#include "frontend/OnScreen.h"
#include "frontend/ScreenPrompts.h"
#include "plugin/FavouritesFixture.h"
#include "runtime/Messaging.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

namespace {

constexpr const char* kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";
constexpr const char* kPhoneFavorites = FacedeckViewController::kPhoneFavoritesPath;
// Compared letter for letter with the alert's title, the blank before the question mark included.
// If the two differ, appear() leaves the alert unanswered and its last check fails.
constexpr const char* kQuestion = "Would you like to import your Favorites to Facedeck ?";
// Button positions on the import question, as tapButton takes them.
constexpr long kYes = 0;
constexpr long kNo = 1;

// Drives the grid without a window: appear() and disappear() send it the appearance transitions by
// hand, and the loop's clock stands in for waiting. The tab in grid lives on between calls, so a
// test that wants a fresh start of the tab sets grid to null first. What the tab did is then read
// from the slots, the preferences file and the two records appear() keeps.
class FacedeckTest : public FavouritesTest {
protected:
    void SetUp() override {
        FavouritesTest::SetUp();
        // Fifteen people, every third without a photo.
        std::vector<SampleContact> contacts;
        // Indexes 2, 5, 8, 11 and 14 get no photo; index 0 gets the number 555-0110. With fifteen
        // people for twelve slots, the import test also covers a list that is too long.
        for (int i = 0; i < 15; ++i)
            contacts.push_back({"Person", std::to_string(i), "", {{"555-01" + std::to_string(10 + i), "_$!<Mobile>!$_"}},
                                {}, i % 3 == 2 ? std::string() : SampleDevice::photo(i + 1)});
        ids = writeContacts(contacts);
        ASSERT_EQ(ids.size(), 15u);
        // Two slots already filled.
        ASSERT_TRUE(AvatarsStore::write(root.path(), {{1, ids[0], 13, 0}, {7, ids[5], Person::kAddressBookImageId, 0}},
                                        {}));
    }

    void TearDown() override {
        // The tab goes first, while what the base fixture set up is still there.
        grid = nullptr;
        FavouritesTest::TearDown();
    }

    // The Phone app's favourites file listing these record ids, phone 0 each.
    void writePhoneFavorites(const std::vector<int>& records) {
        PlistArray favorites;
        // The order of the records is the order of the slots on import. Name and Value are the
        // same in each entry, so the contact can be told only by its record id.
        for (int record : records)
            favorites.push_back(PlistValue(PlistDictionary{{"ABUid", PlistValue(static_cast<int64_t>(record))},
                                                           {"ABIdentifier", PlistValue(int64_t{0})},
                                                           {"Name", PlistValue("someone")},
                                                           {"Value", PlistValue("555")}}));
        ASSERT_TRUE(PropertyList::writeFile(kPhoneFavorites, PlistValue(favorites), PropertyList::Format::Binary));
    }

    // The tab comes on screen, then the loop runs `seconds`; `answer` is
    // tapped on the import question when it comes.
    void appear(double seconds, std::optional<long> answer) {
        // An existing tab is shown again; only a null grid makes a new one.
        if (!grid) {
            grid = makeViewController<FacedeckViewController>();
            ASSERT_TRUE(grid);
            grid->setIsPortrait(true);
        }
        // Both start afresh, so they tell of this appearance only and not of an earlier one.
        asked = 0;
        markBeforeQuestion.clear();
        if (answer) {
            // Set before the tab appears and due 0.01 seconds after the question, so the question
            // is up when the timer fires. If the loop stops short of that, the timer stays pending
            // and answers during a later advance.
            loop().scheduleTimer(FacedeckViewController::kFirstAppearanceDelay + 0.01, 0, nullptr, [this, answer] {
                for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
                    if (alert->title() != kQuestion)
                        continue;
                    ++asked;
                    // Read before the tap, while the question is still open; read afterwards, it
                    // could not show whether the mark was written before or after the answer.
                    markBeforeQuestion = appearedMark();
                    EXPECT_TRUE(alert->tapButton(*answer));
                }
            });
        }
        // Begin and end belong together: the pair takes the tab through both halves of coming on
        // screen, will appear and did appear.
        grid->beginAppearanceTransition(true, false);
        grid->endAppearanceTransition();
        loop().advance(seconds);
        // Also the check for tests that pass no answer: a question that comes unexpectedly stays
        // open and fails here.
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }

    void disappear() {
        grid->beginAppearanceTransition(false, false);
        grid->endAppearanceTransition();
    }

    // The preferences file's "FacedeckAppeared"; "<none>" without one.
    static std::string appearedMark() {
        std::optional<PlistValue> file = PropertyList::readFile(kPreferences);
        const std::string* mark = file ? (*file)[FacedeckViewController::kAppearedKey].string() : nullptr;
        return mark ? *mark : "<none>";
    }

    std::vector<int> ids;
    // Null until a test needs the tab; set back to null to have the next appear() build another.
    Ref<FacedeckViewController> grid;
    // Import questions answered since the last call of appear(); 0 means that none was up when the
    // timer looked.
    int asked = 0;
    std::string markBeforeQuestion;
};

TEST_F(FacedeckTest, TheImportIsOfferedOnceAndMarkedBeforeTheQuestion) {
    writePhoneFavorites({ids[0], ids[1]});
    const std::vector<SlotRow> before = slotRows();
    appear(0.99, kNo);
    EXPECT_EQ(asked, 0);  // not before a second has passed
    // 0.99 and 0.1 make 1.09 seconds, past both the question and the timer that answers it, which
    // was left pending by the first call.
    loop().advance(0.1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(markBeforeQuestion, "NO");  // written before the question
    EXPECT_EQ(appearedMark(), "NO");
    EXPECT_EQ(slotRows(), before);  // "No" leaves the slots alone

    // Later appearances of the same tab, and a tab made anew (the Phone app
    // started again), never ask again.
    disappear();
    appear(2, kNo);
    EXPECT_EQ(asked, 0);
    // Nothing the old tab remembered is left, so only the mark on file can hold the question back.
    grid = nullptr;
    appear(2, kNo);
    EXPECT_EQ(asked, 0);
}

TEST_F(FacedeckTest, YesFillsSlotIFromFavouriteIKeepingTheGapOfAContactThatIsGone) {
    std::vector<int> records(ids.begin(), ids.end());
    records[4] = 9999;  // deleted since
    writePhoneFavorites(records);
    appear(1.5, kYes);
    ASSERT_EQ(asked, 1);
    std::vector<SlotRow> expected;
    // Fifteen favourites meet twelve slots: entries 12 to 14 are dropped. The two slots filled by
    // the fixture are overwritten too, so slot 1 goes from ids[0] with avatar 13 to ids[1] with
    // the address book's picture.
    for (int slot = 0; slot < 12; ++slot) {
        // The missing contact leaves slot 4 without a row, and favourite 5 still lands in slot 5
        // instead of moving up.
        if (slot == 4)
            continue;
        // Own photo: the address book's picture; none: the imported picture.
        const int avatar = slot % 3 == 2 ? Person::kImportedAvatarId : Person::kAddressBookImageId;
        expected.push_back({slot, ids[static_cast<size_t>(slot)], avatar, 0});
    }
    EXPECT_EQ(slotRows(), expected);

    // The tiles are built again from the imported slots.
    const std::vector<Ref<FaceView>>& tiles = grid->faceViews();
    ASSERT_EQ(tiles.size(), 12u);
    // An empty tile still has a person, with the record id -1.
    EXPECT_EQ(tiles[4]->thePerson()->recordId(), -1);
    EXPECT_EQ(tiles[2]->thePerson()->recordId(), ids[2]);
    // Person 2 has no photo, so its tile must show the imported picture itself; the pixels are
    // compared because the avatar's number in the store would not prove what is drawn.
    EXPECT_EQ(pixelsOf(tiles[2]->thePerson()->faceImage()), avatarPixels("importedAvatar.png"));
    EXPECT_TRUE(tiles[0]->thePerson()->faceImage());
}

TEST_F(FacedeckTest, YesWithoutAReadablePhoneFavouritesListLeavesTheSlots) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
    };
    const std::vector<Case> cases = {
        {"no file", ""},
        {"not a property list", "not a list"},
        {"a dictionary", PropertyList::serialize(PlistValue(PlistDictionary{{"ABUid", PlistValue(int64_t{1})}}),
                                                 PropertyList::Format::Xml)},
    };
    // Taken once ahead of the cases, so a slot changed by one case would show up in the later ones
    // as well.
    const std::vector<SlotRow> before = slotRows();
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the mark the question comes again, which each case needs in order to answer Yes.
        std::filesystem::remove(root.host(kPreferences));
        std::filesystem::remove(root.host(kPhoneFavorites));
        if (!c.bytes.empty()) {
            ASSERT_TRUE(root.write(kPhoneFavorites, c.bytes));
        }
        grid = nullptr;
        appear(1.5, kYes);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(slotRows(), before);
    }
}

TEST_F(FacedeckTest, APreferencesFileThatCannotBeReadCountsAsEmptyAndIsKeptBesideTheNewOne) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
    };
    const std::vector<Case> cases = {
        {"missing", ""},
        {"not a property list", "not a property list"},
        {"a list", PropertyList::serialize(PlistValue(PlistArray{PlistValue("x")}), PropertyList::Format::Xml)},
    };
    // Where the unreadable file is expected to be kept: the same path with a suffix.
    const std::string aside = std::string(kPreferences) + ".unreadable";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root.host(kPreferences));
        // Otherwise a file set aside in one case could pass for the result of the next.
        std::filesystem::remove(root.host(aside));
        if (!c.bytes.empty()) {
            ASSERT_TRUE(root.write(kPreferences, c.bytes));
        }
        grid = nullptr;
        appear(1.5, kNo);
        EXPECT_EQ(asked, 1);  // offered: such a file counts as empty
        EXPECT_EQ(markBeforeQuestion, "NO");
        // The mark alone, in a new file; the old bytes beside it.
        std::optional<PlistValue> made = PropertyList::readFile(kPreferences);
        ASSERT_TRUE(made && made->dictionary());
        // The whole dictionary is compared, so anything carried over from the unreadable file
        // would fail too.
        EXPECT_TRUE(*made->dictionary() == (PlistDictionary{{"FacedeckAppeared", PlistValue("NO")}}));
        if (!c.bytes.empty()) {
            EXPECT_EQ(root.read(aside), c.bytes);
        } else {
            // With no file to begin with, nothing may be set aside.
            EXPECT_FALSE(std::filesystem::exists(root.host(aside)));
        }
        // Offered once: the next start of the tab reads the new file.
        grid = nullptr;
        appear(1.5, kNo);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(FacedeckTest, TheClearButtonAsksAndOnlyTheDestructiveButtonEmptiesEverySlot) {
    // With the mark already on file the import question stays away, and the sheet is the only
    // thing asking.
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(PlistDictionary{{"FacedeckAppeared", PlistValue("NO")}}),
                                        PropertyList::Format::Binary));
    appear(1.5, std::nullopt);
    const std::vector<SlotRow> before = slotRows();
    ASSERT_FALSE(before.empty());
    UIBarButtonItem* clear = grid->navigationItem()->rightBarButtonItem();
    ASSERT_NE(clear, nullptr);

    ASSERT_TRUE(clear->sendAction());
    UIActionSheet* sheet = onlySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_TRUE(sheet->tapButton(sheet->cancelButtonIndex()));
    // Cancel must leave the slots as they were, or the emptied slots further down would prove
    // nothing about the destructive button.
    EXPECT_EQ(slotRows(), before);

    ASSERT_TRUE(clear->sendAction());
    // Each press brings up a new sheet, so the pointer is fetched again; the first one belongs to
    // a sheet already answered.
    sheet = onlySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->tapButton(sheet->destructiveButtonIndex()));
    EXPECT_TRUE(slotRows().empty());
    // The tiles on show must follow the store at once, without the tab appearing again.
    for (const Ref<FaceView>& tile : grid->faceViews())
        EXPECT_EQ(tile->thePerson()->recordId(), -1);
    // The tab must let go of its sheet once it is answered.
    EXPECT_EQ(grid->clearSheet(), nullptr);
}

TEST_F(FacedeckTest, LeavingTheScreenDropsTheViewAndTheStore) {
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(PlistDictionary{{"FacedeckAppeared", PlistValue("NO")}}),
                                        PropertyList::Format::Binary));
    appear(0.5, std::nullopt);
    ASSERT_TRUE(grid->isViewLoaded());
    // Makes sure there is a store to drop; without one, the check after disappear() would pass for
    // nothing.
    ASSERT_TRUE(DataService::hasInstance());
    disappear();
    EXPECT_FALSE(grid->isViewLoaded());
    EXPECT_FALSE(DataService::hasInstance());
    appear(0.5, std::nullopt);  // built again
    EXPECT_TRUE(grid->isViewLoaded());
    EXPECT_EQ(grid->faceViews().size(), 12u);
}

// The grid as the Phone app holds it: the root of the Favorites tab's
// navigation stack, in a tab bar, in the key window.
class FavoritesTabTest : public FacedeckTest {
protected:
    void SetUp() override {
        FacedeckTest::SetUp();
        ASSERT_TRUE(PropertyList::writeFile(kPreferences,
                                            PlistValue(PlistDictionary{{"FacedeckAppeared", PlistValue("NO")}}),
                                            PropertyList::Format::Binary));
    }

    // Also needed when a test stops at a failed assertion: the window and its controllers go
    // before the base fixture is taken down.
    void TearDown() override {
        closeTab();
        FacedeckTest::TearDown();
    }

    // Expects the databases to be in place already, since the tab reads its slots as it comes on
    // screen. The second, plain controller only gives the bar another tab.
    void openTab() {
        grid = makeViewController<FacedeckViewController>();
        ASSERT_TRUE(grid);
        grid->setIsPortrait(true);
        Ref<UINavigationController> favorites = makeViewController<UINavigationController>();
        ASSERT_TRUE(favorites->initWithRootViewController(grid));
        tabs = makeViewController<UITabBarController>();
        tabs->setViewControllers({favorites, makeViewController<UIViewController>()}, false);
        window = makeView<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        loop().advance(1);
    }

    // May be called twice, as the version test does at the end of each round and TearDown() again;
    // the second call finds no window and has nothing to detach. The root controller is taken off
    // before the window is let go, and the loop then runs what is still queued.
    void closeTab() {
        // A question a test leaves open goes unanswered, as at a script's end.
        UIAlertView::removeAllForTesting();
        UIActionSheet::removeAllForTesting();
        if (window)
            window->setRootViewController(nullptr);
        window = nullptr;
        tabs = nullptr;
        grid = nullptr;
        loop().runUntilIdle();
    }

    // The contact of each slot as the tab shows it, by slot (-1 for an empty
    // tile); nothing when the grid is not on screen.
    std::vector<int> onScreen() const {
        std::vector<int> shown;
        UIView* view = grid ? grid->viewIfLoaded() : nullptr;
        // While a picker covers the tab, its view may be unloaded or out of the window, and the
        // list stays empty.
        if (!view || UIWindow::windowOfView(view) != window.get())
            return shown;
        const CGRect screen = window->bounds();
        // A tile counts only if it sits directly in the grid's view, is on show and has its centre
        // inside the window. One that fails is left out, not given as -1, so the list falls short
        // of twelve and cannot equal stored().
        for (const Ref<FaceView>& tile : grid->faceViews())
            if (tile->superview().get() == view && OnScreen::isOnShow(tile.get()) &&
                CGRectContainsPoint(screen, OnScreen::centerInWindow(tile.get())))
                shown.push_back(tile->thePerson() ? tile->thePerson()->recordId() : -1);
        return shown;
    }

    // The contact of each slot as Userinfo.db holds it.
    std::vector<int> stored() {
        // Slots without a row stay -1. The fixture's two rows give ids[0] at 1, ids[5] at 7 and -1
        // in the other ten places.
        std::vector<int> slots(12, -1);
        for (const SlotRow& row : slotRows())
            if (row.id >= 0 && row.id < 12)
                slots[static_cast<std::size_t>(row.id)] = row.contact;
        return slots;
    }

    // The tile is looked up on each call, so the point is right even after the tiles were built
    // again.
    CGPoint tileInWindow(int k) const {
        return OnScreen::centerInWindow(grid->faceViews()[static_cast<std::size_t>(k)].get());
    }

    // The row of the topmost list (the people picker's, the pictures).
    long rowOf(const std::string& text) const {
        std::vector<ScreenPrompts::Prompt> prompts = ScreenPrompts::visible(window.get());
        if (prompts.empty())
            return -1;
        const std::vector<std::string>& rows = prompts.back().rows;
        auto it = std::find(rows.begin(), rows.end(), text);
        return it == rows.end() ? -1 : static_cast<long>(it - rows.begin());
    }

    std::string topmostTitle() const {
        std::vector<ScreenPrompts::Prompt> prompts = ScreenPrompts::visible(window.get());
        return prompts.empty() ? "" : prompts.back().title;
    }

    Ref<UIWindow> window;
    Ref<UITabBarController> tabs;
};

TEST_F(FavoritesTabTest, AfterEveryPickerOutcomeTheTabShowsWhatTheStoreHolds) {
    enum class Step { kAssign, kCancelPeople, kCancelPicturesThenPeople, kRemove };
    struct Outcome {
        const char* name;
        Step step;
        int slot;
        int contact;  // the contact the slot holds afterwards, index into ids; -1 for none
    };
    // The outcomes run one after another on the same store. The cancelled ones aim at empty slots,
    // so -1 afterwards means nothing was written; the removal takes slot 1, which starts out
    // filled.
    const Outcome outcomes[] = {
        {"assign", Step::kAssign, 3, 2},
        {"cancel at the people picker", Step::kCancelPeople, 4, -1},
        {"cancel at the pictures, then at the people picker", Step::kCancelPicturesThenPeople, 5, -1},
        {"remove", Step::kRemove, 1, -1},
    };
    for (const char* version : {"6.1", "4.3.3"}) {
        SCOPED_TRACE(version);
        UIDevice::currentDevice()->setSystemVersion(version);
        // The running store is ended before its databases are replaced. The second round needs
        // fresh ones, since the first leaves slot 3 filled and slot 1 empty.
        DataService::endInstance();
        ASSERT_TRUE(AvatarsStore::placeDatabases(root.path()));
        ASSERT_TRUE(AvatarsStore::write(root.path(), {{1, ids[0], 13, 0}, {7, ids[5], Person::kAddressBookImageId, 0}},
                                        {}));
        openTab();
        ASSERT_EQ(onScreen().size(), 12u);
        EXPECT_EQ(onScreen(), stored());
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(o.name);
            TouchScreen screen(window.get());
            if (o.step == Step::kRemove) {
                Ref<UITouch> finger = screen.touchDown(tileInWindow(o.slot));
                // Holding the finger down for 1.6 seconds brings up the badge that removes a
                // favourite; a short tap would open the people picker instead.
                loop().advance(1.6);
                screen.touchUp(finger.get());
                screen.tap(tileInWindow(o.slot));  // the badge covers the tile
                ASSERT_EQ(alertTitles(), std::vector<std::string>{"Remove favorite"});
                EXPECT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(1));
            } else {
                screen.tap(tileInWindow(o.slot));
                ASSERT_EQ(topmostTitle(), "All Contacts");
                if (o.step == Step::kCancelPeople) {
                    ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));
                } else {
                    // Found by its text, so the test does not depend on how the list is sorted.
                    ASSERT_TRUE(ScreenPrompts::pickRow(rowOf("Person 2"), window.get()));
                    ASSERT_EQ(topmostTitle(), "Select a picture");
                    if (o.step == Step::kAssign) {
                        ASSERT_TRUE(ScreenPrompts::pickRow(0, window.get()));
                    } else {
                        ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));  // the pictures' own Cancel
                        // Cancelling the pictures leads back to the people picker and not to the
                        // grid, hence the second Cancel.
                        ASSERT_EQ(topmostTitle(), "All Contacts");
                        ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));
                    }
                }
            }
            // Gives the pickers time to leave and the tab time to come back before screen and
            // store are compared.
            loop().advance(1.5);
            EXPECT_EQ(ScreenPrompts::questionCount(window.get()), 0u);
            // Both checks are needed: this one proves that the store has the right contact, the
            // one below that the screen agrees with it for the other slots too.
            EXPECT_EQ(stored()[static_cast<std::size_t>(o.slot)],
                      o.contact < 0 ? -1 : ids[static_cast<std::size_t>(o.contact)]);
            EXPECT_EQ(onScreen(), stored());
        }
        // The next round must build its tab under the other system version.
        closeTab();
    }
}

TEST_F(FavoritesTabTest, AFailedSlotWriteShowsWhatTheStoreHolds) {
    NSLogCapture log;
    openTab();
    TouchScreen screen(window.get());
    screen.tap(tileInWindow(3));
    ASSERT_EQ(topmostTitle(), "All Contacts");
    // The tab let its store go as the picker came; the next one finds the
    // database emptied to zero bytes, which takes no write.
    ASSERT_FALSE(DataService::hasInstance());
    ASSERT_TRUE(root.write(AvatarsStore::kUserinfoPath, ""));
    ASSERT_TRUE(ScreenPrompts::pickRow(rowOf("Person 2"), window.get()));
    ASSERT_TRUE(ScreenPrompts::pickRow(0, window.get()));
    loop().advance(1.5);
    // The two slots filled by the fixture are gone as well, since the whole file was emptied.
    EXPECT_EQ(stored(), std::vector<int>(12, -1));
    // Slot 3 must show an empty tile and not the person just picked, whose write failed.
    EXPECT_EQ(onScreen(), stored());
}

TEST_F(FacedeckTest, ItAnswersThePhoneAppsTabQuestions) {
    grid = makeViewController<FacedeckViewController>();
    Class& cls = grid->getClass();
    // Sent by selector name, as the host app would, so a method renamed in the class fails here
    // although everything still compiles.
    EXPECT_TRUE(sendClass<bool>(&cls, "requiresNavigationControllerContainer"));
    EXPECT_EQ(sendClass<int>(&cls, "viewType"), 2);
    EXPECT_TRUE(send<bool>(grid.get(), "shouldSnapshot"));
    EXPECT_EQ(send<UIView*>(grid.get(), "contentView"), grid->view());
    // These two give nothing back to check; the test only shows that the tab takes the messages,
    // the second one with a null argument.
    send<void>(grid.get(), "viewWillBeDisplayed");
    send<void>(grid.get(), "viewWillBeDisplayedAfterPhoneCall:", static_cast<Object*>(nullptr));
    EXPECT_EQ(grid->title(), "Facedeck Favorites");  // the key, without the settings app's texts
}

}  // namespace
