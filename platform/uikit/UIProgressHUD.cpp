/*
 * Builds a panel with a spinner and a label as its subviews, and shows or hides it by adding it to
 * the window or removing it. Window, spinner and label are held weakly, so each use checks that
 * they are still there.
 */
#include "uikit/UIProgressHUD.h"

#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIColor.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

UIProgressHUD* UIProgressHUD::initWithWindow(UIWindow* hostWindow) {
    if (!hostWindow)
        return nullptr;
    const CGRect area = hostWindow->bounds();
    // Centred: in a 320 x 480 window the panel's origin is (80, 160).
    if (!initWithFrame(CGRectMake(area.size.width / 2 - kSide / 2, area.size.height / 2 - kSide / 2, kSide, kSide)))
        return nullptr;
    window = hostWindow;
    setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    setUserInteractionEnabled(false);
    Ref<UIActivityIndicatorView> turning = makeView<UIActivityIndicatorView>(CGRectMake(kSide / 2 - 18, 40, 36, 36));
    turning->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhiteLarge);
    // Only a weak reference; the local one keeps the spinner alive until it is a subview.
    spinner = turning.get();
    addSubview(turning);
    Ref<UILabel> line = makeView<UILabel>(CGRectMake(8, 100, kSide - 16, 30));
    line->setTextColor(UIColor::whiteColor());
    line->setBackgroundColor(UIColor::clearColor());
    line->setTextAlignment(UITextAlignmentCenter);
    label = line.get();
    addSubview(line);
    return this;
}

std::string UIProgressHUD::text() const {
    UILabel* line = label.get();
    return line ? line->text() : std::string();
}

void UIProgressHUD::setText(const std::string& value) {
    if (UILabel* line = label.get())
        line->setText(value);
}

void UIProgressHUD::show(bool visible) {
    UIActivityIndicatorView* turning = spinner.get();
    if (!visible) {
        if (turning)
            turning->stopAnimating();
        // Comes last, since leaving the window may release the panel's last reference.
        removeFromSuperview();
        return;
    }
    UIWindow* host = window.get();
    // A panel already on screen is not added again.
    if (!host || isShowing())
        return;
    if (turning)
        turning->startAnimating();
    host->addSubview(Ref<UIView>(this));
}
