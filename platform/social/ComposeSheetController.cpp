#include "social/ComposeSheetController.h"

#include "uikit/UIBarButtonItem.h"
#include "uikit/UITableViewCell.h"

ComposeSheetController* ComposeSheetController::initWithTitle(const std::string& title, const std::string& postTitle) {
    if (!initWithStyle(UITableViewStylePlain))
        return nullptr;
    setTitle(title);
    WeakRef<ComposeSheetController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (ComposeSheetController* self = weakSelf.get())
                (void)self->cancel();
        }));
    navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>(postTitle, UIBarButtonItemStyleDone, this, [weakSelf](UIBarButtonItem&) {
            if (ComposeSheetController* self = weakSelf.get())
                (void)self->post();
        }));
    return this;
}

bool ComposeSheetController::setInitialText(const std::string& value) {
    text = value;
    if (isViewLoaded())
        tableView()->reloadData();
    return true;
}

bool ComposeSheetController::addImage(Ref<UIImage> image) {
    if (!image)
        return false;
    imageList.push_back(std::move(image));
    if (isViewLoaded())
        tableView()->reloadData();
    return true;
}

bool ComposeSheetController::addURL(const std::string& url) {
    if (url.empty())
        return false;
    urlList.push_back(url);
    if (isViewLoaded())
        tableView()->reloadData();
    return true;
}

bool ComposeSheetController::post() { return finish(true); }

bool ComposeSheetController::cancel() { return finish(false); }

bool ComposeSheetController::finish(bool posted) {
    if (finished)
        return false;
    finished = true;
    // The handler usually dismisses the sheet, which may let it go.
    Ref<ComposeSheetController> self(this);
    didFinish(posted);
    return true;
}

std::vector<std::string> ComposeSheetController::rows() const {
    std::vector<std::string> out{text};
    for (const Ref<UIImage>& image : imageList) {
        const CGSize size = image->size();
        out.push_back("Image " + std::to_string(static_cast<int>(size.width)) + "x" +
                      std::to_string(static_cast<int>(size.height)));
    }
    for (const std::string& url : urlList)
        out.push_back(url);
    return out;
}

long ComposeSheetController::numberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(rows().size());
}

Ref<UITableViewCell> ComposeSheetController::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier("compose-row");
    if (!cell) {
        cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "compose-row");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    const std::vector<std::string> all = rows();
    const auto row = static_cast<size_t>(indexPath->row());
    cell->textLabel()->setText(row < all.size() ? all[row] : std::string());
    return cell;
}
