/*
 * Reads what the app is asking or telling the user, and answers it by button, row or text. Alerts
 * and sheets come from their own lists of visible ones, while modal screens, callouts and bubbles
 * are found by walking the controllers and views under the root. visible() lists them all, and the
 * tap, pick and type calls act on the last of the kind they serve. Both sides use the same helpers
 * for buttons and rows, so an index read from a prompt means the same thing when it is tapped;
 * change the order in one place and the other must follow.
 */
#include "frontend/ScreenPrompts.h"

#include "frontend/OnScreen.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UICalloutView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

// The views on show of a class (and their kind), back to front; what is
// inside one is not looked at.
void collectOnShow(UIView* view, const Class& cls, std::vector<Ref<UIView>>& found) {
    // A match ends the walk down this branch even when it is hidden, so a view of the class nested
    // in another is not listed.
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

// Tries the title, then the accessibility label, then a fixed word, so that a button made of a
// picture alone still has a name in the list. The view may be a callout's right view of some other
// class than UIButton, and must not be null.
std::string buttonName(UIView* view) {
    if (auto* button = dynamic_cast<UIButton*>(view))
        if (!button->currentTitle().empty())
            return button->currentTitle();
    std::string label = view->accessibilityLabel();
    return label.empty() ? "icon" : label;
}

// The controllers presented modally under `controller`, its children's
// included, each before what it presents in turn.
void collectModals(UIViewController* controller, std::vector<Ref<UIViewController>>& found) {
    if (!controller)
        return;
    std::vector<Ref<UIViewController>> children;
    if (auto* navigation = dynamic_cast<UINavigationController*>(controller))
        children = navigation->viewControllers();
    else if (auto* tabs = dynamic_cast<UITabBarController*>(controller))
        children = tabs->viewControllers();
    // Children come before the controller's own modal, which covers them. The last entry found is
    // therefore the one treated as topmost by tapTopmost and pickRow.
    for (const Ref<UIViewController>& child : children)
        collectModals(child.get(), found);
    if (UIViewController* presented = controller->modalViewController()) {
        // A modal registered as one of the app's own screens is no question and is left out, but
        // the walk still goes on through it, so a question presented over that screen is found.
        if (!ScreenPrompts::isScreenOfTheApp(presented))
            found.emplace_back(presented);
        collectModals(presented, found);
    }
}

std::vector<std::string>& screenClasses() {
    // Made on first use, so it is ready even if a static initializer elsewhere sets the names.
    // setScreenClasses writes it and isScreenOfTheApp reads it.
    static std::vector<std::string> classes;
    return classes;
}

std::vector<Ref<UIViewController>> modalsOver(UIView* root) {
    std::vector<Ref<UIViewController>> found;
    // A root that is null or no window has no controllers to follow, and the list stays empty.
    if (auto* window = dynamic_cast<UIWindow*>(root))
        collectModals(window->rootViewController(), found);
    return found;
}

// What a modal controller shows: the top of a navigation controller.
UIViewController* shownController(UIViewController* modal) {
    if (auto* navigation = dynamic_cast<UINavigationController*>(modal))
        if (UIViewController* top = navigation->topViewController())
            return top;
    return modal;
}

UITableView* firstTable(UIView* view) {
    if (!view)
        return nullptr;
    // Depth first, the view itself before its children, so with several tables the first one in
    // subview order is the one listed and picked from.
    if (auto* table = dynamic_cast<UITableView*>(view))
        return table;
    for (const Ref<UIView>& child : view->subviews())
        if (UITableView* found = firstTable(child.get()))
            return found;
    return nullptr;
}

std::vector<UIBarButtonItem*> barButtons(UIViewController* shown) {
    std::vector<UIBarButtonItem*> items;
    UINavigationItem* item = shown->navigationItem();
    // Left before right fixes the button numbers: with both set they are 0 and 1, and a right
    // button alone is 0.
    for (UIBarButtonItem* button : {item->leftBarButtonItem(), item->rightBarButtonItem()})
        if (button)
            items.push_back(button);
    return items;
}

// A screen without a table or bar buttons (a picture picker) is answered
// through what it shows: its plain buttons, and as rows the other views on
// show that take touches and say what they are.
void collectPlainChoices(UIView* view, std::vector<UIButton*>& buttons, std::vector<UIView*>& rows) {
    for (const Ref<UIView>& child : view->subviews()) {
        // Skipping the view skips all that is inside it, since a hidden or untouchable parent
        // makes its children so too.
        if (!OnScreen::isOnShow(child.get()) || !child->isUserInteractionEnabled())
            continue;
        if (auto* button = dynamic_cast<UIButton*>(child.get())) {
            if (!button->currentTitle().empty())
                buttons.push_back(button);
            // A button without a title is not listed, and its inner views are not searched either.
            continue;
        }
        // A view that names itself becomes a row as a whole and is not searched further; one that
        // does not, or a label, is only a container to look into.
        if (!child->accessibilityLabel().empty() && !dynamic_cast<UILabel*>(child.get()))
            rows.push_back(child.get());
        else
            collectPlainChoices(child.get(), buttons, rows);
    }
}

struct PlainChoices {
    std::vector<UIButton*> buttons;
    std::vector<UIView*> rows;
};

PlainChoices plainChoices(UIViewController* shown) {
    PlainChoices choices;
    UIView* view = shown->viewIfLoaded();
    // With a table or a bar button both lists stay empty. Callers rely on this: a non-empty list
    // tells them the screen has to be answered through its plain views.
    if (view && !firstTable(view) && barButtons(shown).empty())
        collectPlainChoices(view, choices.buttons, choices.rows);
    return choices;
}

// The rows of a table, each row's texts joined, every row of every section.
std::vector<std::string> tableRows(UITableView* table) {
    std::vector<std::string> rows;
    // Accepts a null table, so modalPrompt can pass on the result of firstTable unchecked.
    UITableViewDataSource* source = table ? table->dataSource() : nullptr;
    if (!source)
        return rows;
    for (long section = 0; section < source->numberOfSectionsInTableView(table); ++section) {
        for (long row = 0; row < source->numberOfRowsInSection(table, section); ++row) {
            Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, section);
            // Cells are asked of the data source and not of the table's visible ones, so rows
            // scrolled out of sight are listed as well.
            Ref<UITableViewCell> cell = source->cellForRowAtIndexPath(table, path.get());
            std::string text;
            if (cell) {
                for (const UIAccessibilityTextRun& run : cell->accessibilityTextRuns())
                    text += (text.empty() ? "" : " | ") + run.text;
                // The labels are a fallback for a cell that reports no text runs; their texts are
                // joined by line breaks instead of bars.
                if (text.empty())
                    collectTexts(cell.get(), text);
            }
            // A missing cell still adds an empty entry. Without it the later rows would move up
            // and no longer match the index pickRow counts.
            rows.push_back(text);
        }
    }
    return rows;
}

