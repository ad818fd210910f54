#pragma once
// Thin owner of one SQLite connection.
//
// A database is opened without creating it unless the caller asks for
// ReadWriteCreate. Statements prepared here must go before the database does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/SQLiteStatement.h"

struct sqlite3;

// A value handed to or answered by an SQL function: NULL, integer, real or text.
using SQLiteValue = std::variant<std::monostate, std::int64_t, double, std::string>;

class SQLiteDatabase {
public:
    enum class OpenMode { ReadOnly, ReadWrite, ReadWriteCreate };
    // Which threads use the connection: any (SQLite serializes their calls)
    // or only the one that opened it, which spares a lock on every call.
    enum class Threads { Any, One };
    // How long every connection waits for another one's lock before a
    // statement fails as busy.
    static constexpr int kBusyTimeoutMilliseconds = 5000;
    using Function = std::function<SQLiteValue(const std::vector<SQLiteValue>& arguments)>;

    SQLiteDatabase() = default;
    SQLiteDatabase(SQLiteDatabase&& other) noexcept;
    SQLiteDatabase& operator=(SQLiteDatabase&& other) noexcept;
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;
    ~SQLiteDatabase();

    // A file of the host (":memory:" for a private in-memory database).
    [[nodiscard]] bool open(const std::string& hostPath, OpenMode mode, Threads threads = Threads::Any);
    // A device path, mapped under the device root.
    [[nodiscard]] bool openDevicePath(const std::string& devicePath, OpenMode mode);
    void close();
    bool isOpen() const { return db != nullptr; }

    [[nodiscard]] std::optional<SQLiteStatement> prepare(const std::string& sql);
    // Runs one or more statements that take no values.
    [[nodiscard]] bool execute(const std::string& sql);
    // Runs body inside a transaction: commits when it answers true, rolls back
    // when it answers false or throws (the exception then goes on). Nests.
    [[nodiscard]] bool transaction(const std::function<bool()>& body);

    std::int64_t lastInsertRowId() const;
    int changes() const;
    // The last error of this connection, or of the failed open.
    std::string errorMessage() const;
    // Whether the last error said the file is no database, or a damaged one
    // (not that it was busy or could not be read at all).
    bool lastErrorIsNotADatabase() const;

    // Registers an SQL function of argumentCount arguments (UTF-8). An
    // exception from body becomes an SQL error of the statement.
    [[nodiscard]] bool createFunction(const std::string& name, int argumentCount, Function body);

private:
    sqlite3* db = nullptr;
    std::string openError;
    int savepointDepth = 0;
};
