/*
 * Builds and lays out a callout bubble: two labels between an optional left view and either a
 * right view or the callout's own button. Changes to texts and side views mark the layout as
 * stale. setAnchorPoint measures the content through contentWidth, sets the frame and lays out at
 * once. contentWidth and layoutSubviews count the same margins and skip the same hidden side view,
 * so they must be changed together.
 */
#include "uikit/UICalloutView.h"

#include <algorithm>

#include "runtime/Messaging.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

namespace {

constexpr CGFloat kTitleSize = 15;
constexpr CGFloat kSubtitleSize = 12;
constexpr CGFloat kArrowHeight = 10;

}  // namespace

void UICalloutView::registerMethods(Class& cls) {
    bool ok = cls.addClassMethod("_buttonImage", IMP::of([](Object*) { return Ref<UIImage>(); }));
    // The call stands before "&& ok" so that the second method is registered even if the first
    // registration failed.
    ok = cls.addClassMethod("_buttonImagePressed", IMP::of([](Object*) { return Ref<UIImage>(); })) && ok;
    (void)ok;
}

Ref<UIImage> UICalloutView::_buttonImage() { return nullptr; }

Ref<UIImage> UICalloutView::_buttonImagePressed() { return nullptr; }

UIView* UICalloutView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setBackgroundColor(UIColor::colorWithWhite(0.1, 0.85));

    titleLabel = makeView<UILabel>(CGRectZero);
    titleLabel->setFont(UIFont::boldSystemFontOfSize(kTitleSize));
    subtitleLabel = makeView<UILabel>(CGRectZero);
    subtitleLabel->setFont(UIFont::systemFontOfSize(kSubtitleSize));
    for (UILabel* label : {titleLabel.get(), subtitleLabel.get()}) {
        label->setTextColor(UIColor::whiteColor());
        label->setBackgroundColor(UIColor::clearColor());
        addSubview(Ref<UIView>(label));
    }

    // The images come from the runtime class, which may be a subclass's.
    ownButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // Sent to the runtime class rather than called as the static function, which would bypass a
    // subclass's replacement.
    Ref<UIImage> normal = sendClass<Ref<UIImage>>(&getClass(), "_buttonImage");
    Ref<UIImage> pressed = sendClass<Ref<UIImage>>(&getClass(), "_buttonImagePressed");
    ownButton->setImage(normal, UIControlStateNormal);
    ownButton->setImage(pressed, UIControlStateHighlighted);
    // The button takes the normal image's size; without an image it is zero-sized but not hidden,
    // so it still costs a margin in the layout.
    ownButton->setFrame(CGRectMake(0, 0, normal ? normal->size().width : 0, normal ? normal->size().height : 0));
    // The callout owns the button and the button keeps this closure; a strong reference here would
    // form a cycle and neither would be freed.
    WeakRef<UICalloutView> weakSelf(this);
    ownButton->addTarget(
        nullptr,
        [weakSelf](UIControl& sender) {
            UICalloutView* self = weakSelf.get();
            if (!self || !self->buttonAction || !self->actionTarget)
                return;
            // A copy, so the running action survives being replaced through setAction.
            Action action = self->buttonAction;
            action(sender);
        },
        UIControlEventTouchUpInside);
    addSubview(ownButton);
    return this;
}

void UICalloutView::setTitle(std::string value) {
    titleText = std::move(value);
    refreshLabels();
}

void UICalloutView::setSubtitle(std::string value) {
    subtitleText = std::move(value);
    refreshLabels();
}

void UICalloutView::setTemporaryTitle(std::string value) {
    temporaryTitleText = std::move(value);
    refreshLabels();
}

void UICalloutView::refreshLabels() {
    // Texts may be set before initWithFrame has made the labels.
    if (!titleLabel)
        return;
    titleLabel->setText(temporaryTitleText.empty() ? titleText : temporaryTitleText);
    subtitleLabel->setText(subtitleText);
    setNeedsLayout();
}

void UICalloutView::setLeftView(Ref<UIView> view) {
    if (left)
        left->removeFromSuperview();
    left = std::move(view);
    if (left)
        addSubview(left);
    setNeedsLayout();
}

