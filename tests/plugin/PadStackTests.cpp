/*
 * Checks how the search view turns settings and pad table files into its stack of letter slots and
 * its options, and how it then builds patterns and judges text with them. Most tests write tables
 * under padsPath, fill view->settings, call loadSettings() and read the result through slotName
 * and padValue; changes show only after the next load. Slots 0 and 1 hold the default pad and its
 * ending letters, slot 2 numbers and symbols, slots 3 and 4 the secondary pad, and sub-pads follow
 * from slot 5. PreferenceValue's reading rules are tested without a view.
 */
#include <unicode/regex.h>

#include "foundation/PreferenceValue.h"
#include "SearchViewFixture.h"
#include "foundation/NSFileManager.h"

namespace {

using icu::UnicodeString;

TEST_F(SearchViewTest, EmptyPreferencesAndNoPadsGiveDefaultsAndBuiltInPad) {
    view->padsPath = "/var/mobile/NoSuchFolder/";
    view->loadSettings();
    // The first five slots exist even when nothing fills them, so later code can address them by
    // fixed index. Here only slot 0 has content, from the built-in pad.
    ASSERT_EQ(view->padLetters.size(), 5u);
    EXPECT_EQ(slotName(0), "en");
    EXPECT_EQ(padValue(0, "7"), "PQRS");
    for (size_t slot = 1; slot < 5; ++slot)
        EXPECT_TRUE(view->padLetters[slot].empty()) << slot;

    EXPECT_TRUE(view->activateOnStartup);
    EXPECT_FALSE(view->deactivateAfterCall);
    EXPECT_EQ(view->minSearchTextLengthToSearch, 1);
    EXPECT_TRUE(view->onePadClickSearch);
    EXPECT_TRUE(view->quickSendMail);
    EXPECT_TRUE(view->quickSendSMS);
    EXPECT_EQ(view->smsLengthCharsUnicode, 70);
    EXPECT_EQ(view->smsLengthCharsEnglish, 160);
    EXPECT_EQ(view->searchEvenWhenNotActiveShowAtMatchCount, 15);
    EXPECT_EQ(view->numberOfVisibleRows, 2);
    EXPECT_TRUE(view->textProgressDisplay);
    EXPECT_FALSE(view->progressDisplay);
    EXPECT_TRUE(view->autoOff);
    // The colours are dereferenced to compare their values, not the identity of the objects. The
    // components spell the hex text 314F73.
    EXPECT_EQ(*view->backgroundColor(), *UIColor::colorWithRed(0x31 / 255.0, 0x4F / 255.0, 0x73 / 255.0, 1));
    EXPECT_EQ(*view->padLettersTextColor, *UIColor::colorWithRed(0x99 / 255.0, 0x99 / 255.0, 0x99 / 255.0, 1));
    EXPECT_EQ(view->lastLanguage, std::optional<std::string>(""));
}

TEST_F(SearchViewTest, StackSlotsFromPreferences) {
    struct Case {
        const char* name;
        PlistDictionary settings;
        std::vector<std::string> slots;
    };
    // Tables are found by the name written inside them, not by file name, and folders below
    // padsPath are searched too. A name may list alternatives: "Hebrew, he" answers to both.
    // Ending letters are looked up as the requested name plus "E", so "Hebrew" also brings in
    // "HebrewE", while "he" would need a "heE" and leaves slot 1 empty.
    writePad("a.plist", pad("Hebrew, he", {"", "", "abc"}));
    writePad("b.plist", pad("HebrewE", {"", "", "x"}));
    writePad("c.plist", pad("en", {" ", "", "abc"}));
    writePad("d.plist", pad("enE", {}));
    writePad("sub/e.plist", pad("Sim ple", {}));
    writePad("sub/f.plist", pad("ru", {}));
    writePad("sub/g.plist", pad("ruE", {}));
    writePad("sub/h.plist", pad("el", {}));
    writePad("x", pad("ignored", {}));  // not a "plist" file
    // A file that does not parse must be passed over without keeping the good tables from loading.
    ASSERT_TRUE(NSFileManager::writeAtomically(view->padsPath + "broken.plist", "<plist><dict>"));

    // Missing tables in the five fixed slots leave an empty name, whereas sub-pads only append
    // what exists: "ru" adds "ru" and "ruE", the absent SubPad1 adds nothing, and "el" has no
    // ending table and adds one slot, which makes 5 + 3 = 8. The huge count of 2 to the power of
    // 40 must not be walked through key by key, or the load would practically never end.
    const std::vector<Case> cases = {
        {"language name and its ending letters", {{"DefaultPad", PlistValue("Hebrew")}}, {"Hebrew, he", "HebrewE", "", "", ""}},
        {"short code finds the same table", {{"DefaultPad", PlistValue("he")}}, {"Hebrew, he", "", "", "", ""}},
        {"the given name is not trimmed", {{"DefaultPad", PlistValue(" he")}}, {"en", "enE", "", "", ""}},
        {"inner space ignored in the table", {{"DefaultPad", PlistValue("Simple")}}, {"Sim ple", "", "", "", ""}},
        {"name with the space is not found", {{"DefaultPad", PlistValue("Sim ple")}}, {"en", "enE", "", "", ""}},
        {"unknown default falls back to en", {{"DefaultPad", PlistValue("xx")}}, {"en", "enE", "", "", ""}},
        {"secondary equal to default",
         {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("en")}},
         {"en", "enE", "", "", ""}},
        {"one-character secondary twice",
         {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("x")}},
         {"en", "enE", "", "", ""}},
        {"secondary and its ending letters",
         {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("ru")}},
         {"en", "enE", "", "ru", "ruE"}},
        {"sub-pads skip a missing key",
         {{"DefaultPad", PlistValue("en")},
          {"SubPadCount", PlistValue(3)},
          {"SubPad0", PlistValue("ru")},
          {"SubPad2", PlistValue("el")}},
         {"en", "enE", "", "", "", "ru", "ruE", "el"}},
        {"sub-pad count as text",
         {{"DefaultPad", PlistValue("en")}, {"SubPadCount", PlistValue("1")}, {"SubPad0", PlistValue("el")}},
         {"en", "enE", "", "", "", "el"}},
        {"a huge sub-pad count is bounded",
         {{"DefaultPad", PlistValue("en")}, {"SubPadCount", PlistValue(int64_t(1) << 40)}},
         {"en", "enE", "", "", ""}},
        {"wrong type counts as absent",
         {{"DefaultPad", PlistValue(PlistArray{PlistValue("he")})}},
         {"en", "enE", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole dictionary is replaced, so no key of an earlier case carries over into the
        // next one.
        view->settings = c.settings;
        view->loadSettings();
        std::vector<std::string> names;
        for (size_t slot = 0; slot < view->padLetters.size(); ++slot)
            names.push_back(slotName(slot));
        // Comparing the complete list also checks the number of slots, so sub-pads left over from
        // an earlier load would be noticed.
        EXPECT_EQ(names, c.slots);
    }
}

