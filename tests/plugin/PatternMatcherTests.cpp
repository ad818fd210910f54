#include "PatternMatcher.h"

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
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

Match icuFind(icu::RegexMatcher& matcher, const icu::UnicodeString& text, int32_t from)
{
    UErrorCode status = U_ZERO_ERROR;
    matcher.reset(text);
    Match match;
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
        EXPECT_EQ(icuMatcher(u(pattern)), nullptr) << "ICU accepts it after all";
        EXPECT_EQ(PatternMatcher::compile(u(pattern)), nullptr);
    }
}

// Each row shows a rule that the set scan has to follow to give ICU's answer,
// or a pattern that has to stay on ICU's matcher.
TEST(PatternMatcher, HandPickedCasesAgreeWithIcu)
{
    struct Case {
        const char* why;
        const char* pattern;
        const char* text;
        int32_t from;
        Match expected;
        bool fast;
    };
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
        EXPECT_EQ(icuFind(*icu, u(c.text), c.from), c.expected) << "ICU's own answer";
        EXPECT_EQ(patternFind(*matcher, u(c.text), c.from), c.expected);
    }
}

TEST(PatternMatcher, MatchesIsFindFromTheStart)
{
    std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(u("[j][m]"));
    ASSERT_NE(matcher, nullptr);
    EXPECT_TRUE(matcher->matches(u("Ajmal")));
    EXPECT_FALSE(matcher->matches(u("Jan Martin")));
    EXPECT_FALSE(matcher->matches(u("")));
}

// A small seeded generator, the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed)
        : state(seed)
    {
    }
    uint32_t below(uint32_t bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>((state >> 33) % bound);
    }
    bool chance(uint32_t percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(static_cast<uint32_t>(items.size()))]; }

private:
    uint64_t state;
};

// The letters names are made of, one list per script.
std::vector<icu::UnicodeString> letters(const char* utf8Letters)
{
    std::vector<icu::UnicodeString> result;
    icu::UnicodeString all = u(utf8Letters);
    for (int32_t index = 0; index < all.length();) {
        UChar32 c = all.char32At(index);
        index += U16_LENGTH(c);
        result.emplace_back(c);
    }
    return result;
}

struct Corpus {
    std::vector<std::vector<icu::UnicodeString>> scripts;
    std::vector<icu::UnicodeString> punctuation;
    std::vector<icu::UnicodeString> names;
    std::vector<icu::UnicodeString> patterns;
};

icu::UnicodeString randomCase(Random& random, const icu::UnicodeString& letter)
{
    icu::UnicodeString result(letter);
    if (random.chance(30))
        result.toUpper();
    else if (random.chance(30))
        result.toLower();
    return result;
}

icu::UnicodeString makeName(Random& random, const Corpus& corpus)
{
    icu::UnicodeString name;
    const uint32_t words = 1 + random.below(3);
    for (uint32_t word = 0; word < words; ++word) {
        if (word > 0)
            name.append(random.chance(80) ? icu::UnicodeString(u" ") : random.pick(corpus.punctuation));
        const std::vector<icu::UnicodeString>& script = random.pick(corpus.scripts);
        const uint32_t length = 1 + random.below(8);
        for (uint32_t i = 0; i < length; ++i) {
            icu::UnicodeString letter = random.pick(script);
            name.append(i == 0 && random.chance(50) ? icu::UnicodeString(letter).toUpper() : randomCase(random, letter));
        }
    }
    return name;
}

// A letter the way the pattern builder writes it into a class: a backslash
// before anything that is not a letter or digit, or before everything but
// ASCII letters and digits.
icu::UnicodeString classLetter(UChar32 c, bool escapeAll)
{
    const bool asciiLetterOrDigit = c < 0x80 && u_isalnum(c);
    icu::UnicodeString result;
    if (!asciiLetterOrDigit && (escapeAll || !u_isalnum(c)))
        result.append(u'\\');
    return result.append(c);
}

icu::UnicodeString makeClass(Random& random, const Corpus& corpus, UChar32 typed, bool escapeAll)
{
    icu::UnicodeString letterSet(typed);
    const std::vector<icu::UnicodeString>& script = random.pick(corpus.scripts);
    for (uint32_t extra = random.below(4); extra > 0; --extra)
        letterSet.append(randomCase(random, random.pick(script)));
    if (random.chance(20))
        letterSet.append(static_cast<UChar32>(u'0' + random.below(10)));
    icu::UnicodeString result(u"[");
    for (int32_t index = 0; index < letterSet.length();) {
        UChar32 c = letterSet.char32At(index);
        index += U16_LENGTH(c);
        result.append(classLetter(c, escapeAll));
    }
    return result.append(u']');
}

