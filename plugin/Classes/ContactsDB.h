#pragma once
// Reads the phone numbers of the device's address book for the number
// auto-complete. The database is opened read-only and never created; a
// missing, busy or unreadable database finds nothing.
//
// Numbers are compared with " )(-" removed. Those stripped numbers are kept
// in a sorted list of our own, made on the first look-up and made again
// whenever another connection has changed the database since, so a look-up
// is a binary search rather than a scan of every number. Only phone numbers
// count (never e-mails or URLs), and a number's label text is found by its
// label's row, never by position.
//
// Used by one thread at a time (the look-up thread).

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/SQLiteDatabase.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class ContactsDB : public Object {
    OBJECT_CLASS(ContactsDB, Object)
public:
    static constexpr const char* kAddressBookPath = "/var/mobile/Library/AddressBook/AddressBook.sqlitedb";

    // Keeps the device path; the database is opened when first needed.
    ContactsDB* initWithDBFilename(const std::string& devicePath);

    // The contact whose smallest stripped number (in text order) begins with
    // `number`, or whose stripped number equals it: its record identifier and
    // the five out-values (names and company as stored, none when empty; the
    // stripped number; the label text, empty without one). -1 for an empty
    // number or no match, and then the out-values are left as they were.
    int findFirstContactWithPhoneNumberPrefix(const std::string& number, std::optional<std::string>& firstName,
                                              std::optional<std::string>& lastName,
                                              std::optional<std::string>& organization, std::string& phoneNumber,
                                              std::string& phoneNumberType);
    int findFirstContactWithExactPhoneNumber(const std::string& number, std::optional<std::string>& firstName,
                                             std::optional<std::string>& lastName,
                                             std::optional<std::string>& organization, std::string& phoneNumber,
                                             std::string& phoneNumberType);

    const std::string& dbFilename() const { return filename; }
    void setDbFilename(std::string devicePath);
    // The open database; null while it cannot be opened.
    SQLiteDatabase* db();

private:
    struct Entry {
        std::string stripped;
        std::int64_t valueRow;  // ABMultiValue.UID
        bool operator<(const Entry& other) const {
            return std::tie(stripped, valueRow) < std::tie(other.stripped, other.valueRow);
        }
    };
    enum class Match { kPrefix, kExact };

    int find(const std::string& number, Match match, std::optional<std::string>& firstName,
             std::optional<std::string>& lastName, std::optional<std::string>& organization,
             std::string& phoneNumber, std::string& phoneNumberType);
    // Makes the list when there is none or the database changed; false when
    // the database cannot be read now.
    bool refreshNumbers();

    std::string filename;
    SQLiteDatabase database;
    std::optional<SQLiteStatement> dataVersion;
    std::optional<SQLiteStatement> contactOfValue;
    std::vector<Entry> numbers;
    std::optional<std::int64_t> numbersVersion;
};