// A one-character name uses the same table for the letters and the ending letters; no "xE" is
// needed. In the case table above the same setting leaves both slots empty, because the file named
// "x" there is not a plist.
TEST_F(SearchViewTest, OneCharacterSecondaryFillsSlotsThreeAndFour) {
    writePad("en.plist", pad("en", {" ", "", "abc"}));
    writePad("x.plist", pad("x", {"", "", "q"}));
    view->settings = {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("x")}};
    view->loadSettings();
    EXPECT_EQ(slotName(3), "x");
    EXPECT_EQ(slotName(4), "x");
}

TEST_F(SearchViewTest, LocalLanguageNameGoesThroughTheStringTable) {
    writePad("en.plist", pad("en", {}));
    writePad("he.plist", pad("he", {}));
    // With this entry the local language name "English" is translated to "he" before the table
    // lookup, so the Hebrew table wins although an "en" table is present.
    ASSERT_TRUE(NSFileManager::writeAtomically("/Applications/Test.app/English.lproj/Localizable.strings",
                                               "\"English\" = \"he\";"));
    view->mainBundle = NSBundle::bundleWithPath("/Applications/Test.app");
    ASSERT_TRUE(view->mainBundle);
    view->loadSettings();  // no dialer bundle: the local language is "English"
    EXPECT_EQ(slotName(0), "he");

    // Without the bundle the name comes back as it is: no table of that name
    // means "en", one named "English" wins.
    view->mainBundle = nullptr;
    view->loadSettings();
    EXPECT_EQ(slotName(0), "en");
    writePad("english.plist", pad("English", {}));
    view->loadSettings();
    EXPECT_EQ(slotName(0), "English");
}

