/*
 * Holds an alert's texts, buttons and optional text field, works out its box and runs its
 * dismissal. layOut computes the whole geometry from the current contents whenever drawing,
 * buttonRect, preferredHeight or layoutSubviews needs it. An alert is visible exactly while it is
 * in the process-wide list: show appends it there without adding it to a view, and TouchScreen
 * lets no view take new fingers while the list is not empty. Answers come in through tapButton,
 * which reports the click and then dismisses.
 */
#include "uikit/UIAlertView.h"

#include <algorithm>

#include "uikit/QuestionDrawing.h"
#include "uikit/UIStringDrawing.h"

namespace {

// The box's geometry: margins at the sides, above the title and under the
// buttons; the gaps between its parts; the field's and the buttons' heights.
constexpr CGFloat kBoxSideMargin = 12;
constexpr CGFloat kBoxTopMargin = 16;
constexpr CGFloat kBoxBottomMargin = 15;
constexpr CGFloat kBoxTitleToMessage = 6;
constexpr CGFloat kBoxTextToRest = 12;
constexpr CGFloat kBoxFieldHeight = 29;
constexpr CGFloat kBoxFieldToButtons = 14;
constexpr CGFloat kBoxButtonHeight = 43;
constexpr CGFloat kBoxButtonGap = 8;
constexpr CGFloat kBoxTitleFontSize = 18;
constexpr CGFloat kBoxMessageFontSize = 16;

// The 10000 height leaves room for long wrapped text. Empty text has no height, so layOut gives it
// no space.
CGFloat alertTextHeight(const std::string& text, const UIFont& font, CGFloat width) {
    return text.empty() ? 0 : sizeWithFont(text, font, CGSizeMake(width, 10000), UILineBreakModeWordWrap).height;
}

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
    // Added first, so the cancel button has index 0 and the others follow from 1. Without a cancel
    // title cancelIndex is not assigned and the others start at 0.
    if (!cancelButtonTitle.empty())
        cancelIndex = addButtonWithTitle(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles)
        addButtonWithTitle(other);
    return this;
}

// Setting the same style twice keeps the existing field and what was typed in it. Going back to
// the default style drops the field, and a later switch to text input makes a new, empty one.
void UIAlertView::setAlertViewStyle(UIAlertViewStyle value) {
    style = value;
    if (style == UIAlertViewStylePlainTextInput && !textField) {
        // A provisional frame: layoutSubviews replaces it with the field rectangle from layOut,
        // which is 29 high.
        textField = makeView<UITextField>(CGRectMake(12, 0, 260, 31));
        textField->setBorderStyle(UITextBorderStyleRoundedRect);
        addSubview(textField);
    } else if (style == UIAlertViewStyleDefault && textField) {
        textField->removeFromSuperview();
        textField = nullptr;
    }
}

// Null for an index other than 0, and for an alert without a field.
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

// With a cancel button at 0 and one other this answers 1; with the cancel button alone it answers
// -1.
long UIAlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex)
            return i;
    return -1;
}

// Moves y down past each part that is present, adding the gap that belongs after it. With no
// texts, no field and one button, the button is at y = 16 and the height is 16 + 43 + 15 = 74.
UIAlertView::Layout UIAlertView::layOut() const {
    Layout layout;
    const CGFloat width = kWidth - 2 * kBoxSideMargin;
    CGFloat y = kBoxTopMargin;
    if (!alertTitle.empty()) {
        const CGFloat h = alertTextHeight(alertTitle, *UIFont::boldSystemFontOfSize(kBoxTitleFontSize), width);
        layout.title = CGRectMake(kBoxSideMargin, y, width, h);
        y += h;
    }
    if (!alertMessage.empty()) {
        if (!alertTitle.empty())
            y += kBoxTitleToMessage;
        const CGFloat h = alertTextHeight(alertMessage, *UIFont::systemFontOfSize(kBoxMessageFontSize), width);
        layout.message = CGRectMake(kBoxSideMargin, y, width, h);
        y += h;
    }
    if (!alertTitle.empty() || !alertMessage.empty())
        y += kBoxTextToRest;
    if (textField) {
        layout.field = CGRectMake(kBoxSideMargin, y, width, kBoxFieldHeight);
        y += kBoxFieldHeight + kBoxFieldToButtons;
    }
    const long count = numberOfButtons();
    layout.buttons.resize(static_cast<std::size_t>(count));
    if (count == 2) {
        // Side by side, the first (the cancel button when there is one) on the left.
        const CGFloat half = (width - kBoxButtonGap) / 2;
        layout.buttons[0] = CGRectMake(kBoxSideMargin, y, half, kBoxButtonHeight);
        layout.buttons[1] = CGRectMake(kBoxSideMargin + half + kBoxButtonGap, y, half, kBoxButtonHeight);
        y += kBoxButtonHeight + kBoxButtonGap;
    } else {
        // One under the other, the cancel button last.
        for (long i = 0; i <= count; ++i) {
            const long index = i < count ? i : cancelIndex;
            if ((i < count && i == cancelIndex) || index < 0)
                continue;
            // Rectangles are stored by button index, not by position on screen, so callers look
            // them up with the index the delegate receives.
            layout.buttons[static_cast<std::size_t>(index)] = CGRectMake(kBoxSideMargin, y, width, kBoxButtonHeight);
            y += kBoxButtonHeight + kBoxButtonGap;
        }
    }
    // Takes back the gap left after the last row, in either arrangement.
    if (count > 0)
        y -= kBoxButtonGap;
    layout.height = y + kBoxBottomMargin;
    return layout;
}

