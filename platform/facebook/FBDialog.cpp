/*
 * Shows a publish dialog and keeps it in a list of strong references until it ends. Showing fills
 * in the dialog, lists it and presents it on the key window's root controller if there is one.
 * Publishing and cancelling share finish, which takes the dialog off the list, dismisses it and
 * tells the delegate the outcome.
 */
#include "facebook/FBDialog.h"

#include <algorithm>

#include "uikit/UIWindow.h"

namespace {

std::vector<Ref<FBDialog>>& openList() {
    static std::vector<Ref<FBDialog>> list;
    return list;
}

}  // namespace

Ref<FBDialog> FBDialog::show(const std::string& action, Parameters params, WeakProtocol<FBDialogDelegate> delegate) {
    Ref<FBDialog> dialog = make<FBDialog>();
    if (!dialog->initWithTitle("Facebook", "Publish"))
        return nullptr;
    dialog->method = action;
    dialog->parameters = std::move(params);
    dialog->delegate = delegate;
    openList().push_back(dialog);
    UIWindow* window = UIWindow::keyWindow();
    if (UIViewController* root = window ? window->rootViewController() : nullptr)
        root->presentModalViewController(dialog, true);
    return dialog;
}

bool FBDialog::publish() { return finish(true); }

bool FBDialog::cancel() { return finish(false); }

bool FBDialog::finish(bool published) {
    if (finished)
        return false;
    // Set before any call goes out, so a delegate that ends the dialog again gets false and no
    // second callback.
    finished = true;
    // The list may hold the last reference; self keeps the dialog alive until the delegate has
    // been told.
    Ref<FBDialog> self(this);
    auto& list = openList();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (presentingViewController())
        dismissModalViewControllerAnimated(true);
    if (FBDialogDelegate* target = delegate.get()) {
        if (published)
            target->dialogDidComplete(this);
        else
            target->dialogDidNotComplete(this);
    }
    return true;
}

std::vector<Ref<FBDialog>> FBDialog::openDialogs() { return openList(); }

void FBDialog::removeAllForTesting() {
    for (const Ref<FBDialog>& dialog : openList())
        if (dialog->presentingViewController())
            dialog->dismissModalViewControllerAnimated(false);
    openList().clear();
}

std::vector<std::string> FBDialog::rows() const {
    std::vector<std::string> lines{method};
    for (const auto& [name, value] : parameters)
        lines.push_back(name + ": " + value);
    return lines;
}
