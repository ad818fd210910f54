#pragma once
// One prepared SQLite statement, finalized when it goes.
//
// Values always travel as bound parameters, never inside the statement's
// text. Parameter indexes count from 1, column indexes from 0, as in SQLite.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

class SQLiteStatement {
public:
    enum class Step { Row, Done, Error };

    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    [[nodiscard]] bool bindInt64(int index, std::int64_t value);
    [[nodiscard]] bool bindDouble(int index, double value);
    [[nodiscard]] bool bindText(int index, std::string_view value);
    [[nodiscard]] bool bindBlob(int index, std::string_view bytes);
    [[nodiscard]] bool bindNull(int index);

    // By name, written as in the statement (":name", "@name" or "$name").
    // An unknown name fails.
    [[nodiscard]] bool bindInt64(const std::string& name, std::int64_t value);
    [[nodiscard]] bool bindDouble(const std::string& name, double value);
    [[nodiscard]] bool bindText(const std::string& name, std::string_view value);
    [[nodiscard]] bool bindBlob(const std::string& name, std::string_view bytes);
    [[nodiscard]] bool bindNull(const std::string& name);

    [[nodiscard]] Step step();
    // Steps to the end, passing over any rows; true when it got there.
    [[nodiscard]] bool execute();
    // Makes the statement ready to run again; the bindings stay.
    [[nodiscard]] bool reset();
    void clearBindings();

    int columnCount() const;
    std::string columnName(int column) const;
    bool columnIsNull(int column) const;
    std::int64_t columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    // NULL reads as the empty text.
    std::string columnText(int column) const;
    // The same without a copy: valid until the next step, reset or read of
    // the column as another type.
    std::string_view columnTextView(int column) const;
    std::string columnBlob(int column) const;

    std::string errorMessage() const;

private:
    friend class SQLiteDatabase;
    explicit SQLiteStatement(sqlite3_stmt* statement) : stmt(statement) {}
    int parameterIndex(const std::string& name) const;

    sqlite3_stmt* stmt = nullptr;
};
