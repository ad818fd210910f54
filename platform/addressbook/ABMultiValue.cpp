#include "addressbook/ABMultiValue.h"

namespace {

const ABMultiValue::Entry* entryAt(const ABMultiValueRef& multiValue, long index) {
    if (!multiValue || index < 0 || static_cast<size_t>(index) >= multiValue->allEntries().size())
        return nullptr;
    return &multiValue->allEntries()[static_cast<size_t>(index)];
}

}  // namespace

long ABMultiValueGetCount(const ABMultiValueRef& multiValue) {
    return multiValue ? static_cast<long>(multiValue->allEntries().size()) : 0;
}

std::optional<std::string> ABMultiValueCopyValueAtIndex(const ABMultiValueRef& multiValue, long index) {
    const ABMultiValue::Entry* entry = entryAt(multiValue, index);
    if (!entry)
        return std::nullopt;
    return entry->value;
}

std::optional<std::string> ABMultiValueCopyLabelAtIndex(const ABMultiValueRef& multiValue, long index) {
    const ABMultiValue::Entry* entry = entryAt(multiValue, index);
    if (!entry)
        return std::nullopt;
    return entry->label;
}

ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValueRef& multiValue, long index) {
    const ABMultiValue::Entry* entry = entryAt(multiValue, index);
    return entry ? entry->identifier : kABMultiValueInvalidIdentifier;
}

long ABMultiValueGetIndexForIdentifier(const ABMultiValueRef& multiValue, ABMultiValueIdentifier identifier) {
    if (!multiValue)
        return -1;
    const auto& entries = multiValue->allEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].identifier == identifier)
            return static_cast<long>(i);
    }
    return -1;
}

std::vector<std::string> ABMultiValueCopyArrayOfAllValues(const ABMultiValueRef& multiValue) {
    std::vector<std::string> values;
    if (!multiValue)
        return values;
    for (const auto& entry : multiValue->allEntries())
        values.push_back(entry.value);
    return values;
}