CGFloat UIAlertView::preferredHeight() const { return layOut().height; }

CGRect UIAlertView::buttonRect(long index) const {
    if (index < 0 || index >= numberOfButtons())
        return CGRectZero;
    return layOut().buttons[static_cast<std::size_t>(index)];
}

void UIAlertView::layoutSubviews() {
    // The field is a real subview and needs a frame; the texts and buttons are drawn by drawRect
    // and have none.
    UIView::layoutSubviews();
    if (textField)
        textField->setFrame(layOut().field);
}

void UIAlertView::drawRect(CGRect) {
    const Layout layout = layOut();
    // The box height is computed afresh here, so it fits the current texts and buttons even if
    // they changed after show set the bounds.
    QuestionDrawing::drawAlertBox(CGRectMake(0, 0, kWidth, layout.height));
    QuestionDrawing::drawPanelText(alertTitle, *UIFont::boldSystemFontOfSize(kBoxTitleFontSize), layout.title);
    QuestionDrawing::drawPanelText(alertMessage, *UIFont::systemFontOfSize(kBoxMessageFontSize), layout.message);
    for (long i = 0; i < numberOfButtons(); ++i)
        QuestionDrawing::drawButton(layout.buttons[static_cast<std::size_t>(i)], buttonTitleAtIndex(i),
                                    i == cancelIndex ? QuestionDrawing::ButtonStyle::kAlertCancel
                                                     : QuestionDrawing::ButtonStyle::kAlert);
}

void UIAlertView::show() {
    if (isVisible())
        return;
    // Sized from the contents at this moment. The layout request then lets layoutSubviews move the
    // text field to its place in the box.
    setBounds(CGRectMake(0, 0, kWidth, preferredHeight()));
    setNeedsLayout();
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
    // The alert is still in the list during this call and is out of it by
    // didDismissWithButtonIndex, so isVisible answers differently in the two.
    if (UIAlertViewDelegate* d = delegate())
        d->willDismissWithButtonIndex(this, buttonIndex);
    auto& list = shownAlerts();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    // Asked for again because the first callback may have replaced or cleared the delegate.
    if (UIAlertViewDelegate* d = delegate())
        d->didDismissWithButtonIndex(this, buttonIndex);
}

bool UIAlertView::tapButton(long buttonIndex) {
    if (!isVisible() || buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return false;
    // Holds the alert through the callback, which may dismiss it and so remove it from the list.
    // The dismissal below then returns at once, and the delegate does not hear of it twice.
    Ref<UIAlertView> self(this);
    if (UIAlertViewDelegate* d = delegate())
        d->clickedButtonAtIndex(this, buttonIndex);
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

// Answers a copy, so a caller can go through it while alerts are shown or dismissed.
std::vector<Ref<UIAlertView>> UIAlertView::visibleAlerts() { return shownAlerts(); }

void UIAlertView::removeAllForTesting() {
    std::vector<Ref<UIAlertView>> old;
    // The references are released when old goes out of scope, after the shared list is already
    // empty. No delegate is called.
    old.swap(shownAlerts());
}
