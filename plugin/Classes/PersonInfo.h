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
    PersonInfo() = default;

    // Names are kept as UTF-16 text: the search matches and highlights them
    // by position, and the index sorts them by UTF-16 unit.
    const icu::UnicodeString& fullName() const { return fullNameValue; }
    void setFullName(const icu::UnicodeString& value) { fullNameValue = value; }

    // Trimmed of " )(-"; never empty for an entry of the index.
    const std::string& phoneNumber() const { return phoneNumberValue; }
    void setPhoneNumber(const std::string& value) { phoneNumberValue = value; }

    // The number's label as the address book localizes it ("mobile").
    const std::string& phoneNumberType() const { return phoneNumberTypeValue; }
    void setPhoneNumberType(const std::string& value) { phoneNumberTypeValue = value; }

    // The contact's company as stored; empty when there is none.
    const icu::UnicodeString& organization() const { return organizationValue; }
    void setOrganization(const icu::UnicodeString& value) { organizationValue = value; }

    // Every e-mail address of the contact, in address-book order. The
    // entries of one contact share one list.
    const std::vector<std::string>& emails() const { return emailsValue ? *emailsValue : noEmails(); }
    void setEmails(const std::vector<std::string>& value) {
        emailsValue = std::make_shared<const std::vector<std::string>>(value);
    }
    void setEmails(std::shared_ptr<const std::vector<std::string>> value) { emailsValue = std::move(value); }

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
    static const std::vector<std::string>& noEmails();

    icu::UnicodeString fullNameValue;
    std::string phoneNumberValue;
    std::string phoneNumberTypeValue;
    icu::UnicodeString organizationValue;
    std::shared_ptr<const std::vector<std::string>> emailsValue;
    std::int32_t recordIDValue = -1;
    std::int32_t propertyValue = -1;
    std::int32_t identifierValue = -1;
    bool inHistoryValue = false;
    bool inFavoritesValue = false;
    bool inSpeedDialValue = false;
};
