// The photo grid: its tiles and their places, the touch machine on the
// manual clock, the dial at the end of the zoom, the lock, the rebuild after
// a store change, the remove question, the avatar picker and the filling of
// a slot through both pickers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AvatarPickerNavigationConroller.h"
#include "AvatarView.h"
#include "FaceView.h"
#include "FacesViewController.h"
#include "foundation/Clock.h"
#include "foundation/NSLog.h"
#include "frontend/OnScreen.h"
#include "frontend/ScreenPrompts.h"
#include "plugin/FavouritesFixture.h"
#include "uikit/CALayer.h"
#include "uikit/CGContext.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

// Fills slots 0 and 1 and leaves the other ten of the grid's slots empty, which the tests use as
// their examples of assigned and empty tiles. No grid exists until a test calls show or makes its
// own, so a test can still change slots, screen or settings first.
class PhotoGridTest : public FavouritesTest {
protected:
    // Record identifiers in the order of the contacts written in SetUp: 0 is Anna with one phone,
    // 1 Bob with two, 2 Cleo with an e-mail address but no phone, 3 Dan with one phone and a
    // photo.
    std::vector<int> ids;
    Ref<FacesViewController> grid;

    void SetUp() override {
        FavouritesTest::SetUp();
        ids = writeContacts({
            {"Anna", "Berg", "", {{"030 111", "_$!<Mobile>!$_"}}, {}, ""},
            {"Bob", "Carter", "", {{"030 221", "_$!<Mobile>!$_"}, {"030 222", "_$!<Work>!$_"}}, {}, ""},
            {"Cleo", "Dunn", "", {}, {{"cleo@example.org", "_$!<Home>!$_"}}, ""},
            {"Dan", "Ek", "", {{"030 444", "_$!<Home>!$_"}}, {}, solidPng(0xff00ff00)},
        });
        // The identifiers are indexed right below, so a short list has to stop the set-up here; a
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(ids.size(), 4u);
        // Anna is stored with her phone 0, and Bob with phone 1, the second of his two.
        assign(0, ids[0], 0);
        assign(1, ids[1], 1);
        // Work queued by the two writes runs before a grid exists, and the recorded animations are
        // dropped, so lastAnimationOf later finds what the test itself caused.
        loop().runUntilIdle();
        UIViewAnimation::clearRecorded();
    }

    void TearDown() override {
        // The grid goes first, and the loop gets a turn to finish what its release leaves queued,
        // while the base fixture is still in place.
        grid = nullptr;
        loop().runUntilIdle();
        FavouritesTest::TearDown();
    }

    // A 4 by 4 picture of one colour as PNG data. Its 16 equal pixels make it easy to recognise
    // after it has gone through the address book and the avatar code.
    static std::string solidPng(std::uint32_t pixel) {
        Ref<UIImage> image = UIImage::imageWithPixels(4, 4, std::vector<std::uint32_t>(16, pixel));
        return UIImagePNGRepresentation(image.get());
    }

    // Looks the slot up afresh at each call and returns a borrowed pointer. AvatarPickerTest ends
    // the DataService instance in its set-up, so a pointer kept from before that must not be used.
    // k is not checked and has to be a valid slot.
    static Person* slot(int k) { return DataService::getInstance()->getAllPersons()[static_cast<std::size_t>(k)].get(); }

    // The contact and phone in the slot, showing a catalogue picture.
    static void assign(int k, int recordId, int phone) {
        // The phone identifier is stored without a check against the contact, which the test of a
        // failed dial relies on. A failed write marks the test as failed but returns from this
        // helper only, so the caller goes on.
        Person* person = slot(k);
        person->initFromAddressBook(recordId);
        person->setPhoneIdentifier(phone);
        person->setAvatarImageId(11);
        ASSERT_TRUE(person->persistToDb());
    }

    // A grid on screen: made, its view built and shown; the portrait grid
    // sized as the Favorites tab lays it out.
    void show(bool portrait) {
        grid = makeViewController<FacesViewController>();
        // The flag is set before the first call of view(), which builds the view, so that the
        // tiles are laid out for the right orientation.
        grid->setIsPortrait(portrait);
        ASSERT_TRUE(grid->view());
        // Gives a height of 411 on a screen 480 high and 499 on one 568 high.
        if (portrait)
            grid->view()->setFrame(CGRectMake(0, 0, 320, UIScreen::mainScreen()->bounds().size.height - 69));
        // No window or parent controller shows this grid, so the appearance calls are made by
        // hand; they bring the tiles in.
        grid->beginAppearanceTransition(true, false);
        grid->endAppearanceTransition();
    }

    // A borrowed pointer to the tile now in place k. A rebuild replaces the tiles, so a test that
    // compares tiles across one holds a Ref to the old tile.
    FaceView* tile(int k) const { return grid->faceViews()[static_cast<std::size_t>(k)].get(); }
    CGPoint middleOf(int k) const { return tile(k)->center(); }

    // Moves the time without running the timers that fall due, unlike loop().advance. This lets a
    // test lift a finger before the hold timer has had its turn. The cast relies on the fixture's
    // loop running on a ManualClock.
    void setClock(double seconds) { static_cast<ManualClock&>(loop().clock()).set(seconds); }

    // Null when nothing is presented or when the presented controller is of another kind, so it
    // also serves as the check that the people picker is up.
    ABPeoplePickerNavigationController* peoplePicker() const {
        return dynamic_cast<ABPeoplePickerNavigationController*>(grid->modalViewController());
    }
};

// --- Places -------------------------------------------------------------

