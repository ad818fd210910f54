// What a picture of the screen shows: questions over the dimmed screen, the
// interface turned to landscape, and views whose drawing is kept until they
// are marked.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/CGContext.h"
#include "uikit/TouchScreen.h"
#include "uikit/ModalListController.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIPickerView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
int red(std::uint32_t p) { return channel(p, 16); }
int green(std::uint32_t p) { return channel(p, 8); }
int blue(std::uint32_t p) { return channel(p, 0); }
int brightness(std::uint32_t p) { return (red(p) + green(p) + blue(p)) / 3; }

// The mean brightness and the mean of each channel over an area.
struct Mean {
    double brightness = 0, r = 0, g = 0, b = 0;
};
Mean meanOver(const UIImage& image, CGRect area) {
    Mean mean;
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x) {
            const std::uint32_t p = image.pixelAt(x, y);
            mean.brightness += brightness(p);
            mean.r += red(p);
            mean.g += green(p);
            mean.b += blue(p);
            ++count;
        }
    if (count > 0) {
        mean.brightness /= count;
        mean.r /= count;
        mean.g /= count;
        mean.b /= count;
    }
    return mean;
}

int countIn(const UIImage& image, CGRect area, bool (*test)(std::uint32_t)) {
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x)
            count += test(image.pixelAt(x, y));
    return count;
}

bool nearWhite(std::uint32_t p) { return brightness(p) > 230; }

// A window of the plain screen: white under the status bar, with a root
// controller whose view is white too.
class ScreenPictureTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        UIApplication::sharedApplication()->resetForTesting();
        UIAlertView::removeAllForTesting();
        UIActionSheet::removeAllForTesting();
        UIDevice::currentDevice()->resetToDefaults();
        window = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setBackgroundColor(UIColor::whiteColor());
        root = makeViewController<UIViewController>();
        root->view()->setBackgroundColor(UIColor::whiteColor());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        UIAlertView::removeAllForTesting();
        UIActionSheet::removeAllForTesting();
        UIDevice::currentDevice()->resetToDefaults();
        UIApplication::sharedApplication()->resetForTesting();
        MainLoopTest::TearDown();
    }

    Ref<UIImage> picture() { return renderViewToImage(window.get()); }

    Ref<UIWindow> window;
    Ref<UIViewController> root;
};

Ref<UIAlertView> alertWith(std::vector<std::string> others, bool field) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle("Speed Dial", "Enter phone number to associate with key number 4", nullptr, "Cancel",
                         others);
    if (field)
        alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    return alert;
}

}  // namespace

TEST_F(ScreenPictureTest, AnAlertIsDrawnInTheMiddleOverTheDimmedScreen) {
    struct Case {
        const char* name;
        std::vector<std::string> others;
        bool field;
    };
    const Case cases[] = {
        {"two buttons side by side", {"Save"}, false},
        {"a text field", {"Save"}, true},
        {"three buttons one under the other", {"Save", "Call"}, false},
    };
    Ref<UIImage> plain = picture();
    ASSERT_TRUE(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIAlertView> alert = alertWith(c.others, c.field);
        alert->show();
        Ref<UIImage> asked = picture();
        ASSERT_TRUE(asked);
        const CGFloat height = alert->preferredHeight();
        const CGRect box = CGRectMake((320 - UIAlertView::kWidth) / 2, (480 - height) / 2, UIAlertView::kWidth, height);
        // The screen around the box is darker, the status bar's letters too.
        for (CGRect corner : {CGRectMake(0, 30, 15, 15), CGRectMake(300, 440, 15, 15)})
            EXPECT_LT(meanOver(*asked, corner).brightness, meanOver(*plain, corner).brightness - 60);
        const CGRect carrier = CGRectMake(4, 3, 50, 14);
        EXPECT_LT(meanOver(*asked, carrier).brightness, meanOver(*plain, carrier).brightness - 15);
        // The box is blue, its title white on it.
        const Mean face = meanOver(*asked, CGRectInset(box, 6, 6));
        EXPECT_GT(face.b, face.r + 30);
        EXPECT_GT(countIn(*asked, CGRectMake(box.origin.x, box.origin.y + 10, box.size.width, 25), nearWhite), 40);
        // Each button is on the box with its title.
        for (long i = 0; i < alert->numberOfButtons(); ++i) {
            SCOPED_TRACE(alert->buttonTitleAtIndex(i));
            const CGRect button = CGRectOffset(alert->buttonRect(i), box.origin.x, box.origin.y);
            ASSERT_TRUE(CGRectContainsPoint(box, CGPointMake(CGRectGetMidX(button), CGRectGetMidY(button))));
            EXPECT_GT(countIn(*asked, CGRectInset(button, 4, 4), nearWhite), 20);
        }
        if (c.field) {
            const CGRect field = CGRectOffset(alert->textFieldAtIndex(0)->frame(), box.origin.x, box.origin.y);
            EXPECT_GT(meanOver(*asked, CGRectInset(field, 4, 4)).brightness, 200);
        }
        ASSERT_TRUE(alert->tapButton(0));
        // Answered, the screen is plain again.
        Ref<UIImage> after = picture();
        EXPECT_EQ(after->pixels(), plain->pixels());
    }
}

