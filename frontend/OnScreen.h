#pragma once
// What a person can see of a view, for the front ends that read the screen.

#include "uikit/CGGeometry.h"

class UIView;

class OnScreen {
public:
    // Shown to a person: neither the view nor an ancestor is hidden or faded out.
    static bool isOnShow(const UIView* view);
    // The middle of a rectangle of the view, in window coordinates.
    static CGPoint centerInWindow(const UIView* view, CGRect rect);
    // The middle of the view, in window coordinates.
    static CGPoint centerInWindow(const UIView* view);
};
