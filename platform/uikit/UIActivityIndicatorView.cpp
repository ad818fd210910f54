/*
 * Keeps the view's hidden state in step with starting and stopping, and draws the indicator as a
 * still square in the middle of its bounds.
 */
#include "uikit/UIActivityIndicatorView.h"

#include "uikit/CGContext.h"
#include "uikit/UIColor.h"

UIView* UIActivityIndicatorView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    // A new indicator is not animating, so it starts hidden under the default setting.
    setHidden(hideWhenStopped);
    return this;
}

void UIActivityIndicatorView::setHidesWhenStopped(bool value) {
    hideWhenStopped = value;
    // While animating, the new value is just stored and takes effect at the next stop.
    if (!animating)
        setHidden(value);
}

void UIActivityIndicatorView::startAnimating() {
    animating = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating = false;
    if (hideWhenStopped)
        setHidden(true);
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    Ref<UIColor> color = style == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor();
    CGContextSetFillColorWithColor(context, color.get());
    CGRect box = bounds();
    // A third of the shorter side: bounds of 30 by 60 give a square of 10 at (10, 25).
    CGFloat side = std::min(box.size.width, box.size.height) / 3;
    CGContextFillRect(context, CGRectMake(box.size.width / 2 - side / 2, box.size.height / 2 - side / 2, side, side));
}
