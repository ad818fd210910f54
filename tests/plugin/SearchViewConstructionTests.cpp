/*
 * Builds a search view over a 320 by 480 parent and a separate keypad view, then checks its
 * frames, indicators, keypad decorations, result list, timers and teardown. Settings, pad files
 * and the address book have to be in place before construct(), which creates the view, runs the
 * loop until the contact index has loaded and then attaches the parent and the keypad. Tests that
 * need results switch search mode on, set searchText and run the search directly instead of
 * typing. Animations and key repeats move on when a test advances the loop's clock, so states can
 * be read before, during and after them.
 */
#include <unicode/unistr.h>

#include <filesystem>

#include "SearchViewFixture.h"
#include "UIPersonMatches.h"
#include "devicebuilder/DeviceDatabases.h"
#include "addressbookui/ABPersonViewController.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/ViewRenderer.h"

namespace {

class ConstructionTest : public SearchViewTest {
protected:
    // The keypad is not a subview of dialer unless a test adds it. That is why a test can expect
    // dialer to have no subviews once the search view is gone.
    Ref<UIView> dialer = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> keypad = makeView<UIView>(CGRectMake(0, 100, 320, 380));

    void SetUp() override {
        SearchViewTest::SetUp();
        // The installed data files: theme images and keypad languages.
        namespace fs = std::filesystem;
        // libraryPath is a path on the device; std::filesystem needs the matching path under the
        // temporary root.
        fs::path library = root.host(view->libraryPath);
        fs::create_directories(library);
        fs::copy(fs::path(VELQO_DATA_DIR) / "library", library, fs::copy_options::recursive);
        // The default padsPath does not name this folder, so the installed pads are read from here
        // only after usePadFiles().
        fs::copy(fs::path(VELQO_DATA_DIR) / "pads", library / "pads-installed", fs::copy_options::recursive);
    }

    // Call this before loadSettings() or construct(), since the view asks for the folder through
    // getPadsPath().
    void usePadFiles() { view->padsPath = view->libraryPath + "/pads-installed/"; }

    // An English pad and twenty contacts, "Joa" to "Jot", one number each.
    void writeTwentyContacts() {
        // The position in the list is the key: "jkl" is entry 5, so pressing 5 searches for J.
        writePad("en.plist", pad("en", {" ", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"}));
        std::vector<SampleContact> people;
        // The letter runs from 'a' to 'a' + 19 = 't'. Numbers go from 5550000 to 55500019, so the
        // last ten are one digit longer.
        for (int i = 0; i < 20; ++i)
            people.push_back({"Jo" + std::string(1, char('a' + i)), "", "", {{"555000" + std::to_string(i), ""}}, {}, ""});
        ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), people));
    }

    // Builds the view as the Phone app does and waits for its contact index.
    void construct(PlistDictionary settings, CGRect frame = CGRectMake(0, 0, 320, 80)) {
        // The settings must be set first: the view gets them through getMainSettingsDictionary(),
        // and the number of visible rows already decides which subviews exist after construction.
        view->settings = std::move(settings);
        // A failed ASSERT leaves just this helper, which is also why the helper returns void.
        ASSERT_TRUE(view->initWithFrame(frame));
        // The index is filled while the loop runs. Without this wait a search could start on an
        // incomplete index.
        loop().runUntil([&] { return !view->peopleArray->reloadingData(); });
        view->setParentView(dialer.get());
        view->setPadView(keypad.get());
    }

    // Detaches the view while dialer and keypad still exist. The check is needed because a test
    // may already have released the view.
    void TearDown() override {
        if (view) {
            view->setParentView(nullptr);
            view->setPadView(nullptr);
        }
        // Comes last because the base class drops the view, which the lines above still use.
        SearchViewTest::TearDown();
    }