TEST_F(SearchViewTest, NumbersAndSymbolsInSlotTwo) {
    // Spaces and the line break are dropped from the symbols file, which leaves "+.@" for key 0.
    // The other keys get no entry as long as numbers are off.
    ASSERT_TRUE(NSFileManager::writeAtomically(view->padsPath + "symbols.txt", " + .\n@ "));
    view->settings = {{"LoadKeySymbols", PlistValue("YES")}};
    view->loadSettings();
    EXPECT_EQ(slotName(2), "");
    EXPECT_EQ(padValue(2, "0"), "+.@");
    EXPECT_EQ(padValue(2, "1"), std::nullopt);

    // Only one key is added, so LoadKeySymbols stays on and both sources meet in key 0: the digit
    // first, then the symbols.
    view->settings["IncludeNumbersInSearch"] = PlistValue("YES");
    view->loadSettings();
    EXPECT_EQ(slotName(2), "Numbers");
    EXPECT_EQ(padValue(2, "0"), "0+.@");
    EXPECT_EQ(padValue(2, "7"), "7");
}

TEST_F(SearchViewTest, SymbolsThatAreSpecialInPatternsStayLiterals) {
    // Each of these has a meaning inside a character class: range, end, escape, negation,
    // intersection and nested set. Put in unescaped, they would break the pattern or change what
    // it accepts.
    ASSERT_TRUE(NSFileManager::writeAtomically(view->padsPath + "symbols.txt", "-]\\^&&["));
    view->settings = {{"LoadKeySymbols", PlistValue("YES")}, {"IncludeNumbersInSearch", PlistValue("YES")}};
    view->padsPath = view->padsPath;  // no tables: the built-in pad, whose key 0 is a space
    view->loadSettings();
    view->searchText = UnicodeString(u" ");
    UnicodeString pattern = view->buildCurrentRegExSearchText();
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexPattern* compiled = icu::RegexPattern::compile(pattern, UREGEX_CASE_INSENSITIVE, status);
    ASSERT_TRUE(U_SUCCESS(status)) << utf8(pattern);
    // compile hands over a raw pointer that the caller must delete. The assertion above may return
    // first, but on failure ICU gives null and there is nothing to free.
    std::unique_ptr<icu::RegexPattern> owned(compiled);
    for (const char16_t* text : {u" ", u"0", u"-", u"]", u"\\", u"^", u"&", u"["}) {
        SCOPED_TRACE(utf8(UnicodeString(text)));
        std::unique_ptr<icu::RegexMatcher> m(owned->matcher(UnicodeString(text), status));
        EXPECT_TRUE(m->matches(status));
    }
    std::unique_ptr<icu::RegexMatcher> m(owned->matcher(UnicodeString(u"a"), status));
    // The counterpart to the loop: a class that accepts too much, for instance through a caret
    // read as negation, would pass all the checks above but match this letter.
    EXPECT_FALSE(m->matches(status));
}

TEST_F(SearchViewTest, QuickFormsKeepTheirValueWhenAbsent) {
    view->loadSettings();
    EXPECT_TRUE(view->quickSendMail);
    view->settings = {{"QuickMailDialog", PlistValue("NO")}, {"QuickSMSDialog", PlistValue(false)}};
    view->loadSettings();
    EXPECT_FALSE(view->quickSendMail);
    EXPECT_FALSE(view->quickSendSMS);
}

