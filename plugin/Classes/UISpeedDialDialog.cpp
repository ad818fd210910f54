/*
 * Assigns a phone number to one speed-dial key and stores it in a property list. A sheet asks for
 * the source, which leads to an alert with a text field or to the people picker; both end in
 * saveSpeedDial and a short notice of the result. The dialog keeps itself alive through a
 * reference to itself, taken in initWithKey and dropped in finished, so every path that ends the
 * dialog has to reach finished. Callbacks that may get there take a further reference first, as
 * they still use members afterwards.
 */
#include "UISpeedDialDialog.h"

#include <cstdlib>

#include "QumoAddressBookArray.h"
#include "addressbook/ABPerson.h"
#include "foundation/NSTimer.h"
#include "foundation/PropertyList.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"

namespace {

// Button indexes of the sheet.
constexpr long kCustomNumberButton = 0;
// These two indexes follow the order of the titles given to the sheet in initWithKey and must
// change with it. In the alert Cancel comes first, which makes Save 1.
constexpr long kFromContactsButton = 1;
// Button index of the alert.
constexpr long kSaveButton = 1;

// A view as large as the application frame, for a sheet to be shown in.
Ref<UIView> sheetHost() {
    UIScreen* screen = UIScreen::mainScreen();
    return makeView<UIView>(screen ? screen->applicationFrame() : CGRectZero);
}

}  // namespace

UISpeedDialDialog* UISpeedDialDialog::initWithKey(const std::string& speedDialKey, const std::string& speedDialPlist,
                                                  Ref<NSBundle> texts) {
    if (!initWithFrame(CGRectZero))
        return nullptr;
    plistPath = speedDialPlist;
    key = speedDialKey;
    textBundle = std::move(texts);
    phoneNumber.clear();
    // The sheet, alert and picker get the dialog only as a weak delegate, so without this it could
    // vanish as soon as the caller lets go. The cycle lasts until finished breaks it.
    self = this;

    sheet = make<UIActionSheet>();
    sheet->initWithTitle(localizeString("How would you like to assign\nthe phone number for key number") + " " + key,
                         WeakProtocol<UIActionSheetDelegate>(this), localizeString("Cancel"), "",
                         {localizeString("Custom number"), localizeString("From contacts")});
    sheet->showInView(sheetHost().get());
    return this;
}

void UISpeedDialDialog::dealloc() {
    // Nothing the dialog opened may call back into it once it has gone.
    if (Ref<UIActionSheet> open = std::exchange(sheet, nullptr)) {
        // The delegate goes before the dismissal: a dismissal can be reported back, and
        // didDismissWithButtonIndex would then run on a dialog that is being torn down. The alert
        // and the picker are closed in the same order.
        open->setDelegate({});
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
    }
    if (Ref<UIAlertView> open = std::exchange(alert, nullptr)) {
        open->setDelegate({});
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
    }
    if (Ref<ABPeoplePickerNavigationController> open = std::exchange(picker, nullptr)) {
        open->setPeoplePickerDelegate({});
        open->dismissModalViewControllerAnimated(false);
    }
    UIView::dealloc();
}

std::string UISpeedDialDialog::localizeString(const std::string& text) {
    // Without a bundle the English key itself is shown. finished drops the bundle, so texts have
    // to be fetched before it.
    return textBundle ? textBundle->localizedStringForKey(text, "", "Localizable") : text;
}

void UISpeedDialDialog::finished() {
    // Calling this twice does no harm: the second time there is no self-reference left to drop.
    // The key is cleared too, so a notice that names it must be composed earlier.
    plistPath.clear();
    textBundle = nullptr;
    key.clear();
    phoneNumber.clear();
    // The last reference may be this one: nothing may follow it.
    Ref<UISpeedDialDialog> last = std::exchange(self, nullptr);
}

// --- The speed-dial file --------------------------------------------------