    // A null pointer or another kind of view gives a marker text, so a comparison fails with a
    // readable message instead of crashing.
    std::string labelText(UIView* v) {
        auto* label = dynamic_cast<UILabel*>(v);
        return label ? label->text() : "<not a label>";
    }
};

TEST_F(ConstructionTest, FramesOfTheViewAndItsParts) {
    construct({});
    // A new view starts hidden, moved up by its own height: 0 - 80 = -80.
    EXPECT_EQ(view->frame(), CGRectMake(0, -80, 320, 80));
    ASSERT_TRUE(view->searchTextField.get());
    EXPECT_EQ(view->searchTextField->frame(), CGRectMake(0, 0, 320, 22));
    ASSERT_TRUE(view->matchesTable.get());
    // The table starts one point below the field, 22 + 1 = 23, and takes the rest of the height:
    // 80 - 23 = 57.
    EXPECT_EQ(view->matchesTable->frame(), CGRectMake(0, 23, 320, 57));
    EXPECT_TRUE(view->matchesTable->isMultipleTouchEnabled());
    EXPECT_FALSE(view->progressView.get());  // two visible rows: no indicators
    EXPECT_FALSE(view->progressLabel.get());

    // The frames are read straight after the calls, without advancing the clock.
    view->show(false);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 80));
    view->hide(false);
    EXPECT_EQ(view->frame(), CGRectMake(0, -80, 320, 80));
}

TEST_F(ConstructionTest, OneVisibleRowMakesBothIndicators) {
    construct({{"NumberOfVisibleRows", PlistValue("1")}, {"ProgressDisplay", PlistValue("YES")}});
    ASSERT_TRUE(view->progressView.get());
    ASSERT_TRUE(view->progressLabel.get());
    // The bar begins where the 22-point field ends. The label sits on the bottom edge: 68 + 12 =
    // 80.
    EXPECT_EQ(view->progressView->frame(), CGRectMake(0, 22, 320, 9));
    EXPECT_EQ(view->progressLabel->frame(), CGRectMake(0, 68, 320, 12));
    const auto& children = view->subviews();
    EXPECT_EQ(children.back().get(), view->progressLabel.get());  // on top of everything
    // A higher index is drawn later, so the bar lies above the table but below the text field.
    long bar = view->getSubviewIndex(view->progressView.get(), view.get());
    EXPECT_LT(bar, view->getSubviewIndex(view->searchTextField.get(), view.get()));
    EXPECT_GT(bar, view->getSubviewIndex(view->matchesTable.get(), view.get()));
}

TEST_F(ConstructionTest, LastLanguageIsWrittenUntilItMatches) {
    using Saved = std::vector<std::pair<std::string, std::string>>;
    // The language in use here is English, so a stored "Hebrew" counts as a change and is
    // overwritten.
    construct({{"LastLanguage", PlistValue("Hebrew")}});
    EXPECT_TRUE(view->lastLanguageChanged);
    EXPECT_EQ(view->saved, (Saved{{"LastLanguage", "English"}}));

    // The next view reads what this one wrote: it matches, nothing is written.
    PlistDictionary stored = view->settings;
    // saveSettingsValue() in the fixture also updates settings, which is how the written value
    // reaches the copy used below.
    ASSERT_TRUE(stored["LastLanguage"] == PlistValue("English"));
    // An empty stored language counts as different too, so it leads to a write just as "Hebrew"
    // does.
    for (const char* previous : {"English", "", "Hebrew"}) {
        SCOPED_TRACE(previous);
        const bool matches = std::string(previous) == "English";
        // The old and the new view use the same dialer and keypad, so the old one is detached
        // before it is replaced.
        view->setParentView(nullptr);
        view->setPadView(nullptr);
        view = make<TestSearchView>();
        view->saved.clear();
        stored["LastLanguage"] = PlistValue(previous);
        construct(stored);
        EXPECT_EQ(view->lastLanguageChanged, !matches);
        EXPECT_EQ(view->saved, (matches ? Saved{} : Saved{{"LastLanguage", "English"}}));
    }
}

TEST_F(ConstructionTest, ShowAndHideSwitchDecorationsByTag) {
    construct({});
    // The lines below index the array, so a short one has to stop the test here. Entries 0 and 1
    // are the two texts that change places with the search mode.
    ASSERT_GE(view->padOverlayTextArray.size(), 10u);
    UIView* space = view->padOverlayTextArray[0].get();
    UIView* plus = view->padOverlayTextArray[1].get();
    EXPECT_EQ(labelText(space), "Space");
    EXPECT_EQ(labelText(plus), "+");
    // With search mode off the plus sign shows and "Space" is transparent; show() and hide() swap
    // the two.
    EXPECT_EQ(space->alpha(), 0);
    EXPECT_EQ(plus->alpha(), 1);
    EXPECT_EQ(labelText(view->activityTextView.get()), "Off");
    ASSERT_EQ(view->padButtonsArray.size(), 2u);

    view->show(true);
    // The alphas already have their final values although the clock has not moved; the slide
    // itself lasts 0.16 seconds.
    EXPECT_EQ(space->alpha(), 1);
    EXPECT_EQ(plus->alpha(), 0);
    EXPECT_EQ(labelText(view->activityTextView.get()), "On");
    for (const Ref<UIView>& button : view->padButtonsArray)
        EXPECT_EQ(button->alpha(), 1);
    Ref<UIViewAnimation> slide = UIViewAnimation::lastAnimationOf(view.get());
    ASSERT_TRUE(slide);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.16);

    view->hide(false);
    EXPECT_EQ(space->alpha(), 0);
    EXPECT_EQ(plus->alpha(), 1);
    EXPECT_EQ(labelText(view->activityTextView.get()), "Off");
    for (const Ref<UIView>& button : view->padButtonsArray)
        EXPECT_EQ(button->alpha(), 0);
}

