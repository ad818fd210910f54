#pragma once
// A multi-value property of a person: an ordered list of values, each with a
// label (a standard label such as "_$!<Mobile>!$_", a custom text, or none)
// and an identifier that stays with the value when others come and go.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

using ABMultiValueIdentifier = std::int32_t;
constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;

class ABMultiValue : public Object {
    OBJECT_CLASS(ABMultiValue, Object)
public:
    struct Entry {
        ABMultiValueIdentifier identifier = kABMultiValueInvalidIdentifier;
        std::optional<std::string> label;
        std::string value;
    };

    ABMultiValue() = default;
    explicit ABMultiValue(std::vector<Entry> entries) : entries(std::move(entries)) {}

    // Values never change after creation, so any thread may read them.
    const std::vector<Entry>& allEntries() const { return entries; }

private:
    std::vector<Entry> entries;
};

using ABMultiValueRef = Ref<ABMultiValue>;

// Index arguments count from 0; an index out of range, like a null
// multi-value, gives no value, no label, kABMultiValueInvalidIdentifier or -1.
long ABMultiValueGetCount(const ABMultiValueRef& multiValue);
std::optional<std::string> ABMultiValueCopyValueAtIndex(const ABMultiValueRef& multiValue, long index);
std::optional<std::string> ABMultiValueCopyLabelAtIndex(const ABMultiValueRef& multiValue, long index);
ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValueRef& multiValue, long index);
long ABMultiValueGetIndexForIdentifier(const ABMultiValueRef& multiValue, ABMultiValueIdentifier identifier);
std::vector<std::string> ABMultiValueCopyArrayOfAllValues(const ABMultiValueRef& multiValue);
