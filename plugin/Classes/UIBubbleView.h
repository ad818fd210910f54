#pragma once
// The one-time help bubble: an image with up to four lines of white text and
// a transparent button over the whole bubble. Touched anywhere, it fades out
// and then takes itself out of its superview.
//
// Created with make<UIBubbleView>() then initWithImageAndText(...).

#include <set>
#include <string>

#include "uikit/UIImage.h"
#include "uikit/UIView.h"

class UIBubbleView : public UIView {
    OBJECT_CLASS(UIBubbleView, UIView)
public:
    static constexpr double kShowDuration = 0.25;
    static constexpr double kHideDuration = 0.35;
    static constexpr CGFloat kShownAlpha = 0.92;
    static constexpr CGFloat kFontSize = 16;
    static constexpr long kMaximumLines = 4;

    // initWithImageAndText:center:image:text: the bubble with the frame, its
    // image centred at the point (in the bubble's coordinates) and the text
    // over the image. Null when the view cannot be made.
    UIBubbleView* initWithImageAndText(CGRect frame, CGPoint center, Ref<UIImage> image, const std::string& text);

    // Fades in to kShownAlpha over kShowDuration.
    void show();
    // Fades out over kHideDuration; once faded out the bubble leaves its superview.
    void hide();

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;

    // bubbleAnimationFinished:finished:context: the end of either fade.
    void bubbleAnimationFinished(const std::string& animationID, bool finished, Object* context);

private:
    // Begins a fade with this bubble as context and delegate.
    void beginFade(UIViewAnimationCurve curve, double duration);
};
