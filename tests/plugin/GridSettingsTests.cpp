// The grid's own settings in the Phone app's user defaults.

#include <gtest/gtest.h>

#include "AppSettings.h"
#include "plugin/FavouritesFixture.h"

namespace {

// Sets two views of the settings side by side: defaults() is the object in this process, stored()
// the persistent domain. Comparing them tells a value that was only set from one that was written.
class GridSettingsTest : public FavouritesTest {
protected:
    static NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
    // The stored file, as another process would read it.
    static PlistDictionary stored() {
        return NSUserDefaults::persistentDomainForName(defaults().domain()).value_or(PlistDictionary{});
    }
};

// The pointer to this object identifies the observer when it is added and again when it is
// removed; the callback does the recording.
class ChangeLog : public Object {
    OBJECT_CLASS(ChangeLog, Object)
public:
    std::vector<std::string> keys;
};

TEST_F(GridSettingsTest, TheFirstRunStoresTheFirstRunValues) {
    // Getting the instance fills an empty store, so the file must be read after this line.
    AppSettings* settings = AppSettings::getInstance();
    const PlistDictionary file = stored();
    const PlistDictionary expected = {
        {"KEYBOARD_SOUND_KEY", true},       {"STEALTH_MODE_KEY", false},
        {"SEARCH_ORDER_KEY", 0},            {"DEFAULT_PHONE_TYPE_KEY", 0},
        {"NAME_DISPLAY_ORDER_KEY", 0},      {"PRIMARY_KEYPAD_LANGUAGE_KEY", "en"},
        {"ACTIVE_SOUNDSET_KEY", "LOW DTMF"}, {"SHOW_FINGER_TOUCH_KEY", false},
        {"IS_LANDSCAPE_MODE_LOCKED", false}, {"IS_FIRST_RUN", true},
    };
    // Comparing whole dictionaries also catches a key that is missing or one too many.
    EXPECT_EQ(file, expected);
    EXPECT_FALSE(settings->isLandcapeModeLocked());
    EXPECT_FALSE(settings->stealthMode());
    EXPECT_EQ(settings->nameDisplayOrder(), 0);
    EXPECT_TRUE(settings->keyboardSound());
    EXPECT_EQ(settings->activeSoundSet(), "LOW DTMF");
}

TEST_F(GridSettingsTest, AStoreWithTheFirstRunKeyIsNotFilledIn) {
    // The key has to be in the store before the first getInstance(), which decides by it whether
    // to fill in values.
    defaults().setObject(true, "IS_FIRST_RUN");
    ASSERT_TRUE(defaults().synchronize());
    AppSettings* settings = AppSettings::getInstance();
    // A missing key reads as off here, although the first run would have stored true; the language
    // likewise stays unset instead of becoming "en".
    EXPECT_FALSE(settings->keyboardSound());
    EXPECT_EQ(settings->searchOrder(), 0);
    EXPECT_EQ(settings->primaryKeypadLanguage(), std::nullopt);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(GridSettingsTest, SavingWritesAllTenFields) {
    AppSettings* settings = AppSettings::getInstance();
    // Written by somebody else after the object read the store.
    defaults().setObject(true, "STEALTH_MODE_KEY");
    settings->setIsLandcapeModeLocked(true);
    settings->saveDefaults();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(stored().at("IS_LANDSCAPE_MODE_LOCKED"), PlistValue(true));
    // The object still held the false it had read, and saving puts all its fields over what the
    // store has gained since.
    EXPECT_EQ(stored().at("STEALTH_MODE_KEY"), PlistValue(false));
    EXPECT_EQ(stored().size(), 10u);
}

TEST_F(GridSettingsTest, ObserversHearTheirPropertyOnly) {
    AppSettings* settings = AppSettings::getInstance();
    Ref<ChangeLog> log = make<ChangeLog>();
    settings->addObserver(log.get(), "nameDisplayOrder", [&](const std::string& key) { log->keys.push_back(key); });
    settings->setNameDisplayOrder(1);
    settings->setStealthMode(true);
    EXPECT_EQ(log->keys, std::vector<std::string>{"nameDisplayOrder"});
    EXPECT_EQ(settings->nameDisplayOrder(), 1);
    // Nothing is stored until saved.
    EXPECT_EQ(stored().at("NAME_DISPLAY_ORDER_KEY"), PlistValue(0));
    // After the removal the value changes once more, from 1 to 0, and the log must stay at one
    // entry.
    settings->removeObserver(log.get());
    settings->setNameDisplayOrder(0);
    EXPECT_EQ(log->keys.size(), 1u);
}

TEST_F(GridSettingsTest, NamesOfTheValues) {
    AppSettings* settings = AppSettings::getInstance();
    EXPECT_EQ(settings->getSearchOrderStringValue(2), "Company, Name");
    // Each index one past the last named value gets a fallback text, which for phone types is
    // spelled "Unknown".
    EXPECT_EQ(settings->getSearchOrderStringValue(3), "UNKNOWN");
    EXPECT_EQ(settings->getNameDisplayOrderStringValue(1), "Last, First");
    EXPECT_EQ(settings->getNameDisplayOrderStringValue(2), "UNKNOWN");
    EXPECT_EQ(settings->getPhoneTypeStringValue(0), "Mobile");
    EXPECT_EQ(settings->getPhoneTypeStringValue(3), "Main");
    EXPECT_EQ(settings->getPhoneTypeStringValue(4), "Unknown");
    // This list is alphabetical, so a position in it is not the stored value: Mobile is value 0
    // but stands third.
    EXPECT_EQ(AppSettings::getStringValuesForDefaultPhoneType(),
              (std::vector<std::string>{"Home", "Main", "Mobile", "Work"}));
    EXPECT_EQ(AppSettings::getStringValuesForSearchOrder(),
              (std::vector<std::string>{"First, Last", "Last, First", "Company, Name"}));
    EXPECT_EQ(settings->description(), "keyboardSound=1 stealthMode=0 SearchOrder=0 PhoneType=0 primaryKeypadLanguage=en");
    // Reaches the store without a call to saveDefaults().
    settings->stealthModeChanged(true);
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(stored().at("STEALTH_MODE_KEY"), PlistValue(true));
}

}  // namespace
