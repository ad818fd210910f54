#pragma once
// What a view controller shows in the navigation bar while it is on top:
// a title and the buttons on the left and on the right.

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
    void setTitle(std::string title) { itemTitle = std::move(title); }
    UIBarButtonItem* leftBarButtonItem() const { return left.get(); }
    void setLeftBarButtonItem(Ref<UIBarButtonItem> item) { left = std::move(item); }
    UIBarButtonItem* rightBarButtonItem() const { return right.get(); }
    void setRightBarButtonItem(Ref<UIBarButtonItem> item) { right = std::move(item); }
    bool hidesBackButton() const { return hidesBack; }
    void setHidesBackButton(bool value) { hidesBack = value; }

private:
    std::string itemTitle;
    Ref<UIBarButtonItem> left;
    Ref<UIBarButtonItem> right;
    bool hidesBack = false;
};
