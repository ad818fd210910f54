#include "uikit/UIAlertView.h"

#include <algorithm>

namespace {

std::vector<Ref<UIAlertView>>& shownAlerts() {
    static std::vector<Ref<UIAlertView>> list;
    return list;
}

}  // namespace

UIAlertView* UIAlertView::initWithTitle(const std::string& title, const std::string& message,
                                        WeakProtocol<UIAlertViewDelegate> delegate,
                                        const std::string& cancelButtonTitle,
                                        const std::vector<std::string>& otherButtonTitles) {
    if (!initWithFrame(CGRectZero))
        return nullptr;
    alertTitle = title;
    alertMessage = message;
    alertDelegate = delegate;
    if (!cancelButtonTitle.empty())
        cancelIndex = addButtonWithTitle(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles)
        addButtonWithTitle(other);
    return this;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle value) {
    style = value;
    if (style == UIAlertViewStylePlainTextInput && !textField) {
        textField = makeView<UITextField>(CGRectMake(12, 0, 260, 31));
        textField->setBorderStyle(UITextBorderStyleRoundedRect);
        addSubview(textField);
    } else if (style == UIAlertViewStyleDefault && textField) {
        textField->removeFromSuperview();
        textField = nullptr;
    }
}

UITextField* UIAlertView::textFieldAtIndex(long index) const { return index == 0 ? textField.get() : nullptr; }

long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons.push_back(title);
    return static_cast<long>(buttons.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons())
        return {};
    return buttons[static_cast<std::size_t>(index)];
}

long UIAlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex)
            return i;
    return -1;
}

void UIAlertView::show() {
    if (isVisible())
        return;
    shownAlerts().push_back(Ref<UIAlertView>(this));
}

bool UIAlertView::isVisible() const {
    const auto& list = shownAlerts();
    return std::any_of(list.begin(), list.end(), [&](const Ref<UIAlertView>& a) { return a.get() == this; });
}

void UIAlertView::dismissWithClickedButtonIndex(long buttonIndex, bool) {
    if (!isVisible())
        return;
    // The list may hold the last reference.
    Ref<UIAlertView> self(this);
    if (UIAlertViewDelegate* d = delegate())
        d->willDismissWithButtonIndex(this, buttonIndex);
    auto& list = shownAlerts();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (UIAlertViewDelegate* d = delegate())
        d->didDismissWithButtonIndex(this, buttonIndex);
}

bool UIAlertView::tapButton(long buttonIndex) {
    if (!isVisible() || buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return false;
    Ref<UIAlertView> self(this);
    if (UIAlertViewDelegate* d = delegate())
        d->clickedButtonAtIndex(this, buttonIndex);
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

std::vector<Ref<UIAlertView>> UIAlertView::visibleAlerts() { return shownAlerts(); }

void UIAlertView::removeAllForTesting() {
    std::vector<Ref<UIAlertView>> old;
    old.swap(shownAlerts());
}
