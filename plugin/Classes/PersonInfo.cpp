/*
 * Gives a number's trimmed and display forms through the index's helpers, and copies the details
 * that a contact's entries share before one entry changes them.
 */
#include "PersonInfo.h"

#include "QumoAddressBookArray.h"

std::string PersonInfo::getTrimmedPhoneNumber() const {
    return QumoAddressBookArray::trimPhoneNumber(phoneNumberValue);
}

std::string PersonInfo::getFormattedPhoneNumber() const {
    return QumoAddressBookArray::formatPhoneNumber(phoneNumberValue);
}

PersonInfo::Contact& PersonInfo::changeContact() {
    auto copy = std::make_shared<Contact>(contact());
    Contact& changed = *copy;
    contactValue = std::move(copy);
    return changed;
}

const PersonInfo::Contact& PersonInfo::noContact() {
    // Never deleted, so references to it stay valid until the program ends.
    static const Contact* const none = new Contact();
    return *none;
}
