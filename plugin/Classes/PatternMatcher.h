#pragma once
// The keypad search pattern, run over every name of the address book.
//
// The answers are always ICU's case-insensitive regular-expression answers.
// A pattern that is a plain sequence of single-character elements (bracketed
// classes and escaped or bare literals, the shapes the pattern builder makes)
// is scanned with one frozen set per element, closed under case as ICU closes
// it; everything else runs on one ICU matcher, compiled once and reused.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/regex.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

class PatternMatcher {
public:
    // Null when ICU itself rejects the pattern.
    [[nodiscard]] static std::unique_ptr<PatternMatcher> compile(const icu::UnicodeString& pattern);

    // Leftmost match at or after `from` (UTF-16 index); [start, end) in UTF-16
    // units; exactly ICU's answer. `start` and `end` are untouched without a match.
    [[nodiscard]] bool find(const icu::UnicodeString& text, int32_t from, int32_t& start, int32_t& end);
    // The same over UTF-16 text that is not held in a UnicodeString.
    [[nodiscard]] bool find(const char16_t* text, int32_t length, int32_t from, int32_t& start, int32_t& end);
    [[nodiscard]] bool matches(const icu::UnicodeString& text)
    {
        int32_t s, e;
        return find(text, 0, s, e);
    }

    // True when the pattern runs on the set scan rather than on ICU's matcher.
    bool usesFastPath() const { return fast; }
    // On the set scan: the set of every element, in order.
    const std::vector<icu::UnicodeSet>& sequenceSets() const { return sequence; }

private:
    explicit PatternMatcher(std::unique_ptr<icu::RegexMatcher> matcher);

    bool findInSequence(const char16_t* text, int32_t length, int32_t from, int32_t& start, int32_t& end) const;

    std::unique_ptr<icu::RegexMatcher> matcher;
    // One frozen set per element: the code points that element matches.
    std::vector<icu::UnicodeSet> sequence;
    // The first element's BMP code points (surrogates included) as bits: every
    // start is tested against it, so it is read without a call.
    std::array<uint64_t, 0x10000 / 64> firstBmp {};
    bool fast = false;
};
