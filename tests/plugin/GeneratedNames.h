#pragma once
// A generated corpus of names in many scripts (case pairs, letters that fold
// to several, supplementary characters, punctuation) and of patterns in the
// shapes the pattern builder writes, for the tests that hold the search's
// answers to ICU's.

#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace generated {

inline icu::UnicodeString utf16(const char* utf8)
{
    return icu::UnicodeString::fromUTF8(utf8);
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
inline std::vector<icu::UnicodeString> letters(const char* utf8Letters)
{
    std::vector<icu::UnicodeString> result;
    icu::UnicodeString all = utf16(utf8Letters);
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

inline icu::UnicodeString randomCase(Random& random, const icu::UnicodeString& letter)
{
    icu::UnicodeString result(letter);
    if (random.chance(30))
        result.toUpper();
    else if (random.chance(30))
        result.toLower();
    return result;
}

inline icu::UnicodeString makeName(Random& random, const Corpus& corpus)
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
inline icu::UnicodeString classLetter(UChar32 c, bool escapeAll)
{
    const bool asciiLetterOrDigit = c < 0x80 && u_isalnum(c);
    icu::UnicodeString result;
    if (!asciiLetterOrDigit && (escapeAll || !u_isalnum(c)))
        result.append(u'\\');
    return result.append(c);
}

inline icu::UnicodeString makeClass(Random& random, const Corpus& corpus, UChar32 typed, bool escapeAll)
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

inline icu::UnicodeString makePattern(Random& random, const Corpus& corpus)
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

inline Corpus makeCorpus(uint64_t seed, int names, int patterns)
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
        corpus.names.push_back(utf16(tricky));
    for (int i = 0; i < patterns; ++i)
        corpus.patterns.push_back(makePattern(random, corpus));
    return corpus;
}

}  // namespace generated