TEST_F(ConstructionTest, NoIconsMeansNoDecorationsAtAll) {
    // The letters are asked for explicitly to prove that ShowIconsOnPad "NO" wins over them.
    construct({{"ShowIconsOnPad", PlistValue("NO")}, {"ShowLettersOnPad", PlistValue("YES")}});
    EXPECT_TRUE(view->padOverlayTextArray.empty());
    EXPECT_FALSE(view->activityImageView.get());
    EXPECT_TRUE(keypad->subviews().empty());
}

TEST_F(ConstructionTest, IconsWithoutLettersAreShiftedRight) {
    construct({{"ShowLettersOnPad", PlistValue("NO")}});
    ASSERT_TRUE(view->activityImageView.get());
    // Compares the centre, x plus half the width, so the check does not depend on how wide the
    // icon is.
    EXPECT_EQ(view->activityImageView->frame().origin.x + view->activityImageView->frame().size.width / 2, 269);
    EXPECT_TRUE(view->padOverlayTextArray.empty());
}

TEST_F(ConstructionTest, KeysShowTheDefaultAndTheSecondaryLetters) {
    usePadFiles();
    struct Case {
        const char* name;
        PlistDictionary settings;
        // The expected text of key 2, with the default pad's letters on the first line and the
        // secondary pad's on the second.
        std::string key2;
    };
    // Key 2 carries "abc" in English and dalet, he, vav in Hebrew, so swapping the two pads swaps
    // the lines. A sub-pad such as "ru" adds no line, and neither does a secondary pad equal to
    // the default.
    const std::vector<Case> cases = {
        {"English over Hebrew", {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("he")}},
         "abc\n\u05D3\u05D4\u05D5"},
        {"Hebrew over English", {{"DefaultPad", PlistValue("he")}, {"SecondaryPad", PlistValue("en")}},
         "\u05D3\u05D4\u05D5\nabc"},
        {"secondary equal to default", {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("en")}}, "abc"},
        {"sub-pads never reach the keys",
         {{"DefaultPad", PlistValue("en")}, {"SubPadCount", PlistValue(1)}, {"SubPad0", PlistValue("ru")}},
         "abc"},
        {"second line off",
         {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("he")}, {"IncludeSubPadOnKeys", PlistValue("NO")}},
         "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->settings = c.settings;
        view->loadSettings();
        // Attaching the keypad again after loadSettings() gives labels made from this case's
        // settings, since the same view serves all cases.
        view->setPadView(keypad.get());
        ASSERT_GE(view->padOverlayTextArray.size(), 3u);
        EXPECT_EQ(labelText(view->padOverlayTextArray[2].get()), c.key2);
    }
}

TEST_F(ConstructionTest, ExpandingAndShrinkingTheResults) {
    writeTwentyContacts();
    // A height of 74 leaves 74 - 23 = 51 points for the table, which is three rows of 17.
    construct({{"NumberOfVisibleRows", PlistValue("3")}}, CGRectMake(0, 0, 320, 74));
    view->activateVelqoDialer(true, false);
    ASSERT_TRUE(view->isOn);
    // Sets the text and searches in one go; the results are there when the call returns, so the
    // loop need not run.
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    ASSERT_EQ(view->searchArray->size(), 20u);

    view->expandMatchesTableRect();
    EXPECT_TRUE(view->isMatchesTableExpanded());
    // The growth stops at 74 + 204.5 = 278.5 points, while twenty rows would take 340. The table
    // becomes as high as the view instead of staying 23 points shorter.
    EXPECT_EQ(view->frame().size.height, 74 + 204.5);  // not 20 rows of 17
    EXPECT_EQ(view->matchesTable->frame().size.height, 74 + 204.5);
    // The same overlay entry is reused: it reads "Shrink" while expanded and "Space" again after
    // the reset.
    EXPECT_EQ(labelText(view->padOverlayTextArray[0].get()), "Shrink");

    view->moveDownInList();
    EXPECT_EQ(view->matchesTable->indexPathForSelectedRow()->row(), 1);

    view->resetMatchesTableRect();
    EXPECT_FALSE(view->isMatchesTableExpanded());
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 74));
    EXPECT_EQ(view->matchesTable->frame(), CGRectMake(0, 23, 320, 51));
    EXPECT_EQ(labelText(view->padOverlayTextArray[0].get()), "Space");
}

