/*
 * Sends key-downs and key-ups to the search view while the main loop's clock is moved by hand, so
 * that holds, multi-tap pauses and search delays can be checked to a hundredth of a second. A test
 * calls start() with contacts and settings, sends keys, advances the loop so that timers fire, and
 * then reads the view's text, state and results. The boolean returned for each key event tells
 * whether the Phone app gets that event too. Opened links and played sounds are recorded in shared
 * objects, which SetUp clears before each test. A second fixture models the number display to
 * compare it with the search text.
 */
#include "SearchViewFixture.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/NSLog.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIApplication.h"

namespace {

class KeyHandlingTest : public SearchEngineTest {
protected:
    void SetUp() override {
        SearchEngineTest::SetUp();
        UIApplication::sharedApplication()->resetForTesting();
        AudioServicesResetPlayedSystemSounds();
    }

    // A short press: down, a tenth of a second, up.
    std::pair<bool, bool> press(const std::string& key, double held = 0.1) {
        // The time passes between the two events, so a hold timer no longer than `held` fires
        // while the key is still down. The default of 0.1 stays well below the 0.7 seconds of a
        // hold.
        bool down = view->phonePadKeyDown(key);
        loop().advance(held);
        bool up = view->phonePadKeyUp(key);
        return {down, up};
    }

