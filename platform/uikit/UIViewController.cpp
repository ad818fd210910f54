/*
 * Loads a controller's view on demand, tracks its appearance as a four-state machine, and shows
 * one controller over another. Presenting and dismissing run both controllers through the same
 * begin and end pair that containers use, and change the window's views between the two halves.
 * Presented controllers form a chain, owned downwards and known weakly upwards, and requests
 * travel along it to the controller that must act. Methods that call out to overrides first take a
 * reference to themselves, where a callback might drop the last one.
 */
#include "uikit/UIViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "uikit/UIDevice.h"

#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

void UIViewController::dealloc() {
    // What a presentation covered is not put back by a presenter that goes
    // with it on: its window may have had its root replaced meanwhile.
    coveredView = nullptr;
    presented = nullptr;
    // The superview holds its own reference to the view, so letting go of loadedView alone would
    // leave the view in the tree.
    if (loadedView)
        loadedView->removeFromSuperview();
    loadedView = nullptr;
    Object::dealloc();
}

UIView* UIViewController::view() {
    // A loadView that asks for the view again gets none rather than a loop.
    if (!loadedView && !loadingView) {
        loadingView = true;
        loadView();
        loadingView = false;
        // The loading flag is down by now, so viewDidLoad can use view() freely. When loadView set
        // nothing, this is skipped and the next call to view() tries again.
        if (loadedView)
            viewDidLoad();
    }
    return loadedView.get();
}

// The old view's link is cleared only while it still points here, since another controller may
// have taken that view over. Passing null lets the view go, and the next view() loads a new one.
void UIViewController::setView(Ref<UIView> view) {
    if (loadedView && loadedView->viewController() == this)
        loadedView->setViewController(nullptr);
    loadedView = std::move(view);
    if (loadedView)
        loadedView->setViewController(this);
}

void UIViewController::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    // The reference keeps the superview alive while it handles the touches, even if a handler
    // takes it out of the tree.
    if (Ref<UIView> next = loadedView ? loadedView->superview() : nullptr)
        next->touchesBegan(touches, event);
}

void UIViewController::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIView> next = loadedView ? loadedView->superview() : nullptr)
        next->touchesMoved(touches, event);
}

void UIViewController::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIView> next = loadedView ? loadedView->superview() : nullptr)
        next->touchesEnded(touches, event);
}

void UIViewController::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIView> next = loadedView ? loadedView->superview() : nullptr)
        next->touchesCancelled(touches, event);
}

void UIViewController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    setView(makeView<UIView>(screen ? screen->applicationFrame() : CGRectZero));
}

void UIViewController::didReceiveMemoryWarning() {
    if (!loadedView || loadedView->superview())
        return;
    // Sent while the view is still held, so an override can read state from it before it goes.
    viewWillUnload();
    loadedView = nullptr;
    viewDidUnload();
}

// The state changes before any message is sent, so a nested call in the same direction returns at
// once. A change of direction halfway is accepted: from kDisappearing, appearing again sends
// viewWillAppear with no viewDidDisappear between.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    Ref<UIViewController> self(this);
    if (isAppearing) {
        if (appearance == Appearance::kAppeared || appearance == Appearance::kAppearing)
            return;
        appearance = Appearance::kAppearing;
        // Kept because endAppearanceTransition takes no flag, and the did-message must report the
        // same value as the will-message.
        pendingAnimated = animated;
        if (Ref<UIViewController> container = parent.lock())
            container->childWillAppear(this);
        viewWillAppear(animated);
    } else {
        if (appearance == Appearance::kDisappeared || appearance == Appearance::kDisappearing)
            return;
        appearance = Appearance::kDisappearing;
        pendingAnimated = animated;
        viewWillDisappear(animated);
    }
}

