/*
 * Creates the address book, its image store, the call history and the message database under a
 * host folder that stands for the device's root, and fills all but the last from sample data. Each
 * writer maps the device path to a host path, replaces the old file by an empty database with its
 * schema, and then inserts its rows in a transaction, with prepared statements that are reset
 * between rows. Nothing is merged with earlier contents. The record ids that the address book
 * hands out also key the images and are returned in the order of the contacts.
 */
#include "devicebuilder/DeviceDatabases.h"

#include <filesystem>
#include <map>

#include "addressbook/ABDatabaseSchema.h"
#include "addressbook/ABPerson.h"
#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"

namespace fs = std::filesystem;

// writeCallHistory leaves name and country_code out of its insert, so they are null in the sample
// rows.
const char* const DeviceDatabases::kCallHistorySchema =
    "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
    "CREATE TABLE call (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER,"
    " duration INTEGER, flags INTEGER, id INTEGER, name TEXT, country_code TEXT);";

// The triggers call read(flags), which SQLite does not have built in: a connection has to register
// that function before it changes messages, though not to create this schema. With newest_message
// at 5, inserting row 7 sets it to 7; deleting row 7 sets it to the highest row left in the group,
// or 0 when none is.
const char* const DeviceDatabases::kSmsSchema =
    "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
    "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER,"
    " text TEXT, flags INTEGER, replace INTEGER, svc_center TEXT, group_id INTEGER,"
    " association_id INTEGER, height INTEGER, UIFlags INTEGER, version INTEGER, subject TEXT,"
    " country TEXT, headers BLOB, recipients BLOB, read INTEGER);"
    "CREATE TABLE msg_group (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER,"
    " newest_message INTEGER, unread_count INTEGER, hash INTEGER);"
    "CREATE TABLE group_member (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER,"
    " address TEXT, country TEXT);"
    "CREATE TABLE msg_pieces (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, message_id INTEGER,"
    " data BLOB, part_id INTEGER, preview_part INTEGER, content_type TEXT, height INTEGER,"
    " version INTEGER, flags INTEGER, content_id TEXT, content_loc TEXT, headers BLOB);"
    "CREATE INDEX message_group_index ON message(group_id, ROWID);"
    "CREATE INDEX message_flags_index ON message(flags);"
    "CREATE INDEX pieces_message_index ON msg_pieces(message_id);"
    "CREATE INDEX group_id_index ON group_member(group_id);"
    // The conversation's unread count follows the read state of its messages.
    "CREATE TRIGGER insert_unread_message AFTER INSERT ON message WHEN NOT read(new.flags)"
    " BEGIN UPDATE msg_group SET unread_count = unread_count + 1 WHERE ROWID = new.group_id; END;"
    "CREATE TRIGGER mark_message_unread AFTER UPDATE ON message"
    " WHEN read(old.flags) AND NOT read(new.flags)"
    " BEGIN UPDATE msg_group SET unread_count = unread_count + 1 WHERE ROWID = new.group_id; END;"
    "CREATE TRIGGER mark_message_read AFTER UPDATE ON message"
    " WHEN NOT read(old.flags) AND read(new.flags)"
    " BEGIN UPDATE msg_group SET unread_count = unread_count - 1 WHERE ROWID = new.group_id; END;"
    "CREATE TRIGGER delete_message AFTER DELETE ON message WHEN NOT read(old.flags)"
    " BEGIN UPDATE msg_group SET unread_count = unread_count - 1 WHERE ROWID = old.group_id; END;"
    // And its newest message follows inserts and deletes.
    "CREATE TRIGGER insert_newest_message AFTER INSERT ON message"
    " WHEN new.ROWID >= IFNULL((SELECT newest_message FROM msg_group WHERE ROWID = new.group_id), 0)"
    " BEGIN UPDATE msg_group SET newest_message = new.ROWID WHERE ROWID = new.group_id; END;"
    "CREATE TRIGGER delete_newest_message AFTER DELETE ON message"
    " WHEN old.ROWID = (SELECT newest_message FROM msg_group WHERE ROWID = old.group_id)"
    " BEGIN UPDATE msg_group SET newest_message ="
    " IFNULL((SELECT MAX(ROWID) FROM message WHERE group_id = old.group_id), 0)"
    " WHERE ROWID = old.group_id; END;"
    "CREATE TRIGGER delete_pieces AFTER DELETE ON message"
    " BEGIN DELETE FROM msg_pieces WHERE message_id = old.ROWID; END;";