icu::UnicodeString makePattern(Random& random, const Corpus& corpus)
{
    static const std::vector<icu::UnicodeString> escapedClasses
        = { u"[\\-]", u"[\\]]", u"[\\\\]", u"[\\^]", u"[\\&]", u"[\\[]", u"[\\ ]", u"[\\-\\]a]" };
    static const std::vector<icu::UnicodeString> escapedLiterals = { u"\\*", u"\\+", u"\\.", u"\\ ", u"\\-", u"\\'" };
    // Bare letters of multi-tap mode; some fold to several characters or may
    // join their neighbours into a folded string, and must stay on ICU.
    static const std::vector<icu::UnicodeString> bareLetters
        = { u"ß", u"ŉ", u"İ", u"ǰ", u"s", u"k", u"ς", u"a", u"א", u"ı", u"ʼ", u"ẞ", u"n" };

    // Half of the patterns follow a stretch of a name, so that longer ones match too.
    const icu::UnicodeString& source = random.pick(corpus.names);
    int32_t sourceIndex = random.chance(50) ? static_cast<int32_t>(random.below(source.length())) : -1;
    const bool escapeAll = random.chance(30);
    icu::UnicodeString pattern;
    for (uint32_t elements = 1 + random.below(6); elements > 0; --elements) {
        UChar32 typed;
        if (sourceIndex >= 0 && sourceIndex < source.length()) {
            typed = source.char32At(sourceIndex);
            sourceIndex += U16_LENGTH(typed);
        } else {
            typed = random.pick(random.pick(corpus.scripts)).char32At(0);
        }
        const uint32_t shape = random.below(100);
        if (shape < 8)
            pattern.append(random.pick(escapedClasses));
        else if (shape < 14)
            pattern.append(random.pick(escapedLiterals));
        else if (shape < 18)
            pattern.append(random.pick(bareLetters));
        else
            pattern.append(makeClass(random, corpus, typed, escapeAll));
    }
    return pattern;
}

Corpus makeCorpus(uint64_t seed, int names, int patterns)
{
    Corpus corpus;
    corpus.scripts = {
        letters("abcdefghijklmnopqrstuvwxyz"),
        letters("àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćčďđēėęěğģīįķłńņňōőœřśşšţťūůűųźżž"),
        letters("ßẞſ\u212Aŉǰǅǈªµﬀﬁﬅ"),
        letters("אבגדהוזחטיכךלמםנןסעפףצץקרשת"),
        letters("ابتثجحخدذرزسشصضطظعغفقكلمنهويءآأؤإئة"),
        letters("абвгдеёжзийклмнопрстуфхцчшщъыьэюяієїґ"),
        letters("αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΐΰϐϑϕϖϰϱϵι"),
        letters("IıİiĞğŞşiIi\u0307ı"),
        letters("𐐀𐐁𐐂𐐨𐐩𐐪😀🎉👍𞤀𞤢"),
        letters("0123456789ʼʾ\u0301\u0307"),
    };
    corpus.punctuation = letters("-.'*+&^[]\\(){}|?$#:");
    Random random(seed);
    for (int i = 0; i < names; ++i)
        corpus.names.push_back(makeName(random, corpus));
    // Texts that fold into pieces of other letters.
    for (const char* tricky : { "Strasse", "STRAẞE", "ʼn ŉ", "i\u0307 İ", "ǰ j\u030C", "ﬅ st ſt", "ΐ ι\u0308\u0301" })
        corpus.names.push_back(u(tricky));
    for (int i = 0; i < patterns; ++i)
        corpus.patterns.push_back(makePattern(random, corpus));
    return corpus;
}

std::string describe(const icu::UnicodeString& text)
{
    std::string result = "\"" + utf8(text) + "\" (";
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
            auto check = [&](int32_t from) {
                const Match expected = icuFind(*icu, name, from);
                const Match actual = patternFind(*matcher, name, from);
                if (actual != expected && ++failures <= 20) {
                    ADD_FAILURE() << "pattern " << describe(pattern) << " name " << describe(name) << " from " << from
                                  << ": ICU " << expected << ", matcher " << actual
                                  << (matcher->usesFastPath() ? " (fast)" : "");
                }
                return expected;
            };
            Match match = check(0);
            if (match.found)
                (matcher->usesFastPath() ? fastMatches : fallbackMatches)++;
            for (int step = 0; match.found && step < 4; ++step)
                match = check(match.end);
            check(static_cast<int32_t>(random.below(static_cast<uint32_t>(name.length()) + 2)));
            if (failures > 20)
                FAIL() << "too many differences";
        }
    }
    // The corpus has to reach both paths and find something on both.
    EXPECT_GT(fastPatterns, fallbackPatterns * 4);
    EXPECT_GT(fallbackPatterns, 10);
    EXPECT_GT(fastMatches, 10000);
    EXPECT_GT(fallbackMatches, 100);
}

}  // namespace