TEST_F(ScreenPictureTest, AnActionSheetRisesFromTheBottomOverTheDimmedScreen) {
    struct Case {
        const char* name;
        bool hostInWindow;
        CGRect host;
    };
    // The speed-dial sheet is shown in a view of its own that no window
    // holds; a settings screen shows its sheets in a view above the tab bar.
    const Case cases[] = {
        {"shown in a view of the window", true, CGRectMake(0, 0, 320, 460)},
        {"shown in a view above a tab bar", true, CGRectMake(0, 0, 320, 411)},
        {"shown in a view in no window", false, CGRectMake(0, 20, 320, 460)},
    };
    Ref<UIImage> plain = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIView> host = makeView<UIView>(c.host);
        if (c.hostInWindow)
            root->view()->addSubview(host);
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        sheet->initWithTitle("How would you like to assign the phone number for key number 4", nullptr, "Cancel",
                             "Clear", {"Custom number"});
        sheet->showInView(host.get());
        Ref<UIImage> asked = picture();
        ASSERT_TRUE(asked);
        const CGFloat top = 480 - sheet->preferredHeight();
        // Above the sheet the screen is dimmed; the sheet's panel is blue-grey.
        EXPECT_LT(meanOver(*asked, CGRectMake(0, 30, 320, top - 40)).brightness,
                  meanOver(*plain, CGRectMake(0, 30, 320, top - 40)).brightness - 60);
        const Mean panel = meanOver(*asked, CGRectMake(0, top + 2, 10, sheet->preferredHeight() - 4));
        EXPECT_GT(panel.b, panel.r + 15);
        // The destructive button is red, the other light, the cancel button dark.
        auto buttonIn = [&](long index) {
            return CGRectInset(CGRectOffset(sheet->buttonRect(index), 0, top), 10, 4);
        };
        const Mean destructive = meanOver(*asked, buttonIn(sheet->destructiveButtonIndex()));
        EXPECT_GT(destructive.r, destructive.g + 60);
        EXPECT_GT(meanOver(*asked, buttonIn(sheet->firstOtherButtonIndex())).brightness, 170);
        EXPECT_LT(meanOver(*asked, buttonIn(sheet->cancelButtonIndex())).brightness, 90);
        ASSERT_TRUE(sheet->tapButton(sheet->cancelButtonIndex()));
        EXPECT_EQ(picture()->pixels(), plain->pixels());
        host->removeFromSuperview();
    }
}

TEST_F(ScreenPictureTest, AViewOfItsOwnInASheetIsDrawnOnIt) {
    // A picker the sheet's owner added under the title and the button, the
    // sheet made taller to hold it.
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle("Length", nullptr, "OK", "", {});
    Ref<UIPickerView> picker = makeView<UIPickerView>(CGRectMake(0, 100, 0, 0));
    sheet->addSubview(picker);
    sheet->showInView(root->view());
    const CGRect before = sheet->frame();
    sheet->setBounds(CGRectMake(0, 0, 320, before.size.height + UIPickerView::kHeight));
    Ref<UIImage> asked = picture();
    const CGPoint corner = sheet->convertPointToView(CGPointMake(0, 100), nullptr);
    // The picker's dark frame along its top, its white wheel in the middle.
    EXPECT_LT(meanOver(*asked, CGRectMake(20, corner.y + 1, 280, 5)).brightness, 110);
    EXPECT_GT(meanOver(*asked, CGRectMake(20, corner.y + 50, 280, 20)).brightness, 200);
}

