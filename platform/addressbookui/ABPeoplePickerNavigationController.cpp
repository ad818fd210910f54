/*
 * Lets the user pick a person and then one of that person's values, asking a delegate along the
 * way. init builds the root list, whose loader reads the current book each time it runs; a tap
 * leads to showValuesOf, which pushes a second list if the delegate agrees. choosePerson takes the
 * same two steps in one call without showing anything. The delegate may release the picker during
 * a call, so methods that call it hold a reference to the picker first, and closures stored in
 * lists and buttons refer to it weakly to avoid a cycle.
 */
#include "addressbookui/ABPeoplePickerNavigationController.h"

#include <algorithm>
#include <string>
#include <utility>

#include "addressbook/ABPerson.h"
#include "addressbookui/ABListViewController.h"
#include "uikit/UIBarButtonItem.h"

UIViewController* ABPeoplePickerNavigationController::init() {
    if (!UINavigationController::init())
        return nullptr;
    Ref<ABListViewController> people = makeViewController<ABListViewController>();
    if (!people)
        return nullptr;
    people->setTitle("All Contacts");
    WeakRef<ABPeoplePickerNavigationController> weakSelf(this);
    people->setRowLoader([weakSelf] {
        std::vector<ABListViewController::Row> rows;
        ABPeoplePickerNavigationController* self = weakSelf.get();
        if (!self || !self->book)
            return rows;
        std::vector<ABRecordRef> everyone = ABAddressBookCopyArrayOfAllPeople(self->book);
        std::vector<std::pair<std::string, ABRecordID>> named;
        for (const ABRecordRef& person : everyone)
            named.emplace_back(ABRecordCopyCompositeName(person), ABRecordGetRecordID(person));
        // Pairs compare by name first and then by identifier, so two persons called "Ann" with
        // identifiers 3 and 9 keep that order at every load.
        std::sort(named.begin(), named.end());
        for (const auto& [name, recordID] : named)
            rows.push_back({"", name, [weakSelf, recordID = recordID] {
                                // Only the identifier is kept in the row; the person is looked up
                                // at the tap, and a book that no longer has it makes the tap do
                                // nothing.
                                if (ABPeoplePickerNavigationController* picker = weakSelf.get())
                                    picker->showValuesOf(recordID);
                            }});
        return rows;
    });
    addCancelButton(people.get());
    // Not initWithRootViewController: that sends init again.
    setViewControllers({people}, false);
    // Creating the book after the list is set up is fine, because the loader looks at it only when
    // it runs and gives no rows while it is null.
    book = ABAddressBookCreate();
    return this;
}

bool ABPeoplePickerNavigationController::choosePerson(ABRecordID recordID, ABPropertyID property,
                                                      ABMultiValueIdentifier identifier) {
    ABRecordRef person = book ? ABAddressBookGetPersonWithRecordID(book, recordID) : nullptr;
    if (!person)
        return false;
    // An empty list of properties lets any property through. With only phones displayed, choosing
    // an e-mail fails here, before the delegate hears of it.
    if (!properties.empty() && std::find(properties.begin(), properties.end(), property) == properties.end())
        return false;
    // The delegate may dismiss and release the picker while it is asked.
    Ref<ABPeoplePickerNavigationController> self(this);
    ABPeoplePickerNavigationControllerDelegate* d = pickerDelegate.get();
    // True although nothing more happens: the result says that the choice could be made, not that
    // the delegate wanted to go on.
    if (!d || !d->peoplePickerNavigationController(this, person))
        return true;
    // Fetched again because the first call may have replaced or destroyed the delegate.
    if ((d = pickerDelegate.get()))
        (void)d->peoplePickerNavigationController(this, person, property, identifier);
    return true;
}

void ABPeoplePickerNavigationController::addCancelButton(UIViewController* list) {
    WeakRef<ABPeoplePickerNavigationController> weakSelf(this);
    list->navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, nullptr, [weakSelf](UIBarButtonItem&) {
            if (ABPeoplePickerNavigationController* picker = weakSelf.get())
                picker->cancel();
        }));
}

void ABPeoplePickerNavigationController::showValuesOf(ABRecordID recordID) {
    ABRecordRef person = book ? ABAddressBookGetPersonWithRecordID(book, recordID) : nullptr;
    if (!person)
        return;
    Ref<ABPeoplePickerNavigationController> self(this);
    ABPeoplePickerNavigationControllerDelegate* d = pickerDelegate.get();
    if (!d || !d->peoplePickerNavigationController(this, person))
        return;
    Ref<ABListViewController> values = makeViewController<ABListViewController>();
    if (!values)
        return;
    values->setTitle(ABRecordCopyCompositeName(person));
    WeakRef<ABPeoplePickerNavigationController> weakSelf(this);
    // With nothing set, phones and e-mails are shown. The choice is copied into the loader, so a
    // later setDisplayedProperties affects the next person opened, not this list.
    const std::vector<ABPropertyID> shown = properties.empty()
                                                ? std::vector<ABPropertyID>{kABPersonPhoneProperty, kABPersonEmailProperty}
                                                : properties;
    // The person itself is captured, unlike in the list of people, so the values stay those of
    // this record even if the picker is given another book.
    values->setRowLoader([weakSelf, person, shown] {
        std::vector<ABListViewController::Row> rows;
        for (ABPropertyID property : shown) {
            ABMultiValueRef list = ABRecordCopyMultiValue(person, property);
            // A property that yields no list, such as a text property, simply adds no rows.
            for (long i = 0; list && i < ABMultiValueGetCount(list); ++i) {
                ABMultiValueIdentifier identifier = ABMultiValueGetIdentifierAtIndex(list, i);
                rows.push_back({ABAddressBookCopyLocalizedLabel(ABMultiValueCopyLabelAtIndex(list, i).value_or("")),
                                ABMultiValueCopyValueAtIndex(list, i).value_or(""),
                                [weakSelf, person, property, identifier] {
                                    ABPeoplePickerNavigationController* picker = weakSelf.get();
                                    if (!picker)
                                        return;
                                    Ref<ABPeoplePickerNavigationController> keep(picker);
                                    // The answer is ignored because the picker does nothing
                                    // further in either case; closing it is left to the delegate.
                                    if (ABPeoplePickerNavigationControllerDelegate* d = picker->pickerDelegate.get())
                                        (void)d->peoplePickerNavigationController(picker, person, property, identifier);
                                }});
            }
        }
        return rows;
    });
    addCancelButton(values.get());
    pushViewController(values, false);
}

void ABPeoplePickerNavigationController::cancel() {
    // The delegate usually closes the picker from this call, which could release it before the
    // call returns.
    Ref<ABPeoplePickerNavigationController> self(this);
    if (ABPeoplePickerNavigationControllerDelegate* d = pickerDelegate.get())
        d->peoplePickerNavigationControllerDidCancel(this);
}
