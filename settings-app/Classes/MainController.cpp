/*
 * Fills the main settings table, keeps the switch values in memory and leads to the option
 * screens. init builds the options before the table can ask for them, and loadView adds the share
 * button and starts the quiet update check. A flipped switch goes through switchEm, which changes
 * the Option object and marks the restart flags; writing waits for save. Row numbers tie the
 * methods together: the option tables, the row counts, the cells and the tap handler must agree on
 * the same order.
 */
#include "MainController.h"

#include "Shared.h"
#include "SettingsTable.h"
#include "UICustomizeView.h"
#include "UIKeypadOptionsView.h"
#include "UILanguageSelectView.h"
#include "UISMSOptionsView.h"
#include "UISpeedDialView.h"
#include "analytics/AnalyticsClient.h"
#include "foundation/NSLog.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

namespace {

// The order is both the row order of the first section and the index into mainOptions. Other code
// relies on positions 0 (VelqoDialerEnabled), 6 (QuickMailDialog) and 7 (QuickSMSDialog), so
// moving an entry means changing those too.
constexpr OptionEntry kSwitches[] = {
    {"Velqo Dialer", "VelqoDialerEnabled", "YES"},
    {"Facedeck (On Rotate)", "FacedeckEnabled", "NO"},
    {"Facedeck Favorites", "FacedeckInFavoritesEnabled", "YES"},
    {"Auto-Complete", "PhoneNumberAutoComplete", "NO"},
    {"Shake To Search", "ShakeToSearch", "YES"},
    {"Confirm Voicemail", "ConfirmVoicemail", "NO"},
    {"Send Quick Email", "QuickMailDialog", "YES"},
    {"Send Quick SMS", "QuickSMSDialog", "YES"},
};
// Must equal the number of entries above, as it is the bound checked before mainOptions is
// indexed. It is also the row number of SMS Characters, which follows the last switch.
constexpr long kSwitchCount = 8;
constexpr long kQuickMailRow = 6;
// Indexed by row in the second section, so numberOfRowsInSection must return the same count, and
// didSelectRowAtIndexPath must open the screens in this order.
constexpr const char* kOptionRows[] = {"Search Options", "Languages", "Keypad Options", "Speed Dial"};

}  // namespace

MainController* MainController::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(L("Velqo Dialer"));
    tabBarItem()->setImage(SettingsTable::bundleImage("main.png"));
    mainOptions = Option::makeAll(kSwitches);
    // Entry 7 is Send Quick SMS: while it is off, the SMS Characters row is greyed and cannot be
    // opened.
    disableSMSCharsRow = !mainOptions[7]->boolValue();
    // Kept apart from mainOptions: it has no switch on this screen and save does not write it. It
    // is only read, to decide whether the quick e-mail switch is greyed.
    largeArrowKeys = Option::make(L("Large Arrow Keys"), "LargeUpDownButtons", "NO");
    return this;
}

void MainController::loadView() {
    UITableViewController::loadView();
    // Created with the view, while the other option screens wait for their first tap. save
    // therefore includes it even if the user never opened it.
    speedDial = makeViewController<UISpeedDialView>();
    WeakRef<MainController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(make<UIBarButtonItem>(
        L("Share"), UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (MainController* self = weakSelf.get())
                self->doShare();
        }));
    if (Shared::isConnectedToNetwork())
        checkForUpdate(true);
}

void MainController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // Rebuilds the rows on each return to this screen, so the quick e-mail row reads the large
    // arrow keys setting again after another screen may have changed it.
    if (UITableView* table = tableView())
        table->reloadData();
}

bool MainController::isVelqoDialerEnabled() {
    mainOptions[0]->load();
    return mainOptions[0]->boolValue();
}

bool MainController::save() {
    // A null screen was never created and has no edits to write. All the values are put in place
    // before the single synchronize below.
    if (speedDial)
        speedDial->save();
    if (languages)
        languages->save();
    if (keypadOptions)
        keypadOptions->save();
    if (customize)
        customize->save();
    for (const Ref<Option>& option : mainOptions)
        option->save();
    if (SettingsTable::synchronizePreferences())
        return true;
    NSLog("Cannot write the preferences file");
    // A run that changed nothing loses nothing (a file that cannot be read
    // is then left as it is).
    return !SettingsTable::isNeedRestart();
}

void MainController::switchEm(UISwitch& sender) {
    // The row is looked up from the switch's place in the table, because cells are reused and the
    // handler carries no row number. A result outside 0 to 7 is ignored, which covers a switch
    // that is no longer in a row.
    long row = SettingsTable::rowOfControl(tableView(), sender);
    if (row < 0 || row >= kSwitchCount)
        return;
    const Ref<Option>& option = mainOptions[static_cast<size_t>(row)];
    option->setValue(sender.isOn() ? "YES" : "NO");
    // This switch also governs the SMS Characters row, so the flag is updated and the table
    // redrawn at once.
    if (option->key() == "QuickSMSDialog") {
        disableSMSCharsRow = !option->boolValue();
        tableView()->reloadData();
    }
    // Marks the change as pending. save also reads the restart flag to tell whether a failed write
    // lost anything.
    SettingsTable::setNeedRespring();
    SettingsTable::setNeedRestart();
}

