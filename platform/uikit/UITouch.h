#pragma once
// One finger on the screen, from the moment it lands until it lifts or the
// touch is cancelled. A touch belongs to the view it began on for its whole
// life; its location is kept in the coordinates of the root of that view's
// tree (the window) and converted on request.
//
// Touches are made by the touch screen (TouchScreen.h), not by their users.

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class UIView;

enum UITouchPhase {
    UITouchPhaseBegan,
    UITouchPhaseMoved,
    UITouchPhaseStationary,
    UITouchPhaseEnded,
    UITouchPhaseCancelled,
};

class UITouch : public Object {
    OBJECT_CLASS(UITouch, Object)
public:
    UITouch(UIView* view, CGPoint location, double timestamp);

    UITouchPhase phase() const { return touchPhase; }
    // Clock time of the latest change.
    double timestamp() const { return time; }
    // The view the touch began on; null once that view has gone.
    UIView* view() const { return hitView.get(); }
    // In the view's bounds coordinates; a null view gives root coordinates.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;

    // The touch screen moves the finger on.
    void update(UITouchPhase phase, CGPoint location, double timestamp);

private:
    CGPoint toView(CGPoint rootPoint, const UIView* view) const;

    WeakRef<UIView> hitView;
    CGPoint location;
    CGPoint previous;
    UITouchPhase touchPhase = UITouchPhaseBegan;
    double time;
};
