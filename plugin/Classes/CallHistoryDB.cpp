/*
 * Finds a recent call by number prefix with one prepared statement. db() opens the database and
 * prepares the statement together on first use, and setDbFilename drops both, so the next search
 * opens the new path.
 */
#include "CallHistoryDB.h"

CallHistoryDB* CallHistoryDB::initWithDBFilename(const std::string& devicePath) {
    setDbFilename(devicePath);
    return this;
}

void CallHistoryDB::setDbFilename(std::string devicePath) {
    // The statement belongs to the open connection, so it goes before the connection closes.
    newestByPrefix.reset();
    database.close();
    filename = std::move(devicePath);
}

SQLiteDatabase* CallHistoryDB::db() {
    // A failed opening is not remembered; the next search tries again.
    if (!database.isOpen()) {
        if (filename.empty() || !database.openDevicePath(filename, SQLiteDatabase::OpenMode::ReadOnly))
            return nullptr;
        // substr rather than LIKE or GLOB: the typed text is never a pattern.
        newestByPrefix = database.prepare(
            "SELECT ROWID, address, date FROM call"
            " WHERE id = -1 AND substr(address, 1, length(?1)) = ?1 ORDER BY date DESC LIMIT 1");
        // Closing here keeps the rule that an open database has its statement, which the search
        // dereferences unchecked.
        if (!newestByPrefix) {
            database.close();
            return nullptr;
        }
    }
    return &database;
}

// The digits "555" match the address "5551234" but not "+15551234".
int CallHistoryDB::findFirstContactWithPhoneNumberPrefix(const std::string& digits, std::string& phoneNumber,
                                                         double& callDate) {
    if (digits.empty() || !db())
        return -1;
    SQLiteStatement& query = *newestByPrefix;
    // SQLite refuses to bind to a statement still in mid-step, hence the reset first.
    if (!query.reset() || !query.bindText(1, digits) || query.step() != SQLiteStatement::Step::Row) {
        (void)query.reset();
        return -1;
    }
    const int row = query.columnInt(0);
    phoneNumber = query.columnText(1);
    callDate = query.columnDouble(2);
    (void)query.reset();
    return row;
}