// Does nothing in a settled state, so an end without a begin, or a second end, sends no message.
void UIViewController::endAppearanceTransition() {
    Ref<UIViewController> self(this);
    if (appearance == Appearance::kAppearing) {
        appearance = Appearance::kAppeared;
        viewDidAppear(pendingAnimated);
    } else if (appearance == Appearance::kDisappearing) {
        appearance = Appearance::kDisappeared;
        viewDidDisappear(pendingAnimated);
    }
}

void UIViewController::setTitle(std::string title) {
    controllerTitle = std::move(title);
    // Makes the navigation item if there is none yet. A tab bar item that already exists keeps its
    // title; one made later takes the new title.
    navigationItem()->setTitle(controllerTitle);
}

UINavigationItem* UIViewController::navigationItem() {
    if (!navItem)
        navItem = make<UINavigationItem>(controllerTitle);
    return navItem.get();
}

UITabBarItem* UIViewController::tabBarItem() {
    if (!tabItem)
        tabItem = make<UITabBarItem>(controllerTitle, nullptr, 0);
    return tabItem.get();
}

// Starts at the parent, so a navigation controller does not answer itself, and the innermost one
// wins when several are nested.
UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* up = parent.get(); up; up = up->parentViewController())
        if (auto* navigation = dynamic_cast<UINavigationController*>(up))
            return navigation;
    return nullptr;
}

UITabBarController* UIViewController::tabBarController() const {
    for (UIViewController* up = parent.get(); up; up = up->parentViewController())
        if (auto* tabs = dynamic_cast<UITabBarController*>(up))
            return tabs;
    return nullptr;
}

// Ignores null, the controller itself and a controller that something already presents, as each
// has room for one presenter only.
void UIViewController::presentModalViewController(Ref<UIViewController> controller, bool animated) {
    if (!controller || controller.get() == this || controller->presenter)
        return;
    // If A presents B and A is asked to present C, the request goes to B, and the chain becomes A,
    // B, C.
    if (presented) {
        presented->presentModalViewController(std::move(controller), animated);
        return;
    }
    Ref<UIViewController> self(this);
    // Looked up while this view is still in its window; coverIn takes it out further down.
    UIWindow* window = hostWindow();
    presented = controller;
    controller->presenter = this;
    // Loads the view now, so that viewDidLoad comes before viewWillAppear.
    controller->view();
    beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // Without a window nothing is placed, yet the link is made and the appearance messages are
    // sent all the same.
    if (window) {
        placeChildView(controller.get(), window, window->contentFrame());
        turnWithTheDevice(controller.get(), window);
        if (controller->coversTheScreenWhenPresented())
            coverIn(window);
    }
    controller->endAppearanceTransition();
    endAppearanceTransition();
}

void UIViewController::dismissModalViewControllerAnimated(bool animated) {
    // In a chain A, B, C, a call on C lands here and goes up to B, which takes C away. A call on A
    // removes C first and then B.
    if (!presented) {
        if (Ref<UIViewController> up = presenter.lock())
            up->dismissModalViewControllerAnimated(animated);
        return;
    }
    Ref<UIViewController> self(this);
    // Keeps the controller alive to the end of the method, past the point where presented is
    // cleared.
    Ref<UIViewController> leaving = presented;
    // What the presented controller presents goes first.
    if (leaving->presented)
        leaving->dismissModalViewControllerAnimated(animated);
    leaving->beginAppearanceTransition(false, animated);
    // What lay under the presentation is back before this one appears.
    uncover();
    beginAppearanceTransition(true, animated);
    if (UIView* leavingView = leaving->viewIfLoaded())
        leavingView->removeFromSuperview();
    presented = nullptr;
    leaving->presenter = nullptr;
    // Only a presentation that turned the status bar turns it back; the flag is cleared so that
    // the controller can be presented again.
    if (leaving->turnedWithDevice) {
        leaving->turnedWithDevice = false;
        if (UIApplication* app = UIApplication::sharedApplication())
            app->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    }
    leaving->endAppearanceTransition();
    endAppearanceTransition();
}

