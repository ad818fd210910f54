#pragma once
// The Keypad Options screen: five keypad switches. Values live in the
// options until save at exit, except "LargeUpDownButtons", which goes into
// the store at each change so the main screen can grey its quick e-mail
// switch at once.

#include <vector>

#include "Option.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewController.h"

class UIKeypadOptionsView : public UITableViewController {
    OBJECT_CLASS(UIKeypadOptionsView, UITableViewController)
public:
    UIKeypadOptionsView* init() override;
    // All five written, a synchronize, and the Phone app marked for restart.
    void save();
    void switchEm(UISwitch& sender);

    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

    const std::vector<Ref<Option>>& options() const { return keypadOptions; }

private:
    std::vector<Ref<Option>> keypadOptions;
};
