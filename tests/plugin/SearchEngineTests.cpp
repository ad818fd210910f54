/*
 * Checks how a search view turns typed text into a regex pattern, ranks the matching address book
 * entries and switches itself on or off by the outcome. The pattern tests set the text on the view
 * and call the builder directly. The others load entries and settings with start, run a search
 * with type or performSearchInAddressBook, then read the result names, the view's state or the
 * calls logged by the recorder. That state carries over between searches: the last text, the
 * previous results and the count of empty searches, so the order of the type calls within a test
 * matters.
 */
#include "QumoAddressBookArray.h"
#include "SearchViewFixture.h"

namespace {

using icu::UnicodeString;

TEST_F(SearchEngineTest, PatternsFromTheBuiltInPad) {
    struct Case {
        const char* name;
        PlistDictionary settings;
        const char16_t* text;
        const char16_t* pattern;
    };
    // By default a letter stands for its whole key, so J and M give [JKL][MNO]. With SmartSearch
    // off it stands for its own position on the key, so K gives [K]. Symbols are escaped in both
    // modes, since * or + would otherwise act as regex operators.
    const std::vector<Case> cases = {
        {"one-press classes", {}, u"JM", u"[JKL][MNO]"},
        {"lower-case letters find their key", {}, u"jm", u"[JKL][MNO]"},
        {"digits added with the numbers table", {{"IncludeNumbersInSearch", PlistValue("YES")}}, u"JM", u"[JKL5][MNO6]"},
        {"space from key 0 is escaped", {}, u" ", u"[\\ ]"},
        {"unknown letter in its own class", {}, u"\u00E9", u"[\u00E9]"},
        {"unknown symbol escaped in its class", {}, u"*", u"[\\*]"},
        {"multi-tap letter at its position", {{"SmartSearch", PlistValue("NO")}}, u"K", u"[K]"},
        {"multi-tap with digits", {{"SmartSearch", PlistValue("NO")}, {"IncludeNumbersInSearch", PlistValue("YES")}}, u"K", u"[K5]"},
        {"multi-tap unknown letter is bare", {{"SmartSearch", PlistValue("NO")}}, u"\u00E9", u"\u00E9"},
        {"multi-tap bare symbols are escaped", {{"SmartSearch", PlistValue("NO")}}, u"*+.", u"\\*\\+\\."},
        {"empty text gives the empty pattern", {}, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->settings = c.settings;
        view->loadSettings();
        view->searchText = UnicodeString(c.text);
        // The pattern is kept while the text stays the same. The two neighbouring K cases differ
        // just in their settings, so the second needs a fresh build to get [K5] instead of [K].
        view->lastSearchText.reset();
        EXPECT_EQ(utf8(view->buildCurrentRegExSearchText()), utf8(UnicodeString(c.pattern)));
    }
}

TEST_F(SearchEngineTest, OnePressClassesFromEverySlot) {
    view->padsPath = "/var/mobile/Library/VelqoDialer/pads/";
    // Key 2 of the default pad holds the Greek iota with dialytika and tonos
    // in its compatibility form; key 3 of the secondary pad a lone space.
    writePad("en.plist", pad("en", {" ", "", "ab\u1FD3", "def"}));
    writePad("x.plist", pad("x", {"", "", "q r", " "}));
    view->settings = {{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("x")}};
    view->loadSettings();
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
    };
    const Case cases[] = {
        // A later slot's whitespace goes before the lone-space test.
        {u"d", u"[def]"},
        {u"a", u"[ab\u1FD3qrqr]"},
        // The canonical form of the letter finds the key, as the matcher's
        // case closure would.
        {u"\u0390", u"[ab\u1FD3qrqr]"},
        {u" ", u"[\\ ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(UnicodeString(c.text)));
        view->searchText = UnicodeString(c.text);
        view->lastSearchText.reset();
        EXPECT_EQ(utf8(view->buildCurrentRegExSearchText()), utf8(UnicodeString(c.pattern)));
    }
}

TEST_F(SearchEngineTest, MultiTapLoopsTillEndOfLongerTables) {
    view->padsPath = "/var/mobile/Library/VelqoDialer/pads/";
    writePad("en.plist", pad("en", {" ", "", "abc"}));
    writePad("de.plist", pad("de", {"", "", "abc\u00E4"}));
    view->settings = {{"SmartSearch", PlistValue("NO")}, {"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("de")}};
    view->loadSettings();
    EXPECT_EQ(utf8(view->getLettersForKey("2", 1)), "[bb]");
    EXPECT_EQ(utf8(view->getLettersForKey("2", 2)), utf8(UnicodeString(u"[cc\u00E4]")));
    EXPECT_EQ(utf8(view->getLettersForKey("7", 0)), "");
}

TEST_F(SearchEngineTest, PatternIsCachedUntilTheTextChanges) {
    start({});
    view->searchText = UnicodeString(u"J");
    UnicodeString first = view->buildCurrentRegExSearchText();
    view->padLetters[0]["5"] = PlistValue("XYZ");  // a rebuild would see this
    EXPECT_EQ(view->buildCurrentRegExSearchText(), first);
    view->searchText = UnicodeString(u"Y");
    // The new text forces a rebuild, and the class without a W shows that it came from the edited
    // key 5.
    EXPECT_EQ(utf8(view->buildCurrentRegExSearchText()), "[XYZ]");
}

// The order is flagged entries, matches at the start, inner matches, then inner matches in names
// whose first letter is on no key. Within a group the index order stays, so Amy Jonas comes before
// the other flagged entry. JO stands for [JKL][MNO], which is why "JM" matches too.
TEST_F(SearchEngineTest, RankingGroupsInOrder) {
    start({
        {u"Bob Jones"},                                    // inner
        {u"\u05D3\u05E0\u05D9 Jones"},                     // foreign inner
        {u"Jones"},                                        // prefix
        {u"Amy Jonas", "5550000", u"", true},              // flagged (recent call)
        {u"Kim"},                                          // no match
        {u"\u05D0\u05D1", "5550001", u"Jolly Inc"},        // company at its start: prefix
        {u"\u05D2\u05D3", "5550002", u"Big Jolly", true},  // inner company match, flagged
        {u"Jonny", ""},                                    // no number: left out
        {u"\u05D4 JM", "5550003", u"", false},             // foreign inner: J then M
    });
    type(u"JO");
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Amy Jonas", "\u05D2\u05D3", "Jones", "\u05D0\u05D1",
                                                        "Bob Jones", "\u05D3\u05E0\u05D9 Jones",
                                                        "\u05D4 JM"}));
}

// A contact's entries (one per number) share name and company and stand
// together; each is ranked by its own number and flags.
TEST_F(SearchEngineTest, EntriesOfOneContactRankEachByItsOwnFlags) {
    // Both modes must rank alike: JO becomes [JKL][MNO] or [J][O], and Jones and Jolly match
    // either one.
    for (const char* smart : {"YES", "NO"}) {
        SCOPED_TRACE(smart);
        start(
            {
                {u"Jones", "5550001"},                              // prefix
                {u"Jones", "5550002", u"", true},                   // flagged
                {u"Jones", ""},                                     // no number: left out
                {u"Jones", "5550003"},                              // prefix
                {u"\u05D0\u05D1", "5550004", u"Big Jolly", true},   // inner company match, flagged
                {u"\u05D0\u05D1", "5550005", u"Big Jolly"},         // foreign inner
                {u"\u05D0\u05D1", "5550006", u"Jolly Inc"},         // company at its start: prefix
                {u"\u05D0\u05D1", "5550007", u"Jolly Inc", true},   // company at its start: prefix even so
            },
            {{"SmartSearch", PlistValue(smart)}});
        type(u"JO");
        std::vector<std::string> numbers;
        if (view->searchArray)
            for (PersonInfo* p : *view->searchArray)
                numbers.push_back(p->phoneNumber());
        // A flag lifts a name match or an inner company match to the front, but not a match at the
        // start of the company, so 5550007 stays behind 5550006 among the prefix matches.
        EXPECT_EQ(numbers, (std::vector<std::string>{"5550002", "5550004", "5550001", "5550003", "5550006",
                                                      "5550007", "5550005"}));
    }
}

// The key codes and the first-letter class are kept from search to search
// while the pad stack stays as it is, and follow it when it changes.
TEST_F(SearchEngineTest, AnEditedPadStackCountsFromTheNextSearch) {
    start({{u"Bob Jones"}, {u"\u05D3 Jones"}, {u"Yves"}}, {{"SmartSearch", PlistValue("YES")}});
    type(u"J");
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Bob Jones", "\u05D3 Jones"}));
    EXPECT_TRUE(view->searchUsedKeyCodes());
    // Key 2 holds the Hebrew letter alone, key 5 also the letters of Yves.
    view->padLetters[0]["2"] = PlistValue("\u05D3");
    view->padLetters[0]["5"] = PlistValue("JXYZ");
    // Yves did not match J, so the earlier results lack him. Dropping them makes the next search
    // go over the whole index.
    view->searchArray.reset();
    type(u"Y");
    // Yves matches at his start. The Hebrew letter is now on key 2, so its entry counts as an
    // ordinary inner match, while B has left the pad and Bob Jones falls into the last group.
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Yves", "\u05D3 Jones", "Bob Jones"}));
    EXPECT_TRUE(view->searchUsedKeyCodes());
}

// Both are inner matches, so with the preference off Zed's flag is ignored and the index order
// decides.
TEST_F(SearchEngineTest, FlagsCountOnlyWithTheirPreference) {
    start({{u"Bob Jones"}, {u"Zed Jones", "1", u"", true}}, {{"PutCallHistoryFirstInResults", PlistValue("NO")}});
    type(u"JO");
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Bob Jones", "Zed Jones"}));
}

// The forced search runs without any text. Entries lacking a name or a number are still left out,
// and the flagged one still leads.
TEST_F(SearchEngineTest, ForcedEmptySearchListsEveryone) {
    start({{u"Zed"}, {u"\u05D0"}, {u"Amy", "1", u"", true}, {u"", "2"}, {u"Bo", ""}});
    view->performSearchInAddressBook(true);
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Amy", "Zed", "\u05D0"}));
}

TEST_F(SearchEngineTest, TooShortTextEmptiesTheResults) {
    start({{u"Jones"}}, {{"MinSearchTextLengthToSearch", PlistValue("2")}});
    // Forcing also bypasses the minimum length, which fills the table so that the later emptying
    // can be seen.
    view->performSearchInAddressBook(true);
    ASSERT_TRUE(view->tableHasResults());
    type(u"J");
    EXPECT_FALSE(view->tableHasResults());
}

TEST_F(SearchEngineTest, NarrowingSearchesOnlyThePreviousResults) {
    start({{u"Jones"}, {u"Jim"}, {u"Kopf"}});
    type(u"J");
    // Kopf is found because K shares the key of J.
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Jones", "Jim", "Kopf"}));
    // An entry added to the index meanwhile is not among the results narrowed.
    Ref<PersonInfo> late = make<PersonInfo>();
    late->setFullName(UnicodeString(u"Joe"));
    late->setPhoneNumber("9");
    view->peopleArray->reloadDataPersonPackage({late});
    type(u"JO");
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"Jones", "Kopf"}));
}

