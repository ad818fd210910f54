/*
 * Common services of the settings app: stored preferences, localized text and alerts, colours,
 * phone number clean-up, and system and network tests. Preference access goes through store(), and
 * the write methods then save through SettingsTable::synchronizePreferences(), which decides how
 * an unreadable file is treated. The typed readers answer with a default or nullopt for a value
 * they cannot use, so callers need no type check. A message with placeholders is looked up with
 * localizeString() first and then filled by format().
 */
#include "Shared.h"

#include <cctype>
#include <cstdio>

#include "SettingsTable.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/PhoneNumberTrim.h"
#include "foundation/PreferenceValue.h"
#include "foundation/URLEncoding.h"
#include "systemconfiguration/SCNetworkReachability.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIDevice.h"
#include "uikit/UIPhoneNumberFormatting.h"

namespace {

const icu::UnicodeSet& settingsPhonePunctuation() {
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The backslashes matter: set patterns skip plain spaces, and a bare hyphen between two
        // characters would mean a range. With this set "+1 (555) 010-99" becomes "+155501099".
        icu::UnicodeSet s(icu::UnicodeString("[\\ ()\\-,]", -1, US_INV), status);
        s.freeze();
        return s;
    }();
    return set;
}

double channel(const std::string& text, size_t at) {
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        // Done even when the digit is missing or invalid, so each digit keeps its place: "80"
        // gives 128, about 0.502 of full strength, a lone "8" at the end of the text also gives
        // 128, and "g8" gives 8.
        value *= 16;
        if (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
            value += static_cast<unsigned>(std::stoi(std::string(1, text[i]), nullptr, 16));
    }
    return value / 255.0;
}

NSUserDefaults& store() {
    return NSUserDefaults::standardUserDefaults();
}

void synchronizeStore() {
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file; the changes are kept for the next try");
}

}  // namespace

Ref<UIColor> Shared::getColor(const std::string& text) {
    std::string lower;
    for (unsigned char c : text)
        lower += static_cast<char>(std::tolower(c));
    // The lower-case copy serves only this test; channel() takes hexadecimal digits in either case
    // and reads the original text.
    if (lower == "transparent")
        return UIColor::clearColor();
    return UIColor::colorWithRed(channel(text, 0), channel(text, 2), channel(text, 4), 1.0);
}

std::string Shared::formatPhoneNumber(const std::string& number) {
    return UIFormattedPhoneNumberFromString(number);
}

std::string Shared::trimPhoneNumber(const std::string& number) {
    return trimByCharacterSet(number, settingsPhonePunctuation());
}

std::string Shared::localizeString(const std::string& text) {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(text, "", "Localizable") : text;
}

std::string Shared::trim(const std::string& text) {
    // The leading :: picks the free function; without it the member would call itself without end.
    // The same goes for trimByCharacterSet() below.
    return ::trim(text);
}

std::string Shared::trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet) {
    return ::trimByCharacterSet(text, charSet);
}

void Shared::notify(const std::string& title) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle(title, "", nullptr, localizeString("OK"), {});
    alert->show();
}

void Shared::notify(const std::string& title, const std::string& message) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle(title, message, nullptr, localizeString("OK"), {});
    alert->show();
}

void Shared::deleteKey(const std::string& key) {
    // Unlike the write methods this does not synchronize, so the removal waits for a later
    // synchronize to be saved.
    store().removeObjectForKey(key);
}

PlistValue Shared::readValue(const std::string& key, const PlistValue& defaultValue) {
    PlistValue value = store().objectForKey(key);
    return value.isNone() ? defaultValue : value;
}

void Shared::writeValue(const std::string& key, const PlistValue& value) {
    store().setObject(value, key);
    synchronizeStore();
}

long Shared::readInteger(const std::string& key, long defaultValue) {
    std::optional<int64_t> value = PreferenceValue::readInteger(store().objectForKey(key));
    // A stored 0 is treated like an absent key: after writeInteger(key, 0), readInteger(key, 5)
    // returns 5.
    return value && *value != 0 ? static_cast<long>(*value) : defaultValue;
}

