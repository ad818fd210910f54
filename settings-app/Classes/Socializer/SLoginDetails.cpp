/*
 * Reads and writes the keyed archive of a login record and judges its session against the clock.
 */
#include "SLoginDetails.h"

#include "foundation/NSDate.h"

void SLoginDetails::initWithCoder(NSKeyedUnarchiver& coder) {
    init();
    if (coder.containsValueForKey("accessToken")) {
        accessToken_ = coder.decodeString("accessToken");
        // Set only when a string was really decoded: a key without one leaves this false, and the
        // service then turns to the keychain.
        tokenFromArchive_ = accessToken_.has_value();
    }
    accessExpiration_ = coder.decodeDate("accessExpiration");
    user_ = dynamicRef<SUser>(coder.decodeObject("user"));
}

void SLoginDetails::encodeWithCoder(NSKeyedArchiver& coder) const {
    coder.encodeDate(accessExpiration_, "accessExpiration");
    coder.encodeObject(user_.get(), "user");
}

bool SLoginDetails::isSessionValid() const {
    return accessToken_ && accessExpiration_ && *accessExpiration_ > NSDate::timeIntervalSince1970Now();
}
