#pragma once
// The settings app's shared operations: user-defaults access in the stored
// forms the plug-in reads, text lookup, simple alerts, trimming, colours,
// system-version and network tests, and the Documents sub-folders.
//
// Values are read by the same rules as the plug-in's preference reading
// (PreferenceValue): a value of a type the reader does not take counts as
// absent. Main thread only, except getDocumentsPath, which keeps no state.

#include <optional>
#include <string>

#include <unicode/uniset.h>

#include "foundation/PropertyList.h"
#include "runtime/Ref.h"
#include "uikit/UIColor.h"

class Shared {
public:
    // "transparent" in any case is clear; otherwise characters 1-2, 3-4 and
    // 5-6 in hexadecimal for red, green and blue, opaque. Missing or
    // non-hexadecimal digits read as 0.
    static Ref<UIColor> getColor(const std::string& text);
    static std::string formatPhoneNumber(const std::string& number);
    // Every space, ")", "(", "-" and "," removed, nothing else.
    static std::string trimPhoneNumber(const std::string& number);
    // The app bundle's default string table's text for the English key; the
    // key itself when the table lacks it.
    static std::string localizeString(const std::string& text);
    // Every whitespace and newline character removed, also inside.
    static std::string trim(const std::string& text);
    static std::string trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet);
    // A one-button ("OK") alert without delegate.
    static void notify(const std::string& title);
    static void notify(const std::string& title, const std::string& message);

    static void deleteKey(const std::string& key);
    // The stored object, or the default when the key is absent.
    static PlistValue readValue(const std::string& key, const PlistValue& defaultValue);
    // Sets the object and synchronizes.
    static void writeValue(const std::string& key, const PlistValue& value);
    // The key's integer value; the default when that is 0, absent or unreadable.
    static long readInteger(const std::string& key, long defaultValue);
    // Stores the integer as a number, then synchronizes.
    static void writeInteger(const std::string& key, long value);
    // A scalar value in its text form (a number in decimal, a boolean as
    // "YES"/"NO"); nullopt when absent or of another type.
    static std::optional<std::string> readText(const std::string& key);
    // A text value as it stands; nullopt when absent or not a text.
    static std::optional<std::string> readString(const std::string& key);

    // A text setting of the app bundle's Info.plist (a server's address, say);
    // the default when it is absent, empty or not a text.
    static std::string bundleSetting(const std::string& key, const std::string& defaultValue);

    static bool isConnectedToNetwork();
    static bool isDeviceOnThreeO();
    static bool isDeviceOnFourO();

    // The named folder in the user's Documents folder, made on request
    // (failures are not reported); the path in every case.
    static std::string getDocumentsPath(const std::string& folder, bool forceCreate);

    // "%@"/"%d" placeholders of a looked-up format filled in order with the
    // given texts; the format is never handed to printf.
    static std::string format(const std::string& format, std::initializer_list<std::string> values);
};

// The app's text for the English key, as Shared::localizeString.
inline std::string L(const std::string& text) {
    return Shared::localizeString(text);
}

// System version at least 5.0.
bool isiOS5();
