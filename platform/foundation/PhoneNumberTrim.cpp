/*
 * Deletes matching characters anywhere in a text, not just at its ends: the trim functions hand a
 * shared set, built on first use, to one code-point loop, while phone numbers take their own byte
 * loop.
 */
#include "foundation/PhoneNumberTrim.h"

namespace {

icu::UnicodeSet frozenSet(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString(pattern, -1, US_INV), status);
    // A pattern that fails to parse gives an empty set, so trimming with it removes nothing.
    if (U_FAILURE(status))
        set.clear();
    // Freezing makes the set immutable, so threads can read the shared statics at the same time.
    set.freeze();
    return set;
}

}  // namespace

const icu::UnicodeSet& phoneNumberPunctuationCharacterSet() {
    static const icu::UnicodeSet set = frozenSet("[\\ ()\\-]");
    return set;
}

const icu::UnicodeSet& whitespaceCharacterSet() {
    static const icu::UnicodeSet set = frozenSet("[\\u0009\\p{Zs}]");
    return set;
}

const icu::UnicodeSet& whitespaceAndNewlineCharacterSet() {
    static const icu::UnicodeSet set = frozenSet("[\\u0009-\\u000D\\u0085\\p{Z}]");
    return set;
}

icu::UnicodeString trimByCharacterSet(const icu::UnicodeString& text, const icu::UnicodeSet& charSet) {
    icu::UnicodeString result;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (!charSet.contains(c))
            result.append(c);
        // A code point above U+FFFF fills two UTF-16 units; stepping by one would land on its
        // second half.
        i += U16_LENGTH(c);
    }
    return result;
}

std::string trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet) {
    std::string result;
    // Ill-formed UTF-8 becomes U+FFFD here, so such input can change even when nothing is removed.
    trimByCharacterSet(icu::UnicodeString::fromUTF8(text), charSet).toUTF8String(result);
    return result;
}

std::string trimPhoneNumber(std::string_view number) {
    // The set is ASCII only, so bytes can be dropped without decoding.
    std::string result;
    result.reserve(number.size());
    for (char c : number) {
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            result.push_back(c);
    }
    return result;
}

std::string trim(const std::string& text) {
    return trimByCharacterSet(text, whitespaceAndNewlineCharacterSet());
}

icu::UnicodeString trim(const icu::UnicodeString& text) {
    return trimByCharacterSet(text, whitespaceAndNewlineCharacterSet());
}
