#include "uikit/UIActionSheet.h"

#include <algorithm>

namespace {

std::vector<Ref<UIActionSheet>>& shown() {
    static std::vector<Ref<UIActionSheet>> list;
    return list;
}

}  // namespace

UIActionSheet* UIActionSheet::initWithTitle(const std::string& title, WeakProtocol<UIActionSheetDelegate> delegate,
                                            const std::string& cancelButtonTitle,
                                            const std::string& destructiveButtonTitle,
                                            const std::vector<std::string>& otherButtonTitles) {
    if (!initWithFrame(CGRectZero))
        return nullptr;
    sheetTitle = title;
    sheetDelegate = delegate;
    if (!destructiveButtonTitle.empty())
        destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const std::string& other : otherButtonTitles)
        addButtonWithTitle(other);
    if (!cancelButtonTitle.empty())
        cancelIndex = addButtonWithTitle(cancelButtonTitle);
    return this;
}

long UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons.push_back(title);
    return static_cast<long>(buttons.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons())
        return {};
    return buttons[static_cast<std::size_t>(index)];
}

long UIActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex && i != destructiveIndex)
            return i;
    return -1;
}

void UIActionSheet::showInView(UIView* view) {
    if (isVisible())
        return;
    host = view;
    if (view) {
        const CGRect area = view->bounds();
        const CGFloat height = std::min(area.size.height, kButtonHeight * static_cast<CGFloat>(std::max(numberOfButtons(), rowCount) + 1));
        setFrame(CGRectMake(area.origin.x, area.origin.y + area.size.height - height, area.size.width, height));
        view->addSubview(Ref<UIView>(this));
    }
    shown().push_back(Ref<UIActionSheet>(this));
}

bool UIActionSheet::isVisible() const {
    const auto& list = shown();
    return std::any_of(list.begin(), list.end(), [&](const Ref<UIActionSheet>& s) { return s.get() == this; });
}

void UIActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool) {
    if (!isVisible())
        return;
    // The list may hold the last reference.
    Ref<UIActionSheet> self(this);
    if (UIActionSheetDelegate* d = delegate())
        d->willDismissWithButtonIndex(this, buttonIndex);
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    removeFromSuperview();
    host = nullptr;
    if (UIActionSheetDelegate* d = delegate())
        d->didDismissWithButtonIndex(this, buttonIndex);
}

bool UIActionSheet::tapButton(long buttonIndex) {
    if (!isVisible() || buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return false;
    Ref<UIActionSheet> self(this);
    if (UIActionSheetDelegate* d = delegate())
        d->clickedButtonAtIndex(this, buttonIndex);
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

std::vector<Ref<UIActionSheet>> UIActionSheet::visibleSheets() { return shown(); }

void UIActionSheet::removeAllForTesting() {
    std::vector<Ref<UIActionSheet>> old;
    old.swap(shown());
    for (const Ref<UIActionSheet>& sheet : old) {
        sheet->removeFromSuperview();
        sheet->host = nullptr;
    }
}
