#pragma once
// A record of the address book. Only persons exist here; a record is a
// snapshot of the stored values taken when the address book was read.

#include <cstdint>
#include <optional>
#include <string>

#include "addressbook/ABMultiValue.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

using ABRecordID = std::int32_t;
using ABPropertyID = std::int32_t;
using ABRecordType = std::uint32_t;

constexpr ABRecordType kABPersonType = 0;
constexpr ABRecordID kABRecordInvalidID = -1;
constexpr ABPropertyID kABPropertyInvalidID = -1;

class ABRecord : public Object {
    OBJECT_CLASS(ABRecord, Object)
public:
    ABRecord(ABRecordID id, ABRecordType type) : id(id), type(type) {}

    ABRecordID recordID() const { return id; }
    ABRecordType recordType() const { return type; }

    virtual std::optional<std::string> copyValue(ABPropertyID property) const { return std::nullopt; }
    virtual ABMultiValueRef copyMultiValue(ABPropertyID property) const { return nullptr; }
    virtual std::string compositeName() const { return {}; }

private:
    ABRecordID id;
    ABRecordType type;
};

using ABRecordRef = Ref<ABRecord>;

ABRecordID ABRecordGetRecordID(const ABRecordRef& record);
ABRecordType ABRecordGetRecordType(const ABRecordRef& record);

// The value of a text property; none when the record has no value for it.
// On the device one function answers both kinds of property; C++ needs the
// caller to say which kind it expects, so multi-value properties (phones,
// e-mails) are read with ABRecordCopyMultiValue.
std::optional<std::string> ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property);
// The value of a multi-value property (empty when the person has none);
// null for any other property.
ABMultiValueRef ABRecordCopyMultiValue(const ABRecordRef& record, ABPropertyID property);
// First, middle and last name joined by spaces; the organization when there
// is no name; else the empty text.
std::string ABRecordCopyCompositeName(const ABRecordRef& record);
