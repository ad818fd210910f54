/*
 * Locates the search overlay's views and judges from them whether search mode is on. The field and
 * table are looked up by identifier first and then by tree shape, and their parent becomes the
 * search view. That view's own parent is then scanned for the arrow buttons. Nothing is cached, so
 * each lookup reflects the tree as it stands at that moment.
 */
#include "SearchViewParts.h"

#include <algorithm>
#include <vector>

#include "foundation/NSBundle.h"
#include "frontend/OnScreen.h"

namespace {

template <class T>
Ref<T> childOfKind(const UIView* view) {
    for (const Ref<UIView>& child : view->subviews())
        if (Ref<T> found = dynamicRef<T>(child))
            return found;
    return nullptr;
}

// The view that holds a text field beside a table, depth-first.
Ref<UIView> fieldAndTableHolder(UIView* view) {
    // Only direct subviews count here, so the result is the immediate parent of both parts rather
    // than some distant ancestor such as the window.
    if (childOfKind<UITextField>(view) && childOfKind<UITableView>(view))
        return Ref<UIView>(view);
    for (const Ref<UIView>& child : view->subviews())
        if (Ref<UIView> found = fieldAndTableHolder(child.get()))
            return found;
    return nullptr;
}

// A label that shows one of the words, depth-first.
Ref<UILabel> labelShowing(UIView* view, const std::vector<std::string>& words) {
    if (Ref<UILabel> label = dynamicRef<UILabel>(Ref<UIView>(view)))
        if (std::find(words.begin(), words.end(), label->text()) != words.end())
            return label;
    for (const Ref<UIView>& child : view->subviews())
        if (Ref<UILabel> found = labelShowing(child.get(), words))
            return found;
    return nullptr;
}

// Without the bundle the key itself comes back, so "On" and "Off" still serve as words to compare
// with.
std::string pluginText(const std::string& key) {
    Ref<NSBundle> bundle = NSBundle::bundleWithPath(SearchViewParts::kTextsBundlePath);
    return bundle ? bundle->localizedStringForKey(key, "", "Localizable") : key;
}

}  // namespace

std::string SearchViewParts::onText() { return pluginText("On"); }
std::string SearchViewParts::offText() { return pluginText("Off"); }

SearchViewParts SearchViewParts::find(UIView* root, DialerController* dialer) {
    SearchViewParts parts;
    if (!root)
        return parts;
    parts.searchField = dynamicRef<UITextField>(root->viewWithAccessibilityIdentifier(kSearchFieldIdentifier));
    parts.resultsTable = dynamicRef<UITableView>(root->viewWithAccessibilityIdentifier(kResultsIdentifier));
    // One missing part is enough to start the structural search, but a part already found by
    // identifier is kept.
    if (!parts.searchField || !parts.resultsTable) {
        if (Ref<UIView> holder = fieldAndTableHolder(root)) {
            if (!parts.searchField)
                parts.searchField = childOfKind<UITextField>(holder.get());
            if (!parts.resultsTable)
                parts.resultsTable = childOfKind<UITableView>(holder.get());
        }
    }
    parts.searchView = parts.searchField ? parts.searchField->superview()
                       : parts.resultsTable ? parts.resultsTable->superview()
                                            : nullptr;
    // A fresh empty value leaves every part null together.
    if (!parts.searchView)
        return SearchViewParts();

    parts.activityLabel = dynamicRef<UILabel>(root->viewWithAccessibilityIdentifier(kActivityLabelIdentifier));
    UIView* keypad = dialer ? dialer->phonePad() : nullptr;
    if (!parts.activityLabel && keypad)
        parts.activityLabel = labelShowing(keypad, {onText(), offText(), "On", "Off"});

    // The arrows are the buttons the plug-in put beside its view: up above
    // (or left of) down.
    std::vector<Ref<UIButton>> arrows;
    if (Ref<UIView> holder = parts.searchView->superview()) {
        // Entries are null when there is no dialer; the check for a non-null button below keeps
        // them from matching anything.
        const UIButton* own[] = {dialer ? dialer->callButton() : nullptr, dialer ? dialer->deleteButton() : nullptr,
                                 dialer ? dialer->addButton() : nullptr};
        for (const Ref<UIView>& child : holder->subviews()) {
            Ref<UIButton> button = dynamicRef<UIButton>(child);
            if (button && std::find(std::begin(own), std::end(own), button.get()) == std::end(own))
                arrows.push_back(button);
        }
    }
    // Sorts by y, then x: buttons at y 40 and y 10 swap, so the one at 10 becomes up. Equal
    // origins keep their subview order.
    std::stable_sort(arrows.begin(), arrows.end(), [](const Ref<UIButton>& a, const Ref<UIButton>& b) {
        CGRect ra = a->frame(), rb = b->frame();
        return ra.origin.y != rb.origin.y ? ra.origin.y < rb.origin.y : ra.origin.x < rb.origin.x;
    });
    // A single button cannot be told to be up or down, so both stay null.
    if (arrows.size() >= 2) {
        parts.upButton = arrows[0];
        parts.downButton = arrows[1];
    }
    return parts;
}

// A label showing some other text decides nothing, and the arrows are consulted as if there were
// no label.
bool SearchViewParts::isSearchModeOn() const {
    if (activityLabel) {
        const std::string& shown = activityLabel->text();
        if (shown == onText() || shown == "On")
            return true;
        if (shown == offText() || shown == "Off")
            return false;
    }
    return OnScreen::isOnShow(upButton.get()) || OnScreen::isOnShow(downButton.get());
}