long MainController::numberOfRowsInSection(UITableView*, long section) {
    switch (section) {
    // The eight switches plus the SMS Characters row, which is row 8.
    case 0: return kSwitchCount + 1;
    case 1: return 4;
    case 2: return 1;
    default: return 0;
    }
}

std::string MainController::titleForHeaderInSection(UITableView*, long section) {
    switch (section) {
    case 0: return L("General");
    case 1: return L("Options");
    default: return "";
    }
}

std::string MainController::titleForFooterInSection(UITableView*, long section) {
    return section == 2 ? Shared::format("%@ %@", {L("Version"), kVersion}) : "";
}

// Chooses among three kinds of cell, each with its own reuse identifier, so a cell with a switch
// never comes back as a plain row. Whatever differs between rows of one kind is set on each call,
// because a recycled cell still has the last row's look.
Ref<UITableViewCell> MainController::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    const long section = indexPath->section(), row = indexPath->row();
    bool made = false;
    if (section == 0 && row < kSwitchCount) {
        const Ref<Option>& option = mainOptions[static_cast<size_t>(row)];
        Ref<UITableViewCell> cell = SettingsTable::switchCell(
            table, "switch-cell", this, [weak = WeakRef<MainController>(this)](UISwitch& s) {
                if (MainController* self = weak.get())
                    self->switchEm(s);
            }, *option);
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        UISwitch* control = SettingsTable::switchOf(cell.get());
        // The quick e-mail switch is greyed while the large arrow keys take its place.
        bool greyed = false;
        if (row == kQuickMailRow) {
            // Loaded on each draw because the value can change outside this screen while this
            // object holds an older one.
            largeArrowKeys->load();
            greyed = largeArrowKeys->boolValue();
        }
        // Set in both directions: a recycled cell may still be disabled from its time as the quick
        // e-mail row.
        control->setEnabled(!greyed);
        control->setHidden(false);
        cell->textLabel()->setTextColor(greyed ? UIColor::grayColor() : UIColor::blackColor());
        return cell;
    }
    if (section == 0 || section == 1) {
        Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "any-cell", made);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        if (section == 0) {
            cell->setSelectionStyle(disableSMSCharsRow ? UITableViewCellSelectionStyleNone
                                                       : UITableViewCellSelectionStyleBlue);
            cell->textLabel()->setTextColor(disableSMSCharsRow ? UIColor::grayColor() : UIColor::blackColor());
            cell->textLabel()->setText(L("SMS Characters"));
        } else {
            cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
            cell->textLabel()->setTextColor(UIColor::blackColor());
            cell->textLabel()->setText(L(kOptionRows[row]));
        }
        return cell;
    }
    Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "update-cell", made);
    cell->textLabel()->setText(L("Check For Update"));
    // Sets the accessory as well: a spinner while checkUpdate is set, an arrow otherwise.
    showUpdateActivity(cell.get());
    return cell;
}

void MainController::deselect() {
    SettingsTable::deselect(this);
}

void MainController::push(Ref<UIViewController> controller) {
    // Without a navigation controller the request is dropped. The screen stays in its member, so a
    // later tap can push it.
    if (UINavigationController* nav = navigationController())
        nav->pushViewController(std::move(controller), true);
}

void MainController::didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    const long section = indexPath->section(), row = indexPath->row();
    // The table may have no cell for the row, in which case the event is logged with an empty
    // name.
    UITableViewCell* tapped = table ? table->cellForRowAtIndexPath(indexPath) : nullptr;
    AnalyticsClient::logEvent(Shared::format("Main Screen %@ Clicked", {tapped ? tapped->textLabel()->text() : ""}));
    // Grey colour alone would not stop a tap, so the flag is tested here as well. As with the
    // screens below, the controller is created once and reused, which keeps its unsaved edits.
    if (section == 0 && row == kSwitchCount && !disableSMSCharsRow) {
        if (!smsOptions)
            smsOptions = makeViewController<UISMSOptionsView>();
        push(smsOptions);
    } else if (section == 1) {
        if (row == 0) {
            if (!customize)
                customize = makeViewController<UICustomizeView>();
            push(customize);
        } else if (row == 1) {
            if (!languages)
                languages = makeViewController<UILanguageSelectView>();
            push(languages);
        } else if (row == 2) {
            if (!keypadOptions)
                keypadOptions = makeViewController<UIKeypadOptionsView>();
            push(keypadOptions);
        } else if (row == 3 && speedDial) {
            push(speedDial);
        }
    } else if (section == 2 && !checkUpdate) {
        checkForUpdate(false);
    }
    // Reached for every tap, including one on a greyed row or on the update row during a check, so
    // no row stays highlighted.
    SettingsTable::deselectLater(this, 0.2);
}
