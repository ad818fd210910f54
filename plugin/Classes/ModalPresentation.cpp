/*
 * Puts a controller on screen by one of two routes and builds the editable contact card that can
 * be shown that way. The modal route is tried first; the window route is used when the application
 * offers no current controller.
 */
#include "ModalPresentation.h"

#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {
// A view laid over the key window leaves the status bar free.
constexpr CGFloat kStatusBarHeight = 20;
}

void presentOverPhoneApp(Ref<UIViewController> controller, CGRect frame) {
    if (!controller)
        return;
    UIApplication* app = UIApplication::sharedApplication();
    if (app && app->respondsToSelector("currentViewController")) {
        if (UIViewController* current = send<UIViewController*>(app, "currentViewController")) {
            current->presentModalViewController(controller, true);
            return;
        }
    }
    UIView* view = controller->view();
    UIWindow* window = UIWindow::keyWindow();
    if (!view || !window)
        return;
    // Only the height shrinks, the origin stays as given: a height of 480 becomes 460.
    frame.size.height -= kStatusBarHeight;
    view->setFrame(frame);
    view->setClipsToBounds(true);
    // The window receives the view alone; this function keeps no reference to the controller once
    // it returns.
    window->addSubview(Ref<UIView>(view));
    window->bringSubviewToFront(view);
}

Ref<UINavigationController> personCardInNavigation(const ABRecordRef& person,
                                                   WeakProtocol<ABPersonViewControllerDelegate> delegate,
                                                   Ref<ABPersonViewController>* card) {
    Ref<ABPersonViewController> made = makeViewController<ABPersonViewController>();
    if (!made)
        return nullptr;
    made->setDisplayedPerson(person);
    made->setPersonViewDelegate(delegate);
    made->setAllowsEditing(true);
    Ref<UINavigationController> navigation = make<UINavigationController>();
    if (!navigation->initWithRootViewController(made))
        return nullptr;
    // Set only after both objects exist, so on failure the caller's variable is left untouched.
    if (card)
        *card = made;
    return navigation;
}