TEST_F(PhotoGridTest, TilesSitOnTheGridOfEachLayoutAndScreen) {
    // Tiles in a row are 94 apart, 76 of width and 18 of gap, so the origin of the first tile
    // fixes the whole row. In portrait, each row also starts 18 further right than the one above.
    struct Case {
        const char* name;
        bool portrait;
        CGFloat screenHeight;
        std::vector<CGPoint> rowStarts;  // the origin of each row's first tile
        long perRow;
    } cases[] = {
        {"portrait", true, 480, {{2, 5}, {20, 95}, {38, 185}, {56, 275}}, 3},
        {"portrait, large screen", true, 568, {{2, 29}, {20, 131}, {38, 233}, {56, 335}}, 3},
        {"landscape", false, 480, {{13, 10}, {60, 107}, {107, 204}}, 4},
        {"landscape, large screen", false, 568, {{38, 10}, {100, 107}, {162, 204}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen has to be replaced before show, which takes the portrait height from it.
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, c.screenHeight), 2));
        show(c.portrait);
        ASSERT_EQ(grid->faceViews().size(), 12u);
        for (long k = 0; k < 12; ++k) {
            // In portrait tile 5 is in row 5 / 3 = 1 and column 5 % 3 = 2. That row starts at (20,
            // 95), so the tile is expected at x 20 + 2 * 94 = 208 and y 95.
            const CGPoint start = c.rowStarts[static_cast<std::size_t>(k / c.perRow)];
            const CGRect expected = CGRectMake(start.x + 94 * (k % c.perRow), start.y, 76, 94);
            EXPECT_TRUE(CGRectEqualToRect(tile(static_cast<int>(k))->frame(), expected)) << "tile " << k;
        }
        grid = nullptr;
    }
}

TEST_F(PhotoGridTest, TilesFlyInFromOutsideTheScreenWithinHalfASecond) {
    show(true);
    const Ref<UIViewAnimation> fly = UIViewAnimation::lastAnimationOf(tile(4));
    ASSERT_TRUE(fly);
    EXPECT_EQ(fly->animationID(), "cid");
    EXPECT_DOUBLE_EQ(fly->duration(), 0.5);
    EXPECT_TRUE(fly->changed(tile(4), UIViewAnimation::Property::kGeometry));

    // The centres are the resting places already, although the fly-in has not been played: the
    // animation changes what is shown, while the tile's own geometry holds the end value from the
    // start.
    std::vector<CGPoint> places;
    for (int k = 0; k < 12; ++k)
        places.push_back(tile(k)->center());
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    // Leaving the screen has to move all twelve tiles. That they end fully outside is checked
    // below for the first and the last one.
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(CGPointEqualToPoint(tile(k)->center(), places[static_cast<std::size_t>(k)])) << "tile " << k;
    // The corners go out along the line from the view's centre.
    const CGRect screen = CGRectMake(0, 0, 320, 480);
    EXPECT_FALSE(CGRectIntersectsRect(tile(0)->frame(), screen));
    EXPECT_FALSE(CGRectIntersectsRect(tile(11)->frame(), screen));
}

TEST_F(PhotoGridTest, AGridViewCentredOnAnAxisLeavesItsTilesWhereTheyAre) {
    show(false);
    // The tiles leave along lines from the view's centre, and a centre at (0, 0) is the degenerate
    // case for that direction. The coordinates have to stay finite and the tiles stay put.
    grid->view()->setCenter(CGPointZero);
    grid->viewWillDisappear(false);
    for (int k = 0; k < 12; ++k) {
        const CGPoint c = tile(k)->center();
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << "tile " << k;
    }
    // The first landscape tile starts at (13, 10) and measures 76 by 94, so its centre is (13 +
    // 38, 10 + 47) = (51, 57).
    EXPECT_TRUE(CGPointEqualToPoint(tile(0)->center(), CGPointMake(51, 57)));
}

// --- Touches ------------------------------------------------------------

TEST_F(PhotoGridTest, ATapDialsAtTheEndOfTheZoom) {
    show(true);
    TouchScreen screen(grid->view());
    screen.tap(middleOf(0));
    CAAnimation* zoom = tile(0)->layer()->animationForKey("frame");
    ASSERT_TRUE(zoom);
    EXPECT_DOUBLE_EQ(zoom->duration(), 0.5);
    // The call waits for the zoom. The layer values checked next are the zoom's end values, which
    // the layer holds as soon as the animation is added.
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_FLOAT_EQ(tile(0)->layer()->opacity(), 0);
    EXPECT_TRUE(CGPointEqualToPoint(tile(0)->layer()->position(), CGPointMake(240, 150)));
    EXPECT_DOUBLE_EQ(tile(0)->layer()->transform().m11, 5);
    // The tiles that were not tapped fade out as well.
    EXPECT_FLOAT_EQ(tile(1)->layer()->opacity(), 0);

    // The two steps, 0.49 and 0.01, close in on the 0.5 seconds: no call just before the end, and
    // the call at the end.
    loop().advance(0.49);
    EXPECT_TRUE(app->openedURLs().empty());
    loop().advance(0.01);
    // The space in the stored number 030 111 has to be escaped in the URL.
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"tel:030%20111"});
    EXPECT_EQ(grid->currentView(), nullptr);
}

TEST_F(PhotoGridTest, TheDialCallsTheTileTappedEvenWhenAnotherTouchFollows) {
    show(true);
    TouchScreen screen(grid->view());
    screen.tap(middleOf(0));
    // A finger sliding over the background during the zoom drops the current tile.
    Ref<UITouch> finger = screen.touchDown(CGPointMake(300, 400));
    screen.touchMove(finger.get(), CGPointMake(305, 400));
    // The current tile is gone halfway through the zoom, so the dial cannot take the person from
    // currentView when the zoom ends; it has to remember the tile that was tapped.
    EXPECT_EQ(grid->currentView(), nullptr);
    loop().advance(0.5);
    screen.touchUp(finger.get());
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"tel:030%20111"});
}

