#pragma once
// A keypad language as a model: its names, icon and letters, each letter with
// the digit key that carries it.

#include <optional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class Language : public Object {
    OBJECT_CLASS(Language, Object)
public:
    // The letters on the key of the digit character ("0" to "9").
    std::string lettersForKeypadDigitAsChar(char digit) const;
    // The letters whose key is the digit, in the order of letters().
    std::string lettersForKeypadDigit(int digit) const;
    // The key of the letter's first place in letters(); none when it is not there.
    std::optional<int> letterToDigit(const std::string& letter) const;
    std::string description() const { return fullName; }

    std::string internalId;
    std::string shortName;
    std::string fullName;
    std::string icon;
    // UTF-8; each character is one letter.
    std::string letters;
    std::vector<int> letterIndices;
    bool isRTL = false;
};