// A sheet's progress bar on show as "N%", else a turning spinner as "busy".
std::string progressOf(UIView* view) {
    std::string bar, busy;
    // A stack of its own walks the whole tree. It holds plain pointers, which is enough while
    // nothing here changes the views.
    std::vector<UIView*> pending{view};
    while (!pending.empty()) {
        UIView* next = pending.back();
        pending.pop_back();
        // The first bar met is kept. Adding 0.5 before the cut rounds to the nearest whole number:
        // 0.426 gives 42.6 + 0.5 = 43.1, shown as 43%.
        if (auto* progress = dynamic_cast<UIProgressView*>(next); progress && bar.empty() && OnScreen::isOnShow(progress))
            bar = std::to_string(static_cast<int>(progress->progress() * 100 + 0.5f)) + "%";
        else if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(next);
                 spinner && spinner->isAnimating() && OnScreen::isOnShow(spinner))
            busy = "busy";
        for (const Ref<UIView>& child : next->subviews())
            pending.push_back(child.get());
    }
    return bar.empty() ? busy : bar;
}

std::string withoutTrailingBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

ScreenPrompts::Prompt modalPrompt(UIViewController* modal) {
    UIViewController* shown = shownController(modal);
    ScreenPrompts::Prompt prompt{ScreenPrompts::Prompt::Kind::kModal, shown->navigationItem()->title(), "", {}};
    // The navigation item's title is what the bar shows, so the controller's own title serves only
    // when that is empty.
    if (prompt.title.empty())
        prompt.title = shown->title();
    for (UIBarButtonItem* button : barButtons(shown))
        prompt.buttons.push_back(button->title());
    prompt.rows = tableRows(firstTable(shown->viewIfLoaded()));
    // Adding these to the same lists does not upset the numbering: they are empty whenever the
    // screen has bar buttons or a table.
    const PlainChoices plain = plainChoices(shown);
    for (UIButton* button : plain.buttons)
        prompt.buttons.push_back(button->currentTitle());
    for (UIView* row : plain.rows)
        prompt.rows.push_back(row->accessibilityLabel());
    return prompt;
}

}  // namespace

