#include "PersonInfo.h"

#include "QumoAddressBookArray.h"

std::string PersonInfo::getTrimmedPhoneNumber() const {
    return QumoAddressBookArray::trimPhoneNumber(phoneNumberValue);
}

std::string PersonInfo::getFormattedPhoneNumber() const {
    return QumoAddressBookArray::formatPhoneNumber(phoneNumberValue);
}

const std::vector<std::string>& PersonInfo::noEmails() {
    static const std::vector<std::string> none;
    return none;
}
