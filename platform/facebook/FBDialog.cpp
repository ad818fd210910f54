#include "facebook/FBDialog.h"

#include <algorithm>

#include "uikit/UIBarButtonItem.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

namespace {

std::vector<Ref<FBDialog>>& openList() {
    static std::vector<Ref<FBDialog>> list;
    return list;
}

}  // namespace

Ref<FBDialog> FBDialog::show(const std::string& action, Parameters params, WeakProtocol<FBDialogDelegate> delegate) {
    Ref<FBDialog> dialog = make<FBDialog>();
    if (!dialog->initWithStyle(UITableViewStylePlain))
        return nullptr;
    dialog->method = action;
    dialog->parameters = std::move(params);
    dialog->delegate = delegate;
    dialog->setTitle("Facebook");
    WeakRef<FBDialog> weak(dialog.get());
    dialog->navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, dialog.get(), [weak](UIBarButtonItem&) {
            if (FBDialog* self = weak.get())
                (void)self->cancel();
        }));
    dialog->navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>("Publish", UIBarButtonItemStyleDone, dialog.get(), [weak](UIBarButtonItem&) {
            if (FBDialog* self = weak.get())
                (void)self->publish();
        }));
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
    finished = true;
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

long FBDialog::numberOfRowsInSection(UITableView*, long) {
    return 1 + static_cast<long>(parameters.size());
}

Ref<UITableViewCell> FBDialog::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier("dialog-row");
    if (!cell) {
        cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "dialog-row");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    std::string text = method;
    long row = indexPath->row();
    for (auto it = parameters.begin(); row > 0 && it != parameters.end(); ++it)
        if (--row == 0)
            text = it->first + ": " + it->second;
    cell->textLabel()->setText(text);
    return cell;
}
