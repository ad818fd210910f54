#pragma once
// The list the address book's screens show (the people picker's people and
// a person's values, the contact card's values): a table of rows, each a
// text with an optional detail before it (a value's label), and what a tap
// on the row does. A person, the terminal front end or a test reads the rows
// through the cells' accessibility text and taps one as a finger would.

#include <functional>
#include <string>
#include <vector>

#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class ABListViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    OBJECT_CLASS(ABListViewController, UIViewController)
public:
    struct Row {
        std::string detail;  // a value's label; empty for none
        std::string text;
        std::function<void()> tapped;
    };

    // The rows come from `load` each time the list comes on screen.
    void setRowLoader(std::function<std::vector<Row>()> load) { loader = std::move(load); }
    const std::vector<Row>& rows() const { return shown; }
    // Loads the rows again and shows them.
    void reload();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(UITableView*, long) override { return static_cast<long>(shown.size()); }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    std::function<std::vector<Row>()> loader;
    std::vector<Row> shown;
    WeakRef<UITableView> table;
};