TEST_F(SearchEngineTest, PatternThatDoesNotCompileFindsNothing) {
    start({});
    Ref<PersonInfo> p = make<PersonInfo>();
    p->setFullName(UnicodeString(u"Jones"));
    p->setPhoneNumber("1");
    // The first pattern lacks its closing bracket while the second is well formed. The outcome
    // must be a present but empty list, not a missing value.
    std::optional<PersonList> ranked =
        view->searchPersonByRegexAndOrganizePrefixFirst(PersonList({p}), UnicodeString(u"[J"), UnicodeString(u"[J]"), true);
    ASSERT_TRUE(ranked);
    EXPECT_TRUE(ranked->empty());
}

TEST_F(SearchEngineTest, PendingSearchTimerStopsTheSearch) {
    start({{u"Jones"}});
    view->searchText = UnicodeString(u"J");
    view->startSearchTimer();  // a newer search is scheduled
    view->performSearchInAddressBook(false);
    EXPECT_FALSE(view->tableHasResults());
    // An abandoned search must not count as an empty one, or fast typing could add up to an
    // automatic switch-off.
    EXPECT_EQ(view->autoOffSearchsCounter, 0);
    EXPECT_TRUE(recorder->finished.empty());
}

// Fifteen matches still switch the view on and sixteen do not. Kim never matches JO, so the case
// with 0 matches searches a filled index and finds nothing.
TEST_F(SearchEngineTest, AutomaticActivationUpToTheMatchCount) {
    struct Case {
        int matches;
        bool on;
    };
    for (Case c : {Case{15, true}, Case{16, false}, Case{0, false}}) {
        SCOPED_TRACE(c.matches);
        std::vector<std::u16string> names;
        std::vector<Entry> entries;
        for (int i = 0; i < c.matches; ++i)
            names.push_back(u"Jo " + std::u16string(1, char16_t(u'a' + i)));
        // The entries keep pointers into these strings, so names must be complete before this
        // loop: a later push_back could move the strings and leave the pointers dangling. For the
        // same reason the loop takes references, not copies.
        for (const std::u16string& n : names)
            entries.push_back({n.c_str()});
        entries.push_back({u"Kim"});
        start(entries, {{"SearchEvenWhenNotActive", PlistValue("YES")}});
        view->isOn = false;
        type(u"JO");
        EXPECT_EQ(view->isOn, c.on);
        EXPECT_FALSE(view->isActivatedByUser && c.on);
        if (c.on) {
            // Undone by the next search that finds nothing.
            view->searchArray.reset();
            // One empty search is enough to undo an automatic activation, unlike the three needed
            // in the next test.
            type(u"JOX");
            EXPECT_FALSE(view->isOn);
        }
    }
}