bool UISpeedDialDialog::saveSpeedDial(const std::string& number, int32_t recordID, int32_t identifier) {
    // A typed number (record -1) is stored alone, as "5551234"; a contact's number takes its
    // record and value identifier along, as "5551234;12;3". Only the entry of this key is
    // replaced, and the others are written back as read. On any refusal the file is not touched
    // and the result is false.
    const std::string trimmed = QumoAddressBookArray::trimPhoneNumber(number);
    // ";" separates the fields of an entry, so a number may not hold one.
    if (trimmed.empty() || trimmed.find(';') != std::string::npos || key.empty())
        return false;
    // A file that exists but cannot be read is left as it is.
    std::optional<PlistDictionary> entries = PropertyList::readDictionaryForUpdate(plistPath);
    if (!entries)
        return false;
    (*entries)[key] = PlistValue(recordID == -1 ? trimmed
                                                : trimmed + ";" + std::to_string(recordID) + ";" +
                                                      std::to_string(identifier));
    return PropertyList::writeFile(plistPath, PlistValue(*entries), PropertyList::Format::Xml);
}

// --- The sheet ------------------------------------------------------------

void UISpeedDialDialog::didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) {
    // showPeoplePicker may call finished at once, and Cancel does so below; this reference lets
    // the method still use its members.
    Ref<UISpeedDialDialog> keep(this);
    if (buttonIndex == kFromContactsButton)
        showPeoplePicker();
    else if (buttonIndex == kCustomNumberButton)
        showCustomNumberAlert();
    // The field is emptied so that dealloc does not dismiss a sheet that is already gone.
    if (sheet.get() == actionSheet)
        sheet = nullptr;
    // Any other index, Cancel included, ends the dialog here. The two choices must not, since the
    // alert or picker they opened still needs it.
    if (buttonIndex != kFromContactsButton && buttonIndex != kCustomNumberButton)
        finished();
}

// --- A typed number -------------------------------------------------------

void UISpeedDialDialog::showCustomNumberAlert() {
    alert = make<UIAlertView>();
    alert->initWithTitle(localizeString("Speed Dial"),
                         localizeString("Enter phone number to associate with key number") + " " + key,
                         WeakProtocol<UIAlertViewDelegate>(this), localizeString("Cancel"),
                         {localizeString("Save")});
    // The style comes first: the alert has a text field to set up only once it is of the
    // plain-input kind.
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    if (UITextField* field = alert->textFieldAtIndex(0)) {
        field->setText("");
        field->setPlaceholder(localizeString("Phone Number"));
        field->setClearButtonMode(UITextFieldViewModeNever);
        field->setKeyboardType(UIKeyboardTypePhonePad);
        field->setAutocorrectionType(UITextAutocorrectionTypeNo);
        field->setAdjustsFontSizeToFitWidth(true);
    }
    // A key of "5" gives the tag 5; one that does not begin with a number gives 0.
    alert->setTag(std::atoi(key.c_str()));
    alert->show();
}

void UISpeedDialDialog::clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) {
    Ref<UISpeedDialDialog> keep(this);
    // After Save with a number the dialog lives on until the notice's timer ends it; an empty
    // number or Cancel ends it at once.
    if (buttonIndex == kSaveButton) {
        UITextField* field = alertView ? alertView->textFieldAtIndex(0) : nullptr;
        phoneNumber = field ? field->text() : std::string();
        // Blanks, parentheses and hyphens alone are no number: nothing to save.
        if (QumoAddressBookArray::trimPhoneNumber(phoneNumber).empty())
            finished();
        else
            notifySaved(saveSpeedDial(phoneNumber, -1, -1));
    } else {
        finished();
    }
    if (alert.get() == alertView)
        alert = nullptr;
}

// --- A contact's number ---------------------------------------------------

