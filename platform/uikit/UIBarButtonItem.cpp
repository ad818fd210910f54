#include "uikit/UIBarButtonItem.h"

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Object* target, Action action)
    : itemTitle(std::move(title)), itemStyle(style), targetRef(target), hasTarget(target != nullptr),
      action(std::move(action)) {}

bool UIBarButtonItem::sendAction() {
    if (!enabled || !action)
        return false;
    // Keep the target alive through its action.
    Ref<Object> target = targetRef.lock();
    if (hasTarget && !target)
        return false;
    Ref<UIBarButtonItem> self(this);
    action(*this);
    return true;
}
