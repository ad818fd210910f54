#pragma once
// What a view controller shows in the tab bar: a title, an image, a tag and
// an optional badge.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIImage.h"

class UITabBarItem : public Object {
    OBJECT_CLASS(UITabBarItem, Object)
public:
    UITabBarItem() = default;
    UITabBarItem(std::string title, Ref<UIImage> image, int tag)
        : itemTitle(std::move(title)), itemImage(std::move(image)), itemTag(tag) {}

    const std::string& title() const { return itemTitle; }
    void setTitle(std::string title) { itemTitle = std::move(title); }
    const Ref<UIImage>& image() const { return itemImage; }
    void setImage(Ref<UIImage> image) { itemImage = std::move(image); }
    int tag() const { return itemTag; }
    void setTag(int tag) { itemTag = tag; }
    // Empty for none.
    const std::string& badgeValue() const { return badge; }
    void setBadgeValue(std::string value) { badge = std::move(value); }

private:
    std::string itemTitle;
    Ref<UIImage> itemImage;
    int itemTag = 0;
    std::string badge;
};
