/*
 * Makes dial history entries and describes them as text. A record id of -1 marks a bare number,
 * whose text is in the description field; with another id, name and phone label are looked up in
 * the address book at each call and not kept in the entry.
 */
#include "DialedContact.h"

#include <cstdio>
#include <exception>

#include "AddressBookUtils.h"

Ref<DialedContact> DialedContact::DialedContactFromValues(ABRecordID recordId, int32_t phoneIdentifier,
                                                          std::optional<NSDate> eventTime, std::string description) {
    Ref<DialedContact> contact = make<DialedContact>();
    contact->record = recordId;
    contact->phone = phoneIdentifier;
    contact->time = eventTime;
    contact->descText = std::move(description);
    return contact;
}

Ref<DialedContact> DialedContact::DialedContactByTelNumber(const std::string& number) {
    return DialedContactFromValues(-1, -1, NSDate::date(), number);
}

std::string DialedContact::description() const {
    if (record == -1)
        return "dialed contact is a number: " + descText;
    // An exception from the lookups ends here and gives a fixed text, so describing an entry does
    // not fail its caller.
    try {
        ABRecordRef person = AddressBookUtils::getRecordRefByRecordId(record);
        const std::string first = AddressBookUtils::getPersonFName(person).value_or("(null)");
        const std::string label =
            AddressBookUtils::getPhoneLabelForPhonePropertyByRecordRef(person, phone).value_or("(null)");
        // The fixed text and two 32-bit numbers of 11 characters each fit in 64 bytes.
        char head[64];
        std::snprintf(head, sizeof head, "recordId=%d phoneIdentifier=%d (", record, phone);
        return head + first + ", " + label + ") dialtime=" + (time ? time->utcText() : "(null)") +
               " desc=" + descText;
    } catch (const std::exception&) {
        return "description..";
    }
}
