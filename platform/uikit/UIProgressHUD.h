#pragma once
// The device's private progress panel: a dark rounded square in the middle
// of a window with a spinner and a line of text, shown while something
// loads. It takes no touches of its own; the window under it stays usable.

#include <string>

#include "runtime/Ref.h"
#include "uikit/UIView.h"

class UIActivityIndicatorView;
class UILabel;
class UIWindow;

class UIProgressHUD : public UIView {
    OBJECT_CLASS(UIProgressHUD, UIView)
public:
    static constexpr CGFloat kSide = 160;

    // A panel for the window, not yet shown; null without a window.
    UIProgressHUD* initWithWindow(UIWindow* window);

    std::string text() const;
    void setText(const std::string& text);
    // YES puts the panel over the window's contents with its spinner
    // turning; NO takes it away.
    void show(bool visible);
    // Takes the panel away.
    void hide() { show(false); }
    bool isShowing() const { return superview() != nullptr; }

private:
    WeakRef<UIWindow> window;
    WeakRef<UILabel> label;
    WeakRef<UIActivityIndicatorView> spinner;
};
