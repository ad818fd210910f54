#include "uikit/ModalListController.h"

#include "uikit/UIBarButtonItem.h"
#include "uikit/UIColor.h"
#include "uikit/UITableViewCell.h"

ModalListController* ModalListController::initWithTitle(const std::string& title, const std::string& actionTitle) {
    if (!initWithStyle(UITableViewStylePlain))
        return nullptr;
    setTitle(title);
    WeakRef<ModalListController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (ModalListController* self = weakSelf.get())
                self->cancelPressed();
        }));
    navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>(actionTitle, UIBarButtonItemStyleDone, this, [weakSelf](UIBarButtonItem&) {
            if (ModalListController* self = weakSelf.get())
                self->actionPressed();
        }));
    return this;
}

void ModalListController::loadView() {
    UITableViewController::loadView();
    if (UIView* table = viewIfLoaded())
        table->setBackgroundColor(UIColor::whiteColor());
}

void ModalListController::reloadRows() {
    if (isViewLoaded())
        tableView()->reloadData();
}

long ModalListController::numberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(rows().size());
}

Ref<UITableViewCell> ModalListController::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier("modal-row");
    if (!cell) {
        cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "modal-row");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    const std::vector<std::string> all = rows();
    const auto row = static_cast<size_t>(indexPath->row());
    cell->textLabel()->setText(row < all.size() ? all[row] : std::string());
    return cell;
}
