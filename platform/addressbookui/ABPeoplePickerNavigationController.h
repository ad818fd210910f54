#pragma once
// The people picker: a navigation controller that lists the people of its
// own address book and, once a person is chosen, the values of the
// properties it displays. Its delegate decides at each step whether the
// picker goes on.
//
// On screen: the people by name, each with Cancel at the top right; a tap
// on a person asks the delegate and shows the person's values, a tap on a
// value tells the delegate. A host or a test may also choose at once
// through choosePerson, and cancel.

#include <vector>

#include "addressbook/ABAddressBook.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UINavigationController.h"

class ABPeoplePickerNavigationController;

class ABPeoplePickerNavigationControllerDelegate {
public:
    virtual ~ABPeoplePickerNavigationControllerDelegate() = default;
    // peoplePickerNavigationController:shouldContinueAfterSelectingPerson: -
    // yes shows the person's values.
    virtual bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker,
                                                  const ABRecordRef& person) = 0;
    // peoplePickerNavigationController:shouldContinueAfterSelectingPerson:property:identifier:
    // - a value was chosen; yes keeps the picker on the person's values.
    virtual bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker,
                                                  const ABRecordRef& person, ABPropertyID property,
                                                  ABMultiValueIdentifier identifier) = 0;
    virtual void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* peoplePicker) = 0;
};

class ABPeoplePickerNavigationController : public UINavigationController {
    OBJECT_CLASS(ABPeoplePickerNavigationController, UINavigationController)
public:
    // With the list of people as its root and an address book of its own.
    UIViewController* init() override;

    const ABAddressBookRef& addressBook() const { return book; }
    void setAddressBook(ABAddressBookRef value) { book = std::move(value); }
    // Empty: every property.
    const std::vector<ABPropertyID>& displayedProperties() const { return properties; }
    void setDisplayedProperties(std::vector<ABPropertyID> value) { properties = std::move(value); }
    ABPeoplePickerNavigationControllerDelegate* peoplePickerDelegate() const { return pickerDelegate.get(); }
    void setPeoplePickerDelegate(WeakProtocol<ABPeoplePickerNavigationControllerDelegate> value) {
        pickerDelegate = value;
    }

    // A person chooses the person, and then, when the delegate lets the
    // picker go on, the value with that identifier of the property. Whether
    // the choice could be made: false when the book has no such person or
    // the picker does not display the property.
    [[nodiscard]] bool choosePerson(ABRecordID recordID, ABPropertyID property, ABMultiValueIdentifier identifier);
    // A person taps Cancel.
    void cancel();

private:
    void addCancelButton(UIViewController* list);
    // A tap on a person in the list.
    void showValuesOf(ABRecordID recordID);

    ABAddressBookRef book;
    std::vector<ABPropertyID> properties;
    WeakProtocol<ABPeoplePickerNavigationControllerDelegate> pickerDelegate;
};