    std::vector<std::string> opened() { return UIApplication::sharedApplication()->openedURLs(); }
};

TEST_F(KeyHandlingTest, OnePressTypesTheFirstLetterAndSearchesAfterTheRelease) {
    start({{u"Jo Miro"}, {u"Kim"}});
    EXPECT_EQ(press("5"), std::make_pair(false, false));
    EXPECT_EQ(press("6"), std::make_pair(false, false));
    EXPECT_EQ(utf8(view->searchText), "JM");
    // The search waits 0.2 seconds after the last release: at 0.19 there are no results yet, at
    // 0.21 there are.
    loop().advance(0.19);
    EXPECT_FALSE(view->tableHasResults());
    loop().advance(0.02);
    EXPECT_EQ(resultNames(), std::vector<std::string>{"Jo Miro"});
}

TEST_F(KeyHandlingTest, MultiTapCyclesThroughTheKeysLetters) {
    struct Case {
        const char* name;
        PlistDictionary settings;
        // press() adds its own tenth of a second, so the time from one key-down to the next is the
        // gap plus 0.1. A gap of 1.1 makes the 1.2 seconds that begin a new letter and gives "AA";
        // 1.09 makes 1.19, which still turns A into B.
        std::vector<double> gaps;  // pause before each press of key 2
        std::string text;
    };
    const std::vector<Case> cases = {
        {"A B C A", {}, {0, 0.5, 0.5, 0.5}, "A"},
        {"third press", {}, {0, 0.5, 0.5}, "C"},
        {"digit joins the cycle",
         {{"IncludeNumbersInSearch", PlistValue("YES")}, {"DisplayNumbersInSearch", PlistValue("YES")}},
         {0, 0.5, 0.5, 0.5},
         "2"},
        {"1.2 s later a new letter begins", {}, {0, 1.2 - 0.1}, "AA"},
        {"just under 1.2 s still cycles", {}, {0, 1.09}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlistDictionary settings = c.settings;
        // Set after the copy, so it holds for every case whatever settings the case brings.
        settings["SmartSearch"] = PlistValue("NO");
        start({}, settings);
        // All cases run in one test, so the view is reset to keep one case's letters out of the
        // next.
        view->reset();
        for (double gap : c.gaps) {
            loop().advance(gap);
            press("2");
        }
        EXPECT_EQ(utf8(view->searchText), c.text);
    }
}

TEST_F(KeyHandlingTest, HoldingHashSwitchesSearchModeAfterSevenTenths) {
    start({{u"Jones"}});
    view->isOn = false;
    view->phonePadKeyDown("#");
    loop().advance(0.69);
    EXPECT_TRUE(view->phonePadKeyUp("#"));  // off: the Phone app takes the release
    EXPECT_FALSE(view->isOn);

    view->phonePadKeyDown("#");
    // The hold takes effect at 0.7 seconds with the key still down, which is why the mode is
    // checked before the release.
    loop().advance(0.71);
    EXPECT_TRUE(view->isOn);
    EXPECT_TRUE(view->isActivatedByUser);
    EXPECT_FALSE(view->phonePadKeyUp("#"));  // now on: the release is the search's
}

TEST_F(KeyHandlingTest, HoldingDeleteClearsTheSearch) {
    start({{u"Jones"}});
    press("5");
    press("6");
    EXPECT_FALSE(view->phonePadKeyDown("BACKSPACE"));
    // The hold itself clears both letters; a release alone would take only one.
    loop().advance(0.7);
    EXPECT_TRUE(view->searchText.isEmpty());
    EXPECT_FALSE(view->phonePadKeyUp("BACKSPACE"));
}

TEST_F(KeyHandlingTest, DeleteRemovesTheLastLetterOnRelease) {
    start({{u"Jones"}});
    press("5");
    press("6");
    EXPECT_EQ(press("BACKSPACE"), std::make_pair(false, false));
    EXPECT_EQ(utf8(view->searchText), "J");
    // Nothing left to delete: the Phone app deletes nothing either.
    press("BACKSPACE");
    EXPECT_EQ(press("BACKSPACE"), std::make_pair(false, false));
    EXPECT_TRUE(view->searchText.isEmpty());
}

TEST_F(KeyHandlingTest, HoldingADigitDialsItsSpeedDialEntry) {
    // Only the part before the first semicolon is dialled, reduced to its digits: "555 (12)-34"
    // becomes 5551234.
    ASSERT_TRUE(PropertyList::writeFile(view->getSpeedDialPlistPath(),
                                        PlistValue(PlistDictionary{{"5", PlistValue("555 (12)-34;7;0")}}),
                                        PropertyList::Format::Xml));
    start({{u"Jones"}}, {{"AutoOffWhenNoMatches", PlistValue("YES")}});
    press("6");
    view->phonePadKeyDown("5");
    loop().advance(0.7);
    EXPECT_EQ(utf8(view->searchText), "M");  // the letter the hold typed is gone
    // The setting was switched on in start(), and dialling an entry turns it off in the view.
    EXPECT_FALSE(view->autoOffWhenNoMatches);
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:5551234"});
}

TEST_F(KeyHandlingTest, HoldingADigitWithoutAnEntryOffersToAssignOne) {
    start({{u"Jones"}});
    view->phonePadKeyDown("7");
    loop().advance(0.7);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(view->searchText.isEmpty());  // the letter the hold typed is gone
    std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->numberOfButtons(), 3);
    EXPECT_TRUE(sheets[0]->tapButton(2));  // cancel ends the assignment
    // Lets the work that the tap started finish before the sheets are counted again.
    loop().runUntilIdle();
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
}

TEST_F(KeyHandlingTest, ZeroOnAnEmptySearchSwitchesOffAndGoesThrough) {
    start({{u"Jones"}});
    // The key-down itself goes through, so the zero reaches the Phone app without having to be
    // handed back.
    EXPECT_TRUE(view->phonePadKeyDown("0"));
    EXPECT_FALSE(view->isOn);
    EXPECT_TRUE(view->lastDeactivateWasBecauseAutoOff);
    EXPECT_EQ(recorder->autoOffKeys, std::vector<std::string>{""});
}

TEST_F(KeyHandlingTest, StarOnAnEmptySearchWithoutResultsHandsItsKeyBack) {
    start({{u"Jones"}});
    // The search kept the key-down to itself, so the Phone app has not seen the star. When the
    // search switches off, the key is passed along with the notice.
    EXPECT_EQ(press("*"), std::make_pair(false, true));
    EXPECT_FALSE(view->isOn);
    EXPECT_EQ(recorder->autoOffKeys, std::vector<std::string>{"*"});
}

TEST_F(KeyHandlingTest, KeyOneSendsAnSmsATenthOfASecondAfterTheRelease) {
    start({{u"Jones", "+1 (555) 123-4"}});
    press("5");
    // Key 1 acts on a result, so the search has to run first; 0.3 seconds is past its delay of
    // 0.2.
    loop().advance(0.3);
    ASSERT_TRUE(view->tableHasResults());
    EXPECT_EQ(press("1"), std::make_pair(false, false));
    loop().advance(0.09);
    EXPECT_TRUE(opened().empty());
    loop().advance(0.02);
    // The spaces, brackets and dash are dropped from the number, but the leading plus is kept.
    EXPECT_EQ(opened(), std::vector<std::string>{"sms:+15551234"});
}

TEST_F(KeyHandlingTest, VibrationOnKeyPress) {
    start({}, {{"VibrateOnKeyPress", PlistValue("YES")}});
    press("5");
    // One press, down and up together, gives exactly one vibration.
    EXPECT_EQ(AudioServicesPlayedSystemSounds(), std::vector<SystemSoundID>{kSystemSoundID_Vibrate});
}

TEST_F(KeyHandlingTest, SearchEvenWhenOffKeepsTheTextInStepWithTheDisplay) {
    start({{u"Jones"}}, {{"SearchEvenWhenNotActive", PlistValue("YES")}});
    view->isOn = false;
    EXPECT_EQ(press("5"), std::make_pair(true, true));  // the digit reaches the display too
    EXPECT_EQ(press("6"), std::make_pair(true, true));
    EXPECT_EQ(utf8(view->searchText), "JM");
    EXPECT_EQ(press("BACKSPACE"), std::make_pair(true, true));  // the display deletes one
    EXPECT_EQ(utf8(view->searchText), "J");                     // and so does the search
}

// The number display as the Phone app keeps it: a key reaches it when the
// key-down lets it, a delete when the release lets it.
class AlongWithTheDisplayTest : public KeyHandlingTest {
protected:
    std::string display;

