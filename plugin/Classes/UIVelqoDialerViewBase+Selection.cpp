// The results and the selected result; the contact index's callbacks.

#include "PersonInfo.h"
#include "UIVelqoDialerViewBase.h"
#include "addressbook/ABAddressBook.h"
#include "addressbook/ABMultiValue.h"
#include "addressbook/ABPerson.h"

bool UIVelqoDialerViewBase::tableHasResults() { return searchArray && !searchArray->empty(); }

PersonInfo* UIVelqoDialerViewBase::selectedPerson() {
    if (!tableHasResults())
        return nullptr;
    // A row the table still shows may be gone from the results.
    std::size_t row = selectedRowIndex();
    return searchArray->at(row);
}

std::string UIVelqoDialerViewBase::getSelectedName() {
    PersonInfo* person = selectedPerson();
    std::string name;
    if (person)
        person->fullName().toUTF8String(name);
    return name;
}

std::string UIVelqoDialerViewBase::getSelectedNumber() {
    PersonInfo* person = selectedPerson();
    return person ? person->getTrimmedPhoneNumber() : std::string();
}

std::string UIVelqoDialerViewBase::getSelectedMail() {
    PersonInfo* person = selectedPerson();
    return person && !person->emails().empty() ? person->emails().front() : std::string();
}

bool UIVelqoDialerViewBase::callSelectedNumber() {
    std::string number = getSelectedNumber();
    if (number.empty())
        return false;
    return callNumber(number);
}

void UIVelqoDialerViewBase::addressBookChanged() {
    emptyResultsTable();
    performSearchInAddressBook(false);
    if (UIVelqoDialerViewDelegate* d = delegate.get(); d && d->respondsToAddressBookChanged())
        d->addressBookChanged();
}

void UIVelqoDialerViewBase::reloadDataStarted() {}

void UIVelqoDialerViewBase::reloadDataFinished() { addressBookChanged(); }

std::optional<int32_t> UIVelqoDialerViewBase::phoneValueIdentifier(int32_t recordID, int32_t position) {
    if (!peopleArray || !peopleArray->ab())
        return std::nullopt;
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(peopleArray->ab(), recordID);
    if (!person)
        return std::nullopt;
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    if (!phones || position < 0 || position >= ABMultiValueGetCount(phones))
        return std::nullopt;
    return ABMultiValueGetIdentifierAtIndex(phones, position);
}
