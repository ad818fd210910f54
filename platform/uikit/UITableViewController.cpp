/*
 * Gives the controller a table as its view, with the controller itself answering for rows and
 * touches, and has it load those rows.
 */
#include "uikit/UITableViewController.h"

#include "uikit/UIScreen.h"

UITableViewController* UITableViewController::initWithStyle(UITableViewStyle value) {
    style = value;
    return UIViewController::init() ? this : nullptr;
}

UITableView* UITableViewController::tableView() {
    return dynamic_cast<UITableView*>(view());
}

void UITableViewController::loadView() {
    Ref<UITableView> table = make<UITableView>();
    table->initWithFrame(UIScreen::mainScreen()->applicationFrame(), style);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Later appearances keep the rows as they are, so data that changes afterwards needs its own
    // reloadData.
    if (!loadedRows) {
        loadedRows = true;
        if (UITableView* table = tableView())
            table->reloadData();
    }
}
