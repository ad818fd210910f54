/*
 * Forwards each call to the record's own method and gives a null record a neutral answer instead:
 * the invalid identifier, the person type, no value, a null list or an empty name.
 */
#include "addressbook/ABRecord.h"

ABRecordID ABRecordGetRecordID(const ABRecordRef& record) {
    return record ? record->recordID() : kABRecordInvalidID;
}

ABRecordType ABRecordGetRecordType(const ABRecordRef& record) {
    return record ? record->recordType() : kABPersonType;
}

std::optional<std::string> ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property) {
    return record ? record->copyValue(property) : std::nullopt;
}

ABMultiValueRef ABRecordCopyMultiValue(const ABRecordRef& record, ABPropertyID property) {
    return record ? record->copyMultiValue(property) : nullptr;
}

std::string ABRecordCopyCompositeName(const ABRecordRef& record) {
    return record ? record->compositeName() : std::string();
}
