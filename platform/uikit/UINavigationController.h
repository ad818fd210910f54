#pragma once
// A stack of view controllers with a navigation bar: the top one's view is
// shown below the bar. Pushing puts a controller on top, popping takes the
// top one away; the root stays. The stack owns its controllers.
//
// While the navigation controller is on screen, the controller that leaves
// the top disappears and the one that comes there appears; the delegate
// hears of each controller about to come on top.

#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UINavigationControllerDelegate.h"
#include "uikit/UIContainerViewController.h"

class UINavigationController : public UIContainerViewController {
    OBJECT_CLASS(UINavigationController, UIContainerViewController)
public:
    static constexpr CGFloat kNavigationBarHeight = 44;
    // The bar's back button, shown while a controller is above the root
    // whose item has no left button and does not hide it; titled with the
    // item below where that fits beside the top item's title, else "Back".
    // A tap pops the top controller.
    static constexpr int kBackButtonTag = 0x4261636b;

    // init with the root controller as the whole stack.
    UINavigationController* initWithRootViewController(Ref<UIViewController> root);
    void dealloc() override;

    const std::vector<Ref<UIViewController>>& viewControllers() const { return stack; }
    // Replaces the whole stack; a controller listed twice is taken once.
    void setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated);
    virtual void pushViewController(Ref<UIViewController> controller, bool animated);
    // The controller taken off; none (and nothing changes) at the root.
    virtual Ref<UIViewController> popViewControllerAnimated(bool animated);
    // The controllers taken off, from the one above the root up.
    std::vector<Ref<UIViewController>> popToRootViewControllerAnimated(bool animated);

    UIViewController* topViewController() const { return stack.empty() ? nullptr : stack.back().get(); }
    // The top controller, or what it presents modally.
    UIViewController* visibleViewController() const;

    bool isNavigationBarHidden() const { return barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    // The bar; made with the view. It shows the top item's title in the
    // middle, its left button (or the back button) and its right button,
    // and follows changes to them; a tap on a button sends its action.
    UIView* navigationBar() const { return bar.get(); }

    UINavigationControllerDelegate* delegate() const { return navigationDelegate.get(); }
    void setDelegate(WeakProtocol<UINavigationControllerDelegate> delegate) { navigationDelegate = delegate; }

    void loadView() override;

protected:
    UIViewController* visibleChild() override { return topViewController(); }
    CGRect childFrame() override { return contentFrame(); }

private:
    // Moves the top from `from` to the current top: appearance messages,
    // delegate, and the views in place.
    void showTop(UIViewController* from, bool animated);
    CGRect contentFrame();
    void layoutContent();
    void refreshBar();

    std::vector<Ref<UIViewController>> stack;
    WeakProtocol<UINavigationControllerDelegate> navigationDelegate;
    Ref<UIView> bar;
    bool barHidden = false;
};
