/*
 * Keeps named secrets in the keychain and moves values left in the user defaults there the first
 * time they are read. The keychain is asked first, so a value already there hides one of the same
 * name in the defaults. The move runs in a fixed order: store, remove the old key, write the
 * preferences out.
 */
#include "CredentialStore.h"

#include <cstdio>

#include "SettingsTable.h"
#include "foundation/NSDate.h"
#include "foundation/NSLog.h"
#include "foundation/NSUserDefaults.h"
#include "security/SecKeychain.h"

namespace {

// The old defaults value as keychain text; nullopt when there is none usable.
std::optional<std::string> defaultsText(const PlistValue& value) {
    // An empty text counts as no value, and read then leaves the defaults key where it is.
    if (const std::string* text = value.string())
        return text->empty() ? std::nullopt : std::optional<std::string>(*text);
    std::optional<double> seconds;
    if (std::optional<double> date = value.date())
        seconds = *date + NSDate::kIntervalFrom1970To2001;
    else if (std::optional<double> real = value.real())
        seconds = *real;
    if (!seconds)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", *seconds);
    return std::string(text);
}

}  // namespace

std::optional<std::string> CredentialStore::read(const std::string& name) {
    if (std::optional<std::string> stored = SecKeychain::passwordForService(kService, name))
        return stored;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const PlistValue old = defaults.objectForKey(name);
    if (old.isNone())
        return std::nullopt;
    std::optional<std::string> text = defaultsText(old);
    if (!text)
        return std::nullopt;
    // The clear copy goes only once the keychain holds it.
    if (!SecKeychain::setPassword(*text, kService, name)) {
        NSLog("Cannot move %s into the keychain", name.c_str());
        // The caller still gets the value, and since the defaults key stays, the next read tries
        // the move again.
        return text;
    }
    defaults.removeObjectForKey(name);
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
    return text;
}

bool CredentialStore::write(const std::string& name, const std::string& value) {
    // False means that the value was not stored; the defaults are not touched here.
    return SecKeychain::setPassword(value, kService, name);
}

void CredentialStore::remove(const std::string& name) {
    if (!SecKeychain::deletePassword(kService, name))
        NSLog("Cannot remove %s from the keychain", name.c_str());
}