TEST_F(ConstructionTest, TheCardOfAResultAsksTheViewBeforeCalling) {
    writePad("en.plist", pad("en", {" ", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"}));
    ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), {{"Jo", "", "", {{"5550001", ""}}, {}, ""}}));
    construct({});
    view->activateVelqoDialer(true, false);
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    ASSERT_EQ(view->searchArray->size(), 1u);

    // The application object is shared between tests, so URLs opened earlier must be cleared
    // before the exact list is compared.
    UIApplication::sharedApplication()->resetForTesting();
    view->showPersonDetails(view->searchArray->at(0));
    ASSERT_TRUE(view->personViewController);
    auto* card = dynamic_cast<ABPersonViewController*>(view->personViewController->topViewController());
    ASSERT_NE(card, nullptr);
    // The cast gives the address of the delegate base within the view, which is the pointer type
    // the card returns.
    EXPECT_EQ(card->personViewDelegate(), static_cast<ABPersonViewControllerDelegate*>(view.get()));
    EXPECT_TRUE(card->selectValue(kABPersonPhoneProperty, 0));
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:5550001"});
}

TEST_F(ConstructionTest, AFinishedTableAnimationShowsTheSelectionInTheMiddle) {
    writeTwentyContacts();
    construct({{"NumberOfVisibleRows", PlistValue("3")}}, CGRectMake(0, 0, 320, 74));
    view->activateVelqoDialer(true, false);
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    ASSERT_EQ(view->searchArray->size(), 20u);
    // Row 10 lies outside the three visible rows. Selecting it with no scroll position leaves the
    // offset alone, so a later change can come only from the callback.
    Ref<NSIndexPath> tenth = NSIndexPath::indexPathForRow(10, 0);
    view->matchesTable->selectRowAtIndexPath(tenth.get(), false, UITableViewScrollPositionNone);
    const CGPoint before = view->matchesTable->contentOffset();

    view->matchesTableAnimationFinished("", std::nullopt, nullptr);  // no flag: nothing
    EXPECT_EQ(view->matchesTable->contentOffset(), before);
    // A flag of false still counts as a flag: what matters is that one is present, not its value.
    view->matchesTableAnimationFinished("", false, nullptr);
    EXPECT_EQ(view->matchesTable->indexPathForSelectedRow()->row(), 10);
    EXPECT_NE(view->matchesTable->contentOffset(), before);
}

TEST_F(ConstructionTest, ADeleteThatShrinksTheTableDeletesNothing) {
    writeTwentyContacts();
    // The search runs although the mode is off, and the twenty matches stay below the limit of 30,
    // so the results may switch the mode on.
    construct({{"NumberOfVisibleRows", PlistValue("3")},
               {"SearchEvenWhenNotActive", PlistValue("YES")},
               {"SearchEvenWhenNotActiveShowAtMatchCount", PlistValue(30)}},
              CGRectMake(0, 0, 320, 74));
    ASSERT_FALSE(view->isOn);
    // Typed with search mode off: the digit reaches the number display too,
    // and the results switch search mode on by themselves.
    ASSERT_TRUE(view->phonePadKeyDown("5"));
    loop().advance(0.1);
    (void)view->phonePadKeyUp("5");
    loop().advance(0.3);
    ASSERT_TRUE(view->isOn);
    // Tells the two ways of switching on apart: isOn is true here because of the results, not the
    // user.
    ASSERT_FALSE(view->isActivatedByUser);
    ASSERT_EQ(utf8(view->searchText), "J");

    view->expandMatchesTableRect();
    ASSERT_TRUE(view->isMatchesTableExpanded());
    (void)view->phonePadKeyDown("BACKSPACE");
    // The return value says whether the phone's own display handles the key. The first BACKSPACE
    // is used up by shrinking the table; the second finds it small and deletes.
    EXPECT_FALSE(view->phonePadKeyUp("BACKSPACE"));  // the display keeps its digit
    EXPECT_FALSE(view->isMatchesTableExpanded());
    EXPECT_EQ(utf8(view->searchText), "J");          // and the search its letter

    (void)view->phonePadKeyDown("BACKSPACE");
    EXPECT_TRUE(view->phonePadKeyUp("BACKSPACE"));   // both go
    EXPECT_EQ(utf8(view->searchText), "");
}

