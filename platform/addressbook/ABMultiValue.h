#pragma once
// A multi-value property of a person: an ordered list of values, each with a
// label (a standard label such as "_$!<Mobile>!$_", a custom text, or none)
// and an identifier that stays with the value when others come and go. A
// view of the values the book read (ABPersonStore).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

using ABMultiValueIdentifier = std::int32_t;
constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;

class ABPersonStore;

class ABMultiValue : public Object {
    OBJECT_CLASS(ABMultiValue, Object)
public:
    // No values.
    ABMultiValue() = default;
    // The `count` values of the store from `first` on.
    ABMultiValue(std::shared_ptr<const ABPersonStore> store, uint32_t first, uint32_t count)
        : store(std::move(store)), first(first), valueCount(count) {}

    // Values never change after creation, so any thread may read them.
    // Indexes count from 0 and must be below count().
    long count() const { return static_cast<long>(valueCount); }
    std::string_view value(long index) const;
    // Null for a value without a label.
    const std::string* label(long index) const;
    ABMultiValueIdentifier identifier(long index) const;

private:
    std::shared_ptr<const ABPersonStore> store;
    uint32_t first = 0;
    uint32_t valueCount = 0;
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
