/*
 * Builds a two-section table that edits two settings as radio groups: the row count, one stored
 * number, and the scroll status, three separate YES/NO options. cellForRowAtIndexPath reads the
 * stored count for each count row it draws and from it sets enableSecondSection, the flag that
 * greys and blocks the status section. didSelectRowAtIndexPath writes a choice at once, marks a
 * restart as needed and reloads the table, which moves the check mark.
 */
#include "UIVisibleRowsView.h"

#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSLog.h"
#include "foundation/PreferenceValue.h"

namespace {

long storedRowCount() {
    return Shared::readInteger("NumberOfVisibleRows", 2);
}

}  // namespace

UIVisibleRowsView* UIVisibleRowsView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(L("Visible Rows"));
    enableSecondSection = false;
    // Labelled values: the key holds the row count each choice stands for.
    options.push_back(Option::make(L("1 Row"), "1", "1"));
    options.push_back(Option::make(L("2 Rows"), "2", "2"));
    options.push_back(Option::make(L("3 Rows"), "3", "3"));
    options2.push_back(Option::make(L("No Status"), "NoProgressDisplay", "NO"));
    options2.push_back(Option::make(L("Text Indicator"), "TextProgressDisplay", "YES"));
    options2.push_back(Option::make(L("Progress Bar"), "ProgressDisplay", "NO"));
    bool anyOn = false;
    for (const Ref<Option>& option : options2)
        anyOn = anyOn || option->value() == "YES";
    // The status group needs one option on. If all three read NO, the text indicator at index 1 is
    // switched on and saved, so the screen does not open without a check mark there.
    if (!anyOn) {
        options2[1]->setValue("YES");
        options2[1]->save();
    }
    return this;
}

void UIVisibleRowsView::save() {
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
}

long UIVisibleRowsView::numberOfRowsInSection(UITableView*, long section) {
    return section == 0 ? static_cast<long>(options.size()) : section == 1 ? static_cast<long>(options2.size()) : 0;
}

std::string UIVisibleRowsView::titleForHeaderInSection(UITableView*, long section) {
    return section == 0 ? L("Visible Rows In Search Results") : section == 1 ? L("Scroll Progress Status") : "";
}

std::string UIVisibleRowsView::titleForFooterInSection(UITableView*, long section) {
    return section == 1 ? L("Only valid when using 1 visible row") + "\n" + L("in search results") : "";
}

Ref<UITableViewCell> UIVisibleRowsView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    bool made = false;
    Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "check-cell", made);
    const size_t row = static_cast<size_t>(indexPath->row());
    if (indexPath->section() == 0) {
        const Ref<Option>& choice = options[row];
        cell->textLabel()->setText(choice->title());
        // Both sections share the "check-cell" identifier, so a reused cell may still be grey from
        // the status section; colour and selection style are therefore set on every pass.
        cell->textLabel()->setTextColor(UIColor::blackColor());
        cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
        const long count = storedRowCount();
        // The keys parse to 1, 2 and 3, so a stored count outside that range leaves the whole
        // group without a check mark.
        const long number = PreferenceValue::readInteger(PlistValue(choice->key())).value_or(0);
        cell->setAccessoryType(count == number ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
        const bool active = count == 1;
        // The flag starts false, so with a stored count of 1 the first count row drawn turns it
        // true and asks for a reload; the next rows find it equal and ask for nothing. The reload
        // is put off because the table is still collecting cells here.
        if (active != enableSecondSection) {
            enableSecondSection = active;
            SettingsTable::reloadLater(this, 0.2);
        }
        return cell;
    }
    const Ref<Option>& option = options2[row];
    cell->setAccessoryType(option->value() == "YES" ? UITableViewCellAccessoryCheckmark
                                                    : UITableViewCellAccessoryNone);
    cell->setSelectionStyle(enableSecondSection ? UITableViewCellSelectionStyleBlue
                                                : UITableViewCellSelectionStyleNone);
    cell->textLabel()->setTextColor(enableSecondSection ? UIColor::blackColor() : UIColor::grayColor());
    cell->textLabel()->setText(option->title());
    return cell;
}

void UIVisibleRowsView::didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    const size_t row = static_cast<size_t>(indexPath->row());
    if (indexPath->section() == 0) {
        Shared::writeValue("NumberOfVisibleRows", PlistValue(options[row]->key()));
    } else if (indexPath->section() == 1) {
        // Grey rows still receive taps; leaving here keeps them from writing anything or asking
        // for a restart.
        if (!enableSecondSection)
            return;
        // Clearing the whole group before setting the tapped row leaves a single YES in it.
        for (const Ref<Option>& option : options2) {
            option->setValue("NO");
            option->save();
        }
        options2[row]->setValue("YES");
        options2[row]->save();
    } else {
        return;
    }
    SettingsTable::setNeedRestart();
    table->reloadData();
    SettingsTable::deselectLater(this, 0.2);
}

void UIVisibleRowsView::deselect() {
    SettingsTable::deselect(this);
}