void Shared::writeInteger(const std::string& key, long value) {
    store().setObject(PlistValue(static_cast<int64_t>(value)), key);
    synchronizeStore();
}

std::optional<std::string> Shared::readText(const std::string& key) {
    PlistValue value = store().objectForKey(key);
    if (std::optional<std::string> text = PreferenceValue::readString(value))
        return text;
    // Tried before the integer, so a stored true reads "YES" whatever the integer reader makes of
    // a boolean.
    if (std::optional<bool> flag = value.boolean())
        return std::string(*flag ? "YES" : "NO");
    if (std::optional<int64_t> number = PreferenceValue::readInteger(value))
        return std::to_string(*number);
    return std::nullopt;
}

std::optional<std::string> Shared::readString(const std::string& key) {
    return PreferenceValue::readString(store().objectForKey(key));
}

std::string Shared::bundleSetting(const std::string& key, const std::string& defaultValue) {
    NSBundle* bundle = NSBundle::mainBundle();
    if (!bundle)
        return defaultValue;
    auto it = bundle->infoDictionary().find(key);
    const std::string* text = it == bundle->infoDictionary().end() ? nullptr : it->second.string();
    return text && !text->empty() ? *text : defaultValue;
}

bool Shared::isConnectedToNetwork() {
    std::optional<std::uint32_t> flags = SCNetworkReachability::flagsForDefaultRoute();
    if (!flags) {
        std::fputs("Error. Could not recover network reachability flags\n", stdout);
        return false;
    }
    const bool reachable = *flags & kSCNetworkReachabilityFlagsReachable;
    const bool needsConnection = *flags & kSCNetworkReachabilityFlagsConnectionRequired;
    // A route that still needs a connection counts as online only if it is also flagged transient
    // or cellular. Reachable alone gives true, reachable with a connection required gives false,
    // and IsWWAN added to that gives true again.
    return (reachable && !needsConnection) || (*flags & kSCNetworkReachabilityFlagsTransientConnection) ||
           (*flags & kSCNetworkReachabilityFlagsIsWWAN);
}

bool Shared::isDeviceOnThreeO() {
    double version = UIDevice::currentDevice()->systemVersionValue();
    // The upper bound is excluded: 3.2 gives true, while 4.0 belongs to isDeviceOnFourO().
    return version >= 3.0 && version < 4.0;
}

bool Shared::isDeviceOnFourO() {
    return UIDevice::currentDevice()->systemVersionValue() >= 4.0;
}

std::string Shared::getDocumentsPath(const std::string& folder, bool forceCreate) {
    const std::string path = std::string(DevicePaths::kHome) + "/Documents/" + folder;
    if (forceCreate && !NSFileManager::fileExistsAtPath(path))
        (void)NSFileManager::createDirectoryAtPath(path, true);
    return path;
}

std::string Shared::format(const std::string& format, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (kind == '@' || kind == 'd') {
                // Values are copied and not scanned again, so a percent sign inside a link stays
                // as it is. "%d of %@%%" with "3" and "9" gives "3 of 9%". A placeholder with no
                // value left vanishes, and surplus values are ignored.
                if (next != values.end())
                    out += *next++;
                ++i;
                continue;
            }
        }
        // Reached by plain characters, by a percent sign at the very end and by other kinds such
        // as "%s", which come out unchanged.
        out += format[i];
    }
    return out;
}

bool isiOS5() {
    return UIDevice::currentDevice()->systemVersionValue() >= 5.0;
}

std::string Shared::escapedURL(const std::string& text) {
    return URLEncoding::encodeComponent(text, ":/?#[]@!$&'()*+,;=");
}

bool Shared::isiOS6() {
    return UIDevice::currentDevice()->systemVersionValue() >= 6.0;
}
