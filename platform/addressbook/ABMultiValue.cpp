/*
 * Presents a person's phones or e-mails as a window onto the shared ABPersonStore: an index is
 * added to `first`, so a view with first 10 and count 3 covers store values 10 to 12. The class
 * methods check no range; the free functions check it before calling them and hand out copies of
 * the text.
 */
#include "addressbook/ABMultiValue.h"

#include "addressbook/ABPersonStore.h"

std::string_view ABMultiValue::value(long index) const {
    return store->textOf(store->value(first + static_cast<uint32_t>(index)));
}

const std::string* ABMultiValue::label(long index) const {
    return store->label(store->value(first + static_cast<uint32_t>(index)));
}

ABMultiValueIdentifier ABMultiValue::identifier(long index) const {
    return store->value(first + static_cast<uint32_t>(index)).identifier;
}

namespace {

// Also protects default-made multi-values, which have no store: their count is 0, so no index
// passes.
bool inRange(const ABMultiValueRef& multiValue, long index) {
    return multiValue && index >= 0 && index < multiValue->count();
}

}  // namespace

long ABMultiValueGetCount(const ABMultiValueRef& multiValue) { return multiValue ? multiValue->count() : 0; }

std::optional<std::string> ABMultiValueCopyValueAtIndex(const ABMultiValueRef& multiValue, long index) {
    if (!inRange(multiValue, index))
        return std::nullopt;
    return std::string(multiValue->value(index));
}

// nullopt means either an index out of range or a value without a label.
std::optional<std::string> ABMultiValueCopyLabelAtIndex(const ABMultiValueRef& multiValue, long index) {
    if (!inRange(multiValue, index))
        return std::nullopt;
    const std::string* label = multiValue->label(index);
    return label ? std::optional<std::string>(*label) : std::nullopt;
}

ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValueRef& multiValue, long index) {
    return inRange(multiValue, index) ? multiValue->identifier(index) : kABMultiValueInvalidIdentifier;
}

// A null multi-value counts 0, so the loop body never touches it.
long ABMultiValueGetIndexForIdentifier(const ABMultiValueRef& multiValue, ABMultiValueIdentifier identifier) {
    for (long i = 0; i < ABMultiValueGetCount(multiValue); ++i) {
        if (multiValue->identifier(i) == identifier)
            return i;
    }
    return -1;
}

std::vector<std::string> ABMultiValueCopyArrayOfAllValues(const ABMultiValueRef& multiValue) {
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(ABMultiValueGetCount(multiValue)));
    for (long i = 0; i < ABMultiValueGetCount(multiValue); ++i)
        values.emplace_back(multiValue->value(i));
    return values;
}
