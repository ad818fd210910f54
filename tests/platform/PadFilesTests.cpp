// Checks the keypad-language files installed with the product (data/pads).

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/PropertyList.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPadsDir = fs::path(VELQO_DATA_DIR) / "pads";

// A file that cannot be opened gives an empty string and no error, so callers have to check the
// content.
std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Steps by whole code points, so a character that takes two UTF-16 units still counts as one
// position. The final-form tests compare such positions between pads.
std::vector<UChar32> codePoints(const std::string& utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::vector<UChar32> out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        out.push_back(text.char32At(i));
    return out;
}

std::string removeWhitespace(const std::string& s) {
    std::string out;
    // Works on bytes. The cast keeps the bytes of multi-byte UTF-8 characters from reaching
    // isspace as negative values, which would be undefined behaviour.
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out.push_back(c);
    return out;
}

// One keypad file. Several names can share the same table, and the index into keys is the digit
// itself.
struct Pad {
    std::string file;
    std::vector<std::string> names;
    std::vector<std::string> keys;  // "0" to "9"
    bool isEndingLetters() const {
        // One name with a capital E at the end marks the whole pad: "heE" does, "he" does not.
        // back() needs non-empty names, which loadPads ensures by leaving empty ones out.
        return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.back() == 'E'; });
    }
};

// Every pad file, as the system finds them: any file below the folder whose
// name ends in "plist", in sorted path order. Fails the test for a file that
// is not a well-formed pad.
std::vector<Pad> loadPads() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kPadsDir)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= 5 && name.compare(name.size() - 5, 5, "plist") == 0)
            files.push_back(entry.path());
    }
    // Directory iteration has no fixed order. Sorting makes the order of the pads, and so the
    // first match in findPad, the same on every run.
    std::sort(files.begin(), files.end());

    std::vector<Pad> pads;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::optional<PlistValue> root = PropertyList::parse(readHostFile(file));
        EXPECT_TRUE(root && root->dictionary()) << "not a dictionary";
        // Reports the bad file and goes on to the next, so one run shows all of them. The ASSERT
        // macros cannot be used here, because they need a function that returns void.
        if (!root || !root->dictionary())
            continue;
        Pad pad;
        pad.file = file.filename().string();
        const std::string* padText = (*root)["Pad"].string();
        EXPECT_TRUE(padText) << "no \"Pad\" text";
        if (!padText)
            continue;
        std::string part;
        // Splits at commas: "a, b" gives "a" from 0 to 1, then start is 2 and no comma is left, so
        // substr takes the rest and the space is dropped. A comma at the very end leaves an empty
        // last name, which is reported.
        for (std::size_t start = 0;;) {
            std::size_t comma = padText->find(',', start);
            std::string name = removeWhitespace(padText->substr(start, comma - start));
            EXPECT_FALSE(name.empty()) << "empty name in \"" << *padText << "\"";
            if (!name.empty())
                pad.names.push_back(name);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        for (int k = 0; k <= 9; ++k) {
            const std::string* letters = (*root)[std::to_string(k)].string();
            EXPECT_TRUE(letters) << "key " << k << " is not a text";
            // A missing key still takes its place as an empty string, so that keys[k] stays the
            // text of digit k.
            pad.keys.push_back(letters ? *letters : std::string());
        }
        pads.push_back(std::move(pad));
    }
    return pads;
}

const Pad* findPad(const std::vector<Pad>& pads, const std::string& name) {
    // The result points into the given vector and is valid only while that vector is unchanged.
    // The first pad with the name wins.
    for (const Pad& pad : pads)
        for (const std::string& n : pad.names)
            if (n == name)
                return &pad;
    return nullptr;
}

class PadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        pads = loadPads();
        // Turns the non-fatal failures noted by loadPads into a fatal one, so the test body does
        // not run on an incomplete list.
        ASSERT_FALSE(HasFailure());
    }
    std::vector<Pad> pads;
};

TEST_F(PadFiles, EveryFileIsAPadWithTenKeys) {
    EXPECT_GE(pads.size(), 10u);
    for (const Pad& pad : pads) {
        SCOPED_TRACE(pad.file);
        EXPECT_FALSE(pad.names.empty());
        EXPECT_EQ(pad.keys.size(), 10u);
    }
}