const char* ScreenPrompts::kindName(Prompt::Kind kind) {
    switch (kind) {
    case Prompt::Kind::kAlert: return "alert";
    case Prompt::Kind::kSheet: return "sheet";
    case Prompt::Kind::kModal: return "modal";
    case Prompt::Kind::kCallout: return "callout";
    case Prompt::Kind::kBubble: return "bubble";
    }
    // Reached only by a value outside the enumeration, since the cases above cover the kinds
    // handled here.
    return "alert";
}

std::vector<ScreenPrompts::Prompt> ScreenPrompts::visible(UIView* root) {
    std::vector<Prompt> prompts;
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
        Prompt prompt{Prompt::Kind::kAlert, alert->title(), alert->message(), {}};
        for (long i = 0; i < alert->numberOfButtons(); ++i)
            prompt.buttons.push_back(alert->buttonTitleAtIndex(i));
        // Only the first text field is reported, the same one topmostField hands to typeText.
        if (UITextField* field = alert->textFieldAtIndex(0)) {
            prompt.hasField = true;
            prompt.field = field->text();
            prompt.placeholder = field->placeholder();
        }
        prompts.push_back(std::move(prompt));
    }
    for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets()) {
        Prompt prompt{Prompt::Kind::kSheet, sheet->title(), withoutTrailingBreaks(sheet->message()), {}};
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            prompt.buttons.push_back(sheet->buttonTitleAtIndex(i));
        prompt.progress = progressOf(sheet.get());
        prompts.push_back(std::move(prompt));
    }
    for (const Ref<UIViewController>& modal : modalsOver(root))
        prompts.push_back(modalPrompt(modal.get()));
    std::vector<Ref<UICalloutView>> callouts;
    // Without a root the alerts and sheets above are still reported; callouts and bubbles need a
    // view tree to search.
    if (root)
        collectCallouts(root, callouts);
    for (const Ref<UICalloutView>& callout : callouts) {
        // A temporary title stands in for the normal one for as long as it is set.
        const std::string& title = callout->temporaryTitle().empty() ? callout->title() : callout->temporaryTitle();
        Prompt prompt{Prompt::Kind::kCallout, title, callout->subtitle(), {}};
        if (UIView* button = calloutButton(callout.get()))
            prompt.buttons.push_back(buttonName(button));
        prompts.push_back(std::move(prompt));
    }
    const Class* bubbleClass = Class::named(kBubbleClass);
    std::vector<Ref<UIView>> bubbles;
    // The class is looked up by name at run time and may not exist, in which case there are no
    // bubbles to report.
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

std::size_t ScreenPrompts::questionCount(UIView* root) {
    // Callouts and bubbles are listed by visible() but not counted here.
    return UIAlertView::visibleAlerts().size() + UIActionSheet::visibleSheets().size() + modalsOver(root).size();
}

bool ScreenPrompts::tapTopmost(long buttonIndex, UIView* root) {
    std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
    // The first kind that is present decides the result. With an alert open, an index it does not
    // take is not tried on a sheet or modal beneath it.
    if (!alerts.empty())
        return alerts.back()->tapButton(buttonIndex);
    std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
    if (!sheets.empty())
        return sheets.back()->tapButton(buttonIndex);
    std::vector<Ref<UIViewController>> modals = modalsOver(root);
    if (modals.empty())
        return false;
    std::vector<UIBarButtonItem*> buttons = barButtons(shownController(modals.back().get()));
    const PlainChoices plain = plainChoices(shownController(modals.back().get()));
    if (buttons.empty() && buttonIndex >= 0 && buttonIndex < static_cast<long>(plain.buttons.size())) {
        // The reference keeps the button alive while its action runs, as the action may well take
        // down the screen that owns it. The event is sent straight to the control, without a
        // touch, and counts as a success whatever the action does.
        Ref<UIButton>(plain.buttons[static_cast<std::size_t>(buttonIndex)])
            ->sendActionsForControlEvents(UIControlEventTouchUpInside);
        return true;
    }
    // Checked before the cast, which would turn a negative index into a huge one. This also turns
    // away a screen with no buttons of either sort.
    if (buttonIndex < 0 || buttonIndex >= static_cast<long>(buttons.size()))
        return false;
    Ref<UIBarButtonItem> button(buttons[static_cast<std::size_t>(buttonIndex)]);
    return button->sendAction();
}

