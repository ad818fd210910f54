#pragma once
// The callout bubble: a title and a subtitle (or, for a moment, a temporary
// title) between an optional left view and a right view, pointing down at
// an anchor point. Without a right view it shows its own button, whose
// images come from the class operations +_buttonImage and
// +_buttonImagePressed; those are looked up through the runtime, so a
// subclass that replaces them reaches the button.

#include <functional>
#include <string>

#include "runtime/Class.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

class UICalloutView : public UIView {
    OBJECT_CLASS_WITH_METHODS(UICalloutView, UIView)
public:
    using Action = std::function<void(UIView& sender)>;

    static constexpr CGFloat kHeight = 50;
    static constexpr CGFloat kMinWidth = 80;
    static constexpr CGFloat kMargin = 8;

    UIView* initWithFrame(CGRect frame) override;

    const std::string& title() const { return titleText; }
    void setTitle(std::string value);
    const std::string& subtitle() const { return subtitleText; }
    void setSubtitle(std::string value);
    // Shown instead of the title while it is not empty.
    const std::string& temporaryTitle() const { return temporaryTitleText; }
    void setTemporaryTitle(std::string value);

    UIView* leftView() const { return left.get(); }
    void setLeftView(Ref<UIView> view);
    UIView* rightView() const { return right.get(); }
    // A right view takes the place of the callout's own button.
    void setRightView(Ref<UIView> view);

    // What the callout's own button sends when tapped, with the button as
    // the sender; not sent once the target has gone.
    void setTarget(Object* target) { actionTarget = target; }
    void setAction(Action action) { buttonAction = std::move(action); }
    // The callout's own button; hidden while there is a right view.
    UIButton* button() const { return ownButton.get(); }

    // Sizes the callout to its content and places it above the point, its
    // tip on the point, moved sideways to stay inside the boundary.
    void setAnchorPoint(CGPoint point, CGRect boundaryRect, bool animate);
    CGPoint anchorPoint() const { return anchor; }
    // Fades to transparent over the duration; the callout stays in its superview.
    void fadeOutWithDuration(double duration);

    // The class operations: the base has no images.
    static Ref<UIImage> _buttonImage();
    static Ref<UIImage> _buttonImagePressed();

    void layoutSubviews() override;

private:
    static void registerMethods(Class& cls);
    // The visible title, and the labels' texts brought up to date.
    void refreshLabels();
    CGFloat contentWidth() const;

    std::string titleText;
    std::string subtitleText;
    std::string temporaryTitleText;
    Ref<UIView> left;
    Ref<UIView> right;
    Ref<UILabel> titleLabel;
    Ref<UILabel> subtitleLabel;
    Ref<UIButton> ownButton;
    WeakRef<Object> actionTarget;
    Action buttonAction;
    CGPoint anchor{};
};
