/*
 * Turns a favourite or a ready number into a tel: link and records the dial after the link has
 * opened. dialToPerson looks up and cleans the phone, then hands it to dialToNumber; a failure at
 * either step returns before the history is touched.
 */
#include "DialerService.h"

#include "AddressBookUtils.h"
#include "AppSettings.h"
#include "DataService.h"
#include "DialedContact.h"
#include "Person.h"
#include "foundation/NSDate.h"
#include "foundation/URLEncoding.h"
#include "uikit/UIApplication.h"

DialerService* DialerService::getInstance() {
    static Ref<DialerService> shared = make<DialerService>();
    return shared.get();
}

bool DialerService::dialToPerson(const Person* person) {
    if (!person)
        return false;
    const std::optional<std::string> value =
        AddressBookUtils::getPhoneValueForPhonePropertyByID(person->recordId(), person->phoneIdentifier());
    if (!value)
        return false;
    // "(555) 123-4567" becomes "555 1234567"; the space is left for the encoder.
    std::string cleaned;
    for (char c : *value) {
        if (c != '(' && c != ')' && c != '-')
            cleaned += c;
    }
    // False here because the entry below carries the contact's ids; true would add a second,
    // bare-number entry, even in stealth mode.
    if (!dialToNumber(URLEncoding::encodeComponent(cleaned, "+*"), false))
        return false;
    if (!AppSettings::getInstance()->stealthMode()) {
        Ref<DialedContact> dial = DialedContact::DialedContactFromValues(person->recordId(), person->phoneIdentifier(),
                                                                         NSDate::date(), "TODO");
        (void)DataService::getInstance()->addDialedContact(dial.get());
    }
    // The call is already placed, so a failed history write does not change the answer.
    return true;
}

bool DialerService::dialToNumber(const std::string& number, bool addToHistory) {
    UIApplication* app = UIApplication::sharedApplication();
    if (!app || !app->openURL("tel:" + number))
        return false;
    if (addToHistory) {
        Ref<DialedContact> dial = DialedContact::DialedContactByTelNumber(number);
        (void)DataService::getInstance()->addDialedContact(dial.get());
    }
    return true;
}
