/*
 * Pins down the edge rules of rectangles, colours, the device and the screen that other code
 * builds on. Rectangles and colours are compared as plain values. The device and the main screen
 * are single objects shared by the process, so their fixtures restore them after each test,
 * whatever the test changed. Orientation changes are followed from the setter through the
 * notification centre to an observer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/NSNotificationCenter.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

namespace {

TEST(CGGeometry, ContainsPointTakesLeftAndTopEdgesOnly) {
    const CGRect r = CGRectMake(10, 20, 30, 40);
    struct Case {
        CGPoint p;
        bool inside;
    };
    // The rectangle spans x from 10 up to but not including 40, and y from 20 up to but not
    // including 60. Neighbouring rectangles thus never share a point.
    const Case cases[] = {
        {{10, 20}, true},   {{39.9, 59.9}, true}, {{40, 30}, false}, {{20, 60}, false},
        {{9.9, 30}, false}, {{25, 19.9}, false},  {{25, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(CGRectContainsPoint(r, c.p), c.inside);
    }
    // A rectangle given with a negative size covers the same points.
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(40, 60, -30, -40), CGPointMake(10, 20)));
    // With no width or height the left edge is also the excluded right edge, so not even the
    // origin is inside.
    EXPECT_FALSE(CGRectContainsPoint(CGRectZero, CGPointZero));
}

TEST(CGGeometry, EdgesInsetsAndIntersections) {
    const CGRect r = CGRectMake(10, 20, 30, 40);
    EXPECT_EQ(CGRectGetMinX(r), 10);
    EXPECT_EQ(CGRectGetMidX(r), 25);
    EXPECT_EQ(CGRectGetMaxX(r), 40);
    EXPECT_EQ(CGRectGetMidY(r), 40);
    EXPECT_EQ(CGRectGetMaxY(r), 60);
    EXPECT_EQ(CGRectStandardize(CGRectMake(40, 60, -30, -40)), r);
    // The width is that of the standardised rectangle, so a stored -5 is reported as 5.
    EXPECT_EQ(CGRectGetWidth(CGRectMake(0, 0, -5, 1)), 5);

    // Each inset is taken from both sides: 30 - 2 * 5 = 20 wide and 40 - 2 * 10 = 20 high.
    // Negative insets grow the rectangle.
    EXPECT_EQ(CGRectInset(r, 5, 10), CGRectMake(15, 30, 20, 20));
    EXPECT_EQ(CGRectInset(r, -5, 0), CGRectMake(5, 20, 40, 40));
    // 30 - 2 * 20 would be -10 wide. The answer is the zero rectangle, not one with a negative
    // size.
    EXPECT_EQ(CGRectInset(r, 20, 0), CGRectZero);
    EXPECT_EQ(CGRectOffset(r, 1, -1), CGRectMake(11, 19, 30, 40));

    // The overlap runs from 30 to 40 across and from 50 to 60 down.
    EXPECT_EQ(CGRectIntersection(r, CGRectMake(30, 50, 100, 100)), CGRectMake(30, 50, 10, 10));
    EXPECT_EQ(CGRectIntersection(r, CGRectMake(40, 20, 10, 10)), CGRectZero);  // touching edges only
    EXPECT_FALSE(CGRectIntersectsRect(r, CGRectMake(40, 20, 10, 10)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(5, 5, 0, 10)));
    EXPECT_FALSE(CGRectIsEmpty(r));

    // The insets are in the order top, left, bottom, right: x = 10 + 2, y = 20 + 1, width 30 - 2 -
    // 4 = 24, height 40 - 1 - 3 = 36.
    EXPECT_EQ(UIEdgeInsetsInsetRect(r, UIEdgeInsetsMake(1, 2, 3, 4)), CGRectMake(12, 21, 24, 36));
    EXPECT_EQ(UIEdgeInsetsInsetRect(r, UIEdgeInsetsZero), r);
}

TEST(UIColor, NamedColoursAndEquality) {
    struct Case {
        const char* name;
        Ref<UIColor> colour;
        double r, g, b, a;
    };
    const Case cases[] = {
        {"black", UIColor::blackColor(), 0, 0, 0, 1},   {"white", UIColor::whiteColor(), 1, 1, 1, 1},
        {"clear", UIColor::clearColor(), 0, 0, 0, 0},   {"gray", UIColor::grayColor(), 0.5, 0.5, 0.5, 1},
        {"red", UIColor::redColor(), 1, 0, 0, 1},       {"green", UIColor::greenColor(), 0, 1, 0, 1},
        {"blue", UIColor::blueColor(), 0, 0, 1, 1},     {"yellow", UIColor::yellowColor(), 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.colour);
        // Exact comparison is fine here, as 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(c.colour->red(), c.r);
        EXPECT_EQ(c.colour->green(), c.g);
        EXPECT_EQ(c.colour->blue(), c.b);
        EXPECT_EQ(c.colour->alpha(), c.a);
    }
    // The references are dereferenced so that components are compared, not object addresses.
    EXPECT_EQ(*UIColor::colorWithRed(1, 0, 0, 1), *UIColor::redColor());
    EXPECT_FALSE(*UIColor::colorWithRed(1, 0, 0, 0.5) == *UIColor::redColor());
    EXPECT_EQ(*UIColor::redColor()->colorWithAlphaComponent(0.5), *UIColor::colorWithRed(1, 0, 0, 0.5));
    EXPECT_EQ(*UIColor::colorWithWhite(0.25, 1), *UIColor::colorWithRed(0.25, 0.25, 0.25, 1));
}

TEST(UIColor, ComponentsAreClamped) {
    Ref<UIColor> c = UIColor::colorWithRed(2, -1, 0.5, 7);
    EXPECT_EQ(c->red(), 1);
    EXPECT_EQ(c->green(), 0);
    EXPECT_EQ(c->blue(), 0.5);
    EXPECT_EQ(c->alpha(), 1);
    // NaN fails every ordering comparison, so a clamp that only tests "too small" and "too large"
    // would let it through. It has to come out as 0.
    EXPECT_EQ(UIColor::colorWithRed(std::nan(""), 0, 0, 1)->red(), 0);
}

class UIDeviceTest : public ::testing::Test {
protected:
    // Tests here change the one device of the process, so version, model and orientation go back
    // even after a failed assertion.
    void TearDown() override { UIDevice::currentDevice()->resetToDefaults(); }
};

TEST_F(UIDeviceTest, CompareVersionsPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 10 beats 9, and missing parts count as 0. A part is read up to
    // its first non-digit: "1b2" is 1 and "beta" is 0. The twenty-digit part is beyond 64 bits and
    // must still rank above 1.
    const Case cases[] = {
        {"4.10", "4.9", 1}, {"5", "5.0", 0},       {"6.0", "6.1", -1},  {"4.3.3", "4.3", 1},
        {"6.1", "6.1.0", 0}, {"", "0", 0},          {"beta", "0", 0},    {"3.1.3", "4.0", -1},
        {"10.0", "9.3", 1},  {"5.1b2", "5.1", 0},  {"99999999999999999999", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UIDevice::compareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, which catches handling that works for only
        // one side.
        EXPECT_EQ(UIDevice::compareVersions(c.b, c.a), -c.expected);
    }
}

TEST_F(UIDeviceTest, VersionValueReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the second dot, so "4.3.3" gives 4.3. A leading space or plus sign is
    // accepted, but "inf" is not a number here, though strtod would take it for infinity.
    const Case cases[] = {{"4.3.3", 4.3}, {" 5.1", 5.1}, {"6", 6}, {"+6.0", 6}, {"abc", 0}, {"", 0}, {"inf", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(UIDevice::versionValue(c.text), c.value);
    }
}

TEST_F(UIDeviceTest, CurrentDeviceIsOneSettableDevice) {
    UIDevice* device = UIDevice::currentDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, UIDevice::currentDevice());
    EXPECT_EQ(device->model(), "iPhone");
    EXPECT_EQ(device->systemVersion(), UIDevice::kDefaultSystemVersion);
    EXPECT_EQ(device->userInterfaceIdiom(), UIUserInterfaceIdiomPhone);

    device->setSystemVersion("4.2.1");
    device->setModel("iPod touch");
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "4.2.1");
    EXPECT_DOUBLE_EQ(device->systemVersionValue(), 4.2);
    EXPECT_TRUE(device->isSystemVersionAtLeast("4.0"));
    EXPECT_FALSE(device->isSystemVersionAtLeast("5.0"));

    device->resetToDefaults();
    EXPECT_EQ(device->model(), "iPhone");
    EXPECT_TRUE(device->isSystemVersionAtLeast("6.0"));
}

TEST_F(UIDeviceTest, TurningTheDeviceTellsObserversOfEachChange) {
    UIDevice* device = UIDevice::currentDevice();
    EXPECT_EQ(device->orientation(), UIDeviceOrientationPortrait);
    // Serves only as the key under which the callback is registered and later removed.
    Ref<Object> observer = make<Object>();
    std::vector<UIDeviceOrientation> heard;
    NSNotificationCenter::defaultCenter().addObserver(
        observer.get(), UIDeviceOrientationDidChangeNotification, [&heard](const NSNotification& note) {
            EXPECT_EQ(note.object, UIDevice::currentDevice());
            // Reads the orientation back from the device, which shows that the new value is
            // already set when observers are called.
            heard.push_back(UIDevice::currentDevice()->orientation());
        });
    device->setOrientation(UIDeviceOrientationLandscapeLeft);
    device->setOrientation(UIDeviceOrientationLandscapeLeft);  // no change, no notification
    device->setOrientation(UIDeviceOrientationFaceUp);
    // The observer is still registered, so a notification from the reset would appear as a third
    // entry in heard.
    device->resetToDefaults();  // quietly upright again
    // The callback holds a reference to the local vector, so it must be gone before the test
    // returns.
    NSNotificationCenter::defaultCenter().removeObserver(observer.get());
    EXPECT_EQ(heard, (std::vector<UIDeviceOrientation>{UIDeviceOrientationLandscapeLeft, UIDeviceOrientationFaceUp}));
    EXPECT_EQ(device->orientation(), UIDeviceOrientationPortrait);
}

class UIScreenTest : public ::testing::Test {
protected:
    // Needed above all after a test that replaces or removes the main screen, as later tests
    // expect the default one.
    void TearDown() override { UIScreen::resetMainScreen(); }
};

TEST_F(UIScreenTest, DefaultIsA320By480RetinaScreen) {
    UIScreen* screen = UIScreen::mainScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, UIScreen::mainScreen());
    EXPECT_EQ(screen->bounds(), CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(screen->scale(), 2.0);
    // The application frame leaves out the top 20 points: 480 - 20 = 460.
    EXPECT_EQ(screen->applicationFrame(), CGRectMake(0, 20, 320, 460));
}

TEST_F(UIScreenTest, ReplacedRemovedAndReset) {
    UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 568), 2.0));
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size.height, 568);
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 20, 320, 548));

    UIScreen::mainScreen()->setScale(1);
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 1.0);

    // Null leaves the process without a main screen. mainScreen() does not make a new one by
    // itself; only the reset brings it back.
    UIScreen::setMainScreen(nullptr);
    EXPECT_EQ(UIScreen::mainScreen(), nullptr);

    UIScreen::resetMainScreen();
    ASSERT_NE(UIScreen::mainScreen(), nullptr);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 320, 480));
}

TEST_F(UIScreenTest, ApplicationFrameOfATinyScreen) {
    UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 100, 10), 1.0));
    // The 20 points at the top are limited to the screen's 10, so the height ends at 0 and not at
    // -10.
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 10, 100, 0));
}

}  // namespace