TEST_F(ScreenPictureTest, AnAlertStandsAboveASheet) {
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle("", nullptr, "Cancel", "", {"One"});
    sheet->showInView(root->view());
    Ref<UIImage> sheetOnly = picture();
    Ref<UIAlertView> alert = alertWith({"Save"}, false);
    alert->show();
    Ref<UIImage> both = picture();
    const CGRect box = CGRectMake((320 - UIAlertView::kWidth) / 2, (480 - alert->preferredHeight()) / 2,
                                  UIAlertView::kWidth, alert->preferredHeight());
    const Mean face = meanOver(*both, CGRectMake(box.origin.x + 6, box.origin.y + 6, 20, 20));
    EXPECT_GT(face.b, face.r + 30);
    // The alert's dimming lies over the sheet.
    const CGRect sheetButton = CGRectOffset(sheet->buttonRect(0), 0, 480 - sheet->preferredHeight());
    EXPECT_LT(meanOver(*both, CGRectInset(sheetButton, 10, 4)).brightness,
              meanOver(*sheetOnly, CGRectInset(sheetButton, 10, 4)).brightness - 40);
}

TEST_F(ScreenPictureTest, QuestionsAreDrawnOverTheKeyWindowOnly) {
    Ref<UIWindow> other = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    other->setBackgroundColor(UIColor::whiteColor());
    other->setHidden(false);
    Ref<UIImage> plain = renderViewToImage(other.get());
    Ref<UIAlertView> alert = alertWith({"Save"}, false);
    alert->show();
    EXPECT_EQ(renderViewToImage(other.get())->pixels(), plain->pixels());
    // A view that is no window never gets them.
    Ref<UIView> view = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    view->setBackgroundColor(UIColor::whiteColor());
    EXPECT_EQ(countIn(*renderViewToImage(view.get()), CGRectMake(0, 0, 100, 100), nearWhite), 100 * 100);
}

namespace {

// Turns to either landscape; its view is green with a red square at the
// interface's top left.
class LandscapeController : public UIViewController {
    OBJECT_CLASS(LandscapeController, UIViewController)
public:
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override {
        return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
    }
    void loadView() override {
        UIViewController::loadView();
        view()->setBackgroundColor(UIColor::greenColor());
        Ref<UIView> corner = makeView<UIView>(CGRectMake(0, 0, 40, 40));
        corner->setBackgroundColor(UIColor::redColor());
        view()->addSubview(corner);
    }
};

// A compose sheet of the frameworks, as the settings app opens them.
class TestSheet : public ModalListController {
    OBJECT_CLASS(TestSheet, ModalListController)
public:
    int cancels = 0, actions = 0;
    void cancelPressed() override { ++cancels; }
    void actionPressed() override { ++actions; }
    std::vector<std::string> rows() const override {
        return {"I Like Velqo Dialer for iPhone (from Cydia !) and so should everybody who dials",
                "http://www.velqo.com/dialer"};
    }
};

}  // namespace

