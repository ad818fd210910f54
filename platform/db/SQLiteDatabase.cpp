/*
 * Owns one SQLite connection and turns SQLite's result codes into bools, optionals and an error
 * text. Opening replaces any earlier connection, and work asked for while none is open is answered
 * as a failure. Transactions are nested savepoints counted by savepointDepth. SQL functions
 * written in C++ are heap objects handed over to SQLite, which calls them through callFunction and
 * frees them through destroyFunction.
 */
#include "db/SQLiteDatabase.h"

#include <sqlite3.h>

#include "foundation/DevicePaths.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

SQLiteValue valueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        return std::monostate{};
    // Text and blobs both end here, a blob's bytes being taken as text. The text is fetched before
    // its byte count, because fetching may convert the value and change its length.
    default: {
        const unsigned char* text = sqlite3_value_text(value);
        if (!text)
            return std::string();
        return std::string(reinterpret_cast<const char*>(text), sqlite3_value_bytes(value));
    }
    }
}

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* body = static_cast<SQLiteDatabase::Function*>(sqlite3_user_data(context));
    std::vector<SQLiteValue> arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.push_back(valueOf(argv[i]));
    // An exception must not unwind through SQLite's C frames, so whatever the body throws is
    // turned into an SQL error here.
    try {
        // The result lives only in this block, so its text is passed with SQLITE_TRANSIENT, which
        // makes SQLite take a copy.
        SQLiteValue result = (*body)(arguments);
        if (auto* integer = std::get_if<std::int64_t>(&result))
            sqlite3_result_int64(context, *integer);
        else if (auto* real = std::get_if<double>(&result))
            sqlite3_result_double(context, *real);
        else if (auto* text = std::get_if<std::string>(&result))
            sqlite3_result_text64(context, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_result_null(context);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "SQL function failed", -1);
    }
}

void destroyFunction(void* body) { delete static_cast<SQLiteDatabase::Function*>(body); }

}  // namespace

// The source is left closed at depth zero, so its destructor does not touch the connection taken
// over.
SQLiteDatabase::SQLiteDatabase(SQLiteDatabase&& other) noexcept
    : db(std::exchange(other.db, nullptr)),
      openError(std::move(other.openError)),
      savepointDepth(std::exchange(other.savepointDepth, 0)) {}

SQLiteDatabase& SQLiteDatabase::operator=(SQLiteDatabase&& other) noexcept {
    if (this != &other) {
        // The connection held so far is closed first; overwriting db would lose its handle.
        close();
        db = std::exchange(other.db, nullptr);
        openError = std::move(other.openError);
        savepointDepth = std::exchange(other.savepointDepth, 0);
    }
    return *this;
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

bool SQLiteDatabase::open(const std::string& hostPath, OpenMode mode, Threads threads) {
    close();
    int flags = threads == Threads::One ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(hostPath.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. Its message is copied before the
        // handle is closed; without a handle the general text for the code is used.
        openError = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close_v2(handle);
        return false;
    }
    openError.clear();
    db = handle;
    sqlite3_extended_result_codes(db, 1);
    // Another program writing (the address book, the SMS database) holds its
    // lock for a moment; waiting for it beats failing the read.
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    return true;
}

bool SQLiteDatabase::openDevicePath(const std::string& devicePath, OpenMode mode) {
    return open(DevicePaths::map(devicePath), mode);
}

void SQLiteDatabase::close() {
    if (db) {
        // This close accepts statements that are not finalized yet: the connection then lingers
        // inside SQLite until the last of them goes.
        sqlite3_close_v2(db);
        db = nullptr;
    }
    savepointDepth = 0;
}

std::optional<SQLiteStatement> SQLiteDatabase::prepare(const std::string& sql) {
    if (!db)
        return std::nullopt;
    // No tail pointer is asked for, so only the first statement in the text is compiled and the
    // rest is ignored.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    if (!statement)  // only whitespace or comments
        return std::nullopt;
    return SQLiteStatement(statement);
}

bool SQLiteDatabase::execute(const std::string& sql) {
    if (!db)
        return false;
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SQLiteDatabase::transaction(const std::function<bool()>& body) {
    if (!db)
        return false;
    // Savepoints, so that a transaction inside another one rolls back alone.
    const std::string name = "velqo_" + std::to_string(savepointDepth);
    // The depth keeps the names apart: the outermost transaction is velqo_0, and one started
    // inside its body is velqo_1.
    if (!execute("SAVEPOINT " + name))
        return false;
    ++savepointDepth;
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must follow to
    // remove it; the outermost one would otherwise stay an open transaction.
    auto rollback = [&] {
        --savepointDepth;
        (void)execute("ROLLBACK TO " + name);
        (void)execute("RELEASE " + name);
    };
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        rollback();
        throw;
    }
    if (!ok) {
        rollback();
        return false;
    }
    --savepointDepth;
    // Releasing the outermost savepoint is the commit; releasing an inner one only merges its
    // changes into the enclosing transaction.
    if (!execute("RELEASE " + name)) {
        // A commit that fails (for example a busy database) leaves nothing half written.
        (void)execute("ROLLBACK TO " + name);
        (void)execute("RELEASE " + name);
        return false;
    }
    return true;
}

std::int64_t SQLiteDatabase::lastInsertRowId() const { return db ? sqlite3_last_insert_rowid(db) : 0; }

int SQLiteDatabase::changes() const { return db ? sqlite3_changes(db) : 0; }

std::string SQLiteDatabase::errorMessage() const {
    // A successful open clears openError, so after an ordinary close the general text is given.
    if (!db)
        return openError.empty() ? "database not open" : openError;
    return sqlite3_errmsg(db);
}

bool SQLiteDatabase::lastErrorIsNotADatabase() const {
    if (!db)
        return false;
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB, 267, masks to
    // 11, which is SQLITE_CORRUPT.
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool SQLiteDatabase::createFunction(const std::string& name, int argumentCount, Function body) {
    if (!db || !body)
        return false;
    auto stored = std::make_unique<Function>(std::move(body));
    // SQLite calls destroyFunction on failure as well, so it owns the body from here.
    int rc = sqlite3_create_function_v2(db, name.c_str(), argumentCount, SQLITE_UTF8, stored.release(),
                                        callFunction, nullptr, nullptr, destroyFunction);
    return rc == SQLITE_OK;
}
