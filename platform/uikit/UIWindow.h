#pragma once
// A window: the root of a view tree on the screen, showing its root view
// controller's view below the status bar. One window is the key window, the
// one that takes key presses and that alerts and modal controllers without a
// window of their own go to.
//
// A window that reaches the top of the screen has the status bar over it
// (carrier, time, battery) unless the application hides it; the renderer
// draws it over everything in the window, as its own window lies over the
// app's on the device.
//
// A window starts hidden; makeKeyAndVisible shows it, and only then does its
// root controller appear. Whoever makes the window keeps it; the key window
// is known weakly.

#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIView.h"

class UIViewController;

class UIWindow : public UIView {
    OBJECT_CLASS(UIWindow, UIView)
public:
    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    UIViewController* rootViewController() const { return root.get(); }
    // The old root's view leaves the window and the new one's comes in,
    // each with its appearance messages while the window is visible.
    void setRootViewController(Ref<UIViewController> controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }
    // Null when there is none.
    static UIWindow* keyWindow();

    // Where the content of the window goes: its bounds less the status bar.
    CGRect contentFrame() const;

    // The status bar, into the current context along its top edge, as wide
    // as given (the window's width upright, its height turned to landscape).
    void drawStatusBar(CGFloat width) const;

    // The window at the root of the view's tree; null when the root is no window.
    static UIWindow* windowOfView(const UIView* view);

    // The windows that exist, in the order they were made.
    static std::vector<UIWindow*> allWindows();

private:
    Ref<UIViewController> root;
};
