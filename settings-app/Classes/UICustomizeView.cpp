/*
 * Shows the search settings as a table: section 0 holds one row that opens the Visible Rows
 * screen, section 1 a switch for each option. A flipped switch changes only its option object;
 * save later stores the options, then the other screen's value, and synchronizes once for both.
 * Rows and options share an index, so searchOptions must keep its order once the table is shown.
 */
#include "UICustomizeView.h"

#include "SettingsTable.h"
#include "Shared.h"
#include "UIVisibleRowsView.h"
#include "foundation/NSLog.h"
#include "uikit/UINavigationController.h"

namespace {

constexpr OptionEntry kSearchSwitches[] = {
    {"Activate On Startup", "ActivateOnStartup", "YES"},
    {"Auto Off", "AutoOffWhenNoMatches", "NO"},
    {"One Click Search", "SmartSearch", "YES"},
    {"Include Numbers", "IncludeNumbersInSearch", "NO"},
    {"Include Symbols", "LoadKeySymbols", "NO"},
    {"Search Company", "SearchCompany", "YES"},
    {"Last Name First", "ReversePersonName", "NO"},
    {"Use Recent", "PutCallHistoryFirstInResults", "YES"},
    {"Use Favorites", "PutFavoriteFirstInResults", "YES"},
    {"Use Speed Dial", "PutSpeedDialFirstInResults", "YES"},
};

}  // namespace

UICustomizeView* UICustomizeView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(Shared::localizeString("Search Options"));
    searchOptions = Option::makeAll(kSearchSwitches);
    return this;
}

void UICustomizeView::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The first row's text holds the number of visible rows as read when the cell was built, so
    // the table is rebuilt on return from that screen.
    if (visibleRows)
        tableView()->reloadData();
}

void UICustomizeView::save() {
    for (const Ref<Option>& option : searchOptions)
        option->save();
    // Null if the screen was never opened, and then there is nothing of it to save.
    if (visibleRows)
        visibleRows->save();
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
}

void UICustomizeView::switchEm(UISwitch& sender) {
    // Only the row is known, not the section, which is enough because section 0 has no switches.
    long row = SettingsTable::rowOfControl(tableView(), sender);
    if (row < 0 || row >= static_cast<long>(searchOptions.size()))
        return;
    searchOptions[static_cast<size_t>(row)]->setValue(sender.isOn() ? "YES" : "NO");
    SettingsTable::setNeedRestart();
}

long UICustomizeView::numberOfRowsInSection(UITableView*, long section) {
    return section == 0 ? 1 : section == 1 ? static_cast<long>(searchOptions.size()) : 0;
}

std::string UICustomizeView::titleForHeaderInSection(UITableView*, long section) {
    return section == 0 ? Shared::localizeString("Options") : "";
}

Ref<UITableViewCell> UICustomizeView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    bool made = false;
    if (indexPath->section() == 0) {
        Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "any-cell", made);
        if (made)
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->textLabel()->setText(
            Shared::format("%@: %d",
                           {Shared::localizeString("Visible Rows"),
                            std::to_string(Shared::readInteger("NumberOfVisibleRows", 2))}));
        return cell;
    }
    // The separate reuse name keeps switch cells away from the arrow row. The handler holds the
    // screen weakly: a cell must not keep its own screen alive, and a late call finds null and
    // does nothing.
    return SettingsTable::switchCell(table, "option-cell", this, [weak = WeakRef<UICustomizeView>(this)](UISwitch& s) {
        if (UICustomizeView* self = weak.get())
            self->switchEm(s);
    }, *searchOptions[static_cast<size_t>(indexPath->row())]);
}

void UICustomizeView::deselect() {
    SettingsTable::deselect(this);
}

void UICustomizeView::didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (indexPath->section() == 0) {
        // Made once and kept, so its state survives leaving it and is there for save.
        if (!visibleRows)
            visibleRows = makeViewController<UIVisibleRowsView>();
        if (UINavigationController* nav = navigationController())
            nav->pushViewController(visibleRows, true);
    }
    SettingsTable::deselectLater(this, 0.1);
}