TEST_F(SearchViewTest, MalformedColoursFallBackToTheirDefaults) {
    // Only the first value is malformed and falls back to the default. "TRANSPARENT" is a valid
    // word in any letter case and gives the clear colour.
    view->settings = {{"BackgroundColor", PlistValue("zz12")}, {"PadLettersTextColor", PlistValue("TRANSPARENT")}};
    view->loadSettings();
    EXPECT_EQ(*view->backgroundColor(), *view->getColor("314F73"));
    EXPECT_EQ(*view->padLettersTextColor, *UIColor::clearColor());
    EXPECT_EQ(*view->getColor("Transparent"), *UIColor::clearColor());
    EXPECT_EQ(*view->getColor("FF8000"), *UIColor::colorWithRed(1, 128 / 255.0, 0, 1));
}

TEST(PreferenceValueTest, ReadingRules) {
    struct Case {
        PlistValue value;
        std::optional<bool> asBool;
        std::optional<int64_t> asInt;
    };
    // Text is read from its start, after blanks and a sign. As a number, the leading digits count
    // and the rest is ignored: "12abc" gives 12, "YES" and "x1" give 0. As a bool, a yes or true
    // word or a number other than zero is true, so "-007" is true and "000" false. The real number
    // 2.9 is cut to 2, not rounded. An array is neither, and nullopt lets the caller treat the key
    // as absent.
    const std::vector<Case> cases = {
        {PlistValue("YES"), true, 0},      {PlistValue("NO"), false, 0},     {PlistValue("  yes"), true, 0},
        {PlistValue("true"), true, 0},     {PlistValue("-007"), true, -7},   {PlistValue("+0"), false, 0},
        {PlistValue("000"), false, 0},     {PlistValue("12abc"), true, 12},  {PlistValue(""), false, 0},
        {PlistValue("x1"), false, 0},      {PlistValue(0), false, 0},        {PlistValue(3), true, 3},
        {PlistValue(true), true, 1},       {PlistValue(2.9), true, 2},       {PlistValue(PlistArray{}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.string() ? *c.value.string() : "non-text value");
        EXPECT_EQ(PreferenceValue::readBool(c.value), c.asBool);
        EXPECT_EQ(PreferenceValue::readInteger(c.value), c.asInt);
    }
}

TEST_F(SearchViewTest, LanguageTests) {
    view->loadSettings();  // built-in pad
    ASSERT_EQ(slotName(0), "en");
    ASSERT_EQ(padValue(0, "2"), "ABC");
    EXPECT_TRUE(view->isStringInEnglish(UnicodeString()));
    EXPECT_FALSE(view->isStringInEnglish(UnicodeString(u"1abc")));
    EXPECT_TRUE(view->isStringInEnglish(UnicodeString(u"abc")));
    // Full case mapping: the sharp s becomes "SS", n preceded by an
    // apostrophe becomes an apostrophe and "N".
    EXPECT_TRUE(view->isStringInEnglish(UnicodeString(u"\u00DFe")));
    EXPECT_FALSE(view->isStringInEnglish(UnicodeString(u"\u0149")));
    EXPECT_FALSE(view->isStringInEnglish(UnicodeString(u"\u00E9")));
    // U+05DD is a right-to-left letter in Unicode, yet false is expected, while U+05D0 and U+0627
    // give true. The check therefore cannot be replaced by Unicode's direction property.
    EXPECT_FALSE(view->isStringIsRTL(UnicodeString(u"\u05DD\u05DD")));
    // One such letter is enough, even after Latin text.
    EXPECT_TRUE(view->isStringIsRTL(UnicodeString(u"abc \u05D0")));
    EXPECT_TRUE(view->isStringIsRTL(UnicodeString(u"\u0627")));
    // Spaces between the letters do not count against the language, but a single letter from
    // another script does.
    EXPECT_TRUE(view->isStringInDefaultLanguage(UnicodeString(u"j o n e s")));
    EXPECT_FALSE(view->isStringInDefaultLanguage(UnicodeString(u"jo\u05D0")));
    EXPECT_FALSE(view->isDefaultLanguageIsRTL());
    EXPECT_TRUE(view->isDefaultLanguageInEnglish());
    // Blanks are removed everywhere, not just at the ends, and the no-break space counts as one.
    EXPECT_EQ(utf8(view->trim(UnicodeString(u" a\tb\nc\u00A0"))), "abc");
}

}  // namespace
