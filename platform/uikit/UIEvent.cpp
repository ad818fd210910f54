/*
 * Keeps strong references to the touches of an event, in the order added and without duplicates,
 * and answers with sets of raw pointers. These own nothing, so they are good only while the
 * touches are held.
 */
#include "uikit/UIEvent.h"

#include <algorithm>

std::set<UITouch*> UIEvent::allTouches() const {
    std::set<UITouch*> all;
    for (const Ref<UITouch>& t : touches)
        all.insert(t.get());
    return all;
}

std::set<UITouch*> UIEvent::touchesForView(const UIView* view) const {
    std::set<UITouch*> found;
    // A null view finds nothing, even if a touch has no view.
    for (const Ref<UITouch>& t : touches)
        if (view && t->view() == view)
            found.insert(t.get());
    return found;
}

void UIEvent::addTouch(Ref<UITouch> touch) {
    if (touch && std::find(touches.begin(), touches.end(), touch) == touches.end())
        touches.push_back(std::move(touch));
}

void UIEvent::removeTouch(UITouch* touch) {
    touches.erase(std::remove_if(touches.begin(), touches.end(), [&](const Ref<UITouch>& t) { return t == touch; }),
                  touches.end());
}
