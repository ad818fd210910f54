#pragma once
// The photo favourites' own settings, kept in the Phone app's standard user
// defaults (not in the product's preferences file).
//
// The ten values are read once, when the object is first asked for; a
// setter changes only the field and tells the property's observers, and
// saveDefaults writes all ten fields and flushes the store. A store without
// "IS_FIRST_RUN" is given the first-run values before it is read.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "foundation/NSNotificationCenter.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"


extern const char* const kKeyboardSoundKey;
extern const char* const kStealthModeKey;
extern const char* const kSearchOrderKey;
extern const char* const kDefaultPhoneTypeKey;
extern const char* const kNameDisplayOrderKey;
extern const char* const kPrimaryKeypadLanguageKey;
extern const char* const kActiveSoundSet;
extern const char* const kShowFingerTouch;
extern const char* const kisLandcapeModeLocked;
extern const char* const kisFirstRun;

class AppSettings : public Object {
    OBJECT_CLASS(AppSettings, Object)
public:
    static AppSettings* getInstance();
    // Drops the shared object, so the next getInstance reads the store again
    // (a new device root in tests).
    static void resetForTesting();

    void loadDefaults();
    void initDefaults();
    void loadDefaultsFromBundle();
    void saveDefaults();

    std::string getSearchOrderStringValue(int32_t value) const;
    std::string getPhoneTypeStringValue(int32_t value) const;
    std::string getNameDisplayOrderStringValue(int32_t value) const;
    std::string description() const;

    // The switch handlers: the field takes the switch's state, then all is saved.
    void keyboardSoundChanged(bool on);
    void stealthModeChanged(bool on);
    void showFingerTouchChanged(bool on);

    static std::vector<std::string> getStringValuesForNameDisplayOrder();
    static std::vector<std::string> getStringValuesForDefaultPhoneType();
    static std::vector<std::string> getStringValuesForSearchOrder();

    bool keyboardSound() const { return keyboardSoundValue; }
    void setKeyboardSound(bool value);
    int32_t searchOrder() const { return searchOrderValue; }
    void setSearchOrder(int32_t value);
    int32_t defaultPhoneType() const { return defaultPhoneTypeValue; }
    void setDefaultPhoneType(int32_t value);
    int32_t nameDisplayOrder() const { return nameDisplayOrderValue; }
    void setNameDisplayOrder(int32_t value);
    bool stealthMode() const { return stealthModeValue; }
    void setStealthMode(bool value);
    // None when the store has no text under the key.
    const std::optional<std::string>& primaryKeypadLanguage() const { return primaryKeypadLanguageValue; }
    void setPrimaryKeypadLanguage(std::optional<std::string> value);
    const std::optional<std::string>& activeSoundSet() const { return activeSoundSetValue; }
    void setActiveSoundSet(std::optional<std::string> value);
    bool showFingerTouch() const { return showFingerTouchValue; }
    void setShowFingerTouch(bool value);
    bool isLandcapeModeLocked() const { return isLandcapeModeLockedValue; }
    void setIsLandcapeModeLocked(bool value);
    bool isFirstRun() const { return isFirstRunValue; }
    void setIsFirstRun(bool value);

    // Observers of the fields, by property name ("nameDisplayOrder", ...),
    // held weakly and told after the setter changed the field.
    using Observer = std::function<void(const std::string& keyPath)>;
    void addObserver(Object* observer, const std::string& keyPath, Observer handler);
    // The observer's registrations for the property; an empty name means all.
    void removeObserver(Object* observer, const std::string& keyPath = {});

private:
    bool keyboardSoundValue = false;
    int32_t searchOrderValue = 0;
    int32_t defaultPhoneTypeValue = 0;
    int32_t nameDisplayOrderValue = 0;
    bool stealthModeValue = false;
    std::optional<std::string> primaryKeypadLanguageValue;
    std::optional<std::string> activeSoundSetValue;
    bool showFingerTouchValue = false;
    bool isLandcapeModeLockedValue = false;
    bool isFirstRunValue = false;

    // The settings' own centre: its notifications are named by property.
    Ref<NSNotificationCenter> observers = make<NSNotificationCenter>();
};
