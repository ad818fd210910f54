#pragma once
// A modal screen of the stand-in frameworks (compose sheets, dialogs, login
// screens): a title, Cancel on the left and one action on the right of its
// navigation item, and one row of text per line it shows, so the front ends
// read and answer it like any modal controller. Main thread only.

#include <string>
#include <vector>

#include "uikit/UITableViewController.h"

class ModalListController : public UITableViewController {
    OBJECT_CLASS(ModalListController, UITableViewController)
public:
    ModalListController* initWithTitle(const std::string& title, const std::string& actionTitle);

    // What the buttons do.
    virtual void cancelPressed() = 0;
    virtual void actionPressed() = 0;
    // The lines on show, one row each.
    virtual std::vector<std::string> rows() const = 0;
    // The rows read again, once the view is there.
    void reloadRows();

    // The table on a white ground, so the screen under it does not show through.
    void loadView() override;
    long numberOfRowsInSection(UITableView*, long) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
};