TEST_F(SearchEngineTest, ThreeEmptySearchesSwitchOffWithTheTypedDigits) {
    start({{u"Jones"}}, {{"AutoOffWhenNoMatches", PlistValue("YES")}});
    type(u"W");
    type(u"WW");
    EXPECT_TRUE(view->isOn);
    EXPECT_EQ(recorder->finished, (std::vector<unsigned>{0, 0}));
    type(u"WWA");
    EXPECT_FALSE(view->isOn);
    EXPECT_TRUE(view->lastDeactivateWasBecauseAutoOff);
    // The typed text is handed over as digits: W is on key 9 and A on key 2, so WWA gives 992.
    EXPECT_EQ(recorder->autoOffKeys, std::vector<std::string>{"992"});
    EXPECT_EQ(view->autoOffSearchsCounter, 0);
}

TEST_F(SearchEngineTest, ResultsResetTheEmptySearchCounter) {
    start({{u"Jones"}}, {{"AutoOffWhenNoMatches", PlistValue("YES")}});
    type(u"W");
    type(u"WW");
    // Two empty searches leave the view one short of switching off. The match for J sets the count
    // back to zero.
    type(u"J");
    EXPECT_TRUE(view->isOn);
    EXPECT_EQ(view->autoOffSearchsCounter, 0);
}

