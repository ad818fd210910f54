#pragma once
// The Visible Rows screen: how many table rows one search result takes (a
// radio group written to the store at once) and, for one row only, how the
// results show the scroll position (a second radio group, inactive for two
// or three rows).

#include <vector>

#include "Option.h"
#include "uikit/UITableViewController.h"

class UIVisibleRowsView : public UITableViewController {
    OBJECT_CLASS(UIVisibleRowsView, UITableViewController)
public:
    UIVisibleRowsView* init() override;
    // A synchronize; every choice is in the store already.
    void save();

    long numberOfSectionsInTableView(UITableView*) override { return 2; }
    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    std::string titleForFooterInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();

    bool isSecondSectionEnabled() const { return enableSecondSection; }
    const std::vector<Ref<Option>>& statusOptions() const { return options2; }

private:
    std::vector<Ref<Option>> options;
    std::vector<Ref<Option>> options2;
    bool enableSecondSection = false;
};
