// The ranking over key codes (one-press patterns) and over the matcher, held
// to a ranking made with ICU's regular expressions directly: every installed
// keypad language as the default pad, both search modes, with and without the
// digits, over the generated names and names made of the pad's own letters.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/regex.h>

#include "GeneratedNames.h"
#include "RegexEscape.h"
#include "SearchViewFixture.h"

namespace {

using generated::Random;

// A pattern that does not compile gives null. icuRanking then treats it like an empty pattern and
// counts every name as found at position 0.
std::unique_ptr<icu::RegexMatcher> icuMatcher(const UnicodeString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_CASE_INSENSITIVE, status);
    // The move has to be written out: inside a conditional expression the local is not moved
    // implicitly, and a unique_ptr cannot be copied.
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// Gives the UTF-16 offset of the first match, or -1 when nothing is found or ICU reports an error.
// With the pattern "[abc]" the text "xxb" gives 2. The ranking needs just three cases of it: below
// 0, exactly 0, and above 0.
int32_t icuStart(icu::RegexMatcher& matcher, const UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    matcher.reset(text);
    if (!matcher.find(0, status) || U_FAILURE(status))
        return -1;
    return matcher.start(status);
}

// Asks whether the first character of the text lies in the class. The character is taken as a
// whole code point, one or two UTF-16 units long, so a surrogate pair is not cut in half. An empty
// text has no first character and gives false.
bool icuFirstIn(icu::RegexMatcher& firstClass, const UnicodeString& text) {
    if (text.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    firstClass.reset(text.tempSubString(0, U16_LENGTH(text.char32At(0))));
    return firstClass.matches(status) && U_SUCCESS(status);
}

// The five result groups as the ranking defines them, found with ICU.
std::vector<PersonInfo*> icuRanking(const PersonList::Snapshot& entries, const UnicodeString& pattern,
                                    const UnicodeString& firstClass) {
    // An empty pattern gets no matcher, and m below is then 0 for each name: nothing is filtered
    // out, and the entries are divided by history and first letter alone.
    std::unique_ptr<icu::RegexMatcher> matcher = pattern.isEmpty() ? nullptr : icuMatcher(pattern);
    std::unique_ptr<icu::RegexMatcher> first = icuMatcher(firstClass);
    std::vector<PersonInfo*> groups[5];
    // The enumerators index groups, and the groups are joined in index order at the end. Their
    // order here is therefore the ranking itself: recent calls first, names outside the
    // first-letter class last.
    enum { kFlagged, kPrefix, kInner, kForeignPrefix, kForeignInner };
    for (const Ref<PersonInfo>& entry : entries) {
        const UnicodeString& name = entry->fullName();
        // An entry without a number or without a name is left out before the company is looked at,
        // so a matching company cannot bring it back.
        if (entry->phoneNumber().empty() || name.isEmpty())
            continue;
        int32_t m = matcher ? icuStart(*matcher, name) : 0;
        const UnicodeString& company = entry->organization();
        // The company is tried only after the name has failed. Since m is 0 without a matcher, a
        // negative m also means that matcher is not null here.
        if (m < 0 && !company.isEmpty()) {
            m = icuStart(*matcher, company);
            // A company matching at its start is ranked by the company's own first letter and
            // skips the history check, so even a recent call lands in a prefix group. A match
            // further inside falls through with m above 0: for "b", the name "Zed" with the
            // company "Abc" gives m = 1, and the "Z" of the name then picks kInner or
            // kForeignInner.
            if (m == 0) {
                groups[icuFirstIn(*first, company) ? kPrefix : kForeignPrefix].push_back(entry.get());
                continue;
            }
        }
        if (m < 0)
            continue;
        // History outranks position and first letter, but only for entries found by name or inside
        // the company, because company prefixes have already left the loop.
        if (entry->inHistory()) {
            groups[kFlagged].push_back(entry.get());
            continue;
        }
        const bool f = icuFirstIn(*first, name);
        groups[m == 0 ? (f ? kPrefix : kForeignPrefix) : (f ? kInner : kForeignInner)].push_back(entry.get());
    }
    // Within a group the entries keep the order of the input. The tests compare whole sequences,
    // so the view's ranking has to be stable too.
    std::vector<PersonInfo*> all;
    for (const auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Runs the view's search and the ICU ranking on the same entries and pattern. A test loads
// settings, collects the pad's letters with keyLetters, builds entries and typed texts from them,
// and hands each text to rankTyped. The pattern returned there goes to icuRanking, so both sides
// rank by identical input and only the ranking is compared.
class OnePressSearchTest : public SearchViewTest {
protected:
    void SetUp() override {
        SearchViewTest::SetUp();
        namespace fs = std::filesystem;
        // The base SetUp has to come first, as root and view are used here. The folders above the
        // target are made beforehand because fs::copy does not create missing parents.
        fs::path pads = root.host(view->padsPath);
        fs::create_directories(pads.parent_path());
        fs::copy(fs::path(VELQO_DATA_DIR) / "pads", pads, fs::copy_options::recursive);
    }

    // The default languages installed: every pad file but the ending tables.
    static std::vector<std::string> installedPads() {
        std::vector<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(VELQO_DATA_DIR) / "pads")) {
            const std::string stem = file.path().stem().string();
            // The two-character stem is what separates the tables: "en" is kept, "enE" is not.
            if (file.path().extension() == ".plist" && stem.size() == 2)
                names.push_back(stem);
        }
        // Directory order is unspecified. The test seeds its generator and chooses the secondary
        // pad by position in this list, so sorting keeps runs repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The letters of keys 0 to 9 in slots 0 and 1.
    std::vector<UnicodeString> keyLetters() {
        // Slot 0 is the default pad and slot 1 its ending letters; a slot without a table adds
        // nothing. Keys that are blank after trimming are dropped, which guarantees pick() a
        // string with at least one character.
        std::vector<UnicodeString> letters;
        for (size_t slot = 0; slot < 2 && slot < view->padLetters.size(); ++slot)
            for (const UnicodeString& key : view->getPadDictNumValues(&view->padLetters[slot]).value_or(
                     std::vector<UnicodeString>()))
                if (!view->trim(key).isEmpty())
                    letters.push_back(view->trim(key));
        return letters;
    }

    // Chooses by code point: the random index is below countChar32, and moveIndex32 turns it into
    // a UTF-16 offset. A plain unit index could land in the middle of a surrogate pair. The string
    // must not be empty.
    static UnicodeString pick(Random& random, const UnicodeString& letters) {
        return UnicodeString(letters.char32At(letters.moveIndex32(0, static_cast<int32_t>(random.below(
                                                                          static_cast<uint32_t>(letters.countChar32()))))));
    }

    // A name of the pad's own letters, some upper case, some words apart.
    static UnicodeString padLetterName(Random& random, const std::vector<UnicodeString>& letters) {
        UnicodeString name;
        // Gives 2 to 11 letters. A space may follow each of them, the last one included, so
        // one-letter words and trailing spaces occur as well.
        for (uint32_t length = 2 + random.below(10); length > 0; --length) {
            UnicodeString letter = pick(random, random.pick(letters));
            name += random.chance(30) ? letter.toUpper() : letter;
            if (random.chance(12))
                name += u' ';
        }
        return name;
    }

    // A typed text: mostly the pad's letters, some digits, some letters of
    // other scripts.
    static UnicodeString typedText(Random& random, const std::vector<UnicodeString>& letters,
                                   const generated::Corpus& corpus) {
        UnicodeString text;
        for (uint32_t length = 1 + random.below(4); length > 0; --length) {
            // Of the values 0 to 99, the first 70 give a letter of the pad, the next 10 a digit
            // and the last 20 a character from a generated name.
            const uint32_t shape = random.below(100);
            if (shape < 70)
                text += pick(random, random.pick(letters));
            else if (shape < 80)
                text += static_cast<UChar>(u'0' + random.below(10));
            else
                text += pick(random, random.pick(corpus.names));
        }
        return text;
    }

    // What the view ranks in the list for a typed text, and the pattern it
    // built for the text.
    struct Ranked {
        UnicodeString pattern;
        // Empty optional and empty list differ: nullopt means the search delivered no result,
        // while an empty list means it ran and found nobody. The pointers are not owned and are
        // valid only while the caller's entries live.
        std::optional<std::vector<PersonInfo*>> entries;
    };
    Ranked rankTyped(const PersonList& list, const UnicodeString& text, const UnicodeString& firstClass) {
        // The text must be set before the pattern is built, because buildCurrentRegExSearchText
        // takes no argument and works from the view's state.
        view->searchText = text;
        Ranked ranked{view->buildCurrentRegExSearchText(), std::nullopt};
        if (std::optional<PersonList> found =
                view->searchPersonByRegexAndOrganizePrefixFirst(list, ranked.pattern, firstClass, true)) {
            ranked.entries.emplace();
            for (PersonInfo* entry : *found)
                ranked.entries->push_back(entry);
        }
        return ranked;
    }

    // The first-letter class the search view gives these letters.
    static UnicodeString firstClassOf(const std::vector<UnicodeString>& letters) {
        UnicodeString joined;
        for (const UnicodeString& key : letters)
            joined += key;
        // Escaping keeps letters such as "]" or "-" literal inside the brackets. The callers check
        // that there are letters first, since "[]" alone is not a valid pattern.
        return "[" + escapeForRegexClass(joined) + "]";
    }
};

TEST_F(OnePressSearchTest, RankingAgreesWithIcuForEveryPadModeAndDigits) {
    const generated::Corpus corpus = generated::makeCorpus(20240611, 600, 0);
    const std::vector<std::string> pads = installedPads();
    // With an empty list the loops below would not run and the test would pass without comparing
    // anything.
    ASSERT_GE(pads.size(), 10u);
    int failures = 0;
    for (size_t p = 0; p < pads.size(); ++p) {
        int keyCodeSearches = 0;
        for (bool onePress : {true, false}) {
            for (bool digits : {false, true}) {
                SCOPED_TRACE(pads[p] + (onePress ? " one-press" : " multi-tap") + (digits ? " with digits" : ""));
                // The secondary pad is the next one in the sorted list, and the modulo gives the
                // last pad the first one as its partner.
                view->settings = {{"DefaultPad", PlistValue(pads[p])},
                                  {"SecondaryPad", PlistValue(pads[(p + 1) % pads.size()])},
                                  {"SmartSearch", PlistValue(onePress)},
                                  {"IncludeNumbersInSearch", PlistValue(digits)}};
                view->loadSettings();
                const std::vector<UnicodeString> letters = keyLetters();
                ASSERT_FALSE(letters.empty());

                // The generated names and names of the pad's own letters, some
                // with a company, some recent calls.
                Random random(p * 4 + onePress * 2 + digits + 1);
                PersonList::Snapshot entries;
                auto add = [&](const UnicodeString& name) {
                    auto entry = make<PersonInfo>();
                    entry->setFullName(name);
                    // The size is the index of the entry being added, so entries 7, 57, 107 and so
                    // on have no number and must be missing from both rankings.
                    entry->setPhoneNumber(entries.size() % 50 == 7 ? "" : "555" + std::to_string(entries.size()));
                    if (random.chance(25))
                        entry->setOrganization(random.pick(corpus.names));
                    entry->setInHistory(random.chance(10));
                    entries.push_back(entry);
                };
                for (const UnicodeString& name : corpus.names)
                    add(name);
                for (int n = 0; n < 400; ++n)
                    add(padLetterName(random, letters));
                const PersonList list(entries);
                const UnicodeString firstClass = firstClassOf(letters);

                for (int t = 0; t < 14; ++t) {
                    const UnicodeString text = typedText(random, letters, corpus);
                    const Ranked ranked = rankTyped(list, text, firstClass);
                    ASSERT_TRUE(ranked.entries.has_value());
                    const UnicodeString& pattern = ranked.pattern;
                    // Pointers are compared, so two entries with equal names still count as
                    // different. The first ten differences are reported with their text and
                    // pattern; the eleventh raises failures to 11 without a report, and the check
                    // below ends the test.
                    if (*ranked.entries != icuRanking(entries, pattern, firstClass) && ++failures <= 10)
                        ADD_FAILURE() << "text \"" << utf8(text) << "\" pattern " << utf8(pattern)
                                      << (view->searchUsedKeyCodes() ? " (key codes)" : " (matcher)");
                    if (view->searchUsedKeyCodes()) {
                        EXPECT_TRUE(onePress);
                        ++keyCodeSearches;
                    }
                    if (failures > 10)
                        FAIL() << "too many differences";
                }
            }
        }
        // Typed letters of the pad's keys take the key-code path.
        EXPECT_GT(keyCodeSearches, 5) << pads[p];
    }
}

// A contact with several numbers has an entry per number, next to each other
// and sharing name and company; each entry keeps its own number and flags.
TEST_F(OnePressSearchTest, EntriesOfOneContactRankByTheirOwnNumberAndFlags) {
    const generated::Corpus corpus = generated::makeCorpus(20241217, 300, 0);
    int splitContacts = 0;
    for (const char* pads : {"en he", "ru en", "el de", "he ar"}) {
        // The pair is cut by position: two characters, a separator, two characters. "en he" gives
        // "en" and "he".
        const std::string defaultPad(pads, 2), secondaryPad(pads + 3, 2);
        for (bool onePress : {true, false}) {
            SCOPED_TRACE(std::string(pads) + (onePress ? " one-press" : " multi-tap"));
            view->settings = {{"DefaultPad", PlistValue(defaultPad)},
                              {"SecondaryPad", PlistValue(secondaryPad)},
                              {"SmartSearch", PlistValue(onePress)}};
            view->loadSettings();
            const std::vector<UnicodeString> letters = keyLetters();
            ASSERT_FALSE(letters.empty());

            Random random(static_cast<uint64_t>(pads[0]) * 2 + onePress);
            PersonList::Snapshot entries;
            // Name and company are drawn once per contact, number and history flag once per entry.
            // The one to three entries of a contact thus agree in the text searched but can differ
            // in whether they are listed and in which group.
            auto addContact = [&](const UnicodeString& name) {
                const UnicodeString company = random.chance(30) ? random.pick(corpus.names) : UnicodeString();
                for (uint32_t n = 1 + random.below(3); n > 0; --n) {
                    auto entry = make<PersonInfo>();
                    entry->setFullName(name);
                    entry->setOrganization(company);
                    entry->setPhoneNumber(random.chance(15) ? "" : "555" + std::to_string(entries.size()));
                    entry->setInHistory(random.chance(30));
                    entries.push_back(entry);
                }
            };
            for (const UnicodeString& name : corpus.names)
                addContact(name);
            for (int n = 0; n < 300; ++n)
                addContact(padLetterName(random, letters));
            const PersonList list(entries);
            const UnicodeString firstClass = firstClassOf(letters);

            for (int t = 0; t < 10; ++t) {
                const UnicodeString text = typedText(random, letters, corpus);
                const Ranked ranked = rankTyped(list, text, firstClass);
                ASSERT_TRUE(ranked.entries.has_value());
                const std::vector<PersonInfo*> expected = icuRanking(entries, ranked.pattern, firstClass);
                ASSERT_EQ(*ranked.entries, expected) << "text \"" << utf8(text) << "\" pattern " << utf8(ranked.pattern);

                // Found entries of one contact of which one is a recent call
                // and the next not: what this test is about.
                for (size_t i = 1; i < entries.size(); ++i) {
                    const PersonInfo& a = *entries[i - 1];
                    const PersonInfo& b = *entries[i];
                    auto found = [&](const PersonInfo& e) {
                        return std::find(expected.begin(), expected.end(), &e) != expected.end();
                    };
                    // Both neighbours must be in the expected result; a pair with one number
                    // missing would not show that history is judged per entry.
                    if (a.fullName() == b.fullName() && a.organization() == b.organization() &&
                        a.inHistory() != b.inHistory() && found(a) && found(b))
                        ++splitContacts;
                }
            }
        }
    }
    // Guards the test data: without such a pair, the comparisons above could pass even if a
    // contact's entries shared one flag.
    EXPECT_GT(splitContacts, 0);
}

}  // namespace