    void type(const std::string& key) {
        bool reaches = view->phonePadKeyDown(key);
        loop().advance(0.1);
        (void)view->phonePadKeyUp(key);
        if (reaches)
            display += key;
        loop().advance(0.3);  // the search runs
    }

    void deleteOne() {
        (void)view->phonePadKeyDown("BACKSPACE");
        // The release comes first in the condition, so the view hears of it even when the display
        // is empty. The second half guards pop_back(), which must not be called on an empty
        // string.
        if (view->phonePadKeyUp("BACKSPACE") && !display.empty())
            display.pop_back();
        loop().advance(0.3);
    }
};

TEST_F(AlongWithTheDisplayTest, KeysWithoutLettersKeepTheirPlace) {
    // With the match count at 0 the search does not switch itself on when it finds Jones, so the
    // whole test runs with it off.
    start({{u"Jones"}, {u"Kim"}}, {{"SearchEvenWhenNotActive", PlistValue("YES")},
                                   {"SearchEvenWhenNotActiveShowAtMatchCount", PlistValue(0)}});
    view->isOn = false;
    type("5");
    type("1");
    type("*");
    EXPECT_EQ(display, "51*");
    EXPECT_EQ(utf8(view->searchText), "J");
    // The first two deletes take the star and the 1 off the display. Neither had added a letter,
    // so J must survive until the 5 it belongs to is deleted.
    deleteOne();
    deleteOne();
    EXPECT_EQ(display, "5");
    EXPECT_EQ(utf8(view->searchText), "J");
    deleteOne();
    EXPECT_EQ(display, "");
    EXPECT_EQ(utf8(view->searchText), "");
    EXPECT_FALSE(view->isOn);
}

TEST_F(AlongWithTheDisplayTest, AfterAnAutomaticSwitchOnADeleteTakesTheDigitAndTheLetter) {
    start({{u"Jones"}}, {{"SearchEvenWhenNotActive", PlistValue("YES")}});
    view->isOn = false;
    type("5");
    type("6");
    ASSERT_TRUE(view->isOn);  // one result: on by itself
    ASSERT_FALSE(view->isActivatedByUser);
    EXPECT_EQ(display, "56");
    EXPECT_EQ(utf8(view->searchText), "Jo");  // as the contact writes it
    // Although the search is now on, the delete must still reach the display, because the digits
    // typed before the switch are standing there.
    deleteOne();
    EXPECT_EQ(display, "5");
    EXPECT_EQ(utf8(view->searchText), "J");
}

TEST_F(KeyHandlingTest, LetterPositionsAreClamped) {
    start({});
    // A position past the end counts as the end, so A goes to 0 and B to 1.
    view->insertLetterAtIndex = 40;
    view->addLetterToSearchText(UnicodeString(u"A"));
    view->insertLetterAtIndex = 40;
    view->addLetterToSearchText(UnicodeString(u"B"));
    EXPECT_EQ(utf8(view->searchText), "AB");
    // A negative position counts as the first letter: C replaces A and not B.
    view->insertLetterAtIndex = -7;
    view->changeLastLetterInSearchText(UnicodeString(u"C"));
    EXPECT_EQ(utf8(view->searchText), "CB");
}

TEST_F(KeyHandlingTest, ActionsOpenEncodedLinks) {
    start({{u"Jones", "555#1;2?x"}});
    // Runs the search directly, so a contact is selected without typing or waiting.
    view->performSearchInAddressBook(true);
    EXPECT_TRUE(view->callSelectedNumber());
    EXPECT_TRUE(view->smsSelectedNumber());
    EXPECT_FALSE(view->mailSelectedNumber());  // no address
    // The number's #, ; and ? have a meaning of their own in a link and are encoded. The mail
    // attempt adds no entry.
    EXPECT_EQ(opened(), (std::vector<std::string>{"tel:555%231%3B2%3Fx", "sms:555%231%3B2%3Fx"}));
}

TEST_F(KeyHandlingTest, CallingWithDeactivateAfterCallSwitchesOff) {
    start({{u"Jones", "5551"}}, {{"DeactivateAfterCall", PlistValue("YES")}});
    press("5");
    loop().advance(0.3);
    ASSERT_TRUE(view->tableHasResults());
    ASSERT_EQ(utf8(view->searchText), "J");

    // A call that cannot be placed: the search stays for another try.
    UIApplication::sharedApplication()->setURLHandler([](const std::string&) { return false; });
    EXPECT_FALSE(view->callSelectedNumber());
    EXPECT_TRUE(view->isOn);
    EXPECT_EQ(utf8(view->searchText), "J");
    EXPECT_TRUE(view->tableHasResults());

    UIApplication::sharedApplication()->setURLHandler({});
    EXPECT_TRUE(view->callSelectedNumber());
    // The refused attempt is recorded too, hence two equal links; only the second switched the
    // search off.
    EXPECT_EQ(opened(), (std::vector<std::string>{"tel:5551", "tel:5551"}));
    EXPECT_FALSE(view->isOn);
    EXPECT_EQ(utf8(view->searchText), "");
    EXPECT_FALSE(view->tableHasResults());
}

TEST_F(KeyHandlingTest, SelectionRewritesTheTextAsTheContactWritesIt) {
    start({{u"Joan Miro"}});
    press("5");
    press("6");
    loop().advance(0.3);
    ASSERT_TRUE(view->tableHasResults());
    EXPECT_EQ(utf8(view->searchText), "Jo");
    // The pattern built for "JM" stays in use.
    EXPECT_EQ(utf8(*view->lastSearchText), "Jo");
}

}  // namespace
