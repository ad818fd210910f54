#pragma once
// Places the call of a favourite slot: the slot's phone as it stands in the
// address book now, cleaned of "(", ")" and "-", percent-encoded as the
// plug-in's other tel: links are ("+" and "*" kept), and opened as a tel:
// link. A dial is recorded in the dial history only once the link was
// opened, and not at all in stealth mode. Main thread only.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class Person;

class DialerService : public Object {
    OBJECT_CLASS(DialerService, Object)
public:
    static DialerService* getInstance();

    // Whether the call was placed; false, with nothing written, when the
    // contact or that phone no longer exists.
    bool dialToPerson(const Person* person);
    // Opens "tel:" + number (already encoded for a URL); with addToHistory a
    // bare-number entry is written once the link was opened.
    bool dialToNumber(const std::string& number, bool addToHistory);
};
