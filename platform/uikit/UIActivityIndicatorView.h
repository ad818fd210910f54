/*
 * Declares an indicator view whose visibility follows two flags: whether it is animating, and
 * whether stopping hides it. startAnimating shows it, stopAnimating hides it if the second flag
 * asks for that, and the style picks the drawing color.
 */
#pragma once
// A spinner that shows that something is under way. With hidesWhenStopped
// (the default) it is hidden while stopped.

#include "uikit/UIView.h"

enum UIActivityIndicatorViewStyle {
    // Drawn exactly like the plain white style; the size on screen comes from the bounds, not from
    // the style.
    UIActivityIndicatorViewStyleWhiteLarge,
    UIActivityIndicatorViewStyleWhite,
    UIActivityIndicatorViewStyleGray,
};

class UIActivityIndicatorView : public UIView {
    OBJECT_CLASS(UIActivityIndicatorView, UIView)
public:
    UIView* initWithFrame(CGRect frame) override;

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle value) { style = value; }
    bool hidesWhenStopped() const { return hideWhenStopped; }
    void setHidesWhenStopped(bool value);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating; }

    void drawRect(CGRect rect) override;

private:
    UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyleWhite;
    // Read by initWithFrame, so a fresh view starts out hidden.
    bool hideWhenStopped = true;
    bool animating = false;
};
