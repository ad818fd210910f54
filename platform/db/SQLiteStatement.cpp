/*
 * Wraps one prepared statement handle: values are bound, the statement is stepped, and the columns
 * of the current row are read before the next step. Binding by name looks up the index and passes
 * on to the overload that takes one. The handle can be moved but not copied, and the object that
 * holds it finalizes it.
 */
#include "db/SQLiteStatement.h"

#include <sqlite3.h>

#include <utility>

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : stmt(std::exchange(other.stmt, nullptr)) {}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        // Finalizing null does nothing, so a statement that was moved from can still be assigned
        // to or destroyed.
        sqlite3_finalize(stmt);
        stmt = std::exchange(other.stmt, nullptr);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(stmt); }

bool SQLiteStatement::bindInt64(int index, std::int64_t value) {
    return sqlite3_bind_int64(stmt, index, value) == SQLITE_OK;
}

bool SQLiteStatement::bindDouble(int index, double value) {
    return sqlite3_bind_double(stmt, index, value) == SQLITE_OK;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
bool SQLiteStatement::bindText(int index, std::string_view value) {
    // data() of an empty view may be null, which SQLite would store as NULL.
    return sqlite3_bind_text64(stmt, index, value.empty() ? "" : value.data(), value.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SQLiteStatement::bindBlob(int index, std::string_view bytes) {
    // A null data pointer would bind NULL, so an empty view is bound as a zeroblob of length 0 and
    // stays a blob.
    if (bytes.empty())
        return sqlite3_bind_zeroblob(stmt, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SQLiteStatement::bindNull(int index) { return sqlite3_bind_null(stmt, index) == SQLITE_OK; }

int SQLiteStatement::parameterIndex(const std::string& name) const {
    return sqlite3_bind_parameter_index(stmt, name.c_str());
}

bool SQLiteStatement::bindInt64(const std::string& name, std::int64_t value) {
    int index = parameterIndex(name);
    // Index 0 means the statement has no parameter of that name; real ones start at 1.
    return index > 0 && bindInt64(index, value);
}

bool SQLiteStatement::bindDouble(const std::string& name, double value) {
    int index = parameterIndex(name);
    return index > 0 && bindDouble(index, value);
}

bool SQLiteStatement::bindText(const std::string& name, std::string_view value) {
    int index = parameterIndex(name);
    return index > 0 && bindText(index, value);
}

bool SQLiteStatement::bindBlob(const std::string& name, std::string_view bytes) {
    int index = parameterIndex(name);
    return index > 0 && bindBlob(index, bytes);
}

bool SQLiteStatement::bindNull(const std::string& name) {
    int index = parameterIndex(name);
    return index > 0 && bindNull(index);
}

SQLiteStatement::Step SQLiteStatement::step() {
    switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    // Busy, a failed constraint and other codes all become Error; read errorMessage before another
    // call on the connection replaces the details.
    default:
        return Step::Error;
    }
}

bool SQLiteStatement::execute() {
    for (;;) {
        switch (step()) {
        case Step::Row:
            // This continues the for loop, so the next row is stepped.
            continue;
        case Step::Done:
            return true;
        case Step::Error:
            return false;
        }
    }
}

// SQLite repeats the error of the last failed step here, so false can mean that the earlier run
// failed although the statement has been reset.
bool SQLiteStatement::reset() { return sqlite3_reset(stmt) == SQLITE_OK; }

void SQLiteStatement::clearBindings() { sqlite3_clear_bindings(stmt); }

int SQLiteStatement::columnCount() const { return sqlite3_column_count(stmt); }

std::string SQLiteStatement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt, column);
    return name ? name : "";
}

bool SQLiteStatement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

std::int64_t SQLiteStatement::columnInt64(int column) const { return sqlite3_column_int64(stmt, column); }

int SQLiteStatement::columnInt(int column) const { return sqlite3_column_int(stmt, column); }

double SQLiteStatement::columnDouble(int column) const { return sqlite3_column_double(stmt, column); }

std::string SQLiteStatement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text)
        return {};
    // The byte count is asked for after the text, since fetching may convert the column; using it
    // also keeps zero bytes inside the text.
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column));
}

std::string_view SQLiteStatement::columnTextView(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

std::string SQLiteStatement::columnBlob(int column) const {
    const void* bytes = sqlite3_column_blob(stmt, column);
    // SQLite gives null for an empty blob as well as for NULL, so both read as empty;
    // columnIsNull, called first, tells them apart.
    if (!bytes)
        return {};
    return std::string(static_cast<const char*>(bytes), sqlite3_column_bytes(stmt, column));
}

std::string SQLiteStatement::errorMessage() const {
    // The message belongs to the connection, so it may come from another statement's later call. A
    // statement that was moved from has no connection.
    sqlite3* db = sqlite3_db_handle(stmt);
    return db ? sqlite3_errmsg(db) : "no statement";
}
