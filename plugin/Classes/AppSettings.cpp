/*
 * Keeps ten user settings as fields of one shared object, backed by the standard user defaults.
 * The first getInstance creates the object and fills its fields from the store, seeding the store
 * beforehand if it has no first-run mark. From then on the getters answer from the fields, while
 * setters change a field and post its property name to the object's own notification centre.
 * Nothing reaches the store until saveDefaults runs, which the three switch handlers do
 * themselves; after a plain setter the caller has to do it.
 */
#include "AppSettings.h"

#include <cstdio>

#include "AvatarsFolder.h"
#include "foundation/NSUserDefaults.h"

// These strings name the values in the store, so changing one makes the value saved under the old
// name unreachable. Observers do not use them: they register with the property names given to the
// setters further down.
const char* const kKeyboardSoundKey = "KEYBOARD_SOUND_KEY";
const char* const kStealthModeKey = "STEALTH_MODE_KEY";
const char* const kSearchOrderKey = "SEARCH_ORDER_KEY";
const char* const kDefaultPhoneTypeKey = "DEFAULT_PHONE_TYPE_KEY";
const char* const kNameDisplayOrderKey = "NAME_DISPLAY_ORDER_KEY";
const char* const kPrimaryKeypadLanguageKey = "PRIMARY_KEYPAD_LANGUAGE_KEY";
const char* const kActiveSoundSet = "ACTIVE_SOUNDSET_KEY";
const char* const kShowFingerTouch = "SHOW_FINGER_TOUCH_KEY";
const char* const kisLandcapeModeLocked = "IS_LANDSCAPE_MODE_LOCKED";
const char* const kisFirstRun = "IS_FIRST_RUN";

namespace {

// The one owning reference to the settings object. Being a function-local static, it is created
// empty at the first call.
Ref<AppSettings>& shared() {
    static Ref<AppSettings> instance;
    return instance;
}

// A missing value and a value that is not text both come back as none, so callers cannot tell them
// apart.
std::optional<std::string> textForKey(const NSUserDefaults& defaults, const char* key) {
    const PlistValue value = defaults.objectForKey(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

// An absent text is passed on as a default PlistValue, not as an empty string.
void store(NSUserDefaults& defaults, const char* key, const std::optional<std::string>& text) {
    defaults.setObject(text ? PlistValue(*text) : PlistValue(), key);
}

void flush(NSUserDefaults& defaults) {
    // A store that cannot be written keeps the values in memory; the grid
    // goes on with them.
    (void)defaults.synchronize();
}

}  // namespace

// The pointer is borrowed from the shared reference. After resetForTesting it may dangle unless
// the caller holds a Ref of its own.
AppSettings* AppSettings::getInstance() {
    Ref<AppSettings>& instance = shared();
    if (!instance) {
        instance = make<AppSettings>();
        instance->loadDefaults();
    }
    return instance.get();
}

void AppSettings::resetForTesting() { shared() = nullptr; }

void AppSettings::loadDefaults() {
    // Only the presence of the key counts, not its value: a stored false also means the store has
    // been seeded, so user choices are not overwritten on the next load.
    if (NSUserDefaults::standardUserDefaults().objectForKey(kisFirstRun).isNone())
        initDefaults();
    loadDefaultsFromBundle();
}

// Writes to the store only; the fields keep their old values until loadDefaultsFromBundle runs.
// Calling it on a seeded store overwrites all ten stored settings.
void AppSettings::initDefaults() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(true, kKeyboardSoundKey);
    defaults.setObject(false, kStealthModeKey);
    defaults.setObject(0, kSearchOrderKey);
    defaults.setObject(0, kDefaultPhoneTypeKey);
    defaults.setObject(0, kNameDisplayOrderKey);
    defaults.setObject("en", kPrimaryKeypadLanguageKey);
    defaults.setObject("LOW DTMF", kActiveSoundSet);
    defaults.setObject(false, kShowFingerTouch);
    defaults.setObject(false, kisLandcapeModeLocked);
    // This entry is what loadDefaults looks for. The value stays true until someone calls
    // setIsFirstRun(false) and then saves.
    defaults.setObject(true, kisFirstRun);
    flush(defaults);
}

// Reads the standard user defaults, despite the name. The fields are assigned directly and not
// through the setters, so observers hear nothing of a reload.
void AppSettings::loadDefaultsFromBundle() {
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    keyboardSoundValue = defaults.boolForKey(kKeyboardSoundKey);
    stealthModeValue = defaults.boolForKey(kStealthModeKey);
    searchOrderValue = static_cast<int32_t>(defaults.integerForKey(kSearchOrderKey));
    defaultPhoneTypeValue = static_cast<int32_t>(defaults.integerForKey(kDefaultPhoneTypeKey));
    nameDisplayOrderValue = static_cast<int32_t>(defaults.integerForKey(kNameDisplayOrderKey));
    primaryKeypadLanguageValue = textForKey(defaults, kPrimaryKeypadLanguageKey);
    activeSoundSetValue = textForKey(defaults, kActiveSoundSet);
    showFingerTouchValue = defaults.boolForKey(kShowFingerTouch);
    isLandcapeModeLockedValue = defaults.boolForKey(kisLandcapeModeLocked);
    isFirstRunValue = defaults.boolForKey(kisFirstRun);
}

// Every field is written, whichever one changed. A setSearchOrder(2) that was not saved is
// therefore stored as well when keyboardSoundChanged runs later.
void AppSettings::saveDefaults() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(keyboardSoundValue, kKeyboardSoundKey);
    defaults.setObject(stealthModeValue, kStealthModeKey);
    defaults.setObject(searchOrderValue, kSearchOrderKey);
    defaults.setObject(defaultPhoneTypeValue, kDefaultPhoneTypeKey);
    defaults.setObject(nameDisplayOrderValue, kNameDisplayOrderKey);
    store(defaults, kPrimaryKeypadLanguageKey, primaryKeypadLanguageValue);
    store(defaults, kActiveSoundSet, activeSoundSetValue);
    defaults.setObject(showFingerTouchValue, kShowFingerTouch);
    defaults.setObject(isLandcapeModeLockedValue, kisLandcapeModeLocked);
    defaults.setObject(isFirstRunValue, kisFirstRun);
    flush(defaults);
}

