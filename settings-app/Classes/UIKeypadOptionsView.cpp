/*
 * Shows the keypad settings as a single section of switches, with the row number as the index into
 * keypadOptions. A flip goes through switchEm into the option object and marks a restart; save
 * stores all options, then synchronizes. One option is stored at once on each flip, but
 * synchronizing is left to save even then.
 */
#include "UIKeypadOptionsView.h"

#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSLog.h"

namespace {

constexpr OptionEntry kKeypadSwitches[] = {
    {"Vibrate On Key Press", "VibrateOnKeyPress", "NO"},
    {"Mute Key Press", "MuteOnKeyPress", "NO"},
    {"Large Arrow Keys", "LargeUpDownButtons", "NO"},
    {"Show Letters On Pad", "ShowLettersOnPad", "YES"},
    {"Show Icons On Pad", "ShowIconsOnPad", "YES"},
};

}  // namespace

UIKeypadOptionsView* UIKeypadOptionsView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(Shared::localizeString("Keypad Options"));
    keypadOptions = Option::makeAll(kKeypadSwitches);
    return this;
}

void UIKeypadOptionsView::save() {
    for (const Ref<Option>& option : keypadOptions)
        option->save();
    // Comes after the loop so that the values just stored are included; a failure is logged and
    // the restart is still marked.
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
    SettingsTable::setNeedRestart();
}

void UIKeypadOptionsView::switchEm(UISwitch& sender) {
    long row = SettingsTable::rowOfControl(tableView(), sender);
    // A row outside the list, negative included, is dropped before it is used as an index.
    if (row < 0 || row >= static_cast<long>(keypadOptions.size()))
        return;
    const Ref<Option>& option = keypadOptions[static_cast<size_t>(row)];
    option->setValue(sender.isOn() ? "YES" : "NO");
    SettingsTable::setNeedRestart();
    if (option->key() == "LargeUpDownButtons") {
        option->save();
        // Turning it off stores the value as well but shows no notice.
        if (sender.isOn())
            Shared::notify(Shared::localizeString("Notice"),
                           Shared::localizeString("Enabling this feature will hide the Email button !"));
    }
}

long UIKeypadOptionsView::numberOfRowsInSection(UITableView*, long section) {
    return section == 0 ? static_cast<long>(keypadOptions.size()) : 0;
}

std::string UIKeypadOptionsView::titleForHeaderInSection(UITableView*, long section) {
    return section == 0 ? Shared::localizeString("Options") : "";
}

Ref<UITableViewCell> UIKeypadOptionsView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    // The weak reference lets the screen go away while cells still hold this handler.
    return SettingsTable::switchCell(table, "any-cell", this, [weak = WeakRef<UIKeypadOptionsView>(this)](UISwitch& s) {
        if (UIKeypadOptionsView* self = weak.get())
            self->switchEm(s);
    }, *keypadOptions[static_cast<size_t>(indexPath->row())]);
}

void UIKeypadOptionsView::deselect() {
    SettingsTable::deselect(this);
}

void UIKeypadOptionsView::didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {
    SettingsTable::deselectLater(this, 0.1);
}
