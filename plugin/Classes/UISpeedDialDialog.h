#pragma once
// The assignment of a speed-dial key inside the Phone app: a sheet offers a
// typed number or one from the address book, an alert takes a typed number,
// the people picker a contact's number, and a short notice tells whether the
// entry reached the speed-dial file.
//
// The dialog is never shown itself: it owns and answers the sheet, the alert
// and the picker of one assignment, and it owns itself until the flow ends
// (finished). Start one with
//     make<UISpeedDialDialog>()->initWithKey(key, speedDialPlistPath, bundle);
//
// Speed-dial file: a dictionary of keys "1" to "9"; an entry is a typed
// number alone, or a contact's number, record identifier and phone-value
// identifier joined by ";"; a cleared key holds the empty text.

#include <cstdint>
#include <string>

#include "addressbookui/ABPeoplePickerNavigationController.h"
#include "foundation/NSBundle.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIView.h"

class NSTimer;

class UISpeedDialDialog : public UIView,
                          public ABPeoplePickerNavigationControllerDelegate,
                          public UIActionSheetDelegate,
                          public UIAlertViewDelegate {
    OBJECT_CLASS(UISpeedDialDialog, UIView)
public:
    // How long the notice stays.
    static constexpr double kNoticeDuration = 2.0;

    // Stores the three and opens the sheet.
    UISpeedDialDialog* initWithKey(const std::string& key, const std::string& plistPath, Ref<NSBundle> textBundle);
    void dealloc() override;

    // The text for the key in the bundle's string table; the key itself
    // without a text or a bundle.
    std::string localizeString(const std::string& key);
    // Ends the dialog's life.
    void finished();
    // Writes the entry of forKey into the speed-dial file: the number trimmed,
    // alone when recordID is -1, else with the record and phone-value
    // identifiers. Refused (false, nothing written) for a number that is
    // blank once trimmed or holds ";", and when the file exists but cannot be
    // read or the write fails.
    [[nodiscard]] bool saveSpeedDial(const std::string& phoneNumber, int32_t recordID, int32_t identifier);
    void showPeoplePicker();

    // People picker.
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker,
                                          const ABRecordRef& person) override;
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker, const ABRecordRef& person,
                                          ABPropertyID property, ABMultiValueIdentifier identifier) override;
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* peoplePicker) override;

    // actionSheet:didDismissWithButtonIndex: and alertView:clickedButtonAtIndex:
    using UIActionSheetDelegate::clickedButtonAtIndex;
    using UIAlertViewDelegate::didDismissWithButtonIndex;
    void didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) override;

    // The notice, closed after kNoticeDuration by performAlertDismiss.
    void timedNotify(const std::string& text);
    void performAlertDismiss(NSTimer& timer, UIAlertView* alert);

    const std::string& plist() const { return plistPath; }
    void setPlist(std::string value) { plistPath = std::move(value); }
    const Ref<NSBundle>& bundle() const { return textBundle; }
    void setBundle(Ref<NSBundle> value) { textBundle = std::move(value); }
    const std::string& forKey() const { return key; }
    void setForKey(std::string value) { key = std::move(value); }
    const std::string& selectedPhoneNumber() const { return phoneNumber; }
    void setSelectedPhoneNumber(std::string value) { phoneNumber = std::move(value); }

    // What the flow has open now, for the host and tests.
    UIActionSheet* actionSheet() const { return sheet.get(); }
    UIAlertView* customNumberAlert() const { return alert.get(); }
    ABPeoplePickerNavigationController* peoplePicker() const { return picker.get(); }

private:
    void showCustomNumberAlert();
    // The notice of a saved or a refused number.
    void notifySaved(bool saved);
    void closePicker();

    std::string plistPath;
    Ref<NSBundle> textBundle;
    std::string key;
    std::string phoneNumber;

    Ref<UISpeedDialDialog> self;  // held from the start until finished
    Ref<UIActionSheet> sheet;
    Ref<UIAlertView> alert;
    Ref<ABPeoplePickerNavigationController> picker;
};