TEST_F(ConstructionTest, UpAndDownRepeatWhileHeld) {
    std::vector<SampleContact> people;
    // Six rows, 0 to 5, leave room below row 3, so the final check shows that the repeat stopped
    // and not that the list ended.
    for (int i = 0; i < 6; ++i)
        people.push_back({"Jo" + std::string(1, char('a' + i)), "", "", {{"555000" + std::to_string(i), ""}}, {}, ""});
    ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), people));
    construct({});
    view->activateVelqoDialer(true, false);
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    view->triggerMoveDownInList_keyDown();
    EXPECT_EQ(view->matchesTable->indexPathForSelectedRow()->row(), 1);
    // The press moved to row 1 at once. Repeats at 0.18 and 0.36 seconds lead to rows 2 and 3; the
    // extra 0.01 keeps the second one clear of rounding.
    loop().advance(0.18 * 2 + 0.01);
    EXPECT_EQ(view->matchesTable->indexPathForSelectedRow()->row(), 3);
    view->triggerMoveDownInList_keyUp();
    // A second would be long enough for five more repeats if the timer still ran.
    loop().advance(1);
    EXPECT_EQ(view->matchesTable->indexPathForSelectedRow()->row(), 3);
}

TEST_F(ConstructionTest, RendersTheDialerWithSearchModeOn) {
    std::vector<SampleContact> people = {{"Joan", "Miro", "", {{"5550001", "_$!<Mobile>!$_"}}, {}, ""},
                                         {"\xD7\x99\xD7\x95\xD7\xA1\xD7\x99", "", "", {{"5550002", ""}}, {}, ""}};
    ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), people));
    construct({});
    view->activateVelqoDialer(true, false);
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    // Black behind everything means the colour checked below must come from the search view.
    dialer->setBackgroundColor(UIColor::blackColor());
    std::string png = root.path() + "/dialer.png";
    ASSERT_TRUE(renderViewToPNG(dialer.get(), png, 1));
    Ref<UIImage> image = UIImage::imageWithData(root.read("/dialer.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(320, 480));
    // The search view's background colour fills its strip at the top.
    uint32_t pixel = image->pixelAt(300, 70);
    // The mask drops the alpha byte; 0x31, 0x4F and 0x73 are red, green and blue.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x314F73u);
}

TEST_F(ConstructionTest, ReleasedViewGoesAwayWithItsButtonsAndDecorations) {
    construct({});
    WeakRef<TestSearchView> weak(view.get());
    // The parent holds its subviews, so the view must leave it before the fixture's reference can
    // be the last one.
    view->removeFromSuperview();
    view = nullptr;  // the last owner lets go, as the library does
    loop().advance(1);  // animations under way hold it until they end
    EXPECT_FALSE(weak);
    EXPECT_TRUE(keypad->subviews().empty());   // its teardown took the decorations off
    EXPECT_TRUE(dialer->subviews().empty());   // and the arrow buttons
}

TEST_F(ConstructionTest, FirstAppearanceShowsTheHelpBubbleAndLaterOnesSwitchOn) {
    // With the keypad inside dialer, finding the bubble as the last subview shows that it lies
    // above the keypad too.
    dialer->addSubview(keypad);
    construct({});  // no stored language: a first installation
    view->dialerControllerNowVisible();
    EXPECT_FALSE(view->isOn);  // not on the first appearance after a change
    EXPECT_EQ(dialer->subviews().back()->className(), "UIBubbleView");
    // This stored flag keeps the bubble from being made again on the next appearance.
    EXPECT_EQ(view->settings["ActivateBubbleShown"], PlistValue("YES"));
    view->dialerControllerNowHidden();
    // Counted after hiding, so it includes whatever the first appearance left behind.
    size_t views = dialer->subviews().size();
    view->dialerControllerNowVisible();
    EXPECT_TRUE(view->isOn);  // "ActivateOnStartup" now that the language is the same
    EXPECT_EQ(dialer->subviews().size(), views);  // no second bubble
}

}  // namespace
