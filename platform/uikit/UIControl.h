#pragma once
// A view that turns touches into actions: targets register an action for
// control events, and the control sends them when the events happen, by
// touch or by sendActionsForControlEvents.
//
// Targets are held weakly: an action whose target has gone is not sent. An
// action with a null target always runs. A disabled control takes touches
// (they go no further) but does nothing with them.

#include <functional>
#include <set>
#include <vector>

#include "uikit/UIView.h"

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchDownRepeat = 1u << 1,
    UIControlEventTouchDragInside = 1u << 2,
    UIControlEventTouchDragOutside = 1u << 3,
    UIControlEventTouchDragEnter = 1u << 4,
    UIControlEventTouchDragExit = 1u << 5,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventTouchUpOutside = 1u << 7,
    UIControlEventTouchCancel = 1u << 8,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
    UIControlEventEditingDidEndOnExit = 1u << 19,
    UIControlEventAllTouchEvents = 0x00000FFFu,
    UIControlEventAllEditingEvents = 0x000F0000u,
    UIControlEventAllEvents = 0xFFFFFFFFu,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

class UIControl : public UIView {
    OBJECT_CLASS(UIControl, UIView)
public:
    using Action = std::function<void(UIControl& sender)>;

    // The action runs for each of the events; the same target may register
    // several actions, which run in the order they were added.
    void addTarget(Object* target, Action action, unsigned events);
    // Takes the events from the target's actions (an action left with no
    // events is dropped); a null target means every target.
    void removeTarget(Object* target, unsigned events);
    // Sends, in registration order, every action registered for any of the events.
    void sendActionsForControlEvents(unsigned events);
    // The events some live target has an action for.
    unsigned allControlEvents() const;

    bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool value);
    bool isHighlighted() const { return highlighted; }
    virtual void setHighlighted(bool value);
    bool isSelected() const { return selected; }
    virtual void setSelected(bool value);
    // The flags as a UIControlState mask.
    unsigned state() const;

    // Whether a finger is tracked, and whether it is within the bounds now.
    bool isTracking() const { return tracking; }
    bool isTouchInside() const { return touchInside; }

    // Touch down highlights and sends TouchDown; a move sends TouchDragInside
    // or TouchDragOutside (Enter and Exit when it crosses the edge) and
    // highlights while inside; lifting inside the bounds sends TouchUpInside,
    // outside TouchUpOutside; a cancel sends TouchCancel.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    struct Entry {
        WeakRef<Object> target;
        bool hasTarget;
        Action action;
        unsigned events;
    };

    bool isInside(const std::set<UITouch*>& touches);
    void endTracking();

    std::vector<Entry> entries;
    bool enabled = true;
    bool highlighted = false;
    bool selected = false;
    bool tracking = false;
    bool touchInside = false;
};
