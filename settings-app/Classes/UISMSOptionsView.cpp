/*
 * Shows the SMS length settings as table rows and changes one through a picker in an action sheet.
 * Tapping a row opens the sheet, whose tag carries the row number; its button callback turns the
 * tag back into an option, reads the picker, saves the value and reloads the table. The order of
 * smsOptions ties rows, tags and options together.
 */
#include "UISMSOptionsView.h"

#include <algorithm>

#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSLog.h"
#include "foundation/PreferenceValue.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"

UISMSOptionsView* UISMSOptionsView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(L("SMS Characters"));
    smsOptions.push_back(Option::make(L("Unicode"), "SMSCharsUnicode", "70"));
    smsOptions.push_back(Option::make(L("Non-Unicode (English)"), "SMSCharsEnglish", "160"));
    // These indices follow the push order above. The two members are weak references; the vector
    // holds the strong ones.
    smsCharsUnicode = smsOptions[0].get();
    smsCharsEnglish = smsOptions[1].get();
    return this;
}

void UISMSOptionsView::save() {
    for (const Ref<Option>& option : smsOptions)
        option->save();
    // Comes after the options have saved, so that their values are included. clickedButtonAtIndex
    // saves its option without this call.
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
}

long UISMSOptionsView::numberOfRowsInSection(UITableView*, long section) {
    return section == 0 ? static_cast<long>(smsOptions.size()) : 0;
}

std::string UISMSOptionsView::titleForHeaderInSection(UITableView*, long section) {
    return section == 0 ? L("SMS Message Counter") : "";
}

std::string UISMSOptionsView::titleForFooterInSection(UITableView*, long section) {
    return section == 0 ? L("Click to change the characters length of 1 SMS Message") : "";
}

Ref<UITableViewCell> UISMSOptionsView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    bool made = false;
    Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "any-cell", made);
    // The value label is added only to a new cell; a reused one already has it, and another would
    // be drawn on top.
    if (made) {
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        // The label ends 25 points before the cell's right edge: in a cell 320 wide it spans 235
        // to 295.
        Ref<UILabel> value = makeView<UILabel>(CGRectMake(cell->bounds().size.width - 85, 8, 60, 28));
        value->setBackgroundColor(UIColor::clearColor());
        value->setFont(UIFont::boldSystemFontOfSize(UILabel::kDefaultFontSize));
        value->setTextAlignment(UITextAlignmentRight);
        value->setTextColor(UIColor::grayColor());
        value->setTag(kValueLabelTag);
        cell->addSubview(value);
    }
    // Not checked here: it relies on numberOfRowsInSection offering only as many rows as there are
    // options.
    const Ref<Option>& option = smsOptions[static_cast<size_t>(indexPath->row())];
    if (auto* value = dynamic_cast<UILabel*>(cell->viewWithTag(kValueLabelTag).get()))
        value->setText(option->value());
    cell->textLabel()->setText(option->title());
    return cell;
}

void UISMSOptionsView::deselect() {
    SettingsTable::deselect(this);
}

void UISMSOptionsView::didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (indexPath->section() == 0)
        showPicker(indexPath->row());
    SettingsTable::deselectLater(this, 0.2);
}

void UISMSOptionsView::showPicker(long row) {
    if (row < 0 || row >= static_cast<long>(smsOptions.size()))
        return;
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle(L("Length of 1 unicode SMS Message is 70 characters and non-unicode is 160 characters"), this,
                         L("OK"), "", {});
    // Row 1 gives tag 401, from which clickedButtonAtIndex subtracts the base to get the row back.
    sheet->setTag(kSheetTagBase + static_cast<int>(row));
    Ref<UIPickerView> picker = makeView<UIPickerView>(CGRectMake(0, 130, 0, 0));
    picker->setDataSource(this);
    picker->setDelegate(this);
    picker->setShowsSelectionIndicator(true);
    picker->setTag(kPickerTag);
    sheet->addSubview(picker);
    // A stored value outside the picker's rows (edited by hand, or not a
    // number) shows the nearest row instead of none.
    const long stored = PreferenceValue::readInteger(PlistValue(smsOptions[static_cast<size_t>(row)]->value())).value_or(0);
    // Picker row r stands for r + 1 characters: a stored 70 selects row 69, 0 selects row 0 and
    // 500 is cut to 300, which selects row 299.
    picker->selectRow(std::clamp<long>(stored, 1, kMaxChars) - 1, 0, false);
    if (UIView* view = this->view())
        sheet->showInView(view);
    // Set after showing, because showInView lays out the sheet itself; the height makes room for
    // the picker placed at y 130.
    sheet->setBounds(CGRectMake(0, 0, 320, 558));
}

// The button index is ignored, so closing the sheet with its button takes whatever row the picker
// stands on.
void UISMSOptionsView::clickedButtonAtIndex(UIActionSheet* sheet, long) {
    auto* picker = dynamic_cast<UIPickerView*>(sheet->viewWithTag(kPickerTag).get());
    const long index = sheet->tag() - kSheetTagBase;
    if (!picker || index < 0 || index >= static_cast<long>(smsOptions.size()))
        return;
    const long chosen = picker->selectedRowInComponent(0) + 1;
    const Ref<Option>& option = smsOptions[static_cast<size_t>(index)];
    option->setValue(std::to_string(chosen));
    option->save();
    SettingsTable::setNeedRestart();
    tableView()->reloadData();
}

std::string UISMSOptionsView::titleForRow(UIPickerView*, long row, long) {
    // Row 0 reads as 1, matching the + 1 in clickedButtonAtIndex.
    return Shared::format(L("%d Chars"), {std::to_string(row + 1)});
}
