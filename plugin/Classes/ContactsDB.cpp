/*
 * Looks a phone number up in a sorted in-memory list, then reads the one matching contact from the
 * address book. Both public look-ups end in find, which calls refreshNumbers, which calls db, so
 * opening the file, noticing a change and rebuilding the list happen on demand. The list holds
 * only numbers and their row identifiers; names and label come from a query per match. Setting a
 * new path drops connection, statements and list together.
 */
#include "ContactsDB.h"

#include <algorithm>

#include "addressbook/ABPerson.h"

namespace {

// The characters a number may be written with for readability: " )(-".
std::string stripped(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    // A plus sign and letters stay: "+1 (20) 3-4" becomes "+12034".
    for (char c : value)
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            out.push_back(c);
    return out;
}

std::optional<std::string> optionalText(const SQLiteStatement& row, int column) {
    if (row.columnIsNull(column))
        return std::nullopt;
    return row.columnText(column);
}

}  // namespace

ContactsDB* ContactsDB::initWithDBFilename(const std::string& devicePath) {
    setDbFilename(devicePath);
    return this;
}

void ContactsDB::setDbFilename(std::string devicePath) {
    // The statements go before the connection they were prepared on.
    contactOfValue.reset();
    dataVersion.reset();
    database.close();
    numbers.clear();
    // Versions of two connections cannot be compared: with the old one kept, a new file reporting
    // the same value would be served from the list just emptied.
    numbersVersion.reset();
    filename = std::move(devicePath);
}

SQLiteDatabase* ContactsDB::db() {
    if (!database.isOpen()) {
        if (filename.empty() || !database.openDevicePath(filename, SQLiteDatabase::OpenMode::ReadOnly))
            return nullptr;
        dataVersion = database.prepare("PRAGMA data_version");
        contactOfValue = database.prepare(
            "SELECT ABPerson.ROWID, ABPerson.First, ABPerson.Last, ABPerson.Organization, ABMultiValueLabel.value"
            " FROM ABMultiValue JOIN ABPerson ON ABPerson.ROWID = ABMultiValue.record_id"
            " LEFT JOIN ABMultiValueLabel ON ABMultiValueLabel.ROWID = ABMultiValue.label"
            " WHERE ABMultiValue.UID = ?1");
        // Both statements or neither, since refreshNumbers and find use them unchecked once db has
        // succeeded. After the close the next call starts over with the open.
        if (!dataVersion || !contactOfValue) {
            contactOfValue.reset();
            dataVersion.reset();
            database.close();
            return nullptr;
        }
    }
    return &database;
}

bool ContactsDB::refreshNumbers() {
    if (!db())
        return false;
    if (!dataVersion->reset() || dataVersion->step() != SQLiteStatement::Step::Row)
        return false;
    // Read before the numbers: a change between the two reads then costs one needless rebuild,
    // where the other order would miss it.
    const std::int64_t version = dataVersion->columnInt64(0);
    (void)dataVersion->reset();
    if (numbersVersion == version)
        return true;

    std::optional<SQLiteStatement> all =
        database.prepare("SELECT UID, value FROM ABMultiValue WHERE property = ?1 AND value IS NOT NULL");
    if (!all || !all->bindInt64(1, kABPersonPhoneProperty))
        return false;
    // Built aside, so an error part way leaves the old list with its version, and the next look-up
    // tries again.
    std::vector<Entry> fresh;
    for (;;) {
        SQLiteStatement::Step step = all->step();
        if (step == SQLiteStatement::Step::Done)
            break;
        if (step == SQLiteStatement::Step::Error)
            return false;
        fresh.push_back({stripped(all->columnText(1)), all->columnInt64(0)});
    }
    std::sort(fresh.begin(), fresh.end());
    numbers = std::move(fresh);
    numbersVersion = version;
    return true;
}

// `number` is compared as it stands, so it must come already stripped: "555-01" matches nothing.
int ContactsDB::find(const std::string& number, Match match, std::optional<std::string>& firstName,
                     std::optional<std::string>& lastName, std::optional<std::string>& organization,
                     std::string& phoneNumber, std::string& phoneNumberType) {
    if (number.empty() || !refreshNumbers())
        return -1;
    // INT64_MIN sorts before any row of the same text, so this lands on the first entry not less
    // than `number`. Among "0123", "0155" and "0200", the prefix "015" lands on "0155".
    auto it = std::lower_bound(numbers.begin(), numbers.end(), Entry{number, INT64_MIN});
    for (; it != numbers.end(); ++it) {
        // Matches stand together from that place on, so the first entry that differs ends the
        // search.
        const bool matches = match == Match::kExact ? it->stripped == number : it->stripped.starts_with(number);
        if (!matches)
            return -1;
        SQLiteStatement& row = *contactOfValue;
        if (!row.reset() || !row.bindInt64(1, it->valueRow))
            return -1;
        SQLiteStatement::Step step = row.step();
        if (step == SQLiteStatement::Step::Error)
            return -1;
        if (step != SQLiteStatement::Step::Row)
            continue;  // a number whose contact is gone
        firstName = optionalText(row, 1);
        lastName = optionalText(row, 2);
        organization = optionalText(row, 3);
        phoneNumber = it->stripped;
        phoneNumberType = row.columnText(4);
        // Taken before the reset, which ends access to the row's columns.
        const int recordID = row.columnInt(0);
        (void)row.reset();  // no read stays open between look-ups
        return recordID;
    }
    return -1;
}

int ContactsDB::findFirstContactWithPhoneNumberPrefix(const std::string& number,
                                                      std::optional<std::string>& firstName,
                                                      std::optional<std::string>& lastName,
                                                      std::optional<std::string>& organization,
                                                      std::string& phoneNumber, std::string& phoneNumberType) {
    return find(number, Match::kPrefix, firstName, lastName, organization, phoneNumber, phoneNumberType);
}

int ContactsDB::findFirstContactWithExactPhoneNumber(const std::string& number, std::optional<std::string>& firstName,
                                                     std::optional<std::string>& lastName,
                                                     std::optional<std::string>& organization,
                                                     std::string& phoneNumber, std::string& phoneNumberType) {
    return find(number, Match::kExact, firstName, lastName, organization, phoneNumber, phoneNumberType);
}
