#pragma once
// The screen's fingers over a view tree whose root stands for the window.
// A host or a test puts fingers down, moves and lifts them; each change is
// delivered as on the device: a finger belongs to the view hit where it
// landed (UIView::hitTest), every delivery carries the one event of the
// sequence with all fingers down, and a view without multiple touch takes
// only the first finger while it is down.
//
// While an alert or action sheet is open, no view under it takes a finger.
//
// Points are in the root's coordinates. Main thread only.

#include <set>
#include <vector>

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIEvent.h"
#include "uikit/UITouch.h"
#include "uikit/UIView.h"

class TouchScreen {
public:
    explicit TouchScreen(UIView* root);
    TouchScreen(const TouchScreen&) = delete;
    TouchScreen& operator=(const TouchScreen&) = delete;

    // A finger lands. The touch is answered also when no view takes it.
    Ref<UITouch> touchDown(CGPoint point);
    // Fingers landing together: one delivery per view.
    std::vector<Ref<UITouch>> touchDown(const std::vector<CGPoint>& points);
    void touchMove(UITouch* touch, CGPoint point);
    void touchUp(UITouch* touch);
    void touchUp(const std::vector<Ref<UITouch>>& touches);
    // The system takes the finger away (a call, an alert).
    void touchCancel(UITouch* touch);
    void cancelAll();

    // Down and up at one point.
    void tap(CGPoint point);
    // Down at `from`, `steps` moves in a straight line to `to`, and up there.
    void drag(CGPoint from, CGPoint to, int steps = 1);

    // The event of the current sequence.
    UIEvent* event() const { return currentEvent.get(); }
    std::size_t fingerCount() const { return fingers.size(); }

private:
    struct Finger {
        Ref<UITouch> touch;
        bool delivered;  // false when its view takes only one finger and had one
    };
    enum class Delivery { kBegan, kMoved, kEnded, kCancelled };

    Finger* find(const UITouch* touch);
    bool viewHasFinger(const UIView* view) const;
    // Delivers the phase of the touches to their views, a view at a time.
    void deliver(const std::vector<UITouch*>& touches, Delivery delivery);
    // Ends or cancels the touches and forgets them.
    void lift(const std::vector<UITouch*>& touches, UITouchPhase phase);

    WeakRef<UIView> root;
    Ref<UIEvent> currentEvent;
    std::vector<Finger> fingers;
};
