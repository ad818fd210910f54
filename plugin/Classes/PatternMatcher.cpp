#include "PatternMatcher.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// Characters that ICU reads as syntax, outside and inside a class. Some of them
// are plain literals to ICU in some positions ("-" first in a class, "&" alone);
// they are kept out of the set scan anyway, which costs only speed.
constexpr std::u16string_view kSyntaxOutsideClass = u"\\.^$|?*+()[]{}#";
constexpr std::u16string_view kSyntaxInsideClass = u"\\[]^-&:${}";

bool isAsciiLetterOrDigit(UChar32 c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads one literal character at `index`: a plain character that is not syntax
// here, or a backslash and a character that is not an ASCII letter or digit
// ("\a", "\d", "\p", "\u" and their kind mean something else to ICU).
std::optional<UChar32> readLiteral(const icu::UnicodeString& pattern, int32_t& index, std::u16string_view syntax)
{
    UChar32 c = pattern.char32At(index);
    index += U16_LENGTH(c);
    if (U_IS_SURROGATE(c))
        return std::nullopt;
    if (c != u'\\') {
        const bool isSyntax = c <= 0xFFFF && syntax.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
        return isSyntax ? std::nullopt : std::optional<UChar32>(c);
    }
    if (index >= pattern.length())
        return std::nullopt;
    c = pattern.char32At(index);
    index += U16_LENGTH(c);
    if (U_IS_SURROGATE(c) || isAsciiLetterOrDigit(c))
        return std::nullopt;
    return c;
}

// One element of the pattern as written.
struct WrittenElement {
    icu::UnicodeSet letters;  // the class's code points, or the one literal
    bool isClass = false;
};

// Splits the pattern into single-character elements; nothing when the pattern
// holds anything else (quantifiers, groups, alternation, ranges, properties).
std::optional<std::vector<WrittenElement>> readElements(const icu::UnicodeString& pattern)
{
    std::vector<WrittenElement> elements;
    int32_t index = 0;
    const int32_t length = pattern.length();
    while (index < length) {
        WrittenElement element;
        if (pattern.charAt(index) != u'[') {
            std::optional<UChar32> c = readLiteral(pattern, index, kSyntaxOutsideClass);
            if (!c)
                return std::nullopt;
            element.letters.add(*c);
        } else {
            element.isClass = true;
            ++index;
            while (index < length && pattern.charAt(index) != u']') {
                std::optional<UChar32> c = readLiteral(pattern, index, kSyntaxInsideClass);
                if (!c)
                    return std::nullopt;
                element.letters.add(*c);
            }
            if (index >= length || element.letters.isEmpty())
                return std::nullopt;
            ++index;
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

// Every code point that is part of a case folding of two or more code points
// ("ß" folds to "ss", "ŉ" to "ʼn"). ICU matches a literal string by folding the
// text, so such a letter may match a piece of another character.
const icu::UnicodeSet& multiFoldParts()
{
    static const icu::UnicodeSet parts = [] {
        // Every character whose folding differs from itself is case-sensitive.
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet caseSensitive;
        caseSensitive.applyIntPropertyValue(UCHAR_CASE_SENSITIVE, 1, status);
        icu::UnicodeSet result;
        for (int32_t range = 0; range < caseSensitive.getRangeCount(); ++range) {
            for (UChar32 c = caseSensitive.getRangeStart(range); c <= caseSensitive.getRangeEnd(range); ++c) {
                icu::UnicodeString folded(c);
                folded.foldCase();
                if (folded.countChar32() > 1)
                    result.addAll(folded);
            }
        }
        result.freeze();
        return result;
    }();
    return parts;
}

// What ICU matches for a literal that folds to the single code point `folded`:
// every character whose simple case folding is `folded`, or `folded` alone when
// it has no case. For code points outside multiFoldParts() this is also what a
// literal string matches at that place, so runs of such literals scan alike.
icu::UnicodeSet literalSet(UChar32 folded)
{
    icu::UnicodeSet set(folded, folded);
    if (!u_hasBinaryProperty(folded, UCHAR_CASE_SENSITIVE))
        return set;
    icu::UnicodeSet closure(set);
    closure.closeOver(USET_CASE_INSENSITIVE);
    closure.removeAllStrings();
    for (int32_t range = 0; range < closure.getRangeCount(); ++range) {
        for (UChar32 c = closure.getRangeStart(range); c <= closure.getRangeEnd(range); ++c) {
            if (static_cast<UChar32>(u_foldCase(c, U_FOLD_CASE_DEFAULT)) == folded)
                set.add(c);
        }
    }
    return set;
}

// Appends the sets of a run of adjacent literals. ICU folds the run as one
// string; false when that string could match across character boundaries.
bool appendLiteralRun(const icu::UnicodeString& run, std::vector<icu::UnicodeSet>& sequence)
{
    icu::UnicodeString folded(run);
    folded.foldCase();
    const bool single = run.countChar32() == 1 && folded.countChar32() == 1;
    for (int32_t index = 0; index < folded.length();) {
        UChar32 c = folded.char32At(index);
        index += U16_LENGTH(c);
        if (!single && multiFoldParts().contains(c))
            return false;
        sequence.push_back(literalSet(c));
    }
    return true;
}

// The sets the elements match, as ICU compiles them in case-insensitive mode;
// nothing when ICU's matching is not a plain sequence of sets.
std::optional<std::vector<icu::UnicodeSet>> compileSequence(const icu::UnicodeString& pattern)
{
    std::optional<std::vector<WrittenElement>> elements = readElements(pattern);
    if (!elements)
        return std::nullopt;
    std::vector<icu::UnicodeSet> sequence;
    icu::UnicodeString run;
    for (const WrittenElement& element : *elements) {
        if (element.isClass) {
            // ICU closes a class over case and drops the strings this adds; a
            // class left with one code point is compiled as a literal.
            icu::UnicodeSet closed(element.letters);
            closed.closeOver(USET_CASE_INSENSITIVE);
            closed.removeAllStrings();
            if (closed.size() > 1) {
                if (!appendLiteralRun(run, sequence))
                    return std::nullopt;
                run.remove();
                sequence.push_back(closed);
                continue;
            }
            run.append(closed.charAt(0));
        } else {
            run.append(element.letters.charAt(0));
        }
    }
    if (!appendLiteralRun(run, sequence))
        return std::nullopt;
    return sequence;
}

}  // namespace

std::unique_ptr<PatternMatcher> PatternMatcher::compile(const icu::UnicodeString& pattern)
{
    if (pattern.isBogus())
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<PatternMatcher> result(new PatternMatcher(std::move(matcher)));
    if (std::optional<std::vector<icu::UnicodeSet>> sequence = compileSequence(pattern)) {
        result->sequence = std::move(*sequence);
        for (icu::UnicodeSet& set : result->sequence)
            set.freeze();
        if (!result->sequence.empty()) {
            const icu::UnicodeSet& first = result->sequence.front();
            for (int32_t range = 0; range < first.getRangeCount() && first.getRangeStart(range) <= 0xFFFF; ++range) {
                for (UChar32 c = first.getRangeStart(range); c <= std::min<UChar32>(first.getRangeEnd(range), 0xFFFF); ++c)
                    result->firstBmp[c >> 6] |= uint64_t(1) << (c & 63);
            }
        }
        result->fast = true;
    }
    return result;
}

PatternMatcher::PatternMatcher(std::unique_ptr<icu::RegexMatcher> matcher)
    : matcher(std::move(matcher))
{
}

bool PatternMatcher::find(const icu::UnicodeString& text, int32_t from, int32_t& start, int32_t& end)
{
    if (fast) {
        const int32_t length = text.length();
        if (from < 0 || from > length)
            return false;
        return findInSequence(text.getBuffer(), length, from, start, end);
    }
    UErrorCode status = U_ZERO_ERROR;
    matcher->reset(text);
    if (!matcher->find(from, status) || U_FAILURE(status))
        return false;
    const int32_t matchStart = matcher->start(status);
    const int32_t matchEnd = matcher->end(status);
    if (U_FAILURE(status))
        return false;
    start = matchStart;
    end = matchEnd;
    return true;
}

bool PatternMatcher::find(const char16_t* text, int32_t length, int32_t from, int32_t& start, int32_t& end)
{
    if (fast) {
        if (from < 0 || from > length)
            return false;
        return findInSequence(text, length, from, start, end);
    }
    // A read-only alias: ICU reads the characters where they are.
    const icu::UnicodeString alias(false, text, length);
    return find(alias, from, start, end);
}

bool PatternMatcher::findInSequence(const char16_t* text, int32_t length, int32_t from, int32_t& start, int32_t& end) const
{
    if (sequence.empty()) {
        start = end = from;
        return true;
    }
    // Like ICU, try each start in turn, one code point further each time; a
    // start inside a surrogate pair reads the trail unit as a code point.
    const icu::UnicodeSet& first = sequence.front();
    for (int32_t candidate = from; candidate < length;) {
        int32_t index = candidate;
        UChar32 c;
        U16_NEXT(text, index, length, c);
        const bool starts = c <= 0xFFFF ? (firstBmp[c >> 6] >> (c & 63)) & 1 : first.contains(c);
        if (starts) {
            const int32_t next = index;
            size_t element = 1;
            for (; element < sequence.size() && index < length; ++element) {
                U16_NEXT(text, index, length, c);
                if (!sequence[element].contains(c))
                    break;
            }
            if (element == sequence.size()) {
                start = candidate;
                end = index;
                return true;
            }
            index = next;
        }
        candidate = index;
    }
    return false;
}
