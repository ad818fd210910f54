/*
 * Passes a container's appearance calls on to its visible child and keeps that child's view in the
 * container's own. The "will" calls begin a transition on the child and the "did" calls end it, so
 * each pair has to arrive complete and in order. switchChild runs the same sequence for the old
 * and the new child together.
 */
#include "uikit/UIContainerViewController.h"

void UIContainerViewController::viewWillAppear(bool animated) {
    if (UIViewController* child = visibleChild()) {
        placeChildView(child, view(), childFrame());
        didPlaceChildView();
        child->beginAppearanceTransition(true, animated);
    }
}

void UIContainerViewController::childWillAppear(UIViewController* child) {
    // The container's view is not loaded just for this; viewWillAppear places the child in any
    // case.
    if (!child || child != visibleChild() || !isViewLoaded())
        return;
    UIView* own = viewIfLoaded();
    // Asking for the view builds it again when the child let it go.
    UIView* childView = child->view();
    if (!childView || childView->superview().get() == own)
        return;
    placeChildView(child, own, childFrame());
    didPlaceChildView();
}

void UIContainerViewController::viewDidAppear(bool animated) {
    if (UIViewController* child = visibleChild())
        child->endAppearanceTransition();
}

void UIContainerViewController::viewWillDisappear(bool animated) {
    if (UIViewController* child = visibleChild())
        child->beginAppearanceTransition(false, animated);
}

void UIContainerViewController::viewDidDisappear(bool animated) {
    if (UIViewController* child = visibleChild())
        child->endAppearanceTransition();
}

void UIContainerViewController::switchChild(UIViewController* from, UIViewController* to, bool animated,
                                            const std::function<void()>& swap) {
    // Both are used after swap, which may drop the container's own references.
    Ref<UIViewController> keepFrom(from);
    Ref<UIViewController> keepTo(to);
    // Read once, so that a begin call gets its end call even if the state changes on the way.
    const bool onScreen = isAppeared();
    // The view comes before its appearance, as it does when a view is shown.
    if (to && isViewLoaded())
        to->view();
    if (onScreen && from)
        from->beginAppearanceTransition(false, animated);
    if (onScreen && to)
        to->beginAppearanceTransition(true, animated);
    if (UIView* fromView = from ? from->viewIfLoaded() : nullptr;
        fromView && isViewLoaded() && fromView->superview().get() == viewIfLoaded())
        fromView->removeFromSuperview();
    if (swap)
        swap();
    // Comes after swap, so that childFrame can answer for the new child.
    if (isViewLoaded() && to)
        placeChildView(to, view(), childFrame());
    if (onScreen && from)
        from->endAppearanceTransition();
    if (onScreen && to)
        to->endAppearanceTransition();
}
