#pragma once
// What the grid's long-press timer carries: the touches and the event of the
// touch start, kept alive until the timer has fired or been cancelled.

#include <set>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIEvent.h"
#include "uikit/UITouch.h"

class TimerData : public Object {
    OBJECT_CLASS(TimerData, Object)
public:
    TimerData(const std::set<UITouch*>& touchSet, UIEvent* touchEvent);

    // The touch set as plain pointers, as the touch handlers take it.
    std::set<UITouch*> touches() const;
    UIEvent* event() const { return heldEvent.get(); }

private:
    std::vector<Ref<UITouch>> heldTouches;
    Ref<UIEvent> heldEvent;
};
