#pragma once
// What a view controller shows in the navigation bar while it is on top:
// a title and the buttons on the left and on the right. The bar that shows
// the item hears of each change to it.

#include <functional>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIBarButtonItem.h"

class UINavigationItem : public Object {
    OBJECT_CLASS(UINavigationItem, Object)
public:
    UINavigationItem() = default;
    explicit UINavigationItem(std::string title) : itemTitle(std::move(title)) {}

    const std::string& title() const { return itemTitle; }
    void setTitle(std::string title) {
        itemTitle = std::move(title);
        changed();
    }
    UIBarButtonItem* leftBarButtonItem() const { return left.get(); }
    void setLeftBarButtonItem(Ref<UIBarButtonItem> item) {
        left = std::move(item);
        changed();
    }
    UIBarButtonItem* rightBarButtonItem() const { return right.get(); }
    void setRightBarButtonItem(Ref<UIBarButtonItem> item) {
        right = std::move(item);
        changed();
    }
    bool hidesBackButton() const { return hidesBack; }
    void setHidesBackButton(bool value) {
        hidesBack = value;
        changed();
    }

    // Called after each change; one bar at a time shows the item, the last
    // one set replaces the one before.
    void setChangeHandler(std::function<void()> handler) { onChange = std::move(handler); }

private:
    void changed() {
        // A copy: the handler may set a new one while it runs.
        if (std::function<void()> handler = onChange)
            handler();
    }

    std::string itemTitle;
    Ref<UIBarButtonItem> left;
    Ref<UIBarButtonItem> right;
    bool hidesBack = false;
    std::function<void()> onChange;
};