TEST_F(PhotoGridTest, AFailedDialPutsEveryTileBackAtOnce) {
    // Anna has no phone with this identifier: the call cannot be placed.
    assign(0, ids[0], 7);
    show(true);
    // Taken before the tap, because the zoom also changes the tiles around the tapped one.
    const CGRect bobsPlace = tile(1)->frame();
    // Holding the old tile keeps its address in use, so the pointer comparison below cannot
    // succeed by a new tile landing on the same address.
    const Ref<FaceView> anna = tile(0);
    TouchScreen screen(grid->view());
    screen.tap(middleOf(0));
    loop().advance(0.5);
    EXPECT_TRUE(app->openedURLs().empty());
    // No time passes between the end of the zoom and these checks, so the tiles have to be back at
    // once rather than on some later turn of the loop.
    EXPECT_TRUE(CGRectEqualToRect(tile(1)->frame(), bobsPlace));
    EXPECT_FLOAT_EQ(tile(0)->layer()->opacity(), 1);
    EXPECT_TRUE(CATransform3DIsIdentity(tile(0)->layer()->transform()));
    EXPECT_TRUE(CGRectEqualToRect(tile(0)->frame(), CGRectMake(2, 5, 76, 94)));
    // Put back, not rebuilt, and without a fly-in.
    EXPECT_EQ(tile(0), anna.get());
    // A fly-in would have left "cid" as the identifier of the last animation.
    EXPECT_EQ(UIViewAnimation::lastAnimationOf(tile(1))->animationID(), "reset");
}

