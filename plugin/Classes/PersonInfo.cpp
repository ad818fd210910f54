#include "PersonInfo.h"

#include "QumoAddressBookArray.h"

std::string PersonInfo::getTrimmedPhoneNumber() const {
    return QumoAddressBookArray::trimPhoneNumber(phoneNumberValue);
}

std::string PersonInfo::getFormattedPhoneNumber() const {
    return QumoAddressBookArray::formatPhoneNumber(phoneNumberValue);
}
