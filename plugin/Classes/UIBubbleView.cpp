/*
 * Builds a bubble from an image, a label and a covering button, then moves it between shown and
 * transparent with animated fades. A press on the button and a touch on the view itself both end
 * in hide. Either fade finishes in the same handler, which tells them apart by the alpha that is
 * left and detaches the bubble after a fade-out.
 */
#include "UIBubbleView.h"

#include <algorithm>

#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

UIBubbleView* UIBubbleView::initWithImageAndText(CGRect frame, CGPoint center, Ref<UIImage> image,
                                                 const std::string& text) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setBackgroundColor(UIColor::clearColor());
    setAlpha(1.0);
    setUserInteractionEnabled(true);

    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(bounds());
    // The button holds its target weakly, so the action never outlives the bubble.
    button->addTarget(this, [this](UIControl&) { hide(); }, UIControlEventTouchDown);

    Ref<UIImageView> imageView = make<UIImageView>();
    imageView->initWithImage(image);
    imageView->setCenter(center);

    CGRect imageFrame = imageView->frame();
    CGSize imageSize = image ? image->size() : CGSizeZero;
    // The label is 15 points narrower than the image and just as high: an image 200 wide gives
    // 185, while one narrower than 15, or none at all, gives 0 rather than a negative width. The
    // setCenter call below then moves it, keeping this size, to 15 points above the image's
    // centre.
    Ref<UILabel> label = makeView<UILabel>(CGRectMake(imageFrame.origin.x + 7, imageFrame.origin.y,
                                                      std::max<CGFloat>(imageSize.width - 15, 0), imageSize.height));
    if (label) {
        label->setCenter(CGPointMake(center.x, center.y - 15));
        label->setUserInteractionEnabled(false);
        label->setExclusiveTouch(false);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(UITextAlignmentCenter);
        label->setTextColor(UIColor::whiteColor());
        label->setFont(UIFont::systemFontOfSize(kFontSize));
        label->setText(text);
        label->setNumberOfLines(kMaximumLines);
    }

    addSubview(imageView);
    addSubview(label);
    // Added last, so that it lies above the image and the label and receives the touches.
    addSubview(button);
    return this;
}

// Leaves the animation block open: the caller changes the properties to be animated and then has
// to call commitAnimations.
void UIBubbleView::beginFade(UIViewAnimationCurve curve, double duration) {
    UIView::beginAnimations("", this);
    UIView::setAnimationCurve(curve);
    UIView::setAnimationDuration(duration);
    UIView::setAnimationDelegate(this);
    // The animation keeps its delegate, this bubble, alive until the handler has run.
    UIView::setAnimationDidStopSelector([this](const std::string& animationID, bool finished, Object* context) {
        bubbleAnimationFinished(animationID, finished, context);
    });
}

void UIBubbleView::show() {
    beginFade(UIViewAnimationCurveEaseIn, kShowDuration);
    setAlpha(kShownAlpha);
    setHidden(false);
    UIView::commitAnimations();
}

void UIBubbleView::hide() {
    beginFade(UIViewAnimationCurveEaseOut, kHideDuration);
    setAlpha(0);
    UIView::commitAnimations();
}

void UIBubbleView::touchesBegan(const std::set<UITouch*>&, UIEvent*) { hide(); }

// The finished flag is not looked at, so a fade-out that was cut short also removes the bubble.
// After show the alpha is 0.92 and the bubble stays.
void UIBubbleView::bubbleAnimationFinished(const std::string&, bool, Object*) {
    // Only the fade-out leaves the bubble transparent.
    if (alpha() == 0)
        removeFromSuperview();
}