bool ScreenPrompts::pickRow(long rowIndex, UIView* root) {
    // An alert or sheet lies over the list, so no row can be picked until it is answered.
    if (!UIAlertView::visibleAlerts().empty() || !UIActionSheet::visibleSheets().empty())
        return false;
    std::vector<Ref<UIViewController>> modals = modalsOver(root);
    if (modals.empty())
        return false;
    // Held by reference from here on, because picking a row often dismisses this very controller.
    Ref<UIViewController> shown(shownController(modals.back().get()));
    const PlainChoices plain = plainChoices(shown.get());
    if (root && rowIndex >= 0 && rowIndex < static_cast<long>(plain.rows.size())) {
        // Such a row is an ordinary view with no selection call to use, so it gets a touch at its
        // middle.
        TouchScreen(root).tap(OnScreen::centerInWindow(plain.rows[static_cast<std::size_t>(rowIndex)]));
        return true;
    }
    Ref<UITableView> table(firstTable(shown->viewIfLoaded()));
    UITableViewDataSource* source = table ? table->dataSource() : nullptr;
    if (!source || rowIndex < 0)
        return false;
    // Counted over all sections, as the rows are listed.
    for (long section = 0; section < source->numberOfSectionsInTableView(table.get()); ++section) {
        const long rows = source->numberOfRowsInSection(table.get(), section);
        // With sections of 3 and 4 rows, index 5 passes the first section as 5 - 3 = 2 and lands
        // on row 2 of the second. An index of 7 runs out of sections and answers false.
        if (rowIndex >= rows) {
            rowIndex -= rows;
            continue;
        }
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(rowIndex, section);
        // Selecting a row from code does not notify the delegate in UIKit, so the delegate is told
        // separately, and after the selection, so that it finds the row already selected as it
        // would after a finger's tap.
        table->selectRowAtIndexPath(path.get(), false, UITableViewScrollPositionNone);
        if (UITableViewDelegate* delegate = table->delegate())
            delegate->didSelectRowAtIndexPath(table.get(), path.get());
        return true;
    }
    return false;
}

UITextField* ScreenPrompts::topmostField() {
    std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back()->textFieldAtIndex(0);
}

bool ScreenPrompts::typeText(const std::string& text) {
    // Held by reference, since the field may change hands or go while the app reacts to the
    // editing.
    Ref<UITextField> field(topmostField());
    if (!field)
        return false;
    // Text goes in only once the field is being edited, so the app sees editing begin before the
    // first change. A field that refuses the focus gets no text.
    if (!field->isEditing() && !field->becomeFirstResponder())
        return false;
    return field->insertText(text);
}

bool ScreenPrompts::tapCallout(UIView* root) {
    if (!root)
        return false;
    std::vector<Ref<UICalloutView>> callouts;
    collectCallouts(root, callouts);
    if (callouts.empty())
        return false;
    // The list runs back to front, so the last callout is the one in front.
    Ref<UIView> button(calloutButton(callouts.back().get()));
    // A right view comes back from calloutButton without a look at whether it is hidden, so that
    // is settled here, its ancestors included.
    if (!button || !OnScreen::isOnShow(button.get()))
        return false;
    TouchScreen(root).tap(OnScreen::centerInWindow(button.get()));
    return true;
}

// Replaces the earlier list as a whole and does not add to it.
void ScreenPrompts::setScreenClasses(std::vector<std::string> classNames) { screenClasses() = std::move(classNames); }

bool ScreenPrompts::isScreenOfTheApp(const UIViewController* controller) {
    // Climbs the superclasses, so a subclass of a registered screen counts as one too; a null
    // controller skips the loop and answers false.
    for (const Class* cls = controller ? &controller->getClass() : nullptr; cls; cls = cls->superclass())
        for (const std::string& name : screenClasses())
            if (cls->name() == name)
                return true;
    return false;
}
