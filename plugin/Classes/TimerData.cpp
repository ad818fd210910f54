/*
 * Holds a counted reference to each touch and to the event, and hands the touches back as a newly
 * built set of plain pointers.
 */
#include "TimerData.h"

TimerData::TimerData(const std::set<UITouch*>& touchSet, UIEvent* touchEvent) : heldEvent(touchEvent) {
    for (UITouch* touch : touchSet)
        heldTouches.emplace_back(touch);
}

std::set<UITouch*> TimerData::touches() const {
    std::set<UITouch*> set;
    for (const Ref<UITouch>& touch : heldTouches)
        set.insert(touch.get());
    return set;
}
