#include "addressbookui/ABListViewController.h"

#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

namespace {

constexpr CGFloat kRowHeight = 44;

// A row's cell tells its detail and text apart, as a row of the device's list does.
class ABListCell : public UITableViewCell {
    OBJECT_CLASS(ABListCell, UITableViewCell)
public:
    std::string detail;
    std::string text;
    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override {
        std::vector<UIAccessibilityTextRun> runs;
        if (!detail.empty())
            runs.push_back({detail, {}});
        runs.push_back({text, {}});
        return runs;
    }
};

}  // namespace

void ABListViewController::loadView() {
    Ref<UITableView> list = make<UITableView>();
    list->initWithFrame(UIScreen::mainScreen()->applicationFrame(), UITableViewStylePlain);
    list->setRowHeight(kRowHeight);
    list->setDataSource(WeakProtocol<UITableViewDataSource>(this));
    list->setDelegate(WeakProtocol<UITableViewDelegate>(this));
    table = list;
    setView(list);
}

void ABListViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    reload();
}

void ABListViewController::reload() {
    shown = loader ? loader() : std::vector<Row>{};
    if (Ref<UITableView> list = table.lock())
        list->reloadData();
}

Ref<UITableViewCell> ABListViewController::cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    if (!indexPath || indexPath->row() < 0 || indexPath->row() >= static_cast<long>(shown.size()))
        return nullptr;
    const Row& row = shown[static_cast<std::size_t>(indexPath->row())];
    Ref<ABListCell> cell = make<ABListCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "ABListCell");
    cell->detail = row.detail;
    cell->text = row.text;
    cell->textLabel()->setText(row.detail.empty() ? row.text : row.detail + "  " + row.text);
    return cell;
}

void ABListViewController::didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (!indexPath || indexPath->row() < 0 || indexPath->row() >= static_cast<long>(shown.size()))
        return;
    // The action may close the list and release it.
    Ref<ABListViewController> self(this);
    std::function<void()> tapped = shown[static_cast<std::size_t>(indexPath->row())].tapped;
    if (tapped)
        tapped();
}