TEST_F(PadFiles, NamesAreUnique) {
    // A second table under the same name would never be found.
    std::map<std::string, std::string> seen;
    for (const Pad& pad : pads)
        for (const std::string& name : pad.names) {
            SCOPED_TRACE(name);
            // emplace keeps the earlier entry when the name is already there, so the message can
            // tell which file had it first.
            auto [it, fresh] = seen.emplace(name, pad.file);
            EXPECT_TRUE(fresh) << "also in " << it->second;
        }
}

TEST_F(PadFiles, LanguagePadsTypeASpaceOnKeyZeroAndNothingOnKeyOne) {
    for (const Pad& pad : pads) {
        SCOPED_TRACE(pad.file);
        if (pad.isEndingLetters()) {
            // Ending-letters pads may have spaces that only hold a place, so they are compared
            // without whitespace. The other pads must have exactly one space on key 0.
            EXPECT_EQ(removeWhitespace(pad.keys[0]), "");
            EXPECT_EQ(pad.keys[1], "");
        } else {
            EXPECT_EQ(pad.keys[0], " ");
            EXPECT_EQ(pad.keys[1], "");  // key 1 is the SMS key in search mode
            for (int k = 2; k <= 9; ++k)
                EXPECT_FALSE(removeWhitespace(pad.keys[k]).empty()) << "key " << k;
        }
    }
}

TEST_F(PadFiles, LettersAreLowerCaseAndOnOneKeyOnly) {
    for (const Pad& pad : pads) {
        SCOPED_TRACE(pad.file);
        std::map<UChar32, int> keyOf;
        for (int k = 0; k <= 9; ++k)
            for (UChar32 c : codePoints(pad.keys[k])) {
                // Spaces are skipped because they can stand on several keys, as the zero key's
                // character or as place holders in ending-letters pads.
                if (c == ' ')
                    continue;
                // Letters of scripts without case, such as Hebrew, map to themselves and pass.
                EXPECT_EQ(u_tolower(c), c) << "U+" << std::hex << c << " on key " << std::dec << k;
                EXPECT_FALSE(u_isspace(c)) << "key " << k;
                auto [it, fresh] = keyOf.emplace(c, k);
                // Also fails for a letter that stands twice on the same key; both numbers in the
                // message are then equal.
                EXPECT_TRUE(fresh) << "U+" << std::hex << c << " on keys " << std::dec << it->second << " and "
                                   << k;
            }
    }
}

TEST_F(PadFiles, EveryEndingLettersPadHasItsBasePad) {
    int endingPads = 0;
    for (const Pad& pad : pads) {
        if (!pad.isEndingLetters())
            continue;
        ++endingPads;
        SCOPED_TRACE(pad.file);
        for (const std::string& name : pad.names) {
            // isEndingLetters is satisfied by a single name, but here every name must end in E,
            // since its last character is cut off to get the base name: "heE" becomes "he".
            ASSERT_EQ(name.back(), 'E');
            const Pad* base = findPad(pads, name.substr(0, name.size() - 1));
            ASSERT_NE(base, nullptr) << "no pad named " << name.substr(0, name.size() - 1);
            EXPECT_FALSE(base->isEndingLetters());
            // Each final form stands at the position of a letter of the same
            // key of the base pad and is not one of the base pad's letters.
            for (int k = 0; k <= 9; ++k) {
                std::vector<UChar32> finals = codePoints(pad.keys[k]);
                std::vector<UChar32> letters = codePoints(base->keys[k]);
                // Place-holding spaces count too, since each position in the ending-letters key
                // refers to the letter at that position in the base key.
                EXPECT_LE(finals.size(), letters.size()) << "key " << k;
                for (UChar32 c : finals)
                    EXPECT_EQ(std::count(letters.begin(), letters.end(), c), 0) << "key " << k;
            }
        }
    }
    // Without a minimum the test would pass if no ending-letters pad were found at all.
    EXPECT_GE(endingPads, 2);  // Hebrew and Greek
}

