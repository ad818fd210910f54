/*
 * Shows the rows a loader function supplies as a table and runs a row's action when it is tapped.
 * Coming on screen triggers reload, which replaces the rows and then has the table ask this
 * controller, its data source and delegate, for them again. Cells and taps are both resolved by
 * index in the current rows, so rows must change only together with the table. A row with a detail
 * gets a two-column cell; one without keeps the default layout.
 */
#include "addressbookui/ABListViewController.h"

#include <algorithm>

#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

namespace {

constexpr CGFloat kRowHeight = 44;
// A value's row as the device's card draws it: the label small, blue-grey
// and right-aligned in a column of its own, the value bold beside it.
constexpr CGFloat kMargin = 10;
constexpr CGFloat kLabelColumnWidth = 72;
constexpr CGFloat kLabelGap = 8;
constexpr CGFloat kLabelFontSize = 12;
constexpr CGFloat kValueFontSize = 15;

// A row's cell tells its detail and text apart, as a row of the device's list does.
class ABListCell : public UITableViewCell {
    OBJECT_CLASS(ABListCell, UITableViewCell)
public:
    std::string detail;
    std::string text;

    // The row's text, and the detail (a value's label) beside it when there is one.
    void show(std::string rowDetail, std::string rowText) {
        detail = std::move(rowDetail);
        text = std::move(rowText);
        textLabel()->setText(text);
        // Without a detail no label is made, and layoutSubviews leaves the text where the base
        // class put it. Call show once per cell, as each call with a detail adds another label.
        if (detail.empty())
            return;
        Ref<UILabel> label = makeView<UILabel>(CGRectZero);
        label->setText(detail);
        label->setFont(UIFont::boldSystemFontOfSize(kLabelFontSize));
        label->setTextColor(UIColor::colorWithRed(0.32, 0.40, 0.57, 1));
        label->setTextAlignment(UITextAlignmentRight);
        label->setBackgroundColor(nullptr);
        contentView()->addSubview(label);
        detailLabel = label;
        textLabel()->setFont(UIFont::boldSystemFontOfSize(kValueFontSize));
    }

    void layoutSubviews() override {
        // The base class goes first, so that the frames set below have the last word.
        UITableViewCell::layoutSubviews();
        UILabel* label = detailLabel.get();
        if (!label)
            return;
        const CGSize room = contentView()->bounds().size;
        label->setFrame(CGRectMake(kMargin, 0, kLabelColumnWidth, room.height));
        // The value starts at 10 + 72 + 8 = 90. In a content view 320 wide it gets 320 - 90 - 10 =
        // 220; below 100 the width stays at 0 rather than going negative.
        const CGFloat valueX = kMargin + kLabelColumnWidth + kLabelGap;
        textLabel()->setFrame(CGRectMake(valueX, 0, std::max<CGFloat>(room.width - valueX - kMargin, 0), room.height));
    }

    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override {
        std::vector<UIAccessibilityTextRun> runs;
        if (!detail.empty())
            runs.push_back({detail, {}});
        runs.push_back({text, {}});
        return runs;
    }

private:
    // Weak because the content view holds the label; null marks a row without a detail.
    WeakRef<UILabel> detailLabel;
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
    // With no loader the list is empty. The rows are replaced even while no table exists yet, so
    // rows() is current before the view is loaded.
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
    cell->show(row.detail, row.text);
    return cell;
}

void ABListViewController::didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (!indexPath || indexPath->row() < 0 || indexPath->row() >= static_cast<long>(shown.size()))
        return;
    // The action may close the list and release it.
    Ref<ABListViewController> self(this);
    // Copied out of the row because the action may reload the list, which would destroy the stored
    // function while it runs.
    std::function<void()> tapped = shown[static_cast<std::size_t>(indexPath->row())].tapped;
    if (tapped)
        tapped();
}
