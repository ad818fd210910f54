// The landscape presenter: turning the phone to landscape outside a call
// shows the landscape grid over the Phone app 0.2 s after the last turn;
// upright or during a call it goes at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AvatarManager.h"
#include "FacedeckViewController.h"
#include "plugin/FavouritesFixture.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"

namespace {

// The Phone app's tab stack, as the presenter finds it by name.
class PhoneNavigationController : public UINavigationController {
    OBJECT_CLASS_WITH_METHODS(PhoneNavigationController, UINavigationController)
private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool ok = cls.addMethod("rootViewController", IMP::of([](PhoneNavigationController* self) {
            return self->viewControllers().empty() ? nullptr : self->viewControllers().front().get();
        }));
    }
};

// A Phone app that also answers inCall.
class CallingPhoneApplication : public UIApplication {
    OBJECT_CLASS_WITH_METHODS(CallingPhoneApplication, UIApplication)
public:
    WeakRef<UIViewController> current;
    bool calling = false;

private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool ok = cls.addMethod(
            "currentViewController", IMP::of([](CallingPhoneApplication* self) { return self->current.get(); }));
        ok = cls.addMethod("inCall", IMP::of([](CallingPhoneApplication* self) { return self->calling; }));
    }
};

class AvatarManagerTest : public FavouritesTest {
protected:
    void SetUp() override {
        FavouritesTest::SetUp();
        window = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setRootViewController(current);
        window->makeKeyAndVisible();
        FacedeckInFavorites = false;
        presenter = make<AvatarManager>();
        presenter->init();
    }

    void TearDown() override {
        presenter = nullptr;
        FacedeckInFavorites = false;
        window = nullptr;
        FavouritesTest::TearDown();
    }

    static void turn(UIDeviceOrientation orientation) { UIDevice::currentDevice()->setOrientation(orientation); }

    // The grid presented over the current controller; null when none.
    UIViewController* shown() const { return current->modalViewController(); }

    Ref<UIWindow> window;
    Ref<AvatarManager> presenter;
};

TEST_F(AvatarManagerTest, LandscapeShowsTheGridAfterTheLastTurnHasStoodForTwoTenths) {
    // No telephony class and no inCall here: no call is assumed.
    ASSERT_EQ(Class::named("SBTelephonyManager"), nullptr);
    turn(UIDeviceOrientationLandscapeLeft);
    loop().advance(0.15);
    turn(UIDeviceOrientationLandscapeRight);  // the wait starts again
    loop().advance(0.15);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(presenter->isActivateTimerPending());
    loop().advance(0.05);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown(), presenter->facesVC());
    EXPECT_FALSE(presenter->facesVC()->isPortrait());
    EXPECT_TRUE(presenter->isVisible());
    EXPECT_EQ(app->statusBarStyle(), 2);

    // Upright: gone at once, the default status bar back.
    turn(UIDeviceOrientationPortrait);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(presenter->facesVC(), nullptr);
    EXPECT_FALSE(presenter->isVisible());
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault);
    EXPECT_FALSE(presenter->isActivateTimerPending());
}

TEST_F(AvatarManagerTest, FaceUpAndUpsideDownNeitherShowNorRemove) {
    for (UIDeviceOrientation other : {UIDeviceOrientationFaceUp, UIDeviceOrientationFaceDown,
                                      UIDeviceOrientationPortraitUpsideDown}) {
        SCOPED_TRACE(other);
        turn(other);
        loop().advance(0.5);
        EXPECT_EQ(shown(), nullptr);
        turn(UIDeviceOrientationLandscapeLeft);
        loop().advance(0.5);
        ASSERT_NE(shown(), nullptr);
        turn(other);  // acts at once while a grid exists, and leaves it
        EXPECT_NE(shown(), nullptr);
        turn(UIDeviceOrientationPortrait);
        EXPECT_EQ(shown(), nullptr);
    }
}

TEST_F(AvatarManagerTest, NoGridDuringACall) {
    Ref<CallingPhoneApplication> calling = make<CallingPhoneApplication>();
    calling->current = current.get();
    UIApplication::setSharedApplication(calling);

    calling->calling = true;
    turn(UIDeviceOrientationLandscapeLeft);
    loop().advance(0.5);
    EXPECT_EQ(shown(), nullptr);

    calling->calling = false;
    turn(UIDeviceOrientationLandscapeRight);
    loop().advance(0.5);
    ASSERT_NE(shown(), nullptr);
    // A call that starts while the grid shows takes it away at the next turn.
    calling->calling = true;
    turn(UIDeviceOrientationFaceUp);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(calling->statusBarStyle(), UIStatusBarStyleDefault);
    UIApplication::setSharedApplication(app);
}

TEST_F(AvatarManagerTest, NoSecondGridOverTheFavoritesTabsGrid) {
    Ref<PhoneNavigationController> favorites = makeViewController<PhoneNavigationController>();
    favorites->initWithRootViewController(makeViewController<FacedeckViewController>());
    Ref<PhoneNavigationController> recents = makeViewController<PhoneNavigationController>();
    recents->initWithRootViewController(makeViewController<UIViewController>());
    struct Case {
        const char* name;
        bool inFavorites;
        UIViewController* current;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the Favorites grid on screen", true, favorites.get(), false},
        {"the grid not installed in the tab", false, favorites.get(), true},
        {"another tab", true, recents.get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FacedeckInFavorites = c.inFavorites;
        app->current = c.current;
        turn(UIDeviceOrientationLandscapeLeft);
        loop().advance(0.5);
        EXPECT_EQ(c.current->modalViewController() != nullptr, c.shown);
        EXPECT_EQ(presenter->isVisible(), c.shown);
        turn(UIDeviceOrientationPortrait);
        EXPECT_EQ(c.current->modalViewController(), nullptr);
    }
}

TEST_F(AvatarManagerTest, WithoutAControllerToPresentFromNothingShows) {
    app->current = nullptr;
    turn(UIDeviceOrientationLandscapeLeft);
    loop().advance(0.5);
    EXPECT_FALSE(presenter->isVisible());
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(AvatarManagerTest, LettingThePresenterGoTakesItsGridAwayAndEndsItsWait) {
    turn(UIDeviceOrientationLandscapeLeft);
    loop().advance(0.5);
    ASSERT_NE(shown(), nullptr);
    // A picker open over the grid goes with it.
    Ref<UIViewController> picker = makeViewController<UIViewController>();
    shown()->presentModalViewController(picker, false);
    WeakRef<UIViewController> grid(shown());
    presenter = nullptr;
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(picker->presentingViewController(), nullptr);
    EXPECT_FALSE(grid);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault);

    // A presenter let go while its wait runs shows nothing afterwards.
    presenter = make<AvatarManager>();
    presenter->init();
    turn(UIDeviceOrientationPortrait);
    turn(UIDeviceOrientationLandscapeLeft);
    presenter = nullptr;
    loop().advance(0.5);
    EXPECT_EQ(shown(), nullptr);
}

}  // namespace
