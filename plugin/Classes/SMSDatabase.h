#pragma once
// The sent-SMS entry in the device's SMS database, so that the Messages app
// shows a message sent from the keypad in the conversation of its number.
//
// Result codes: 0 written; -1 the database did not open (missing file - it
// is never created here -, or its write lock not had within the busy
// timeout); -2 a group or message look-up failed or found nothing; -3 a
// look-up of the highest row number, the old conversation row's removal or
// the message update failed; -4 an insert failed. The entry is one
// transaction: whatever fails, the database is left as it was. Values are
// always bound. Safe to call from any thread; each call opens its own
// connection.

#include <cstdint>
#include <string>

extern "C" {

// The newest message (ROWID) of the address in its newest conversation of
// that one member; -1 or -2 as above.
std::int32_t get_newest_message_sms(const char* address);

// Writes the sent message: a new conversation for an address without one,
// the conversation row pointing at the new message.
// `previousNewest` is get_newest_message_sms's answer for the address.
std::int32_t add_sms(std::int32_t previousNewest, const char* address, const char* text);

}

namespace SMSDatabase {

constexpr const char* kPath = "/private/var/mobile/Library/SMS/sms.db";
// How long a writer waits while the Messages app holds the lock.
constexpr int kBusyTimeoutMilliseconds = 5000;

// For tests: the busy timeout every connection gets (negative: the default).
void setBusyTimeoutForTesting(int milliseconds);

}  // namespace SMSDatabase
