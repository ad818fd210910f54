/*
 * Turns device rotations into showing or removing the landscape photo grid. A rotation
 * notification reaches startActivateTimer, which calls didRotate at once when a grid exists and
 * otherwise through a short timer. didRotate then reads the orientation and call state as they are
 * at that moment and hands over to viewWithViewController or dismissViewController. The grid
 * reference and the visible flag are their shared state, and dismissal clears both.
 */
#include "AvatarManager.h"

#include "PluginLog.h"
#include "foundation/NSNotificationCenter.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"

// Constant initialisation gives the flag its false before any dynamic initialiser runs, so a value
// set during loading is not overwritten later.
constinit bool FacedeckInFavorites = false;  // C linkage from the header

AvatarManager* AvatarManager::init() {
    WeakRef<AvatarManager> weakSelf(this);
    NSNotificationCenter::defaultCenter().addObserver(this, UIDeviceOrientationDidChangeNotification,
                                                      [weakSelf](const NSNotification&) {
                                                          if (Ref<AvatarManager> self = weakSelf.lock())
                                                              self->startActivateTimer();
                                                      });
    return this;
}

// The observer goes first, so no rotation can start a new timer during the teardown.
void AvatarManager::dealloc() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // A grid left presented would stay over the Phone app with nobody to
    // take it away.
    if (faces)
        dismissViewController();
    stopActivateTimer();
    Object::dealloc();
}

// Cancelling first makes a burst of rotations count once: with no grid up, changes at 0, 0.1 and
// 0.15 s give one didRotate at about 0.35 s.
void AvatarManager::startActivateTimer() {
    stopActivateTimer();
    if (faces) {
        didRotate();
        return;
    }
    // The timer does not hold the presenter: one let go meanwhile hears nothing.
    WeakRef<AvatarManager> weakSelf(this);
    activateTimer = RunLoop::main().scheduleTimer(kActivateDelay, 0, nullptr, [weakSelf] {
        if (Ref<AvatarManager> self = weakSelf.lock())
            self->didRotate();
    });
}

void AvatarManager::stopActivateTimer() {
    if (!activateTimer)
        return;
    RunLoop::main().cancelTimer(activateTimer);
    activateTimer = 0;
}

// Either source is enough: the application's own answer is tried first, then the telephony
// manager. Each selector is probed before it is sent, so a missing one ends as false.
bool AvatarManager::inCall() {
    UIApplication* app = UIApplication::sharedApplication();
    if (app && app->respondsToSelector("inCall") && send<bool>(app, "inCall"))
        return true;
    Class* telephony = Class::named("SBTelephonyManager");
    if (!telephony || !telephony->respondsToSelector("sharedTelephonyManager"))
        return false;
    Object* manager = sendClass<Object*>(telephony, "sharedTelephonyManager");
    return manager && manager->respondsToSelector("activeCallExists") && send<bool>(manager, "activeCallExists");
}

bool AvatarManager::isFavoritesGrid(UIViewController* viewController) {
    if (!FacedeckInFavorites || !viewController || viewController->className() != "PhoneNavigationController" ||
        !viewController->respondsToSelector("rootViewController"))
        return false;
    Object* root = send<Object*>(viewController, "rootViewController");
    // viewType is asked of the root's class, not of the instance.
    return root && root->getClass().respondsToSelector("viewType") &&
           sendClass<int>(&root->getClass(), "viewType") == kFavoritesGridViewType;
}

void AvatarManager::didRotate() {
    // The timer that led here has fired, or startActivateTimer has already cancelled it, so
    // forgetting the id is enough.
    activateTimer = 0;
    const UIDeviceOrientation orientation = UIDevice::currentDevice()->orientation();
    if (orientation == UIDeviceOrientationPortrait || inCall()) {
        dismissViewController();
        return;
    }
    UIApplication* app = UIApplication::sharedApplication();
    UIViewController* current = app && app->respondsToSelector("currentViewController")
                                    ? send<UIViewController*>(app, "currentViewController")
                                    : nullptr;
    // The visible flag keeps a turn from one landscape side to the other from presenting the grid
    // twice.
    if (isFavoritesGrid(current) || visible)
        return;
    if (orientation == UIDeviceOrientationLandscapeLeft || orientation == UIDeviceOrientationLandscapeRight)
        viewWithViewController(current);
}

void AvatarManager::viewWithViewController(UIViewController* viewController) {
    if (!viewController) {
        VelqoDialerLib::NSLog("Cannot attach avatar controller to view controller !");
        return;
    }
    if (!faces)
        faces = makeViewController<FacesViewController>();
    if (!faces)
        return;
    if (UIApplication* app = UIApplication::sharedApplication())
        app->setStatusBarStyle(UIStatusBarStyleBlackOpaque);
    viewController->presentModalViewController(faces, false);
    visible = true;
}

void AvatarManager::dismissViewController() {
    // The local reference keeps the grid alive through both dismissals, whatever happens to the
    // member meanwhile.
    if (Ref<FacesViewController> grid = faces) {
        // The grid's own dismissal closes a picker it has open; sent to a grid
        // with none, it takes the grid itself away.
        grid->dismissModalViewControllerAnimated(false);
        // After a picker, the grid would stay on screen with nobody to take it away.
        if (Ref<UIViewController> presenter = Ref<UIViewController>(grid->presentingViewController()))
            presenter->dismissModalViewControllerAnimated(false);
    }
    // Reached without a grid too, so didRotate in portrait sets the default status bar even when
    // nothing was shown.
    if (UIApplication* app = UIApplication::sharedApplication())
        app->setStatusBarStyle(UIStatusBarStyleDefault);
    faces = nullptr;
    visible = false;
}
