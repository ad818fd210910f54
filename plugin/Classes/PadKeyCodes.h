#pragma once
// The one-press search classes of keys 0 to 9 as one byte per character.
//
// In one-press mode every typed letter becomes the whole class of its key, so
// a search text is a sequence of keys. Made once from the pad stack, this
// table gives every BMP character a code that names the keys whose class
// holds it; a name copied through it once per load is then searched for a key
// sequence with memchr and memcmp instead of a set look-up per character.
// A key whose class is not a plain set of BMP characters (a class ICU would
// compile otherwise) is not usable here; patterns with it use the matcher.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

class PadKeyCodes {
public:
    static constexpr int kKeys = 10;
    // The code of a character no key's class holds.
    static constexpr uint8_t kNoKey = 0;

    // elements[k]: key k's one-press pattern element ("[...]"), empty when
    // typing a letter of key k makes no class of the key.
    explicit PadKeyCodes(const std::array<icu::UnicodeString, kKeys>& elements);

    const std::array<icu::UnicodeString, kKeys>& elements() const { return keyElements; }
    bool usable(int key) const { return key >= 0 && key < kKeys && keyUsable[key]; }
    // What key's element matches, ignoring case, as ICU compiles it.
    const icu::UnicodeSet& keySet(int key) const { return keySets[key]; }

    uint8_t code(char16_t unit) const { return codes[unit]; }
    // Every character is in at most one usable key's class: its code is then
    // the key plus one, and a key sequence is a byte string.
    bool oneKeyPerCode() const { return singleKeys; }
    // Whether a character of `code` is in key's class.
    bool codeHasKey(uint8_t code, int key) const { return (keysOfCode[code] >> key) & 1; }

private:
    std::array<icu::UnicodeString, kKeys> keyElements;
    std::array<icu::UnicodeSet, kKeys> keySets;
    std::array<bool, kKeys> keyUsable {};
    std::vector<uint8_t> codes;          // per UTF-16 unit
    std::vector<uint16_t> keysOfCode;    // key bits per code
    bool singleKeys = true;
};
