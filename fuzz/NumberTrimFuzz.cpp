// Trimming numbers and texts: a trimmed number is the number without its
// " ()-" and nothing else; the number shown formatted trims back to the same
// number; a text trimmed of whitespace holds none, however broken its UTF-8.

#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "QumoAddressBookArray.h"
#include "foundation/PhoneNumberTrim.h"

namespace {

void checkNoneOf(const icu::UnicodeString& text, const icu::UnicodeSet& set, const char* what) {
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if (set.contains(text.char32At(i)))
            Fuzz::fail(std::string("a trimmed text still holds ") + what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string number(reinterpret_cast<const char*>(data), size);

    const std::string trimmed = QumoAddressBookArray::trimPhoneNumber(number);
    std::string expected;
    for (char c : number)
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            expected += c;
    if (trimmed != expected)
        Fuzz::fail("a trimmed number is not the number without \" ()-\"");
    if (QumoAddressBookArray::trimPhoneNumber(QumoAddressBookArray::formatPhoneNumber(number)) != trimmed)
        Fuzz::fail("a number shown formatted is another number");

    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(number);
    checkNoneOf(trim(text), whitespaceAndNewlineCharacterSet(), "whitespace");
    checkNoneOf(icu::UnicodeString::fromUTF8(trim(number)), whitespaceAndNewlineCharacterSet(), "whitespace");
    checkNoneOf(trimByCharacterSet(text, whitespaceCharacterSet()), whitespaceCharacterSet(), "a blank");
    checkNoneOf(trimByCharacterSet(text, phoneNumberPunctuationCharacterSet()), phoneNumberPunctuationCharacterSet(),
                "number punctuation");
    return 0;
}