namespace {

// A fresh database file with the schema; any old one (and its journals) goes.
bool createDatabase(SQLiteDatabase& db, const std::string& path, const char* schema) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    // SQLite pairs a journal or write-ahead log with a database by file name, so one left from the
    // old file could be applied to the new one. Removal errors are ignored, as these files are
    // often absent.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(path + suffix, error);
    if (!db.open(path, SQLiteDatabase::OpenMode::ReadWriteCreate) || !db.execute(schema)) {
        NSLog("DeviceDatabases: cannot create %s: %s", path.c_str(), db.errorMessage().c_str());
        return false;
    }
    return true;
}

// Label rows are numbered as they are first used.
class LabelTable {
public:
    // The map starts empty and labels already in the table are not looked up, so one instance
    // should serve all inserts into a freshly made database.
    explicit LabelTable(SQLiteDatabase& db) : db(db) {}

    // The row of the label, 0 for no label, -1 on failure.
    std::int64_t rowFor(const std::string& label) {
        if (label.empty())
            return 0;
        auto found = rows.find(label);
        if (found != rows.end())
            return found->second;
        auto insert = db.prepare("INSERT INTO ABMultiValueLabel (value) VALUES (?)");
        if (!insert || !insert->bindText(1, label) || !insert->execute())
            return -1;
        // In a fresh table the labels "home", "work", "home" give 1, 2, 1, with two rows inserted.
        // A failed insert returns earlier and is not remembered.
        return rows[label] = db.lastInsertRowId();
    }

private:
    SQLiteDatabase& db;
    std::map<std::string, std::int64_t> rows;
};

// insert has to take record, property, identifier, label and value in that order. Identifiers
// start at 0 in each call, so they are unique only within one contact and property.
bool writeValues(SQLiteStatement& insert, LabelTable& labels, int person, int property,
                 const std::vector<SampleValue>& values) {
    int identifier = 0;
    for (const SampleValue& value : values) {
        std::int64_t label = labels.rowFor(value.label);
        // SQLite refuses new bindings on a statement that has run until it is reset, so the reset
        // comes first. Label 0 is stored as null.
        if (label < 0 || !insert.reset() || !insert.bindInt64(1, person) || !insert.bindInt64(2, property) ||
            !insert.bindInt64(3, identifier++) || !(label ? insert.bindInt64(4, label) : insert.bindNull(4)) ||
            !insert.bindText(5, value.value) || !insert.execute())
            return false;
    }
    return true;
}

bool bindOptionalText(SQLiteStatement& statement, int index, const std::string& text) {
    return text.empty() ? statement.bindNull(index) : statement.bindText(index, text);
}

}  // namespace

// The leading slash has to go, because joining a path with an absolute one discards the left side.
// With root "/tmp/root", "/var/mobile/x" becomes "/tmp/root/var/mobile/x" and not the host's own
// "/var/mobile/x".
std::string DeviceDatabases::hostPath(const std::string& hostRoot, const std::string& devicePath) {
    return (fs::path(hostRoot) / DevicePaths::normalize(devicePath).substr(1)).string();
}