TEST_F(ScreenPictureTest, TheLandscapeInterfaceIsPicturedUprightWithTheStatusBarAlongItsTop) {
    for (UIDeviceOrientation held : {UIDeviceOrientationLandscapeLeft, UIDeviceOrientationLandscapeRight}) {
        SCOPED_TRACE(held);
        UIDevice::currentDevice()->setOrientation(held);
        Ref<UIViewController> grid = makeViewController<LandscapeController>();
        root->presentModalViewController(grid, false);
        EXPECT_NE(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
        Ref<UIImage> shot = picture();
        ASSERT_EQ(shot->pixelWidth(), 480);
        ASSERT_EQ(shot->pixelHeight(), 320);
        // The status bar's black band along the whole top.
        for (int x : {2, 240, 470})
            EXPECT_EQ(brightness(shot->pixelAt(x, 1)), 0) << x;
        // Under it the whole interface, its top left corner in the picture's.
        const Mean corner = meanOver(*shot, CGRectMake(2, 22, 36, 36));
        EXPECT_GT(corner.r, 200);
        EXPECT_LT(corner.g, 30);
        for (CGRect area : {CGRectMake(60, 22, 400, 20), CGRectMake(0, 290, 480, 30), CGRectMake(440, 22, 40, 298)}) {
            const Mean rest = meanOver(*shot, area);
            EXPECT_GT(rest.g, 200);
            EXPECT_LT(rest.r, 30);
        }
        root->dismissModalViewControllerAnimated(false);
        EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
        Ref<UIImage> upright = picture();
        EXPECT_EQ(upright->pixelWidth(), 320);
        EXPECT_EQ(upright->pixelHeight(), 480);
    }
}

TEST_F(ScreenPictureTest, AComposeSheetIsACardWithItsTitleBarOverTheDimmedScreen) {
    // The screen under the sheet is green, the window's own ground white.
    root->view()->setBackgroundColor(UIColor::greenColor());
    Ref<UIImage> plain = picture();
    Ref<TestSheet> sheet = make<TestSheet>();
    ASSERT_TRUE(sheet->initWithTitle("Tweet", "Send"));
    root->presentModalViewController(sheet, false);
    Ref<UIImage> asked = picture();
    UITableView* rows = sheet->tableView();
    ASSERT_NE(rows, nullptr);
    Ref<UIView> card = rows->superview();
    ASSERT_TRUE(card);
    window->layoutIfNeeded();
    const CGPoint cardCorner = card->convertPointToView(CGPointZero, nullptr);
    const CGRect cardFrame = CGRectMake(cardCorner.x, cardCorner.y, card->bounds().size.width, card->bounds().size.height);
    // The card stands in from the sides under the status bar; the long first
    // row wraps, so the rows are taller than two one-line rows.
    EXPECT_GE(cardFrame.origin.y, 20);
    EXPECT_GT(rows->contentSize().height, 2 * UITableView::kDefaultRowHeight);
    // Below the card the screen under the sheet stays, dimmed.
    const CGRect below = CGRectMake(0, CGRectGetMaxY(cardFrame) + 5, 320, 30);
    const Mean dimmed = meanOver(*asked, below);
    EXPECT_LT(dimmed.brightness, meanOver(*plain, below).brightness - 30);
    EXPECT_GT(dimmed.g, dimmed.r + 60);
    // The title bar: light, with the title's dark letters in the middle and
    // the two buttons at its ends, the action blue.
    const CGRect bar = CGRectMake(cardFrame.origin.x, cardFrame.origin.y, cardFrame.size.width, ModalListController::kBarHeight);
    EXPECT_GT(countIn(*asked, CGRectMake(bar.origin.x + 100, bar.origin.y + 8, bar.size.width - 200, 28),
                      [](std::uint32_t p) { return brightness(p) < 120; }),
              20);
    const Mean action = meanOver(*asked, CGRectMake(CGRectGetMaxX(bar) - 70, bar.origin.y + 12, 60, 20));
    EXPECT_GT(action.b, action.r + 60);
    // The rows on white, their text dark.
    const CGPoint firstRow = rows->convertPointToView(CGPointMake(0, 0), nullptr);
    EXPECT_GT(countIn(*asked, CGRectMake(firstRow.x, firstRow.y, rows->bounds().size.width, 44),
                      [](std::uint32_t p) { return brightness(p) < 100; }),
              50);
    // A finger on the bar's buttons presses them.
    TouchScreen(window.get()).tap(CGPointMake(CGRectGetMaxX(bar) - 40, bar.origin.y + 22));
    TouchScreen(window.get()).tap(CGPointMake(bar.origin.x + 40, bar.origin.y + 22));
    EXPECT_EQ(sheet->actions, 1);
    EXPECT_EQ(sheet->cancels, 1);
}

namespace {

// Counts its drawings; draws its colour.
class KeepingView : public UIView {
    OBJECT_CLASS(KeepingView, UIView)
public:
    bool keeps = true;
    int draws = 0;
    Ref<UIColor> colour = UIColor::redColor();
    bool keepsDrawingUntilMarked() const override { return keeps; }
    void drawRect(CGRect rect) override {
        ++draws;
        UIColorSetFill(colour.get());
        UIRectFill(rect);
    }
};

}  // namespace

TEST_F(ScreenPictureTest, AViewThatKeepsItsDrawingDrawsInTheDisplayPassAfterAMarkNotWhenPictured) {
    Ref<KeepingView> kept = makeView<KeepingView>(CGRectMake(0, 100, 50, 50));
    Ref<KeepingView> plain = makeView<KeepingView>(CGRectMake(100, 100, 50, 50));
    plain->keeps = false;
    root->view()->addSubview(kept);
    root->view()->addSubview(plain);
    ASSERT_TRUE(picture());
    EXPECT_EQ(kept->draws, 1);  // nothing kept yet
    EXPECT_EQ(plain->draws, 1);
    ASSERT_TRUE(picture());
    EXPECT_EQ(kept->draws, 1);
    EXPECT_EQ(plain->draws, 2);

    // A mark: drawn once in the pass after the loop's current work, however
    // often marked, and pictured from what that pass drew.
    kept->colour = UIColor::blueColor();
    kept->setNeedsDisplay();
    kept->setNeedsDisplay();
    EXPECT_EQ(kept->draws, 1);
    loop().runUntilIdle();
    EXPECT_EQ(kept->draws, 2);
    Ref<UIImage> shot = picture();
    EXPECT_EQ(kept->draws, 2);
    const Mean square = meanOver(*shot, CGRectMake(5, 125, 40, 20));
    EXPECT_GT(square.b, 200);
    EXPECT_LT(square.r, 30);
    // A new size is drawn anew only when the content mode asks for it.
    kept->setContentMode(UIViewContentModeRedraw);
    kept->setFrame(CGRectMake(0, 100, 60, 60));
    ASSERT_TRUE(picture());
    EXPECT_EQ(kept->draws, 3);
}

TEST_F(ScreenPictureTest, AKeptDrawingIsPlacedInNewBoundsByTheContentMode) {
    // A 40 by 40 view at (100, 100) whose bounds shrink by 10 on every side,
    // as a tile in editing does.
    struct Case {
        const char* name;
        UIViewContentMode mode;
        bool drawnAnew;
        CGRect red;  // where the picture shows the drawing
    } cases[] = {
        {"stretched to fill by default", UIViewContentModeScaleToFill, false, CGRectMake(110, 110, 20, 20)},
        {"centred at the size it was drawn", UIViewContentModeCenter, false, CGRectMake(100, 100, 40, 40)},
        {"drawn anew", UIViewContentModeRedraw, true, CGRectMake(110, 110, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<KeepingView> kept = makeView<KeepingView>(CGRectMake(100, 100, 40, 40));
        kept->setContentMode(c.mode);
        root->view()->addSubview(kept);
        // A new view is marked: the display pass draws it before any picture.
        loop().runUntilIdle();
        EXPECT_EQ(kept->draws, 1);
        kept->setBounds(CGRectInset(kept->bounds(), 10, 10));
        Ref<UIImage> shot = picture();
        ASSERT_TRUE(shot);
        EXPECT_EQ(kept->draws, c.drawnAnew ? 2 : 1);
        const CGPoint offset = root->view()->convertPointToView(CGPointZero, nullptr);
        const CGRect red = CGRectOffset(c.red, offset.x, offset.y);
        EXPECT_GT(meanOver(*shot, red).r, 240);
        EXPECT_LT(meanOver(*shot, red).g, 20);
        // Around it the screen is white.
        const CGRect around = CGRectInset(red, -4, -4);
        for (const CGRect& strip : {CGRectMake(around.origin.x, around.origin.y, around.size.width, 3),
                                    CGRectMake(around.origin.x, CGRectGetMaxY(around) - 3, around.size.width, 3)})
            EXPECT_GT(meanOver(*shot, strip).g, 240);
        kept->removeFromSuperview();
    }
}