TEST_F(SearchEngineTest, SearchTextToDigits) {
    struct Case {
        const char16_t* text;
        const char* digits;
    };
    start({}, {{"IncludeNumbersInSearch", PlistValue("YES")}});
    for (Case c : {Case{u"JM", "56"}, Case{u"jm", "56"}, Case{u"J5m", "556"}, Case{u"", ""}, Case{u"J\u05D0", "5"}}) {
        SCOPED_TRACE(c.digits);
        view->searchText = UnicodeString(c.text);
        EXPECT_EQ(view->convertSearchToNumbers(), c.digits);
    }
}

TEST_F(SearchEngineTest, ReloadingIndexStillNarrowsButNeverSearchesAPartialIndexWhole) {
    start({{u"Jones"}, {u"Kim"}});
    type(u"J");
    ASSERT_EQ(resultNames(), (std::vector<std::string>{"Jones", "Kim"}));
    // This is set after the first search so that there are results to narrow. JI then stands for
    // J, K or L followed by a letter of I's key, which Kim fits and Jones does not.
    view->peopleArray->setReloadingDataForTesting(true);
    type(u"JI");  // narrowed: no row for "J" alone stays
    EXPECT_EQ(resultNames(), std::vector<std::string>{"Kim"});
    type(u"JIX");  // nothing left, and the partial index is not searched
    EXPECT_EQ(resultNames(), std::vector<std::string>{});
}

}  // namespace
