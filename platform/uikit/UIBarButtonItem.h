#pragma once
// A button of a navigation bar: a title, a style, and an action sent to a
// target when it is tapped. The target is held weakly; an action whose
// target has gone is not sent, one given without a target always runs.
// The bar that shows the button hears of each change to its look.

#include <functional>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

enum UIBarButtonItemStyle {
    UIBarButtonItemStylePlain,
    UIBarButtonItemStyleBordered,
    UIBarButtonItemStyleDone,
};

class UIBarButtonItem : public Object {
    OBJECT_CLASS(UIBarButtonItem, Object)
public:
    using Action = std::function<void(UIBarButtonItem& sender)>;

    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Object* target, Action action);

    const std::string& title() const { return itemTitle; }
    void setTitle(std::string title);
    UIBarButtonItemStyle style() const { return itemStyle; }
    void setStyle(UIBarButtonItemStyle style);
    bool isEnabled() const { return enabled; }
    void setEnabled(bool value);
    int tag() const { return itemTag; }
    void setTag(int tag) { itemTag = tag; }
    Object* target() const { return targetRef.get(); }

    // What a tap on the button does: the action, when the item is enabled
    // and its target (if it had one) is still there. Whether it ran.
    bool sendAction();

    // Called after each change of title, style or state; the last one set
    // replaces the one before.
    void setChangeHandler(std::function<void()> handler) { onChange = std::move(handler); }

private:
    void changed();

    std::string itemTitle;
    UIBarButtonItemStyle itemStyle;
    WeakRef<Object> targetRef;
    bool hasTarget;
    Action action;
    bool enabled = true;
    int itemTag = 0;
    std::function<void()> onChange;
};