void UISpeedDialDialog::showPeoplePicker() {
    // The current view controller is asked for by name, and only if the application object answers
    // to it.
    UIApplication* app = UIApplication::sharedApplication();
    UIViewController* current = app && app->respondsToSelector("currentViewController")
                                    ? send<UIViewController*>(app, "currentViewController")
                                    : nullptr;
    // With nothing to present from, no callback would ever come, so the dialog has to end itself
    // here or its self-reference would keep it for good.
    if (!current) {
        finished();
        return;
    }
    Ref<ABPeoplePickerNavigationController> contacts = makeViewController<ABPeoplePickerNavigationController>();
    if (!contacts) {
        finished();
        return;
    }
    contacts->setDisplayedProperties({kABPersonPhoneProperty});
    contacts->setNavigationBarHidden(false, false);
    contacts->setPeoplePickerDelegate(WeakProtocol<ABPeoplePickerNavigationControllerDelegate>(this));
    // Kept so that closePicker, or dealloc, can dismiss it later.
    picker = contacts;
    current->presentModalViewController(contacts, true);
}

bool UISpeedDialDialog::peoplePickerNavigationController(ABPeoplePickerNavigationController*, const ABRecordRef&) {
    // Lets the picker go on from the chosen person to that person's numbers; the overload below
    // handles the number.
    return true;
}

bool UISpeedDialDialog::peoplePickerNavigationController(ABPeoplePickerNavigationController*,
                                                         const ABRecordRef& person, ABPropertyID property,
                                                         ABMultiValueIdentifier identifier) {
    Ref<UISpeedDialDialog> keep(this);
    // The picker reports the value's identifier, not its position: the two
    // part once a value before it has been deleted.
    ABMultiValueRef values = ABRecordCopyMultiValue(person, property);
    // For example, of the identifiers 0, 1 and 2 with 1 deleted, identifier 2 is at position 1. A
    // person without values gives no number, which is treated like an empty one.
    std::optional<std::string> number =
        values ? ABMultiValueCopyValueAtIndex(values, ABMultiValueGetIndexForIdentifier(values, identifier))
               : std::nullopt;
    phoneNumber = number.value_or("");
    // Nothing is saved and the dialog does not end: the picker is left open.
    if (QumoAddressBookArray::trimPhoneNumber(phoneNumber).empty())
        return true;
    // finished is not called here; the notice's timer does that, after a failed save as well.
    notifySaved(saveSpeedDial(phoneNumber, ABRecordGetRecordID(person), identifier));
    closePicker();
    // Keeps the picker from its default action for a phone number, which is to call it.
    return false;
}

void UISpeedDialDialog::peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController*) {
    Ref<UISpeedDialDialog> keep(this);
    closePicker();
    finished();
}

void UISpeedDialDialog::closePicker() {
    // The field is emptied before the dismissal, so a second call, or dealloc, finds nothing to
    // close.
    if (Ref<ABPeoplePickerNavigationController> open = std::exchange(picker, nullptr))
        open->dismissModalViewControllerAnimated(true);
}

// --- The notice -----------------------------------------------------------

void UISpeedDialDialog::notifySaved(bool saved) {
    timedNotify(localizeString(saved ? "Successfully saved number for key number"
                                     : "Could not save number for key number") +
                " " + key);
}

void UISpeedDialDialog::timedNotify(const std::string& text) {
    Ref<UIAlertView> notice = make<UIAlertView>();
    // The notice has no delegate, so pressing OK reports nothing and does not end the dialog
    // early; only the timer does. The timer's block holds the notice, which therefore still exists
    // when it fires.
    notice->initWithTitle(text, "", nullptr, localizeString("OK"), {});
    notice->show();
    // The timer holds the dialog until it fires.
    NSTimer::scheduledTimerWithTimeInterval(
        kNoticeDuration, Ref<Object>(this),
        [this, notice](NSTimer& timer) { performAlertDismiss(timer, notice.get()); }, false);
}

void UISpeedDialDialog::performAlertDismiss(NSTimer&, UIAlertView* notice) {
    // finished gives up the self-reference, and this one carries the dialog to the end of the
    // method.
    Ref<UISpeedDialDialog> keep(this);
    if (notice)
        notice->dismissWithClickedButtonIndex(0, true);
    finished();
}
