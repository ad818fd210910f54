#include "uikit/UIContainerViewController.h"

void UIContainerViewController::viewWillAppear(bool animated) {
    if (UIViewController* child = visibleChild()) {
        placeChildView(child, view(), childFrame());
        child->beginAppearanceTransition(true, animated);
    }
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
