#pragma once
// A view controller whose view is a table, with itself as the table's data
// source and delegate. Subclasses answer the table's questions.
//
// Creation: construct, then initWithStyle, which a subclass's init calls
// (it runs the base view controller's init, not the subclass's). The table is
// made when the view loads; tableView() loads it.

#include "runtime/Class.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    OBJECT_CLASS(UITableViewController, UIViewController)
public:
    UITableViewController* initWithStyle(UITableViewStyle style);

    // The view as a table, loading it on first use.
    UITableView* tableView();
    UITableViewStyle tableStyle() const { return style; }

    // A table the size of the main screen's application frame.
    void loadView() override;
    // The first appearance loads the rows.
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(UITableView*, long) override { return 0; }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }

private:
    UITableViewStyle style = UITableViewStylePlain;
    bool loadedRows = false;
};
