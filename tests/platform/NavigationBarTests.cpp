/*
 * Renders a navigation controller's bar to an image and judges it by its pixels: near-white ones
 * count as letters, and two renderings are compared to see what changed. The fixture builds a root
 * controller inside a navigation controller; a test then changes the stack, a title or a button
 * item and renders again. Table tests call SetUp anew for each case, which replaces both
 * controllers. Buttons are also found by tag and tapped through a simulated screen, to check
 * popping and actions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "uikit/TouchScreen.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UIViewController.h"
#include "uikit/ViewRenderer.h"

namespace {

constexpr int kBarWidth = 320;
// The height is cast to an int, as the pixel loops and array sizes work in whole pixels.
constexpr int kBarHeight = static_cast<int>(UINavigationController::kNavigationBarHeight);
// Where a device's bar puts its left button, its title and its right button.
constexpr CGRect kLeftArea = {{0, 0}, {96, kBarHeight}};
// The three areas are 96 wide with gaps of 16 between them: 0 to 96, 112 to 208 and 224 to 320.
// The gaps let a test notice text that strays out of its place.
constexpr CGRect kTitleArea = {{112, 0}, {96, kBarHeight}};
constexpr CGRect kRightArea = {{224, 0}, {96, kBarHeight}};

// Takes one byte out of a packed pixel: 0xFF3060A0 with a shift of 16 gives 0x30, which is 48.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The bar's letters are white; nothing else on it is that light.
int letterPixels(const UIImage& image, CGRect area) {
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x) {
            std::uint32_t p = image.pixelAt(x, y);
            // The byte at 24 must be full and the other three above 225, so the softened edges of
            // letters aren't counted and the result is lower than the area the text covers.
            count += channel(p, 24) == 255 && channel(p, 16) > 225 && channel(p, 8) > 225 && channel(p, 0) > 225;
        }
    return count;
}

// A pixel of 0 is one nothing was drawn on, so this also counts backgrounds, which letterPixels
// leaves out.
int drawnPixels(const UIImage& image, CGRect area) {
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x)
            count += image.pixelAt(x, y) != 0;
    return count;
}

// Any difference counts, however slight. Both images must cover the area.
int changedPixels(const UIImage& before, const UIImage& after, CGRect area) {
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x)
            count += before.pixelAt(x, y) != after.pixelAt(x, y);
    return count;
}

Ref<UIViewController> titled(const std::string& title) {
    Ref<UIViewController> controller = makeViewController<UIViewController>();
    controller->setTitle(title);
    return controller;
}

// A navigation controller whose root, "Calls", has a right button "Clear";
// its views draw nothing of their own, so that only the bar shows.
class NavigationBarTest : public ::testing::Test {
public:
    // Public because the table's functions reach the members through a plain NavigationBarTest&,
    // which a derived test may not do with protected ones.
    void SetUp() override {
        root = titled("Calls");
        root->navigationItem()->setRightBarButtonItem(
            make<UIBarButtonItem>("Clear", UIBarButtonItemStyleBordered, nullptr, [this](UIBarButtonItem&) { ++clears; }));
        navigation = makeViewController<UINavigationController>();
        navigation->initWithRootViewController(root);
        // The view is taller than the bar, so the bar is drawn at its own height. Image
        // coordinates equal bar coordinates, as it starts at 0, 0.
        navigation->view()->setFrame(CGRectMake(0, 0, kBarWidth, 100));
    }

    Ref<UIImage> render() {
        Ref<UIImage> image = renderViewToImage(navigation->view());
        // A failed expectation doesn't stop the test, so callers assert on the image before they
        // use it.
        EXPECT_TRUE(image);
        return image;
    }

    Ref<UIViewController> root;
    Ref<UINavigationController> navigation;
    // Raised by the root's right button; SetUp does not set it back.
    int clears = 0;
};

}  // namespace

TEST_F(NavigationBarTest, ShowsTheTopItemsTitleAndButtonsAsTheyChange) {
    struct Case {
        std::string name;
        // Changes the fresh fixture before rendering; the three flags after it say which areas
        // must then show letters.
        std::function<void(NavigationBarTest&)> change;
        bool left, title, right;
    };
    const Case cases[] = {
        {"root with a right button", [](NavigationBarTest&) {}, false, true, true},
        {"pushed: back button, no right button",
         [](NavigationBarTest& t) { t.navigation->pushViewController(titled("Info"), false); }, true, true, false},
        {"stack set: back button",
         [](NavigationBarTest& t) { t.navigation->setViewControllers({t.root, titled("Info")}, false); }, true, true,
         false},
        {"stack set below the same top: back button",
         [](NavigationBarTest& t) { t.navigation->setViewControllers({titled("Info"), t.root}, false); }, true, true,
         true},
        {"pushed, hiding the back button",
         [](NavigationBarTest& t) {
             // The item is set up before the push, so the bar never has to take a back button away
             // again.
             Ref<UIViewController> info = titled("Info");
             info->navigationItem()->setHidesBackButton(true);
             t.navigation->pushViewController(info, false);
         },
         false, true, false},
        {"title taken away", [](NavigationBarTest& t) { t.root->setTitle(""); }, false, false, true},
        {"right button taken away",
         [](NavigationBarTest& t) { t.root->navigationItem()->setRightBarButtonItem(nullptr); }, false, true, false},
        {"left button given",
         [](NavigationBarTest& t) {
             t.root->navigationItem()->setLeftBarButtonItem(
                 make<UIBarButtonItem>("Edit", UIBarButtonItemStyleBordered, nullptr, nullptr));
         },
         true, true, true},
        {"bar hidden", [](NavigationBarTest& t) { t.navigation->setNavigationBarHidden(true, false); }, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has called this once already; calling it per case gives each row an
        // unchanged root and navigation controller.
        SetUp();
        c.change(*this);
        Ref<UIImage> image = render();
        ASSERT_TRUE(image);
        for (const auto& [area, shown] : {std::pair{kLeftArea, c.left}, {kTitleArea, c.title}, {kRightArea, c.right}}) {
            SCOPED_TRACE(testing::Message() << "area at x " << area.origin.x);
            int letters = letterPixels(*image, area);
            // More than 10 light pixels are needed, so a few stray ones don't pass for text.
            EXPECT_EQ(letters > 10, shown);
            // Letters, not a white block.
            EXPECT_LT(letters, area.size.width * area.size.height / 4);
        }
        // Between the areas the bar holds no letters.
        EXPECT_EQ(letterPixels(*image, CGRectMake(96, 0, 16, kBarHeight)), 0);
        // This gap ends at 208 + 16 = 224, where the right area begins.
        EXPECT_EQ(letterPixels(*image, CGRectMake(208, 0, 16, kBarHeight)), 0);
        // A hidden bar must leave its strip wholly undrawn; counting letters alone would miss a
        // background still painted there.
        if (navigation->isNavigationBarHidden()) {
            EXPECT_EQ(drawnPixels(*image, CGRectMake(0, 0, kBarWidth, kBarHeight)), 0);
        }
    }
}

TEST_F(NavigationBarTest, BackButtonCarriesThePreviousTitleAndPops) {
    Ref<UIImage> atRoot = render();
    Ref<UIViewController> info = titled("Info");
    navigation->pushViewController(info, false);
    Ref<UIImage> pushed = render();
    ASSERT_TRUE(atRoot && pushed);
    // The title went from "Calls" to "Info", so the middle must differ by more than a few pixels.
    EXPECT_GT(changedPixels(*atRoot, *pushed, kTitleArea), 50);

    // A missing view gives a null pointer, and dynamic_cast passes that on, so the assertion below
    // covers both a missing button and a view of another type.
    auto* back = dynamic_cast<UIButton*>(navigation->navigationBar()->viewWithTag(UINavigationController::kBackButtonTag).get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), "Calls");
    EXPECT_LE(CGRectGetMaxX(back->frame()), CGRectGetMaxX(kLeftArea));
    // The back button follows the title it carries.
    root->setTitle("Recents");
    // Looked up again, so the check holds whether the bar updates its button or builds a new one.
    back = dynamic_cast<UIButton*>(navigation->navigationBar()->viewWithTag(UINavigationController::kBackButtonTag).get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), "Recents");

    TouchScreen screen(navigation->view());
    // The frame is in the bar's coordinates, which serve as the view's because the bar sits at its
    // origin.
    screen.tap(CGPointMake(CGRectGetMidX(back->frame()), CGRectGetMidY(back->frame())));
    EXPECT_EQ(navigation->topViewController(), root.get());
    // The root has nothing below it, so the button must go with the pop.
    EXPECT_EQ(navigation->navigationBar()->viewWithTag(UINavigationController::kBackButtonTag), nullptr);
}

TEST_F(NavigationBarTest, TheBackButtonSaysBackWhereTheTitleBelowDoesNotFitAndNeverNothing) {
    struct Case {
        const char* name;
        std::string below, top;
        // The title the back button must carry: the one below where it fits beside the top title,
        // otherwise "Back". An empty title below also gives "Back".
        std::string says;
    } cases[] = {
        {"fits beside the title, wider than a third of the bar", "Search Options", "Visible Rows", "Search Options"},
        {"too wide beside the title", "Keypad Language Selection", "Visible Rows", "Back"},
        {"no title below", "", "Info", "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        root->setTitle(c.below);
        root->navigationItem()->setRightBarButtonItem(nullptr);
        navigation->pushViewController(titled(c.top), false);
        Ref<UIImage> image = render();
        ASSERT_TRUE(image);
        auto* back =
            dynamic_cast<UIButton*>(navigation->navigationBar()->viewWithTag(UINavigationController::kBackButtonTag).get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->currentTitle(), c.says);
        // Its letters are drawn, and the title's beside it, whole.
        const CGRect button = back->frame();
        // The inset of 8 and 4 leaves out the button's edges, so only light pixels inside it
        // count.
        EXPECT_GT(letterPixels(*image, CGRectInset(button, 8, 4)), 40);
        // The title label has no tag used here, so it is found by its type among the bar's direct
        // subviews; the last label found wins.
        Ref<UILabel> title;
        for (const Ref<UIView>& view : navigation->navigationBar()->subviews())
            if (auto* label = dynamic_cast<UILabel*>(view.get()))
                title = Ref<UILabel>(label);
        ASSERT_TRUE(title);
        EXPECT_GE(title->frame().origin.x, CGRectGetMaxX(button));
        // The label must be at least as wide as its text measured in its own font, or the title
        // would be cut short.
        EXPECT_GE(title->frame().size.width, sizeWithFont(c.top, *title->font()).width);
    }
}

TEST_F(NavigationBarTest, ButtonFollowsItsItemAndATapSendsTheAction) {
    Ref<UIImage> before = render();
    // The item belongs to the root, which the fixture keeps, so the plain pointer stays good for
    // the whole test.
    UIBarButtonItem* clear = root->navigationItem()->rightBarButtonItem();
    clear->setTitle("Done");
    clear->setStyle(UIBarButtonItemStyleDone);
    Ref<UIImage> after = render();
    ASSERT_TRUE(before && after);
    EXPECT_GT(changedPixels(*before, *after, kRightArea), 50);
    // Changing the button must not move or redraw the title.
    EXPECT_EQ(changedPixels(*before, *after, kTitleArea), 0);

    TouchScreen screen(navigation->view());
    // 320 - 25 = 295, which falls on the right button at the bar's end.
    const CGPoint onButton = CGPointMake(kBarWidth - 25, kBarHeight / 2);
    screen.tap(onButton);
    EXPECT_EQ(clears, 1);
    // The item is disabled with the bar already shown, so the existing button must follow: the
    // second tap leaves the count at 1.
    clear->setEnabled(false);
    screen.tap(onButton);
    EXPECT_EQ(clears, 1);
    screen.tap(CGPointMake(CGRectGetMidX(kTitleArea), kBarHeight / 2));  // the title takes no tap
    EXPECT_EQ(clears, 1);
}