TEST_F(PadFiles, FinalFormsStandWhereTheirLettersStand) {
    struct Case {
        const char* finalForm;
        const char* letter;
        const char* pad;
    };
    const Case cases[] = {
        {"ם", "מ", "he"}, {"ן", "נ", "he"}, {"ך", "כ", "he"}, {"ץ", "צ", "he"}, {"ף", "פ", "he"}, {"ς", "σ", "el"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finalForm);
        const Pad* base = findPad(pads, c.pad);
        const Pad* ending = findPad(pads, std::string(c.pad) + "E");
        ASSERT_TRUE(base && ending);
        UChar32 finalForm = codePoints(c.finalForm)[0];
        UChar32 letter = codePoints(c.letter)[0];
        bool found = false;
        for (int k = 0; k <= 9; ++k) {
            std::vector<UChar32> finals = codePoints(ending->keys[k]);
            auto at = std::find(finals.begin(), finals.end(), finalForm);
            if (at == finals.end())
                continue;
            // The loop does not fail when a key lacks the final form, so this flag is what catches
            // one that is on no key.
            found = true;
            std::vector<UChar32> letters = codePoints(base->keys[k]);
            // On key 5 of the Hebrew pad "כ" is the second letter, at position 1. Its final form
            // must be at position 1 too, so a space has to come before it in "heE".
            std::size_t position = static_cast<std::size_t>(at - finals.begin());
            ASSERT_LT(position, letters.size()) << "key " << k;
            EXPECT_EQ(letters[position], letter) << "key " << k;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(PadFiles, EnglishIsTheE161Layout) {
    const Pad* en = findPad(pads, "en");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->keys, (std::vector<std::string>{" ", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv",
                                                   "wxyz"}));
}

TEST_F(PadFiles, HebrewWithItsFinalFormsIsTheUsualLayout) {
    const Pad* he = findPad(pads, "he");
    const Pad* heE = findPad(pads, "heE");
    ASSERT_TRUE(he && heE);
    // Each text is the base letters followed by the final forms, with whitespace removed. Key 8 is
    // "צק" from "he" and then "ץ" from "heE", and the space on key 0 becomes an empty text.
    const std::vector<std::string> expected = {"", "", "דהו", "אבג", "מנםן", "יכלך", "זחט", "רשת", "צקץ", "סעפף"};
    for (int k = 0; k <= 9; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        EXPECT_EQ(removeWhitespace(he->keys[k] + heE->keys[k]), expected[k]);
    }
}

TEST_F(PadFiles, LatinPadsKeepTheE161LettersFirst) {
    // Extra letters follow the basic ones, so that the n-th press of a key
    // gives the same basic letter in every Latin pad.
    const Pad* en = findPad(pads, "en");
    ASSERT_NE(en, nullptr);
    int latinPads = 0;
    for (const Pad& pad : pads) {
        // rfind with position 0 tests only the start of the text. A pad counts as Latin when its
        // key 2 begins with "abc", and en itself is recognised by its address in the same vector.
        if (&pad == en || pad.isEndingLetters() || pad.keys[2].rfind("abc", 0) != 0)
            continue;
        ++latinPads;
        SCOPED_TRACE(pad.file);
        for (int k = 2; k <= 9; ++k)
            EXPECT_EQ(pad.keys[k].rfind(en->keys[k], 0), 0u) << "key " << k << ": " << pad.keys[k];
    }
    // A pad whose key 2 lost its "abc" would be skipped above instead of failing, so the minimum
    // number guards against too many dropping out.
    EXPECT_GE(latinPads, 5);
}

TEST(PadSymbols, AsciiSymbolsForKeyZero) {
    std::string text = readHostFile(kPadsDir / "symbols.txt");
    // Whitespace is not part of the set, so the file may spread the symbols over lines.
    std::string symbols = removeWhitespace(text);
    ASSERT_FALSE(symbols.empty());
    std::set<char> seen;
    for (char c : symbols) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && std::isprint(static_cast<unsigned char>(c)));
        EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(c).second) << "twice";
        // These would change the meaning of the character class the symbols go into.
        EXPECT_EQ(std::string("[]\\^").find(c), std::string::npos);
    }
    // A hyphen anywhere but last would make a range.
    std::size_t hyphen = symbols.find('-');
    // Repeated symbols are reported above, so the first hyphen is the only one. "+*-" passes with
    // the hyphen at 2, the last index, and "+-*" fails with it at 1.
    EXPECT_TRUE(hyphen == std::string::npos || hyphen == symbols.size() - 1);
}

}  // namespace
