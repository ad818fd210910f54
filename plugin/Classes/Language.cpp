/*
 * Converts between a language's letters and keypad digits by pairing each code point of letters
 * with the letterIndices entry at the same position.
 */
#include "Language.h"

#include <unicode/unistr.h>

namespace {

// The letters one by one, each a whole code point.
std::vector<std::string> splitLetters(const std::string& text) {
    std::vector<std::string> result;
    const icu::UnicodeString letters = icu::UnicodeString::fromUTF8(text);
    // Indices count UTF-16 units, so moveIndex32 steps over a surrogate pair whole; advancing by
    // one would split it and shift every later letter off its digit.
    for (int32_t i = 0; i < letters.length(); i = letters.moveIndex32(i, 1)) {
        std::string one;
        icu::UnicodeString(letters, i, letters.moveIndex32(i, 1) - i).toUTF8String(one);
        result.push_back(one);
    }
    return result;
}

}  // namespace

std::string Language::lettersForKeypadDigitAsChar(char digit) const {
    // Keys such as '#' stop here; the subtraction would make it 35 - 48 = -13.
    if (digit < '0' || digit > '9')
        return {};
    return lettersForKeypadDigit(digit - '0');
}

std::string Language::lettersForKeypadDigit(int digit) const {
    std::string result;
    const std::vector<std::string> each = splitLetters(letters);
    for (size_t i = 0; i < each.size() && i < letterIndices.size(); ++i) {
        if (letterIndices[i] == digit)
            result += each[i];
    }
    return result;
}

std::optional<int> Language::letterToDigit(const std::string& letter) const {
    const std::vector<std::string> each = splitLetters(letters);
    for (size_t i = 0; i < each.size(); ++i) {
        // The first match decides: with letters "abc" and indices {2, 2}, "b" gives 2 and "c"
        // none.
        if (each[i] == letter)
            return i < letterIndices.size() ? std::optional<int>(letterIndices[i]) : std::nullopt;
    }
    return std::nullopt;
}
