#pragma once
// What the settings screens' tables have in common: the switch every switch
// row carries, finding a switch's row, the delayed deselection and the
// restart flags of the app delegate.

#include <functional>

#include "Option.h"

#include "uikit/UISwitch.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIImage.h"
#include "uikit/UITableViewController.h"

namespace SettingsTable {

constexpr int kSwitchTag = 202;

// A cell kept for reuse under the identifier, or a new one as wide as the
// table (`made` tells which).
Ref<UITableViewCell> dequeueCell(UITableView* table, const std::string& identifier, bool& made);
// The row switch (100 x 28 at the cell's width minus 115, y 10, tag 202),
// added to the cell itself; `action` runs on value-changed.
UISwitch* addSwitch(UITableViewCell* cell, Object* target, std::function<void(UISwitch&)> action);
// A switch row's cell without selection highlight: a new cell gets the
// switch; the switch shows the option's value, the label its title.
Ref<UITableViewCell> switchCell(UITableView* table, const std::string& identifier, Object* target,
                                std::function<void(UISwitch&)> action, const Option& option);
// Deselects the table's selected row, animated.
void deselect(UITableViewController* controller);
// The cell's switch, or null.
UISwitch* switchOf(UITableViewCell* cell);
// The row of the cell holding the control (its superview); -1 when it is in none.
long rowOfControl(UITableView* table, UIControl& control);
// Deselects the table's selected row, animated, `delay` seconds from now.
void deselectLater(UITableViewController* controller, double delay);
// Reloads the table `delay` seconds from now.
void reloadLater(UITableViewController* controller, double delay);

// An image of the app bundle by file name ("main.png"); null, and logged,
// when absent or unreadable.
Ref<UIImage> bundleImage(const std::string& fileName);

// The app delegate's restart flags.
void setNeedRestart();
void setNeedRespring();
// Whether this run made a change: every change marks the Phone app for
// restart. False without the app's delegate.
bool isNeedRestart();
// Synchronizes the user defaults, the one way the settings app does. A
// preferences file that cannot be read is set aside for a new one (its bytes
// kept beside it) only once this run has made a change; a run that changes
// nothing leaves it as it is. False when the changes did not reach the file.
[[nodiscard]] bool synchronizePreferences();

}  // namespace SettingsTable
