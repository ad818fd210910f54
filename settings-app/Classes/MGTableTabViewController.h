#pragma once
// The More Apps tab. The list of the maker's other apps is not available in
// this version yet: the tab shows an empty table and says so in the log
// when it appears.

#include "uikit/UITableViewController.h"

class MGTableTabViewController : public UITableViewController {
    OBJECT_CLASS(MGTableTabViewController, UITableViewController)
public:
    MGTableTabViewController* init() override;
    void viewWillAppear(bool animated) override;
};
