#pragma once
// A view controller that shows one child at a time (navigation and tab bar
// controllers): it passes its own appearance on to that child, and gives the
// child's view its place whenever the child appears, also when the child let
// its view go while it was covered and makes a new one.

#include <functional>

#include "uikit/UIViewController.h"

class UIContainerViewController : public UIViewController {
    OBJECT_CLASS(UIContainerViewController, UIViewController)
public:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    // The child on show, and where its view goes in the container's view.
    virtual UIViewController* visibleChild() = 0;
    virtual CGRect childFrame() = 0;
    // The child on show has its view in place again; the base does nothing.
    virtual void didPlaceChildView() {}

    void childWillAppear(UIViewController* child) override;

    // Puts `to` in the place of `from`: the appearance messages, the old
    // view out and the new one in. `swap` runs once the old view is out,
    // for the container to make `to` its child on show.
    void switchChild(UIViewController* from, UIViewController* to, bool animated, const std::function<void()>& swap);
};
