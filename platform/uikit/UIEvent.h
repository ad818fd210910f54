#pragma once
// A touch event: every finger on the screen at one moment. The touch screen
// keeps one event per sequence of touches and hands it with each delivery.

#include <set>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UITouch.h"

class UIView;

enum UIEventType {
    UIEventTypeTouches,
    UIEventTypeMotion,
};

class UIEvent : public Object {
    OBJECT_CLASS(UIEvent, Object)
public:
    UIEventType type() const { return UIEventTypeTouches; }
    double timestamp() const { return time; }
    // Every finger down now, those that end or are cancelled in this delivery included.
    std::set<UITouch*> allTouches() const;
    // Those of allTouches that began on the view.
    std::set<UITouch*> touchesForView(const UIView* view) const;

    // The touch screen keeps the fingers.
    void addTouch(Ref<UITouch> touch);
    void removeTouch(UITouch* touch);
    void setTimestamp(double timestamp) { time = timestamp; }

private:
    std::vector<Ref<UITouch>> touches;
    double time = 0;
};