// The codes are those held in searchOrder. A value outside 0 to 2 gives a fixed, unlocalised word
// instead of failing.
std::string AppSettings::getSearchOrderStringValue(int32_t value) const {
    switch (value) {
    case 0: return AvatarsFolder::localizedString("STR_FIRST_THAN_LAST");
    case 1: return AvatarsFolder::localizedString("STR_LAST_THAN_FIRST");
    case 2: return AvatarsFolder::localizedString("STR_COMPANY_THAN_NAME");
    default: return "UNKNOWN";
    }
}

// Unlike the two order texts, an unknown code here gives a localised text.
std::string AppSettings::getPhoneTypeStringValue(int32_t value) const {
    switch (value) {
    case 0: return AvatarsFolder::localizedString("STR_PHONE_TYPE_MOBILE");
    case 1: return AvatarsFolder::localizedString("STR_PHONE_TYPE_HOME");
    case 2: return AvatarsFolder::localizedString("STR_PHONE_TYPE_WORK");
    case 3: return AvatarsFolder::localizedString("STR_PHONE_TYPE_MAIN");
    default: return AvatarsFolder::localizedString("STR_PHONE_TYPE_UNKNOWN");
    }
}

// Shares its two texts with the search order but has no company choice, so 2 is already unknown
// here.
std::string AppSettings::getNameDisplayOrderStringValue(int32_t value) const {
    switch (value) {
    case 0: return AvatarsFolder::localizedString("STR_FIRST_THAN_LAST");
    case 1: return AvatarsFolder::localizedString("STR_LAST_THAN_FIRST");
    default: return "UNKNOWN";
    }
}