void UIViewController::turnWithTheDevice(UIViewController* controller, UIWindow* window) {
    const UIDeviceOrientation held = UIDevice::currentDevice()->orientation();
    if (held != UIDeviceOrientationLandscapeLeft && held != UIDeviceOrientationLandscapeRight)
        return;
    // The device's landscape left is the interface's landscape right.
    const bool left = held == UIDeviceOrientationLandscapeLeft;
    UIView* shown = controller->viewIfLoaded();
    if (!shown || !controller->shouldAutorotateToInterfaceOrientation(left ? UIInterfaceOrientationLandscapeRight
                                                                             : UIInterfaceOrientationLandscapeLeft))
        return;
    // Long side across, the status bar along the side that is now the top,
    // turned a quarter so that the window draws it upright.
    const CGRect screen = window->bounds();
    // For a 320 by 480 window with a bar of 20, across is 300 and the view becomes 480 wide and
    // 300 high. Turned left, its centre is (150, 240) and it fills x from 0 to 300, with the bar
    // at the right edge. Turned right, its centre is (170, 240) and it fills x from 20 to 320.
    const CGFloat bar = window->contentFrame().origin.y;
    const CGFloat across = screen.size.width - bar;
    // The layout uses bounds and centre, which do not depend on the transform, because a frame
    // cannot describe a turned view.
    shown->setTransform(CGAffineTransformIdentity);
    shown->setBounds(CGRectMake(0, 0, screen.size.height, across));
    shown->setCenter(CGPointMake(left ? across / 2 : bar + across / 2, screen.size.height / 2));
    shown->setTransform(CGAffineTransformMakeRotation(left ? M_PI_2 : -M_PI_2));
    controller->turnedWithDevice = true;
    if (UIApplication* app = UIApplication::sharedApplication())
        app->setStatusBarOrientation(left ? UIInterfaceOrientationLandscapeRight : UIInterfaceOrientationLandscapeLeft);
}

void UIViewController::coverIn(UIWindow* window) {
    UIView* held = loadedView.get();
    // Climbs to the direct child of the window: for a view inside a container, the container's
    // whole view leaves. When the climb ends anywhere else, as for a presenter that is in no
    // window, nothing is covered and uncover has nothing to put back.
    while (held && held->superview() && held->superview().get() != window)
        held = held->superview().get();
    if (!held || held->superview().get() != window)
        return;
    const auto& siblings = window->subviews();
    // The index must be read before the removal, since it is the place uncover inserts at.
    coveredIndex = static_cast<long>(
        std::find_if(siblings.begin(), siblings.end(), [&](const Ref<UIView>& v) { return v.get() == held; }) -
        siblings.begin());
    // Owned here before it leaves the window, whose list may hold the last other reference.
    coveredView = held;
    coveredParent = window;
    held->removeFromSuperview();
}

void UIViewController::uncover() {
    // Empties the field as it reads it, so a second call puts nothing back.
    Ref<UIView> view = std::exchange(coveredView, nullptr);
    Ref<UIView> parentView = coveredParent.lock();
    coveredParent = nullptr;
    // Put back only where nothing else has put it meanwhile.
    if (view && parentView && !view->superview())
        parentView->insertSubview(view, coveredIndex);
}

// A null newParent detaches the child. The link is weak, so the container has to own the child by
// other means.
void UIViewController::setParent(UIViewController* child, UIViewController* newParent) {
    if (child)
        child->parent = newParent;
}

void UIViewController::placeChildView(UIViewController* child, UIView* container, CGRect frame) {
    if (!child || !container)
        return;
    // Goes through view(), so placing a child loads its view if need be.
    if (UIView* childView = child->view()) {
        childView->setFrame(frame);
        container->addSubview(childView);
    }
}

UIWindow* UIViewController::hostWindow() {
    if (UIWindow* window = loadedView ? UIWindow::windowOfView(loadedView.get()) : nullptr)
        return window;
    return UIWindow::keyWindow();
}
