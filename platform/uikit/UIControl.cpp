/*
 * Keeps a list of actions with their event masks and runs the matching ones as touches come in. A
 * touch sets tracking when it begins; moves and lifts are ignored without it, and lifting or
 * cancelling clears it. The touch methods update the flags first and send last, so an action sees
 * the state that its event led to.
 */
#include "uikit/UIControl.h"

#include <algorithm>

#include "uikit/UITouch.h"

void UIControl::addTarget(Object* target, Action action, unsigned events) {
    if (!action || events == 0)
        return;
    // hasTarget tells an action registered without a target, which still runs, from one whose
    // target has gone, since the weak reference gives null in both cases.
    entries.push_back(Entry{target, target != nullptr, std::move(action), events});
}

void UIControl::removeTarget(Object* target, unsigned events) {
    // Taking TouchDown from an action registered for 0x41 leaves it 0x40, TouchUpInside.
    for (Entry& e : entries)
        if (!target || e.target.get() == target)
            e.events &= ~events;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.events == 0; }),
                  entries.end());
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // An action may release the control or change its actions: keep both for the round.
    Ref<UIControl> self(this);
    // Because of this copy an action removed during the round still runs, and one added waits for
    // the next send.
    std::vector<Entry> current = entries;
    for (const Entry& e : current) {
        if (!(e.events & events))
            continue;
        // Holds the target for as long as its action runs.
        Ref<Object> target = e.target.lock();
        if (e.hasTarget && !target)
            continue;
        e.action(*this);
    }
}

unsigned UIControl::allControlEvents() const {
    unsigned all = 0;
    for (const Entry& e : entries)
        if (!e.hasTarget || e.target.get())
            all |= e.events;
    return all;
}

void UIControl::setEnabled(bool value) {
    enabled = value;
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool value) {
    highlighted = value;
    setNeedsDisplay();
}

void UIControl::setSelected(bool value) {
    selected = value;
    setNeedsDisplay();
}

unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted)
        s |= UIControlStateHighlighted;
    if (!enabled)
        s |= UIControlStateDisabled;
    if (selected)
        s |= UIControlStateSelected;
    return s;
}

bool UIControl::isInside(const std::set<UITouch*>& touches) {
    if (touches.empty())
        return false;
    return pointInside((*touches.begin())->locationInView(this), nullptr);
}

void UIControl::endTracking() {
    tracking = false;
    touchInside = false;
    setHighlighted(false);
}

void UIControl::touchesBegan(const std::set<UITouch*>&, UIEvent*) {
    if (!enabled)
        return;
    tracking = true;
    touchInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (!enabled || !tracking)
        return;
    Ref<UIControl> self(this);
    bool inside = isInside(touches);
    unsigned events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Crossing out gives TouchDragOutside and TouchDragExit, 8 + 32 = 40, in one send, so an
    // action registered for both runs once.
    if (inside != touchInside)
        events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    touchInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (!enabled || !tracking)
        return;
    Ref<UIControl> self(this);
    bool inside = isInside(touches);
    endTracking();
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    // Does not ask enabled, so a control disabled in mid-touch is still reset by a cancel.
    if (!tracking)
        return;
    Ref<UIControl> self(this);
    endTracking();
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
