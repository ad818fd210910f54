#pragma once
// The SMS Characters screen: characters per SMS for Unicode and for plain
// Latin text, each chosen with a picker of 1 to 300 inside an action sheet
// and put into the store when the sheet's button is pressed.

#include <vector>

#include "Option.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIPickerView.h"
#include "uikit/UITableViewController.h"

class UISMSOptionsView : public UITableViewController,
                         public UIPickerViewDataSource,
                         public UIPickerViewDelegate,
                         public UIActionSheetDelegate {
    OBJECT_CLASS(UISMSOptionsView, UITableViewController)
public:
    static constexpr long kMaxChars = 300;
    static constexpr int kPickerTag = 114;
    static constexpr int kSheetTagBase = 400;
    static constexpr int kValueLabelTag = 600;

    UISMSOptionsView* init() override;
    void save();

    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    std::string titleForFooterInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void showPicker(long row);
    void clickedButtonAtIndex(UIActionSheet* sheet, long buttonIndex) override;
    long numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    long numberOfRowsInComponent(UIPickerView*, long) override { return kMaxChars; }
    std::string titleForRow(UIPickerView*, long row, long component) override;
    void didSelectRow(UIPickerView*, long, long) override {}

    const std::vector<Ref<Option>>& options() const { return smsOptions; }

private:
    std::vector<Ref<Option>> smsOptions;
    WeakRef<Option> smsCharsUnicode;
    WeakRef<Option> smsCharsEnglish;
};
