#pragma once
// The Search Options screen: the entry to the Visible Rows screen and the
// ten search switches. Switch values live in the options until save, which
// the main screen sends at exit.

#include <vector>

#include "Option.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewController.h"

#include "UIVisibleRowsView.h"

class UICustomizeView : public UITableViewController {
    OBJECT_CLASS(UICustomizeView, UITableViewController)
public:
    UICustomizeView* init() override;
    void viewWillAppear(bool animated) override;
    void save();
    void switchEm(UISwitch& sender);

    long numberOfSectionsInTableView(UITableView*) override { return 2; }
    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

    const std::vector<Ref<Option>>& options() const { return searchOptions; }
    UIVisibleRowsView* visibleRowsView() const { return visibleRows.get(); }

private:
    std::vector<Ref<Option>> searchOptions;
    Ref<UIVisibleRowsView> visibleRows;
};
