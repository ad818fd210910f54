#pragma once
// Reads the device's call history for the number auto-complete: the newest
// recent call with a number that belongs to no contact. The database is
// opened read-only and never created; a missing, busy or unreadable
// database finds nothing. Addresses are compared as stored.
//
// Used by one thread at a time (the look-up thread).

#include <optional>
#include <string>

#include "db/SQLiteDatabase.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class CallHistoryDB : public Object {
    OBJECT_CLASS(CallHistoryDB, Object)
public:
    // Keeps the device path; the database is opened when first needed.
    CallHistoryDB* initWithDBFilename(const std::string& devicePath);

    // The newest call without a contact whose address begins with `digits`
    // (a plain comparison: "*" and "#" are characters like any other): its
    // row id, with its address and its date (seconds since 1970). -1 for
    // empty digits or no such call, and then the out-values are left as
    // they were.
    int findFirstContactWithPhoneNumberPrefix(const std::string& digits, std::string& phoneNumber,
                                              double& callDate);

    const std::string& dbFilename() const { return filename; }
    void setDbFilename(std::string devicePath);
    // The open database; null while it cannot be opened.
    SQLiteDatabase* db();

private:
    std::string filename;
    SQLiteDatabase database;
    std::optional<SQLiteStatement> newestByPrefix;
};
