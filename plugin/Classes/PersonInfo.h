#pragma once
// One phone number of one contact, as the keypad search lists it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "runtime/Ref.h"
#include "runtime/Class.h"

class PersonInfo : public Object {
    OBJECT_CLASS(PersonInfo, Object)
public:
    // What every entry of one contact has alike, kept once for all of them.
    struct Contact {
        icu::UnicodeString fullName;
        icu::UnicodeString organization;
        std::vector<std::string> emails;
    };

    PersonInfo() = default;

    // Shares `value` with the contact's other entries; the setters below
    // then change a copy of this entry's own.
    void setContact(std::shared_ptr<const Contact> value) { contactValue = std::move(value); }

    // Names are kept as UTF-16 text: the search matches and highlights them
    // by position, and the index sorts them by UTF-16 unit.
    const icu::UnicodeString& fullName() const { return contact().fullName; }
    void setFullName(const icu::UnicodeString& value) { changeContact().fullName = value; }

    // Trimmed of " )(-"; never empty for an entry of the index.
    const std::string& phoneNumber() const { return phoneNumberValue; }
    void setPhoneNumber(std::string value) { phoneNumberValue = std::move(value); }

    // The number's label as the address book localizes it ("mobile").
    const std::string& phoneNumberType() const { return phoneNumberTypeValue; }
    void setPhoneNumberType(const std::string& value) { phoneNumberTypeValue = value; }

    // The contact's company as stored; empty when there is none.
    const icu::UnicodeString& organization() const { return contact().organization; }
    void setOrganization(const icu::UnicodeString& value) { changeContact().organization = value; }

    // Every e-mail address of the contact, in address-book order.
    const std::vector<std::string>& emails() const { return contact().emails; }
    void setEmails(const std::vector<std::string>& value) { changeContact().emails = value; }

    std::int32_t recordID() const { return recordIDValue; }
    void setRecordID(std::int32_t value) { recordIDValue = value; }

    // The phone-number property of the address book on every entry.
    std::int32_t property() const { return propertyValue; }
    void setProperty(std::int32_t value) { propertyValue = value; }

    // Position of the number in the contact's phone list, empty values counted.
    std::int32_t identifier() const { return identifierValue; }
    void setIdentifier(std::int32_t value) { identifierValue = value; }

    bool inHistory() const { return inHistoryValue; }
    void setInHistory(bool value) { inHistoryValue = value; }

    bool inFavorites() const { return inFavoritesValue; }
    void setInFavorites(bool value) { inFavoritesValue = value; }

    bool inSpeedDial() const { return inSpeedDialValue; }
    void setInSpeedDial(bool value) { inSpeedDialValue = value; }

    std::string getTrimmedPhoneNumber() const;
    std::string getFormattedPhoneNumber() const;

private:
    const Contact& contact() const { return contactValue ? *contactValue : noContact(); }
    // A copy of the contact that this entry alone has, to be changed.
    Contact& changeContact();
    static const Contact& noContact();

    std::shared_ptr<const Contact> contactValue;
    std::string phoneNumberValue;
    std::string phoneNumberTypeValue;
    std::int32_t recordIDValue = -1;
    std::int32_t propertyValue = -1;
    std::int32_t identifierValue = -1;
    bool inHistoryValue = false;
    bool inFavoritesValue = false;
    bool inSpeedDialValue = false;
};
