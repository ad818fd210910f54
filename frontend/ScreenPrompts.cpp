#include "frontend/ScreenPrompts.h"

#include "foundation/RunLoop.h"
#include "frontend/OnScreen.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UICalloutView.h"

namespace {

// The views on show of a class (and their kind), back to front; what is
// inside one is not looked at.
void collectOnShow(UIView* view, const Class& cls, std::vector<Ref<UIView>>& found) {
    if (view->isKindOfClass(cls)) {
        if (OnScreen::isOnShow(view))
            found.emplace_back(view);
        return;
    }
    for (const Ref<UIView>& child : view->subviews())
        collectOnShow(child.get(), cls, found);
}

void collectCallouts(UIView* view, std::vector<Ref<UICalloutView>>& found) {
    std::vector<Ref<UIView>> views;
    collectOnShow(view, UICalloutView::staticClass(), views);
    for (const Ref<UIView>& callout : views)
        found.push_back(dynamicRef<UICalloutView>(callout));
}

// The texts of the labels in a view, line by line.
void collectTexts(const UIView* view, std::string& text) {
    if (auto* label = dynamic_cast<const UILabel*>(view); label && !label->text().empty()) {
        if (!text.empty())
            text += "\n";
        text += label->text();
    }
    for (const Ref<UIView>& child : view->subviews())
        collectTexts(child.get(), text);
}

// The control a callout's tap goes to: its right view, else its own button.
UIView* calloutButton(UICalloutView* callout) {
    if (UIView* right = callout->rightView())
        return right;
    UIButton* own = callout->button();
    return own && !own->isHidden() ? own : nullptr;
}

std::string buttonName(UIView* view) {
    if (auto* button = dynamic_cast<UIButton*>(view))
        if (!button->currentTitle().empty())
            return button->currentTitle();
    std::string label = view->accessibilityLabel();
    return label.empty() ? "icon" : label;
}

}  // namespace

const char* ScreenPrompts::kindName(Prompt::Kind kind) {
    switch (kind) {
    case Prompt::Kind::kAlert: return "alert";
    case Prompt::Kind::kSheet: return "sheet";
    case Prompt::Kind::kCallout: return "callout";
    case Prompt::Kind::kBubble: return "bubble";
    }
    return "alert";
}

std::vector<ScreenPrompts::Prompt> ScreenPrompts::visible(UIView* root) {
    std::vector<Prompt> prompts;
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
        Prompt prompt{Prompt::Kind::kAlert, alert->title(), alert->message(), {}};
        for (long i = 0; i < alert->numberOfButtons(); ++i)
            prompt.buttons.push_back(alert->buttonTitleAtIndex(i));
        prompts.push_back(std::move(prompt));
    }
    for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets()) {
        Prompt prompt{Prompt::Kind::kSheet, sheet->title(), "", {}};
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            prompt.buttons.push_back(sheet->buttonTitleAtIndex(i));
        prompts.push_back(std::move(prompt));
    }
    std::vector<Ref<UICalloutView>> callouts;
    if (root)
        collectCallouts(root, callouts);
    for (const Ref<UICalloutView>& callout : callouts) {
        const std::string& title = callout->temporaryTitle().empty() ? callout->title() : callout->temporaryTitle();
        Prompt prompt{Prompt::Kind::kCallout, title, callout->subtitle(), {}};
        if (UIView* button = calloutButton(callout.get()))
            prompt.buttons.push_back(buttonName(button));
        prompts.push_back(std::move(prompt));
    }
    const Class* bubbleClass = Class::named(kBubbleClass);
    std::vector<Ref<UIView>> bubbles;
    if (root && bubbleClass)
        collectOnShow(root, *bubbleClass, bubbles);
    for (const Ref<UIView>& bubble : bubbles) {
        Prompt prompt{Prompt::Kind::kBubble, bubble->accessibilityLabel(), "", {}};
        if (prompt.title.empty())
            collectTexts(bubble.get(), prompt.title);
        prompts.push_back(std::move(prompt));
    }
    return prompts;
}

std::size_t ScreenPrompts::questionCount() {
    return UIAlertView::visibleAlerts().size() + UIActionSheet::visibleSheets().size();
}

bool ScreenPrompts::tapTopmost(long buttonIndex) {
    std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
    if (!alerts.empty())
        return alerts.back()->tapButton(buttonIndex);
    std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
    if (!sheets.empty())
        return sheets.back()->tapButton(buttonIndex);
    return false;
}

bool ScreenPrompts::tapCallout(UIView* root) {
    if (!root)
        return false;
    std::vector<Ref<UICalloutView>> callouts;
    collectCallouts(root, callouts);
    if (callouts.empty())
        return false;
    Ref<UIView> button(calloutButton(callouts.back().get()));
    if (!button || !OnScreen::isOnShow(button.get()))
        return false;
    TouchScreen(root).tap(OnScreen::centerInWindow(button.get()));
    return true;
}

void ScreenPrompts::cancelOpenQuestions() {
    // A cancel may open the next question; a few rounds close a chain of them.
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        if (sheets.empty() && alerts.empty())
            return;
        for (const Ref<UIActionSheet>& sheet : sheets)
            if (!sheet->tapButton(sheet->cancelButtonIndex()))
                sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        for (const Ref<UIAlertView>& alert : alerts)
            if (!alert->tapButton(alert->cancelButtonIndex()))
                alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        RunLoop::main().runUntilIdle();
    }
}
