#include "SMSDatabase.h"

#include <atomic>
#include <ctime>
#include <optional>

#include "db/SQLiteDatabase.h"

namespace {

std::atomic<int>& busyTimeoutOverride() {
    static std::atomic<int> value{-1};
    return value;
}

int busyTimeout() {
    int value = busyTimeoutOverride().load();
    return value >= 0 ? value : SMSDatabase::kBusyTimeoutMilliseconds;
}

// Never creates the file: a missing database is an error, not a new one.
bool openDatabase(SQLiteDatabase& db, SQLiteDatabase::OpenMode mode) {
    if (!db.openDevicePath(SMSDatabase::kPath, mode))
        return false;
    return db.execute("PRAGMA busy_timeout = " + std::to_string(busyTimeout()));
}

// One integer of at most one row; 0 for no row or NULL; nullopt when SQLite
// reports an error.
template <class Bind>
std::optional<std::int64_t> single(SQLiteDatabase& db, const char* sql, Bind bind) {
    std::optional<SQLiteStatement> statement = db.prepare(sql);
    if (!statement || !bind(*statement))
        return std::nullopt;
    switch (statement->step()) {
    case SQLiteStatement::Step::Row:
        return statement->columnIsNull(0) ? 0 : statement->columnInt64(0);
    case SQLiteStatement::Step::Done:
        return 0;
    case SQLiteStatement::Step::Error:
        break;
    }
    return std::nullopt;
}

const auto kNoValues = [](SQLiteStatement&) { return true; };

// The group of the address's newest conversation of one member.
std::optional<std::int64_t> groupOf(SQLiteDatabase& db, const char* address) {
    return single(db,
                  "SELECT m.group_id FROM group_member m WHERE m.address = ?1"
                  " AND (SELECT COUNT(*) FROM group_member o WHERE o.group_id = m.group_id) = 1"
                  " ORDER BY m.ROWID DESC LIMIT 1",
                  [&](SQLiteStatement& s) { return s.bindText(1, address); });
}

template <class Bind>
bool run(SQLiteDatabase& db, const char* sql, Bind bind) {
    std::optional<SQLiteStatement> statement = db.prepare(sql);
    return statement && bind(*statement) && statement->execute();
}

std::int32_t writeEntry(SQLiteDatabase& db, std::int32_t previousNewest, const char* address, const char* text) {
    if (previousNewest > 0 &&
        !run(db, "DELETE FROM msg_group WHERE newest_message = ?1",
             [&](SQLiteStatement& s) { return s.bindInt64(1, previousNewest); }))
        return -3;

    std::optional<std::int64_t> group = groupOf(db, address);
    if (!group)
        return -2;
    if (*group == 0) {
        // A number that neither a member row nor a conversation row uses,
        // as member row, group and conversation of the new conversation.
        std::optional<std::int64_t> highest =
            single(db,
                   "SELECT MAX(IFNULL((SELECT MAX(ROWID) FROM group_member), 0),"
                   " IFNULL((SELECT MAX(group_id) FROM group_member), 0),"
                   " IFNULL((SELECT MAX(ROWID) FROM msg_group), 0))",
                   kNoValues);
        if (!highest)
            return -2;
        group = *highest + 1;
        if (!run(db, "INSERT INTO group_member (ROWID, group_id, address) VALUES (?1, ?1, ?2)",
                 [&](SQLiteStatement& s) { return s.bindInt64(1, *group) && s.bindText(2, address); }))
            return -4;
    }

    std::optional<std::int64_t> highestMessage = single(db, "SELECT MAX(ROWID) FROM message", kNoValues);
    if (!highestMessage)
        return -3;
    const std::int64_t row = *highestMessage + 1;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (!run(db,
             "INSERT INTO message (ROWID, address, date, text, flags, replace, svc_center, group_id,"
             " association_id, height, UIFlags, version) VALUES (?1, ?2, ?3, ?4, 3, 0, '', ?5, ?3, 0, 0, 0)",
             [&](SQLiteStatement& s) {
                 return s.bindInt64(1, row) && s.bindText(2, address) && s.bindInt64(3, now) &&
                        s.bindText(4, text) && s.bindInt64(5, *group);
             }))
        return -4;

    // The row just written, whatever the dates of the others say.
    if (!run(db, "UPDATE message SET group_id = ?2, UIFlags = 4, association_id = date WHERE ROWID = ?1",
             [&](SQLiteStatement& s) { return s.bindInt64(1, row) && s.bindInt64(2, *group); }) ||
        db.changes() != 1)
        return -3;

    // The conversation row points at the new message; a row of the group
    // that the removal above did not reach is replaced.
    if (!run(db,
             "INSERT OR REPLACE INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (?1, 0, ?2, 0)",
             [&](SQLiteStatement& s) { return s.bindInt64(1, *group) && s.bindInt64(2, row); }))
        return -4;
    return 0;
}

}  // namespace

extern "C" std::int32_t get_newest_message_sms(const char* address) {
    if (!address)
        return -2;
    SQLiteDatabase db;
    if (!openDatabase(db, SQLiteDatabase::OpenMode::ReadOnly))
        return -1;
    std::optional<std::int64_t> group = groupOf(db, address);
    if (!group)
        return -2;
    std::optional<std::int64_t> newest =
        single(db, "SELECT MAX(ROWID) FROM message WHERE address = ?1 AND group_id = ?2",
               [&](SQLiteStatement& s) { return s.bindText(1, address) && s.bindInt64(2, *group); });
    if (!newest || *newest <= 0)
        return -2;
    return static_cast<std::int32_t>(*newest);
}

extern "C" std::int32_t add_sms(std::int32_t previousNewest, const char* address, const char* text) {
    if (!address || !text)
        return -2;
    SQLiteDatabase db;
    if (!openDatabase(db, SQLiteDatabase::OpenMode::ReadWrite))
        return -1;
    // The triggers of the message table ask "read"; a message we sent is read.
    if (!db.createFunction("read", 1, [](const std::vector<SQLiteValue>&) -> SQLiteValue { return std::int64_t{1}; }))
        return -1;
    // Taking the write lock first, so no other writer comes between the
    // look-ups and the inserts.
    if (!db.execute("BEGIN IMMEDIATE"))
        return -1;
    std::int32_t result = -4;
    try {
        result = writeEntry(db, previousNewest, address, text);
    } catch (...) {
        result = -4;
    }
    if (result == 0 && db.execute("COMMIT"))
        return 0;
    (void)db.execute("ROLLBACK");
    return result == 0 ? -4 : result;
}

void SMSDatabase::setBusyTimeoutForTesting(int milliseconds) { busyTimeoutOverride().store(milliseconds); }