void UICalloutView::setRightView(Ref<UIView> view) {
    if (right)
        right->removeFromSuperview();
    right = std::move(view);
    if (right)
        addSubview(right);
    // Hiding the button is what makes room for the right view; passing null shows it again.
    if (ownButton)
        ownButton->setHidden(static_cast<bool>(right));
    setNeedsLayout();
}

CGFloat UICalloutView::contentWidth() const {
    CGFloat text = 0;
    if (titleLabel) {
        text = std::max(sizeWithFont(titleLabel->text(), *titleLabel->font()).width,
                        sizeWithFont(subtitleLabel->text(), *subtitleLabel->font()).width);
    }
    const UIView* side = right ? right.get() : ownButton.get();
    // A text 60 wide with no left view and an imageless button gives 8 + 60 + 8, plus 0 + 8 for
    // the button: 84. A text 40 wide gives 64, raised to kMinWidth, 80.
    CGFloat width = kMargin + text + kMargin;
    if (left)
        width += left->frame().size.width + kMargin;
    if (side && !side->isHidden())
        width += side->frame().size.width + kMargin;
    return std::max(kMinWidth, width);
}

void UICalloutView::setAnchorPoint(CGPoint point, CGRect boundaryRect, bool animate) {
    anchor = point;
    const CGFloat width = std::min(contentWidth(), std::max(kMinWidth, CGRectGetWidth(boundaryRect)));
    CGFloat x = point.x - width / 2;
    // For content 120 wide at point (20, 100) in a boundary from 0 to 320, x starts at -40 and is
    // moved to 0, so the frame is (0, 50, 120, 50). The inner max keeps the upper limit from
    // falling below the lower one, which std::clamp does not allow, when the boundary is narrower
    // than the callout.
    x = std::clamp(x, CGRectGetMinX(boundaryRect), std::max(CGRectGetMinX(boundaryRect), CGRectGetMaxX(boundaryRect) - width));
    setFrame(CGRectMake(x, point.y - kHeight, width, kHeight));
    // Brings back a callout that fadeOutWithDuration made transparent.
    setAlpha(1);
    // Must follow setFrame, since the layout reads the width from the bounds.
    layoutSubviews();
}

void UICalloutView::fadeOutWithDuration(double duration) {
    WeakRef<UICalloutView> weakSelf(this);
    UIView::animateWithDuration(duration, [weakSelf] {
        if (UICalloutView* self = weakSelf.get())
            self->setAlpha(0);
    });
}

void UICalloutView::layoutSubviews() {
    // The lowest 10 of the 50 points are left to the arrow; everything is centred in the 40 above.
    const CGFloat body = kHeight - kArrowHeight;
    CGFloat x = kMargin;
    if (left) {
        CGSize size = left->frame().size;
        left->setFrame(CGRectMake(x, (body - size.height) / 2, size.width, size.height));
        x += size.width + kMargin;
    }
    UIView* side = right ? right.get() : ownButton.get();
    CGFloat end = bounds().size.width - kMargin;
    if (side && !side->isHidden()) {
        CGSize size = side->frame().size;
        side->setFrame(CGRectMake(end - size.width, (body - size.height) / 2, size.width, size.height));
        // In a callout 120 wide, a left view of 30 moves x from 8 to 46, and a right view of 20
        // moves end from 112 to 84, leaving 38 for the text.
        end -= size.width + kMargin;
    }
    // Wide side views in a narrow boundary can push end below x; the width then stays at 0.
    const CGFloat textWidth = std::max<CGFloat>(0, end - x);
    const bool twoLines = !subtitleText.empty();
    // A lone title is centred at 10; with a subtitle it moves up to 3 and ends at 23, where the
    // subtitle starts.
    titleLabel->setFrame(CGRectMake(x, twoLines ? 3 : (body - 20) / 2, textWidth, 20));
    subtitleLabel->setFrame(CGRectMake(x, 23, textWidth, 15));
    subtitleLabel->setHidden(!twoLines);
}
