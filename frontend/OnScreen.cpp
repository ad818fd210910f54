/*
 * Judges visibility by walking from a view up its superviews, where one hidden or nearly
 * transparent link (alpha under 0.01) is enough, and finds middles in window coordinates.
 */
#include "frontend/OnScreen.h"

#include "uikit/UIView.h"

bool OnScreen::isOnShow(const UIView* view) {
    if (!view)
        return false;
    for (Ref<UIView> v(const_cast<UIView*>(view)); v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    return true;
}

CGPoint OnScreen::centerInWindow(const UIView* view, CGRect rect) {
    return view->convertPointToView(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), nullptr);
}

CGPoint OnScreen::centerInWindow(const UIView* view) { return centerInWindow(view, view->bounds()); }
