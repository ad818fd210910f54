/*
 * Keeps a finger's latest and preceding positions in root coordinates and converts them only when
 * asked, so an answer follows the view tree as it stands at that moment.
 */
#include "uikit/UITouch.h"

#include "uikit/UIView.h"

UITouch::UITouch(UIView* view, CGPoint location, double timestamp)
    : hitView(view), location(location), previous(location), time(timestamp) {}

CGPoint UITouch::toView(CGPoint rootPoint, const UIView* view) const {
    if (!view)
        return rootPoint;
    return view->convertPointFromView(rootPoint, nullptr);
}

CGPoint UITouch::locationInView(const UIView* view) const { return toView(location, view); }

CGPoint UITouch::previousLocationInView(const UIView* view) const { return toView(previous, view); }

void UITouch::update(UITouchPhase phase, CGPoint newLocation, double timestamp) {
    // Saved first, since the next line overwrites it.
    previous = location;
    location = newLocation;
    touchPhase = phase;
    time = timestamp;
}