// The fixed part needs at most 98 characters, even with two 11-character integers, so it fits the
// buffer. The language has no length limit and is therefore appended as a string afterwards.
std::string AppSettings::description() const {
    char head[160];
    std::snprintf(head, sizeof head, "keyboardSound=%d stealthMode=%d SearchOrder=%d PhoneType=%d primaryKeypadLanguage=",
                  keyboardSoundValue ? 1 : 0, stealthModeValue ? 1 : 0, searchOrderValue, defaultPhoneTypeValue);
    return head + primaryKeypadLanguageValue.value_or("(null)");
}

// The setter runs first, so the observers' notification is posted before the new value is in the
// store.
void AppSettings::keyboardSoundChanged(bool on) {
    setKeyboardSound(on);
    saveDefaults();
}

void AppSettings::stealthModeChanged(bool on) {
    setStealthMode(on);
    saveDefaults();
}

void AppSettings::showFingerTouchChanged(bool on) {
    setShowFingerTouch(on);
    saveDefaults();
}

std::vector<std::string> AppSettings::getStringValuesForNameDisplayOrder() {
    return {"First than last", "Last than first"};
}

std::vector<std::string> AppSettings::getStringValuesForDefaultPhoneType() {
    return {"Home", "Main", "Mobile", "Work"};
}

// The position in the list equals the code that getSearchOrderStringValue takes, so the two must
// be kept in the same order.
std::vector<std::string> AppSettings::getStringValuesForSearchOrder() {
    return {AvatarsFolder::localizedString("STR_FIRST_THAN_LAST"), AvatarsFolder::localizedString("STR_LAST_THAN_FIRST"),
            AvatarsFolder::localizedString("STR_COMPANY_THAN_NAME")};
}

// The notification is posted even when the new value equals the old one. The move spares a copy
// for the optional texts; for bool and int32_t it is a plain copy.
#define APP_SETTINGS_SETTER(Setter, field, Type, name) \
    void AppSettings::Setter(Type value) {             \
        field = std::move(value);                      \
        observers->postNotificationName(name, this);          \
    }

// The quoted name is what an observer must pass as keyPath; a mismatch gives no error, the handler
// is just not called.
APP_SETTINGS_SETTER(setKeyboardSound, keyboardSoundValue, bool, "keyboardSound")
APP_SETTINGS_SETTER(setSearchOrder, searchOrderValue, int32_t, "searchOrder")
APP_SETTINGS_SETTER(setDefaultPhoneType, defaultPhoneTypeValue, int32_t, "defaultPhoneType")
APP_SETTINGS_SETTER(setNameDisplayOrder, nameDisplayOrderValue, int32_t, "nameDisplayOrder")
APP_SETTINGS_SETTER(setStealthMode, stealthModeValue, bool, "stealthMode")
APP_SETTINGS_SETTER(setPrimaryKeypadLanguage, primaryKeypadLanguageValue, std::optional<std::string>, "primaryKeypadLanguage")
APP_SETTINGS_SETTER(setActiveSoundSet, activeSoundSetValue, std::optional<std::string>, "activeSoundSet")
APP_SETTINGS_SETTER(setShowFingerTouch, showFingerTouchValue, bool, "showFingerTouch")
APP_SETTINGS_SETTER(setIsLandcapeModeLocked, isLandcapeModeLockedValue, bool, "isLandcapeModeLocked")
APP_SETTINGS_SETTER(setIsFirstRun, isFirstRunValue, bool, "isFirstRun")

#undef APP_SETTINGS_SETTER

void AppSettings::addObserver(Object* observer, const std::string& keyPath, Observer handler) {
    // An empty handler would throw when called, and an empty name stands for no single property,
    // so both are ignored.
    if (keyPath.empty() || !handler)
        return;
    // The handler gets the notification's name as its key path, so one handler can serve several
    // properties.
    observers->addObserver(observer, keyPath, [handler](const NSNotification& change) { handler(change.name); });
}

void AppSettings::removeObserver(Object* observer, const std::string& keyPath) {
    observers->removeObserver(observer, keyPath);
}
