/*
 * Puts the same pattern, text and start index to PatternMatcher and to ICU's case-insensitive
 * RegexMatcher and expects one answer from both. icuFind and patternFind reduce either engine's
 * result to a Match, so the tests compare plain values. A hand-written table fixes expected spans
 * and the path PatternMatcher has to take, and a generated corpus then repeats the comparison on a
 * large scale. ICU is the reference: where the two differ on the corpus, the search goes on from
 * ICU's answer.
 */
#include "PatternMatcher.h"
#include "GeneratedNames.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

using generated::Corpus;
using generated::makeCorpus;
using generated::Random;

// Turns UTF-8 into UTF-16, so the indexes in these tests count UTF-16 units: in "a𐐨b" the letter b
// is at 3, not at 2.
icu::UnicodeString u(const char* utf8)
{
    return icu::UnicodeString::fromUTF8(utf8);
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// A half-open span in UTF-16 units. A miss keeps both indexes at -1, so two misses compare equal
// under the member-wise ==.
struct Match {
    bool found = false;
    int32_t start = -1;
    int32_t end = -1;

    bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Match& match)
{
    if (!match.found)
        return out << "no match";
    return out << "[" << match.start << ", " << match.end << ")";
}

std::unique_ptr<icu::RegexMatcher> icuMatcher(const icu::UnicodeString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_CASE_INSENSITIVE, status);
    // The move has to be written out: a local inside a conditional expression is not moved by
    // itself, and a unique_ptr cannot be copied. A pattern that ICU rejects comes out as null.
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

Match icuFind(icu::RegexMatcher& matcher, const icu::UnicodeString& text, int32_t from)
{
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to the text and no copy, so the span is read before this
    // function returns; callers pass temporaries.
    matcher.reset(text);
    Match match;
    // A start index past the end is an error to ICU rather than a plain miss; both come out as the
    // default Match.
    if (matcher.find(from, status) && U_SUCCESS(status)) {
        match.found = true;
        match.start = matcher.start(status);
        match.end = matcher.end(status);
    }
    return match;
}

Match patternFind(PatternMatcher& matcher, const icu::UnicodeString& text, int32_t from)
{
    Match match;
    match.found = matcher.find(text, from, match.start, match.end);
    // The indexes go back to -1 on a miss, whatever find left in them, since == compares them too.
    if (!match.found)
        match = Match();
    // The raw-buffer form must give the same answer.
    Match raw;
    raw.found = matcher.find(text.getBuffer(), text.length(), from, raw.start, raw.end);
    if (!raw.found)
        raw = Match();
    EXPECT_TRUE(raw.found == match.found && raw.start == match.start && raw.end == match.end);
    return match;
}

TEST(PatternMatcher, PatternsIcuRejectsGiveNull)
{
    for (const char* pattern : { "[a", "[]", "a)", "(a", "*", "[a]{", "\\", "[z-a]", "(?<x", "[[:nope:]]" }) {
        SCOPED_TRACE(pattern);
        // Guards the premise: a pattern that ICU took would make the null expected from
        // PatternMatcher meaningless.
        EXPECT_EQ(icuMatcher(u(pattern)), nullptr) << "ICU accepts it after all";
        EXPECT_EQ(PatternMatcher::compile(u(pattern)), nullptr);
    }
}

// Each row shows a rule that the set scan has to follow to give ICU's answer,
// or a pattern that has to stay on ICU's matcher.
TEST(PatternMatcher, HandPickedCasesAgreeWithIcu)
{
    // The text in why goes into the failure trace, expected is required of both engines, and fast
    // is what usesFastPath has to return for the pattern.
    struct Case {
        const char* why;
        const char* pattern;
        const char* text;
        int32_t from;
        Match expected;
        bool fast;
    };
    // In STRASSE the last SS stands at 4 and 5, so the bare ß gives [4, 6). In a𐐨b the Deseret
    // letter is a surrogate pair at 1 and 2 and gives [1, 3).
    const Case cases[] = {
        { "a class of sigma holds the final form", "[σ]", "Νίκος", 0, { true, 4, 5 }, true },
        { "a class of the final form holds capital sigma", "[ς]", "ΟΔΥΣΣΕΑΣ", 0, { true, 3, 4 }, true },
        { "i is not a case form of dotted capital I", "[i]", "İıi", 0, { true, 2, 3 }, true },
        { "dotless i matches only itself", "[ı]", "Iiı", 0, { true, 2, 3 }, true },
        { "capital I matches neither Turkish form", "[I]", "ıİi", 0, { true, 2, 3 }, true },
        { "a class of dotted capital I alone folds to i and a dot", "[İ]", "xi\u0307", 0, { true, 1, 3 }, false },
        { "the Kelvin sign is a k", "[k]", "\u212A", 0, { true, 0, 1 }, true },
        { "long s is an s", "[s]", "ſ", 0, { true, 0, 1 }, true },
        { "classes never match a piece of ß", "[s][s]", "ß", 0, {}, true },
        { "a class of ß holds capital ß but not ss", "[ß]", "Strasse ẞ", 0, { true, 8, 9 }, true },
        { "a bare ß is folded to ss", "ß", "STRASSE", 0, { true, 4, 6 }, false },
        { "a class of ŉ alone is the literal ʼn", "[ŉ]", "ʼN", 0, { true, 0, 2 }, false },
        { "Hebrew final letters are not case forms", "[כ]", "ךכ", 0, { true, 1, 2 }, true },
        { "caseless classes in a row", "[ש][ם]", "משה שם", 0, { true, 4, 6 }, true },
        { "Deseret has case outside the BMP", "[𐐀]", "a𐐨b", 0, { true, 1, 3 }, true },
        { "an emoji takes two units", "[a][b]", "😀ab", 0, { true, 2, 4 }, true },
        { "an escaped emoji in a class", "[\\😀]", "x😀", 0, { true, 1, 3 }, true },
        { "escaped class specials", "[\\-\\]\\\\]", "a\\b", 0, { true, 1, 2 }, true },
        { "escaped caret and ampersand", "[\\^][\\&]", "a^&", 0, { true, 1, 3 }, true },
        { "an escaped space", "\\ ", "Anna Maria", 0, { true, 4, 5 }, true },
        { "a bare escaped star", "\\*", "a+b*", 0, { true, 3, 4 }, true },
        { "escaped literals in a row", "\\*\\+", "*a*+", 0, { true, 2, 4 }, true },
        { "an unescaped space in a class is a letter", "[ x]", "ab c", 0, { true, 2, 3 }, true },
        { "a bare s between classes matches long s", "[a]s[b]", "aſb", 0, { true, 0, 3 }, true },
        { "bare letters in a row are one folded string", "ss", "ß", 0, { true, 0, 1 }, false },
        { "search from a later index", "[a]", "Anna", 1, { true, 3, 4 }, true },
        { "from past the end finds nothing", "[a]", "a", 2, {}, true },
        { "the empty pattern matches at from", "", "abc", 1, { true, 1, 1 }, true },
        { "a quantifier stays on ICU", "[a]+", "baaa", 0, { true, 1, 4 }, false },
        { "a range stays on ICU", "[a-c]", "xB", 0, { true, 1, 2 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.pattern + " in " + c.text);
        std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(u(c.pattern));
        ASSERT_NE(matcher, nullptr);
        EXPECT_EQ(matcher->usesFastPath(), c.fast);
        std::unique_ptr<icu::RegexMatcher> icu = icuMatcher(u(c.pattern));
        ASSERT_NE(icu, nullptr);
        // ICU is held to the table first, which tells a wrong expectation from a matcher that
        // differs from ICU.
        EXPECT_EQ(icuFind(*icu, u(c.text), c.from), c.expected) << "ICU's own answer";
        EXPECT_EQ(patternFind(*matcher, u(c.text), c.from), c.expected);
    }
}

TEST(PatternMatcher, MatchesIsFindFromTheStart)
{
    std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(u("[j][m]"));
    ASSERT_NE(matcher, nullptr);
    // In Ajmal the pair jm starts at index 1, so matches means that the text contains the pattern,
    // not that the pattern covers it.
    EXPECT_TRUE(matcher->matches(u("Ajmal")));
    // Both letters occur here, but the classes have to match neighbouring letters, and j is
    // followed by a.
    EXPECT_FALSE(matcher->matches(u("Jan Martin")));
    EXPECT_FALSE(matcher->matches(u("")));
}

// Adds the UTF-16 units in hex, since combining marks, surrogate halves and look-alike letters are
// hard to tell apart in the printed string.
std::string describe(const icu::UnicodeString& text)
{
    std::string result = "\"" + utf8(text) + "\" (";
    // The longest piece is a space, four hex digits and the terminator, 6 bytes, as a unit is at
    // most FFFF.
    char unit[8];
    for (int32_t i = 0; i < text.length(); ++i) {
        snprintf(unit, sizeof unit, i ? " %04X" : "%04X", text.charAt(i));
        result += unit;
    }
    return result + ")";
}

// Every pattern against every name, from the start, along the marking loop
// (each next search from the end of the previous match) and from one more
// index, which may fall inside a surrogate pair or past the end.
TEST(PatternMatcher, AgreesWithIcuOnGeneratedNamesAndPatterns)
{
    const Corpus corpus = makeCorpus(20240611, 20000, 300);
    Random random(7);
    int fastPatterns = 0, fallbackPatterns = 0, fastMatches = 0, fallbackMatches = 0, failures = 0;
    for (const icu::UnicodeString& pattern : corpus.patterns) {
        std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(pattern);
        std::unique_ptr<icu::RegexMatcher> icu = icuMatcher(pattern);
        ASSERT_NE(icu, nullptr) << describe(pattern);
        ASSERT_NE(matcher, nullptr) << describe(pattern);
        (matcher->usesFastPath() ? fastPatterns : fallbackPatterns)++;
        for (const icu::UnicodeString& name : corpus.names) {
            // Searches with both engines from one index. Because of the &&, failures goes up only
            // on a difference, and the first 20 are reported.
            auto check = [&](int32_t from) {
                const Match expected = icuFind(*icu, name, from);
                const Match actual = patternFind(*matcher, name, from);
                if (actual != expected && ++failures <= 20) {
                    ADD_FAILURE() << "pattern " << describe(pattern) << " name " << describe(name) << " from " << from
                                  << ": ICU " << expected << ", matcher " << actual
                                  << (matcher->usesFastPath() ? " (fast)" : "");
                }
                // Returning ICU's answer keeps the marking loop on ICU's course even after a
                // difference.
                return expected;
            };
            Match match = check(0);
            if (match.found)
                (matcher->usesFastPath() ? fastMatches : fallbackMatches)++;
            // The limit of four also ends the loop on an empty match, whose end equals its start
            // and which would be found at the same index again.
            for (int step = 0; match.found && step < 4; ++step)
                match = check(match.end);
            // For a name of 4 units the bound is 6, which leaves room for index 5, one past the
            // end.
            check(static_cast<int32_t>(random.below(static_cast<uint32_t>(name.length()) + 2)));
            // FAIL returns without a value, so it stands here and not in the lambda, which has to
            // return a Match.
            if (failures > 20)
                FAIL() << "too many differences";
        }
    }
    // The corpus has to reach both paths and find something on both.
    EXPECT_GT(fastPatterns, fallbackPatterns * 4);
    // The floors keep the test from passing on a corpus that hardly exercises a path. The match
    // counts take one hit per pattern and name, from the search at 0.
    EXPECT_GT(fallbackPatterns, 10);
    EXPECT_GT(fastMatches, 10000);
    EXPECT_GT(fallbackMatches, 100);
}

}  // namespace
