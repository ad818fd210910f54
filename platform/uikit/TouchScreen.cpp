/*
 * Turns finger positions into touch callbacks on views. touchDown hit-tests each point once and
 * ties the finger to the view found; later moves and the lift go to that view wherever the finger
 * travels. The finger list and the current event are kept in step: touchDown adds to both, and
 * lift removes from both once the callbacks have run. Landing, moving and lifting all end in
 * deliver, which groups the touches by view and picks the callback for the phase.
 */
#include "uikit/TouchScreen.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"

TouchScreen::TouchScreen(UIView* root) : root(root), currentEvent(make<UIEvent>()) {}

// Compares addresses without reading through the pointer, so a touch that was lifted earlier is
// simply not found. The result points into the vector and holds only until fingers next changes.
TouchScreen::Finger* TouchScreen::find(const UITouch* touch) {
    for (Finger& f : fingers)
        if (f.touch.get() == touch)
            return &f;
    return nullptr;
}

// A finger the view was refused does not count, so it never keeps the view busy.
bool TouchScreen::viewHasFinger(const UIView* view) const {
    return std::any_of(fingers.begin(), fingers.end(),
                       [&](const Finger& f) { return f.delivered && f.touch->view() == view; });
}

Ref<UITouch> TouchScreen::touchDown(CGPoint point) { return touchDown(std::vector<CGPoint>{point}).front(); }

std::vector<Ref<UITouch>> TouchScreen::touchDown(const std::vector<CGPoint>& points) {
    double now = RunLoop::main().now();
    currentEvent->setTimestamp(now);
    std::vector<Ref<UITouch>> made;
    std::vector<UITouch*> landed;
    // The overlay check applies to landing alone: a finger already down when an alert opens goes
    // on being delivered to its view.
    Ref<UIView> top = root.lock();
    // An open alert or action sheet stands over every view and takes every
    // finger; its buttons are answered through it, never through the views.
    if (!UIAlertView::visibleAlerts().empty() || !UIActionSheet::visibleSheets().empty())
        top = nullptr;
    for (CGPoint p : points) {
        UIView* hit = top ? top->hitTest(p, currentEvent.get()) : nullptr;
        Ref<UITouch> touch = make<UITouch>(hit, p, now);
        // The list grows inside this loop, so points landing together are checked against one
        // another: of two on a view without multiple touch, the first is taken and the second
        // refused. A refused finger, or one that hit nothing, is still recorded and stays in the
        // event until it is lifted.
        bool takes = hit && (hit->isMultipleTouchEnabled() || !viewHasFinger(hit));
        fingers.push_back(Finger{touch, takes});
        currentEvent->addTouch(touch);
        made.push_back(touch);
        if (takes)
            landed.push_back(touch.get());
    }
    deliver(landed, Delivery::kBegan);
    return made;
}

void TouchScreen::touchMove(UITouch* touch, CGPoint point) {
    Finger* f = find(touch);
    if (!f)
        return;
    double now = RunLoop::main().now();
    currentEvent->setTimestamp(now);
    // Updated even when its view does not take it, because the touch is also part of the event
    // handed to other views.
    touch->update(UITouchPhaseMoved, point, now);
    if (f->delivered)
        deliver({touch}, Delivery::kMoved);
}

void TouchScreen::touchUp(UITouch* touch) { lift({touch}, UITouchPhaseEnded); }

void TouchScreen::touchUp(const std::vector<Ref<UITouch>>& touches) {
    std::vector<UITouch*> raw;
    for (const Ref<UITouch>& t : touches)
        raw.push_back(t.get());
    lift(raw, UITouchPhaseEnded);
}

void TouchScreen::touchCancel(UITouch* touch) { lift({touch}, UITouchPhaseCancelled); }

void TouchScreen::cancelAll() {
    // A separate list, since lift erases from fingers.
    std::vector<UITouch*> raw;
    for (const Finger& f : fingers)
        raw.push_back(f.touch.get());
    lift(raw, UITouchPhaseCancelled);
}

void TouchScreen::tap(CGPoint point) {
    Ref<UITouch> touch = touchDown(point);
    touchUp(touch.get());
}

void TouchScreen::drag(CGPoint from, CGPoint to, int steps) {
    Ref<UITouch> touch = touchDown(from);
    // Zero or negative steps still give one move. From x = 0 to x = 100 in 4 steps, the moves go
    // to 25, 50, 75 and 100.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        double k = static_cast<double>(i) / steps;
        touchMove(touch.get(), CGPointMake(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k));
    }
    touchUp(touch.get());
}

void TouchScreen::lift(const std::vector<UITouch*>& touches, UITouchPhase phase) {
    double now = RunLoop::main().now();
    currentEvent->setTimestamp(now);
    std::vector<Ref<UITouch>> lifted;  // alive until forgotten below
    std::vector<UITouch*> toDeliver;
    for (UITouch* t : touches) {
        Finger* f = find(t);
        // Skips touches that are not down and repeats within the argument, so a touch listed twice
        // is ended once.
        if (!f || std::find(lifted.begin(), lifted.end(), t) != lifted.end())
            continue;
        lifted.push_back(f->touch);
        // A lift brings no new point, so the touch keeps its own location and changes phase and
        // time.
        t->update(phase, t->locationInView(nullptr), now);
        if (f->delivered)
            toDeliver.push_back(t);
    }
    deliver(toDeliver, phase == UITouchPhaseEnded ? Delivery::kEnded : Delivery::kCancelled);
    // Forgetting comes after delivery: while touchesEnded or touchesCancelled runs, the event
    // still contains the lifted touches and fingerCount still counts them.
    for (const Ref<UITouch>& t : lifted) {
        currentEvent->removeTouch(t.get());
        fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.touch == t; }),
                      fingers.end());
    }
    // A new sequence starts with a new event once every finger is up.
    if (fingers.empty())
        currentEvent = make<UIEvent>();
}

// Touches without a view are dropped. Two touches on view A and one on view B make two calls, A's
// with both touches in its set.
void TouchScreen::deliver(const std::vector<UITouch*>& touches, Delivery delivery) {
    // Group by view, in the order the views first appear.
    std::vector<Ref<UIView>> views;
    for (UITouch* t : touches) {
        Ref<UIView> v(t->view());
        if (v && std::find(views.begin(), views.end(), v) == views.end())
            views.push_back(v);
    }
    Ref<UIEvent> event = currentEvent;  // a delivery may start a new sequence
    for (const Ref<UIView>& v : views) {
        std::set<UITouch*> group;
        for (UITouch* t : touches)
            if (t->view() == v.get())
                group.insert(t);
        switch (delivery) {
        case Delivery::kBegan: v->touchesBegan(group, event.get()); break;
        case Delivery::kMoved: v->touchesMoved(group, event.get()); break;
        case Delivery::kEnded: v->touchesEnded(group, event.get()); break;
        case Delivery::kCancelled: v->touchesCancelled(group, event.get()); break;
        }
    }
}