// Runs one touch on Anna's tile to its end in several ways. A short touch dials, a long one starts
// editing, and leaving the tile or cancelling does neither.
TEST_F(PhotoGridTest, HoldingDecidesByTimeAndSlidingOrCancellingDoesNothing) {
    struct Case {
        const char* name;
        // How the touch on Anna's tile goes: held this long, then lifted,
        // slid off or cancelled.
        double held;
        enum { kLift, kSlideOff, kCancel } end;
        bool dials;
        bool edits;
    } cases[] = {
        {"a tap dials", 0.2, Case::kLift, true, false},
        {"exactly 1.5 s is still short", 1.5, Case::kLift, true, false},
        {"a hold of 1.5 s edits", 1.6, Case::kLift, false, true},
        {"sliding off does nothing", 0.2, Case::kSlideOff, false, false},
        {"a cancelled touch does nothing", 0.2, Case::kCancel, false, false},
        {"a touch cancelled after a second does nothing", 1.0, Case::kCancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(true);
        // The application object lives across the cases, so the calls of the previous case have to
        // be cleared.
        app->clearOpenedURLs();
        // With the touch beginning at 0, setClock(c.held) below sets the time held and not just
        // some later moment.
        setClock(0);
        TouchScreen screen(grid->view());
        Ref<UITouch> finger = screen.touchDown(middleOf(0));
        // Anna's centre is at x 40, so the finger ends at x 140, which is on Bob's tile (96 to
        // 172). Neither tile may react to the lift.
        if (c.end == Case::kSlideOff)
            screen.touchMove(finger.get(), CGPointMake(middleOf(0).x + 100, middleOf(0).y));
        // A hold over 1.5 seconds runs through the loop, so the timer fires with the finger still
        // down. For the others just the clock moves, and the lift is judged by the time that has
        // passed; at exactly 1.5 it still counts as a tap.
        if (c.held > 1.5)
            loop().advance(c.held);
        else
            setClock(c.held);  // the timer has not run yet
        if (c.end == Case::kCancel)
            screen.touchCancel(finger.get());
        else
            screen.touchUp(finger.get());
        // Long enough for the zoom of 0.5 seconds to end in a call, and for a hold timer that was
        // wrongly left running to show itself by starting the editing.
        loop().advance(3);
        EXPECT_EQ(!app->openedURLs().empty(), c.dials);
        // Editing takes in both assigned tiles although just one was held; tile 2 is empty and
        // stays out of it.
        EXPECT_EQ(tile(0)->isEditable(), c.edits);
        EXPECT_EQ(tile(1)->isEditable(), c.edits);
        EXPECT_FALSE(tile(2)->isEditable());
        EXPECT_EQ(tile(0)->deleteButton()->isHidden(), !c.edits);
        EXPECT_EQ(grid->modalViewController(), nullptr);
        grid = nullptr;
        loop().runUntilIdle();
    }
}

TEST_F(PhotoGridTest, EditingShrinksTheTilesAndAWiggleRunsUntilEditingEnds) {
    show(true);
    TouchScreen screen(grid->view());
    Ref<UITouch> finger = screen.touchDown(middleOf(1));
    // The timer fires at exactly 1.5 seconds, with the finger still down, so editing begins before
    // the lift.
    loop().advance(1.5);
    ASSERT_TRUE(tile(1)->isEditable());
    // The bounds are drawn in by 10 on each side: 76 - 20 = 56 and 94 - 20 = 74. With the origin
    // moved to (10, 10) the middle stays at (38, 47), where the delete button sits.
    EXPECT_TRUE(CGRectEqualToRect(tile(1)->bounds(), CGRectMake(10, 10, 56, 74)));
    EXPECT_TRUE(CGPointEqualToPoint(tile(1)->deleteButton()->center(), CGPointMake(38, 47)));
    ASSERT_TRUE(tile(1)->layer()->animationForKey("wiggle"));
    // Lifting the finger afterwards does nothing more.
    screen.touchUp(finger.get());
    loop().advance(5);
    EXPECT_TRUE(tile(1)->isEditable());
    EXPECT_TRUE(tile(1)->layer()->animationForKey("wiggle"));

    // A tap on the background ends editing.
    screen.tap(CGPointMake(300, 400));
    // The point (300, 400) is background: the last row begins at y 275 and is 94 high, so the
    // tiles end at y 369.
    EXPECT_FALSE(tile(1)->isEditable());
    EXPECT_FALSE(tile(1)->layer()->animationForKey("wiggle"));
    EXPECT_TRUE(CGRectEqualToRect(tile(1)->bounds(), CGRectMake(0, 0, 76, 94)));
    EXPECT_TRUE(tile(1)->deleteButton()->isHidden());
}

// The white of a picture (the frame, the name, the badge's bar) within the
// rectangle: the columns and rows it spans.
struct WhiteSpan {
    // Starts inside out, so the first white pixel sets all four edges. If there is none, maxX -
    // minX is far below zero and a check of the width fails.
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};

WhiteSpan whiteIn(const UIImage& image, CGRect area) {
    WhiteSpan span;
    // Counts from the rectangle's origin up to, but not including, its far edges, so a pixel on
    // the border belongs to the neighbouring area.
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x) {
            const std::uint32_t p = image.pixelAt(x, y);
            // Counts a pixel as white when it is opaque and its three colour values are above 230,
            // which leaves out the softened edges of shapes.
            if ((p >> 24) == 0xFF && ((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) {
                span.minX = std::min(span.minX, x);
                span.maxX = std::max(span.maxX, x);
                span.minY = std::min(span.minY, y);
                span.maxY = std::max(span.maxY, y);
            }
        }
    return span;
}

TEST_F(PhotoGridTest, AnEditingTileIsPicturedShrunkAroundItsCentre) {
    show(true);
    loop().runUntilIdle();
    // Tile 0 stands at (2, 5), 76 by 94; its neighbours begin at x 96 and y 95.
    const CGRect tileArea = CGRectMake(0, 0, 94, 95);
    Ref<UIImage> atRest = renderViewToImage(grid->view());
    ASSERT_TRUE(atRest);
    const WhiteSpan rest = whiteIn(*atRest, tileArea);
    // The tile spans x 2 to 78, and its white frame has to come close to both sides at rest. This
    // is the measure for the shrunken picture and for the return to full size.
    EXPECT_LE(rest.minX, 4);
    EXPECT_GE(rest.maxX, 75);

    TouchScreen screen(grid->view());
    Ref<UITouch> finger = screen.touchDown(middleOf(0));
    loop().advance(1.5);
    screen.touchUp(finger.get());
    ASSERT_TRUE(tile(0)->isEditable());
    // The drawing made at rest fills the 56 by 74 editing bounds: x 12-68, y 15-89.
    Ref<UIImage> editing = renderViewToImage(grid->view());
    ASSERT_TRUE(editing);
    // The tile's centre is (2 + 38, 5 + 47) = (40, 52). Half of 56 is 28 and half of 74 is 37,
    // which gives x 12 to 68 and y 15 to 89.
    const WhiteSpan shrunk = whiteIn(*editing, tileArea);
    EXPECT_GE(shrunk.minX, 12);
    EXPECT_LE(shrunk.maxX, 68);
    EXPECT_GE(shrunk.minY, 15);
    EXPECT_LE(shrunk.maxY, 89);
    // The four limits above also hold if nothing white was drawn at all, so this width is what
    // proves that the frame is still there.
    EXPECT_GE(shrunk.maxX - shrunk.minX, 50);  // the frame is there, only smaller

    // Out of editing the tile is pictured at its full size again.
    screen.tap(CGPointMake(300, 400));
    loop().advance(1);
    Ref<UIImage> after = renderViewToImage(grid->view());
    ASSERT_TRUE(after);
    const WhiteSpan back = whiteIn(*after, tileArea);
    // Exact equality, and not a limit: a tile still slightly scaled or turned by the wiggle would
    // miss it.
    EXPECT_EQ(back.minX, rest.minX);
    EXPECT_EQ(back.maxX, rest.maxX);
}

// --- Lock ---------------------------------------------------------------

TEST_F(PhotoGridTest, LockingDimsEmptyTilesAndStopsEditing) {
    show(true);
    TouchScreen screen(grid->view());
    Ref<UITouch> finger = screen.touchDown(middleOf(0));
    loop().advance(1.5);
    screen.touchUp(finger.get());
    // Editing has to be on before the lock is tapped, or the check that locking ends it would
    // prove nothing.
    ASSERT_TRUE(tile(0)->isEditable());

    screen.tap(grid->btnLocked()->center());
    EXPECT_TRUE(AppSettings::getInstance()->isLandcapeModeLocked());
    EXPECT_FALSE(tile(0)->isEditable());
    // Slots 0 and 1 are assigned and stay fully visible; the ten empty ones are dimmed.
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(tile(k)->layer()->opacity(), k < 2 ? 1.0f : 0.2f) << "tile " << k;
    EXPECT_EQ(UIViewAnimation::lastAnimationOf(tile(5))->animationID(), "cid");

    // Locked: an empty tile does nothing, an assigned one still dials.
    screen.tap(middleOf(5));
    EXPECT_EQ(grid->modalViewController(), nullptr);
    screen.tap(middleOf(1));
    loop().advance(0.5);
    EXPECT_EQ(app->openedURLs().size(), 1u);

    // The lock survives the grid: a new one starts locked and dims at once.
    grid = nullptr;
    loop().runUntilIdle();
    // The new grid is the landscape one, which shows that the lock belongs to the settings and not
    // to one grid or layout.
    show(false);
    EXPECT_FLOAT_EQ(tile(7)->layer()->opacity(), 0.2f);
    TouchScreen again(grid->view());
    again.tap(grid->btnLocked()->center());
    // Unlocking brings the empty tiles back to full opacity and leaves the setting off again.
    EXPECT_FALSE(AppSettings::getInstance()->isLandcapeModeLocked());
    EXPECT_FLOAT_EQ(tile(7)->layer()->opacity(), 1.0f);
}

// --- Store changes and name order -----------------------------------------

TEST_F(PhotoGridTest, TilesAreRebuiltOnlyAfterTheStoreChanged) {
    show(true);
    // Held so that the old tile outlives a rebuild; otherwise a new tile could get its address and
    // pass for the old one.
    const Ref<FaceView> before = tile(3);
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    // Going away and coming back without a store change keeps the same tile objects and puts them
    // back in their places.
    EXPECT_EQ(tile(3), before.get());
    EXPECT_TRUE(CGRectEqualToRect(tile(3)->frame(), CGRectMake(20, 95, 76, 94)));

    assign(3, ids[3], 0);
    // A write just sets the flag. The tiles on screen stay as they are, and the next appearance
    // rebuilds them and clears the flag.
    EXPECT_TRUE(grid->dbChanged());
    EXPECT_EQ(tile(3), before.get());
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    EXPECT_NE(tile(3), before.get());
    EXPECT_EQ(tile(3)->thePerson()->recordId(), ids[3]);
    EXPECT_FALSE(grid->dbChanged());
}

// Counts the name-order reports it hears.
class CountingGrid : public FacesViewController {
    OBJECT_CLASS(CountingGrid, FacesViewController)
public:
    int reports = 0;
    // Counts first and then passes the report on, so the grid still redraws its tiles and the test
    // can check both.
    void observeValueForKeyPath(const std::string& keyPath) override {
        ++reports;
        FacesViewController::observeValueForKeyPath(keyPath);
    }
};

TEST_F(PhotoGridTest, TheNameOrderIsObservedOnceHoweverOftenTheViewIsBuilt) {
    Ref<CountingGrid> counting = makeViewController<CountingGrid>();
    // Both references hold the same object, so both have to be dropped before the grid can go
    // away.
    grid = counting;
    grid->setIsPortrait(true);
    ASSERT_TRUE(grid->view());
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    // The Favorites tab drops its view at every disappearance.
    grid->setView(nullptr);
    // With the view built three times in this test, an observer registered at each build would be
    // told three times.
    ASSERT_TRUE(grid->view());
    grid->setView(nullptr);
    ASSERT_TRUE(grid->view());
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    // Clears the redraw marks left from building, so a mark found below comes from the change of
    // name order.
    for (int k = 0; k < 12; ++k)
        tile(k)->clearNeedsDisplay();
    AppSettings::getInstance()->setNameDisplayOrder(1);
    EXPECT_EQ(counting->reports, 1);
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(tile(k)->needsDisplay()) << "tile " << k;
    // Once gone, the grid hears nothing.
    WeakRef<FacesViewController> gone(grid.get());
    // A weak reference does not keep the grid alive, so it shows whether the observation still
    // holds on to it after the two strong ones are dropped.
    counting = nullptr;
    grid = nullptr;
    loop().runUntilIdle();
    EXPECT_FALSE(gone);
    // Puts the setting back, and at the same time sends a change with no grid left to hear it: the
    // observation has to have ended with the grid.
    AppSettings::getInstance()->setNameDisplayOrder(0);
}

// --- Rotation -------------------------------------------------------------

TEST_F(PhotoGridTest, TheGridTurnsOnlyToLandscape) {
    show(false);
    EXPECT_FLOAT_EQ(degreesToRadians(90), static_cast<float>(M_PI / 2));
    // Indexed by the orientation value less one: 1 and 2 are the two portrait orientations and are
    // refused, 3 and 4 are the landscape ones.
    const bool answers[] = {false, false, true, true};
    for (int o = 1; o <= 4; ++o)
        EXPECT_EQ(grid->shouldAutorotateToInterfaceOrientation(static_cast<UIInterfaceOrientation>(o)), answers[o - 1])
            << "orientation " << o;

    struct Case {
        const char* name;
        UIDeviceOrientation orientation;
        CGFloat angle;
        CGPoint centre;
    } cases[] = {
        {"landscape left", UIDeviceOrientationLandscapeLeft, static_cast<CGFloat>(M_PI / 2), {150, 240}},
        {"landscape right", UIDeviceOrientationLandscapeRight, static_cast<CGFloat>(-M_PI / 2), {170, 240}},
        {"face up: upright again", UIDeviceOrientationFaceUp, 0, {170, 240}},
    };
    // The cases share one grid, so their order counts: face up has to undo the turn that landscape
    // right left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDevice::currentDevice()->setOrientation(c.orientation);
        grid->transformView2ToLandscape();
        const CGAffineTransform t = grid->view()->transform();
        // A rotation has its cosine in a and its sine in b, so atan2 gives the angle back with its
        // sign.
        EXPECT_NEAR(std::atan2(t.b, t.a), c.angle, 1e-6);
        EXPECT_TRUE(CGPointEqualToPoint(grid->view()->center(), c.centre));
        EXPECT_EQ(UIViewAnimation::lastAnimationOf(grid->view())->animationID(), "stam");
    }
}

// --- The tile -----------------------------------------------------------

TEST_F(PhotoGridTest, TheFramePictureFollowsTheAvatarId) {
    struct Case {
        const char* name;
        int avatarId;
        const char* frame;
    } cases[] = {
        {"empty picture", 3, "White_Frame_for_emptyAvatar.png"},
        {"imported", 8, "White_Frame.png"},
        {"catalogue", 11, "White_Frame.png"},
        {"own photo", 1000000, "White_Frame.png"},
    };
    Ref<FaceView> face = makeView<FaceView>(CGRectMake(0, 0, 76, 94));
    // The tile reads the slot's own Person object, so the picture ids set in the loop reach it
    // without another call of setThePerson.
    face->setThePerson(slot(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slot(0)->setAvatarImageId(c.avatarId);
        // drawRect draws into the current graphics context, so one has to be open around the call
        // and closed after it.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(76, 94), false, 1);
        face->drawRect(face->bounds());
        UIGraphicsEndImageContext();
        // Drawing is what picks the frame; it is compared with the named file by its pixels.
        EXPECT_EQ(pixelsOf(face->whiteFrame()), avatarPixels(c.frame));
    }
    EXPECT_EQ(face->accessibilityLabel(), "Anna, Berg");
    EXPECT_EQ(face->description(), "Face.frame: {{0, 0}, {76, 94}} \nHolding Person: " + slot(0)->description());
}

// The remove question is asked by an alert, which can outlive the grid. Besides the two buttons,
// the table therefore covers an answer given when the grid no longer exists.
TEST_F(PhotoGridTest, TheRemoveQuestionHasThreeOutcomes) {
    struct Case {
        const char* name;
        enum { kCancelButton, kRemoveButton, kGridGone } answer;
        bool cleared;
    } cases[] = {
        {"cancel keeps the slot", Case::kCancelButton, false},
        {"remove empties the slot", Case::kRemoveButton, true},
        {"an answer after the grid went reaches nobody", Case::kGridGone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again for each case, because the remove case empties the slot.
        assign(1, ids[1], 1);
        show(true);
        TouchScreen screen(grid->view());
        Ref<UITouch> finger = screen.touchDown(middleOf(1));
        loop().advance(1.5);
        screen.touchUp(finger.get());
        ASSERT_TRUE(tile(0)->isEditable() && tile(1)->isEditable());
        // In editing the badge covers the tile: a tap anywhere on it asks.
        screen.tap(CGPointMake(middleOf(1).x + 20, middleOf(1).y + 30));
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Remove favorite"});
        // Holding the alert keeps it usable after it has been answered and after the grid is gone.
        Ref<UIAlertView> question = UIAlertView::visibleAlerts()[0];
        EXPECT_EQ(question->buttonTitleAtIndex(question->cancelButtonIndex()), "Cancel");
        if (c.answer == Case::kGridGone) {
            grid = nullptr;
            loop().runUntilIdle();
            // Button 1 is Remove. With its grid gone the alert still accepts the tap, but the slot
            // has to keep Bob.
            EXPECT_TRUE(question->tapButton(1));
            EXPECT_EQ(slot(1)->recordId(), ids[1]);
            continue;
        }
        EXPECT_TRUE(question->tapButton(c.answer == Case::kRemoveButton ? 1 : question->cancelButtonIndex()));
        // An empty slot has record identifier -1 and picture 3. Comparing with cleared checks both
        // directions: emptied by Remove, untouched by Cancel.
        EXPECT_EQ(slot(1)->recordId() == -1, c.cleared);
        EXPECT_EQ(slot(1)->avatarImageId() == 3, c.cleared);
        // Either way every assigned tile leaves editing.
        EXPECT_FALSE(tile(0)->isEditable());
        EXPECT_FALSE(tile(1)->isEditable());
        grid = nullptr;
        loop().runUntilIdle();
    }
}

// --- Avatar picker ------------------------------------------------------

class AvatarPickerTest : public PhotoGridTest {
protected:
    void SetUp() override {
        PhotoGridTest::SetUp();
        // A catalogue of ids 1 to 10, 3 being the empty picture.
        DataService::endInstance();
        // The instance has been ended, so the next getInstance starts anew and finds the catalogue
        // written here instead of the one read earlier.
        SQLiteDatabase reference;
        ASSERT_TRUE(reference.open(root.host(AvatarsStore::kReferencePath), SQLiteDatabase::OpenMode::ReadWrite));
        // The ten rows name the same file, so a test can expect the pixels of avatarSun.png
        // whichever catalogue picture it picks.
        std::string sql = "DELETE FROM REF_AVATAR_TYPES_TAB;";
        for (int id = 1; id <= 10; ++id)
            sql += "INSERT INTO REF_AVATAR_TYPES_TAB VALUES (" + std::to_string(id) + ", 'avatarSun.png');";
        ASSERT_TRUE(reference.execute(sql));
    }

    // Lists the picture cells in subview order, as avatar id and origin. The cast leaves out other
    // subviews such as the Cancel button, and the tag of a cell is its avatar id.
    static std::vector<std::pair<int, CGPoint>> cells(UIViewController* picker) {
        std::vector<std::pair<int, CGPoint>> list;
        for (const Ref<UIView>& v : picker->view()->subviews())
            if (dynamic_cast<AvatarView*>(v.get()))
                list.emplace_back(v->tag(), v->frame().origin);
        return list;
    }
};

TEST_F(AvatarPickerTest, CellsLeaveOutTheEmptyPictureAndPutThePhotoLast) {
    struct Case {
        const char* name;
        UIDeviceOrientation orientation;
        // The photo is the tenth cell, index 9. The values fit steps of 96 from (40, 40): three
        // cells to a row put it in row 3, column 0, at (40, 328); four to a row put it in row 2,
        // column 1, at (136, 232).
        CGPoint photoCell;
    } cases[] = {
        {"portrait", UIDeviceOrientationPortrait, {40, 328}},
        {"landscape", UIDeviceOrientationLandscapeRight, {136, 232}},
        {"lying flat counts as portrait", UIDeviceOrientationFaceUp, {40, 328}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The orientation and the photo are set before cells() asks for the view, since both
        // decide which cells are built and where.
        UIDevice::currentDevice()->setOrientation(c.orientation);
        Ref<AvatarPickerNavigationConroller> picker = makeViewController<AvatarPickerNavigationConroller>();
        picker->setAddressBookImage(UIImage::imageWithPixels(2, 2, std::vector<std::uint32_t>(4, 0xffff0000)));
        const auto list = cells(picker.get());
        ASSERT_EQ(list.size(), 10u);
        // Ten catalogue ids without 3, the empty picture, leave nine; the photo adds the tenth
        // with id 1000000.
        const std::vector<int> expected{1, 2, 4, 5, 6, 7, 8, 9, 10, 1000000};
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(list[k].first, expected[k]) << "cell " << k;
        EXPECT_TRUE(CGPointEqualToPoint(list.back().second, c.photoCell));
        EXPECT_TRUE(CGPointEqualToPoint(list.front().second, CGPointMake(40, 40)));
    }
    // Without a photo there is no last cell.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    EXPECT_EQ(cells(makeViewController<AvatarPickerNavigationConroller>().get()).size(), 9u);
}

TEST_F(AvatarPickerTest, TheRotationAnswerFollowsThePortraitFlag) {
    Ref<AvatarPickerNavigationConroller> picker = makeViewController<AvatarPickerNavigationConroller>();
    const UIInterfaceOrientation all[] = {UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                          UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft};
    // In the order of the array above: a picker marked as portrait accepts upright and landscape
    // left. Without the flag it accepts all four.
    const bool portraitAnswers[] = {true, false, false, true};
    for (int k = 0; k < 4; ++k) {
        picker->setIsPortrait(false);
        EXPECT_TRUE(picker->shouldAutorotateToInterfaceOrientation(all[k]));
        picker->setIsPortrait(true);
        EXPECT_EQ(picker->shouldAutorotateToInterfaceOrientation(all[k]), portraitAnswers[k]);
    }
}

// --- Filling a slot -----------------------------------------------------

TEST_F(AvatarPickerTest, ASlotIsFilledByPhonesCountThenAPicture) {
    // The first four values say who and what is tapped in the people picker; the rest say what has
    // to follow. phoneStored matters only where the avatar picker opens.
    struct Case {
        const char* name;
        int contact;  // index into ids
        ABPropertyID property;
        int identifier;
        bool noPhoneAlert;
        bool avatarPickerOpens;
        int phoneStored;
    } cases[] = {
        {"no phone: the alert, the picker stays on its list", 2, kABPersonPhoneProperty, 0, true, false, 0},
        {"one phone: straight to the pictures", 0, kABPersonPhoneProperty, 0, false, true, 0},
        {"two phones: the chosen one", 1, kABPersonPhoneProperty, 1, false, true, 1},
        {"an e-mail of a contact with two phones: nothing", 1, kABPersonEmailProperty, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An alert left from the first case would otherwise be counted in the next one.
        UIAlertView::removeAllForTesting();
        show(true);
        TouchScreen screen(grid->view());
        screen.tap(middleOf(6));
        ASSERT_TRUE(peoplePicker());
        EXPECT_TRUE(grid->inEditMode());
        (void)peoplePicker()->choosePerson(ids[static_cast<std::size_t>(c.contact)], c.property, c.identifier);
        EXPECT_EQ(alertTitles(), c.noPhoneAlert ? std::vector<std::string>{"Uhm.."} : std::vector<std::string>{});
        EXPECT_EQ(grid->picker() != nullptr, c.avatarPickerOpens);
        // The people picker stays up in either outcome; the avatar picker, if it opens, comes on
        // top of it.
        ASSERT_TRUE(peoplePicker());
        if (!c.avatarPickerOpens) {
            // Nothing may be written to the slot while the choice is incomplete, and cancelling
            // then closes the picker.
            EXPECT_EQ(slot(6)->recordId(), -1);
            peoplePicker()->cancel();
            EXPECT_EQ(grid->modalViewController(), nullptr);
            grid = nullptr;
            loop().runUntilIdle();
            continue;
        }
        EXPECT_EQ(slot(6)->recordId(), ids[static_cast<std::size_t>(c.contact)]);
        EXPECT_EQ(slot(6)->phoneIdentifier(), c.phoneStored);
        // Makes the report that a touch on the cell of picture 4 would make. The grid stores the
        // picture and closes both pickers.
        grid->avatarPickerNavigationController(grid->picker(), 4);
        EXPECT_EQ(grid->modalViewController(), nullptr);
        EXPECT_EQ(grid->picker(), nullptr);
        EXPECT_FALSE(grid->inEditMode());
        EXPECT_EQ(slot(6)->avatarImageId(), 4);
        EXPECT_EQ(pixelsOf(slot(6)->faceImage()), avatarPixels("avatarSun.png"));
        // Empties slot 6 for the next case, where a tap on it has to open the people picker; on an
        // assigned tile it would dial.
        slot(6)->resetDetails();
        grid = nullptr;
        loop().runUntilIdle();
    }
}

TEST_F(AvatarPickerTest, TheContactsOwnPhotoIsOfferedAndShown) {
    show(true);
    TouchScreen screen(grid->view());
    screen.tap(middleOf(6));
    ASSERT_TRUE(peoplePicker());
    (void)peoplePicker()->choosePerson(ids[3], kABPersonPhoneProperty, 0);
    ASSERT_TRUE(grid->picker());
    const auto list = cells(grid->picker());
    ASSERT_FALSE(list.empty());
    // Dan has a photo in the address book, so the cell for it is there and stands last.
    EXPECT_EQ(list.back().first, 1000000);

    // A touch on the photo cell reports it; the grid stores and closes both.
    UIView* photo = grid->picker()->view()->viewWithTag(1000000).get();
    // The picker's view is touched on its own, outside a window, so it is given a size that holds
    // the cell to be tapped.
    grid->picker()->view()->setFrame(CGRectMake(0, 0, 320, 480));
    TouchScreen pickerScreen(grid->picker()->view());
    pickerScreen.tap(photo->center());
    EXPECT_EQ(grid->modalViewController(), nullptr);
    EXPECT_EQ(slot(6)->avatarImageId(), 1000000);
    // The 16 green pixels are those of Dan's photo from SetUp, so the slot shows the contact's
    // picture and not one from the catalogue.
    EXPECT_EQ(pixelsOf(slot(6)->faceImage()), std::vector<std::uint32_t>(16, 0xff00ff00));
}

TEST_F(AvatarPickerTest, ThePickersOwnCancelTellsTheGridNothingAndTheSlotEmptiesWithThePeoplePicker) {
    show(true);
    TouchScreen screen(grid->view());
    screen.tap(middleOf(6));
    (void)peoplePicker()->choosePerson(ids[0], kABPersonPhoneProperty, 0);
    ASSERT_TRUE(grid->picker());
    // The contact is in the slot as soon as the phone is settled, before a picture is chosen. That
    // is why a later cancel has to empty it again.
    EXPECT_EQ(slot(6)->recordId(), ids[0]);

    UIButton* cancel = nullptr;
    // Keeps the last button found; the title check below makes sure that it is the right one.
    for (const Ref<UIView>& v : grid->picker()->view()->subviews())
        if (auto* b = dynamic_cast<UIButton*>(v.get()))
            cancel = b;
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->currentTitle(), "Cancel");
    cancel->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop().runUntilIdle();
    // Back on the people picker; the grid was not told and holds no picker.
    EXPECT_EQ(grid->picker(), nullptr);
    ASSERT_TRUE(peoplePicker());
    EXPECT_EQ(peoplePicker()->modalViewController(), nullptr);
    // Cancelling the picture leaves the choice of a contact open, so the grid is still in edit
    // mode.
    EXPECT_TRUE(grid->inEditMode());

    // Closing the grid's pickers now touches no picker that is gone.
    peoplePicker()->cancel();
    EXPECT_EQ(grid->modalViewController(), nullptr);
    // Cancelling the people picker is what ends the attempt: the slot is emptied, and edit mode
    // and the current tile are cleared.
    EXPECT_EQ(slot(6)->recordId(), -1);
    EXPECT_FALSE(grid->inEditMode());
    EXPECT_EQ(grid->currentView(), nullptr);
}

// The landscape grid keeps its store while the pickers show: the records
// it edited in place must not outlive a write that failed.
TEST_F(AvatarPickerTest, AFailedSlotWriteLeavesTheLandscapeGridShowingWhatIsStored) {
    Ref<UIViewController> base = makeViewController<UIViewController>();
    Ref<UIWindow> window = makeView<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(base);
    window->makeKeyAndVisible();
    grid = makeViewController<FacesViewController>();
    base->presentModalViewController(grid, false);
    // Lets the presentation and the fly-in finish before tiles are looked up and tapped by their
    // position in the window.
    loop().advance(1);
    ASSERT_EQ(tile(6)->thePerson()->recordId(), -1);
    NSLogCapture log;
    // Without its table the write of the slot fails, while the grid is already showing and its
    // records are loaded.
    execute("DROP TABLE ADDR_AVATAR_TAB;");
    TouchScreen screen(window.get());
    screen.tap(OnScreen::centerInWindow(tile(6)));
    ASSERT_TRUE(peoplePicker());
    (void)peoplePicker()->choosePerson(ids[0], kABPersonPhoneProperty, 0);
    ASSERT_TRUE(grid->picker());
    grid->avatarPickerNavigationController(grid->picker(), 4);
    loop().advance(1);
    EXPECT_EQ(grid->modalViewController(), nullptr);
    // No rows can be read back. Slots 0 and 1 are lost with the table too, which is why the loop
    // below expects -1 from all twelve tiles.
    EXPECT_TRUE(slotRows().empty());
    ASSERT_EQ(grid->faceViews().size(), 12u);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // viewIfLoaded does not build a view, so a grid that had lost its view fails here instead
        // of quietly getting a new one.
        EXPECT_EQ(tile(k)->superview().get(), grid->viewIfLoaded());
        EXPECT_EQ(tile(k)->thePerson()->recordId(), -1);  // nothing is stored
    }
    // Takes the controllers off the window, which would otherwise hold them until it goes away
    // itself.
    window->setRootViewController(nullptr);
}

// What a person sees of the pickers in the front end, and answers there.
TEST_F(AvatarPickerTest, ThePickersAreAnsweredAsTheFrontEndSeesThem) {
    grid = makeViewController<FacesViewController>();
    grid->setIsPortrait(true);
    Ref<UIWindow> window = makeView<UIWindow>(UIScreen::mainScreen()->bounds());
    // As the window's root, the grid is shown by the window, so no appearance calls are made by
    // hand.
    window->setRootViewController(grid);
    window->makeKeyAndVisible();
    TouchScreen screen(window.get());
    screen.tap(OnScreen::centerInWindow(tile(6)));
    ASSERT_TRUE(peoplePicker());

    // The people picker lists the contacts; Cleo has no phone.
    std::vector<ScreenPrompts::Prompt> prompts = ScreenPrompts::visible(window.get());
    ASSERT_EQ(prompts.size(), 1u);
    // A copy, because prompts is filled anew several times below while rowOf goes on using this
    // list.
    const std::vector<std::string> people = prompts[0].rows;
    auto rowOf = [&](const std::string& name) {
        auto it = std::find_if(people.begin(), people.end(),
                               [&](const std::string& row) { return row.find(name) != std::string::npos; });
        // A name that is not listed gives the number of rows, one past the last, which the check
        // below catches for Cleo.
        return static_cast<long>(it - people.begin());
    };
    ASSERT_LT(rowOf("Cleo"), static_cast<long>(people.size()));
    ASSERT_TRUE(ScreenPrompts::pickRow(rowOf("Cleo"), window.get()));
    prompts = ScreenPrompts::visible(window.get());
    ASSERT_EQ(prompts.front().kind, ScreenPrompts::Prompt::Kind::kAlert);
    EXPECT_EQ(prompts.front().title, "Uhm..");
    EXPECT_EQ(prompts.front().buttons, std::vector<std::string>{"Back"});
    ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));

    // Anna has one phone: the pictures come next, the photo-less contact's
    // catalogue without the empty picture, and the picker's own Cancel.
    ASSERT_TRUE(ScreenPrompts::pickRow(rowOf("Anna"), window.get()));
    ASSERT_TRUE(grid->picker());
    prompts = ScreenPrompts::visible(window.get());
    // The people picker is still there under the picture picker, so two prompts are visible.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].title, "Select a picture");
    EXPECT_EQ(prompts[1].buttons, std::vector<std::string>{"Cancel"});
    EXPECT_EQ(prompts[1].rows, (std::vector<std::string>{"avatar 1", "avatar 2", "avatar 4", "avatar 5", "avatar 6",
                                                         "avatar 7", "avatar 8", "avatar 9", "avatar 10"}));
    // Row 2 is the third row, avatar 4, because the list runs 1, 2, 4: a row number is not a
    // picture id once 3 is left out.
    ASSERT_TRUE(ScreenPrompts::pickRow(2, window.get()));
    EXPECT_EQ(ScreenPrompts::questionCount(window.get()), 0u);
    EXPECT_EQ(slot(6)->recordId(), ids[0]);
    EXPECT_EQ(slot(6)->avatarImageId(), 4);
    // The grid is back and shows the new favourite.
    EXPECT_EQ(tile(6)->thePerson()->displayName(), "Anna, Berg");
    EXPECT_TRUE(grid->isAppeared());

    // The picture picker's Cancel goes back to the people picker, whose
    // Cancel empties the slot again.
    screen.tap(OnScreen::centerInWindow(tile(7)));
    ASSERT_TRUE(ScreenPrompts::pickRow(rowOf("Anna"), window.get()));
    ASSERT_TRUE(grid->picker());
    // Button 0 of the topmost prompt is the picture picker's Cancel. The same call further down
    // reaches the people picker's Cancel, as that is the one left on top.
    ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));
    loop().advance(1);
    // One question remains, the people picker; slot 7 is checked after that one is cancelled as
    // well.
    EXPECT_EQ(ScreenPrompts::questionCount(window.get()), 1u);
    ASSERT_TRUE(ScreenPrompts::tapTopmost(0, window.get()));
    loop().advance(1);
    EXPECT_EQ(ScreenPrompts::questionCount(window.get()), 0u);
    EXPECT_EQ(slot(7)->recordId(), -1);
    window->setRootViewController(nullptr);
}

}  // namespace
