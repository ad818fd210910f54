#pragma once
// A modal screen of the stand-in frameworks (compose sheets, dialogs, login
// screens), drawn as the device draws such sheets: a card over the dimmed
// screen with a title bar (Cancel on the left, one action on the right: the
// navigation item's buttons) and under it one row of text per line it shows,
// each row as high as its wrapped text. The front ends read and answer it
// like any modal controller. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class ModalListController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    OBJECT_CLASS(ModalListController, UIViewController)
public:
    static constexpr CGFloat kBarHeight = 44;

    ModalListController* initWithTitle(const std::string& title, const std::string& actionTitle);

    // What the buttons do.
    virtual void cancelPressed() = 0;
    virtual void actionPressed() = 0;
    // The lines on show, one row each.
    virtual std::vector<std::string> rows() const = 0;
    // The rows read again, once the view is there.
    void reloadRows();
    // The rows' table; null until the view is loaded.
    UITableView* tableView() const { return table.get(); }

    // The dimmed screen with the card on it.
    void loadView() override;
    // The screen under the card stays, dimmed.
    bool coversTheScreenWhenPresented() const override { return false; }
    // The first appearance loads the rows.
    void viewWillAppear(bool animated) override;
    long numberOfRowsInSection(UITableView*, long) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

private:
    WeakRef<UITableView> table;
};
