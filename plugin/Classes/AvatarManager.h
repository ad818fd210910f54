#pragma once
// The landscape presenter of the photo grid: when the phone is turned to
// landscape outside a call, a landscape grid is presented full screen over
// whatever the Phone app shows; turned back upright, or during a call, it
// is taken away again.
//
// Turning into landscape waits kActivateDelay after the last orientation
// change (each change restarts the wait); turning away acts at once while a
// grid exists. Face up, face down and upside down change nothing. With the
// grid in the Favorites tab (FacedeckInFavorites) no second grid comes over
// that tab.
//
// The presenter asks the Phone app by name only: the application's
// currentViewController and inCall, "PhoneNavigationController" and its
// rootViewController, "SBTelephonyManager"'s activeCallExists. A class or
// method that is absent answers nothing, which counts as no call.
//
// Made once by the Phone-app integration, which owns it; a grid still
// presented when it goes is dismissed first. Main thread only.

#include "FacesViewController.h"
#include "foundation/RunLoop.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIViewController.h"

// The switch "FacedeckInFavoritesEnabled" as the plug-in was loaded: the
// grid is the root of the Favorites tab. Set once by the installer.
extern "C" bool FacedeckInFavorites;

class AvatarManager : public Object {
    OBJECT_CLASS(AvatarManager, Object)
public:
    static constexpr double kActivateDelay = 0.2;
    // viewType of the Favorites tab's grid.
    static constexpr int kFavoritesGridViewType = 2;

    // Observes the device's orientation changes; nothing shown, no timer.
    AvatarManager* init();
    void dealloc() override;

    void startActivateTimer();
    void stopActivateTimer();
    void didRotate();
    // Presents the landscape grid over the controller; with none, nothing.
    void viewWithViewController(UIViewController* viewController);
    // Takes the grid away and restores the default status bar; safe to send
    // at any time.
    void dismissViewController();

    bool isVisible() const { return visible; }
    FacesViewController* facesVC() const { return faces.get(); }
    bool isActivateTimerPending() const { return activateTimer != 0; }

private:
    // The Phone app says a call is going on.
    static bool inCall();
    // The Favorites tab's grid is on screen as the current controller.
    static bool isFavoritesGrid(UIViewController* viewController);

    bool visible = false;
    Ref<FacesViewController> faces;
    RunLoop::TimerId activateTimer = 0;
};
