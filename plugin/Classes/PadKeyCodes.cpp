/*
 * Turns the one-press class of each key into a table of one byte per UTF-16 unit, all within the
 * constructor. PatternMatcher compiles each element, and the resulting sets are gathered as a mask
 * of key bits per unit. The masks are then numbered as codes, directly by key when no unit has two
 * keys, otherwise in order of first appearance.
 */
#include "PadKeyCodes.h"

#include <map>

#include "PatternMatcher.h"

PadKeyCodes::PadKeyCodes(const std::array<icu::UnicodeString, kKeys>& elements)
    : keyElements(elements), codes(0x10000, kNoKey), keysOfCode(1, 0) {
    std::vector<uint16_t> keysOf(0x10000, 0);
    for (int key = 0; key < kKeys; ++key) {
        if (elements[key].isEmpty())
            continue;
        std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(elements[key]);
        // A skipped key adds no bits, so its characters can still get codes from other keys.
        if (!matcher || !matcher->usesFastPath() || matcher->sequenceSets().size() != 1)
            continue;
        const icu::UnicodeSet& set = matcher->sequenceSets().front();
        // Surrogates and supplementary characters take two units or none:
        // such a key stays with the matcher.
        if (set.isEmpty() || !set.containsNone(0xD800, 0xDFFF) || !set.containsNone(0x10000, 0x10FFFF))
            continue;
        keySets[key] = set;
        keyUsable[key] = true;
        for (int32_t range = 0; range < set.getRangeCount(); ++range)
            for (UChar32 c = set.getRangeStart(range); c <= set.getRangeEnd(range); ++c)
                keysOf[c] |= static_cast<uint16_t>(1u << key);
    }
    // One code per distinct set of keys; with one key each, the key plus one.
    std::map<uint16_t, uint8_t> codeOfKeys;
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint16_t keys = keysOf[c];
        // Clearing the lowest set bit leaves something only when two keys share the unit: 0b0110 &
        // 0b0101 is 0b0100.
        if (keys && (keys & (keys - 1)))
            singleKeys = false;
    }
    if (singleKeys) {
        keysOfCode.assign(kKeys + 1, 0);
        for (int key = 0; key < kKeys; ++key)
            keysOfCode[key + 1] = static_cast<uint16_t>(1u << key);
        // Mask 0b1000 has three trailing zeros and gives code 4, key 3 plus one. Zero masks are
        // skipped because __builtin_ctz is undefined for 0.
        for (uint32_t c = 0; c < 0x10000; ++c)
            if (keysOf[c])
                codes[c] = static_cast<uint8_t>(__builtin_ctz(keysOf[c]) + 1);
        return;
    }
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint16_t keys = keysOf[c];
        if (!keys)
            continue;
        // The size before the push is the new mask's index; entry 0 is already kNoKey, so codes
        // start at 1.
        auto [it, added] = codeOfKeys.emplace(keys, static_cast<uint8_t>(keysOfCode.size()));
        if (added) {
            if (keysOfCode.size() > 0xFF) {
                // More key combinations than a byte holds: no key is usable.
                keyUsable.fill(false);
                codes.assign(0x10000, kNoKey);
                keysOfCode.assign(1, 0);
                return;
            }
            keysOfCode.push_back(keys);
        }
        codes[c] = it->second;
    }
}
