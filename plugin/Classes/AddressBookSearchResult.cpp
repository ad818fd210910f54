/*
 * Answers questions about one search hit by passing its stored record and phone identifier to
 * AddressBookUtils, and ranks two hits against each other.
 */
#include "AddressBookSearchResult.h"

#include "AddressBookUtils.h"

std::optional<std::string> AddressBookSearchResult::getFName() const { return AddressBookUtils::getPersonFName(record); }

std::optional<std::string> AddressBookSearchResult::getLName() const { return AddressBookUtils::getPersonLName(record); }

std::string AddressBookSearchResult::getDisplayName() const {
    return AddressBookUtils::getPersonDisplayNameByRecordRef(record);
}

// Goes by record ID, so the label comes from the current snapshot, whereas the names are read from
// the held record.
std::optional<std::string> AddressBookSearchResult::getPhoneLabel() const {
    return AddressBookUtils::getPhoneLabelForPhonePropertyByID(ABRecordGetRecordID(record), phoneIdentifier);
}

std::optional<std::string> AddressBookSearchResult::getPhoneNumber() const {
    return AddressBookUtils::getPhoneValueForPhonePropertyByID(ABRecordGetRecordID(record), phoneIdentifier);
}

std::optional<std::string> AddressBookSearchResult::getOrganizationName() const {
    return AddressBookUtils::getOrganizationName(record);
}

std::optional<std::string> AddressBookSearchResult::getStringContainingResult() const {
    // An unset field, 0, also falls to the organization.
    switch (field) {
    case kFirstName: return getFName();
    case kLastName: return getLName();
    default: return getOrganizationName();
    }
}

// A match at location 0 in the organization precedes one at location 3 in the first name; two hits
// alike in both respects give 0.
int sortArrayFunction(const AddressBookSearchResult& a, const AddressBookSearchResult& b, void*) {
    const bool aAtStart = a.range().location == 0, bAtStart = b.range().location == 0;
    if (aAtStart && !bAtStart)
        return -1;
    if (bAtStart && !aAtStart)
        return 1;
    if (a.resultIdentifier() < b.resultIdentifier())
        return -1;
    return a.resultIdentifier() > b.resultIdentifier() ? 1 : 0;
}
