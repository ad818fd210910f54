#pragma once
// One phone value of a contact found by the numeric name search, and the
// order in which such results are given.

#include <cstdint>
#include <optional>
#include <string>

#include "addressbook/ABRecord.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

// A place in a text: location and length in UTF-16 units.
struct NSRange {
    std::uint32_t location = 0;
    std::uint32_t length = 0;
    bool operator==(const NSRange&) const = default;
};

class AddressBookSearchResult : public Object {
    OBJECT_CLASS(AddressBookSearchResult, Object)
public:
    // Which field matched.
    enum : int32_t { kFirstName = 1, kLastName = 2, kOrganization = 3 };

    std::optional<std::string> getFName() const;
    std::optional<std::string> getLName() const;
    std::string getDisplayName() const;
    std::optional<std::string> getPhoneLabel() const;
    std::optional<std::string> getPhoneNumber() const;
    std::optional<std::string> getOrganizationName() const;
    // The field named by resultIdentifier: first name, last name, or else organization.
    std::optional<std::string> getStringContainingResult() const;

    const ABRecordRef& recordRef() const { return record; }
    void setRecordRef(ABRecordRef value) { record = std::move(value); }
    int32_t phoneTypeIdentifier() const { return phoneIdentifier; }
    void setPhoneTypeIdentifier(int32_t value) { phoneIdentifier = value; }
    NSRange range() const { return found; }
    void setRange(NSRange value) { found = value; }
    int32_t resultIdentifier() const { return field; }
    void setResultIdentifier(int32_t value) { field = value; }

private:
    // Held, so a result outlives a snapshot that is made again.
    ABRecordRef record;
    int32_t phoneIdentifier = -1;
    NSRange found;
    int32_t field = 0;
};

// Ascending order: matches at the start of their field first, then by field
// (first name, last name, organization). The context is ignored.
int sortArrayFunction(const AddressBookSearchResult& a, const AddressBookSearchResult& b, void* context);