std::optional<std::vector<int>> DeviceDatabases::writeAddressBook(const std::string& hostRoot,
                                                                  const std::vector<SampleContact>& contacts) {
    SQLiteDatabase book;
    SQLiteDatabase images;
    if (!createDatabase(book, hostPath(hostRoot, ABDatabaseSchema::kAddressBookPath), ABDatabaseSchema::kAddressBook) ||
        !createDatabase(images, hostPath(hostRoot, ABDatabaseSchema::kImagesPath), ABDatabaseSchema::kImages))
        return std::nullopt;

    std::vector<int> ids;
    ids.reserve(contacts.size());
    // Each database has a transaction of its own, so when the images fail later, the result is
    // nullopt although the address book is already written.
    bool written = book.transaction([&] {
        auto person = book.prepare("INSERT INTO ABPerson (First, Last, Organization, Kind, CreationDate,"
                                   " ModificationDate) VALUES (?, ?, ?, ?, ?, ?)");
        auto value = book.prepare(
            "INSERT INTO ABMultiValue (record_id, property, identifier, label, value) VALUES (?, ?, ?, ?, ?)");
        if (!person || !value)
            return false;
        LabelTable labels(book);
        // A fixed moment (seconds since 2001), so that every build is the same.
        constexpr std::int64_t kCreated = 370000000;
        for (const SampleContact& contact : contacts) {
            // An organization alone makes a company, stored as Kind 1; a person with a first name
            // and an organization keeps Kind 0.
            const bool company = contact.first.empty() && contact.last.empty() && !contact.organization.empty();
            if (!person->reset() || !bindOptionalText(*person, 1, contact.first) ||
                !bindOptionalText(*person, 2, contact.last) || !bindOptionalText(*person, 3, contact.organization) ||
                !person->bindInt64(4, company ? 1 : 0) || !person->bindInt64(5, kCreated) ||
                !person->bindInt64(6, kCreated) || !person->execute())
                return false;
            // Read before writeValues runs, whose own inserts change the last row id.
            const int id = static_cast<int>(book.lastInsertRowId());
            // One id is added for each contact, in order, which lets the images below pair
            // contacts[i] with ids[i].
            ids.push_back(id);
            if (!writeValues(*value, labels, id, kABPersonPhoneProperty, contact.phones) ||
                !writeValues(*value, labels, id, kABPersonEmailProperty, contact.emails))
                return false;
        }
        return true;
    });
    if (!written) {
        NSLog("DeviceDatabases: writing the address book failed: %s", book.errorMessage().c_str());
        return std::nullopt;
    }

    written = images.transaction([&] {
        auto insert = images.prepare("INSERT INTO ABFullSizeImage (record_id, crop_x, crop_y, crop_width,"
                                     " crop_height, data) VALUES (?, 0, 0, 0, 0, ?)");
        if (!insert)
            return false;
        // A contact without an image gets no row at all, and AvatarsStore tells contacts with a
        // photo by the presence of that row.
        for (size_t i = 0; i < contacts.size(); ++i) {
            if (contacts[i].image.empty())
                continue;
            if (!insert->reset() || !insert->bindInt64(1, ids[i]) || !insert->bindBlob(2, contacts[i].image) ||
                !insert->execute())
                return false;
        }
        return true;
    });
    if (!written) {
        NSLog("DeviceDatabases: writing the address-book images failed: %s", images.errorMessage().c_str());
        return std::nullopt;
    }
    return ids;
}

bool DeviceDatabases::writeCallHistory(const std::string& hostRoot, const std::vector<SampleCall>& calls) {
    SQLiteDatabase db;
    if (!createDatabase(db, hostPath(hostRoot, kCallHistoryPath), kCallHistorySchema))
        return false;
    return db.transaction([&] {
        auto insert = db.prepare("INSERT INTO call (address, date, duration, flags, id) VALUES (?, ?, ?, ?, ?)");
        if (!insert)
            return false;
        for (const SampleCall& call : calls) {
            // The contact's record id goes into the column named id; the call's own key is ROWID,
            // which SQLite assigns.
            if (!insert->reset() || !insert->bindText(1, call.address) || !insert->bindInt64(2, call.date) ||
                !insert->bindInt64(3, call.duration) || !insert->bindInt64(4, call.flags) ||
                !insert->bindInt64(5, call.contact) || !insert->execute())
                return false;
        }
        return true;
    });
}

// Only the tables, indexes and triggers are made. No message is inserted, so read() is not needed
// on this connection.
bool DeviceDatabases::writeSmsDatabase(const std::string& hostRoot) {
    SQLiteDatabase db;
    return createDatabase(db, hostPath(hostRoot, kSmsPath), kSmsSchema);
}
