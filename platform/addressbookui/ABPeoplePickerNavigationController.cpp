#include "addressbookui/ABPeoplePickerNavigationController.h"

#include <algorithm>

UIViewController* ABPeoplePickerNavigationController::init() {
    if (!UINavigationController::init())
        return nullptr;
    Ref<UIViewController> people = makeViewController<UIViewController>();
    if (!people)
        return nullptr;
    people->setTitle("All Contacts");
    // Not initWithRootViewController: that sends init again.
    setViewControllers({people}, false);
    book = ABAddressBookCreate();
    return this;
}

bool ABPeoplePickerNavigationController::choosePerson(ABRecordID recordID, ABPropertyID property,
                                                      ABMultiValueIdentifier identifier) {
    ABRecordRef person = book ? ABAddressBookGetPersonWithRecordID(book, recordID) : nullptr;
    if (!person)
        return false;
    if (!properties.empty() && std::find(properties.begin(), properties.end(), property) == properties.end())
        return false;
    // The delegate may dismiss and release the picker while it is asked.
    Ref<ABPeoplePickerNavigationController> self(this);
    ABPeoplePickerNavigationControllerDelegate* d = pickerDelegate.get();
    if (!d || !d->peoplePickerNavigationController(this, person))
        return true;
    if ((d = pickerDelegate.get()))
        (void)d->peoplePickerNavigationController(this, person, property, identifier);
    return true;
}

void ABPeoplePickerNavigationController::cancel() {
    Ref<ABPeoplePickerNavigationController> self(this);
    if (ABPeoplePickerNavigationControllerDelegate* d = pickerDelegate.get())
        d->peoplePickerNavigationControllerDidCancel(this);
}
