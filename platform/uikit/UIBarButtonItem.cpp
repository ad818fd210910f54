#include "uikit/UIBarButtonItem.h"

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Object* target, Action action)
    : itemTitle(std::move(title)), itemStyle(style), targetRef(target), hasTarget(target != nullptr),
      action(std::move(action)) {}

void UIBarButtonItem::setTitle(std::string title) {
    itemTitle = std::move(title);
    changed();
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    itemStyle = style;
    changed();
}

void UIBarButtonItem::setEnabled(bool value) {
    enabled = value;
    changed();
}

void UIBarButtonItem::changed() {
    // A copy: the handler may set a new one while it runs.
    if (std::function<void()> handler = onChange)
        handler();
}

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
