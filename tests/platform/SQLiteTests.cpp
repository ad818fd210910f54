/*
 * Checks the SQLite wrapper against the real library: binding and reading values, transactions,
 * open modes, error reporting and functions registered from C++. The fixture prepares an in-memory
 * database with one table, and a temporary folder for the tests that need a database file on disk.
 * Statements follow one path throughout: prepare yields something that tests false on failure,
 * parameters are bound, then execute runs a write or step fetches a row whose columns can be read.
 * Parameters count from 1 but columns from 0, as in SQLite itself.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "db/SQLiteDatabase.h"

namespace fs = std::filesystem;

namespace {

class SQLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // has to be a writable string, and it holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "sqlite-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(db.open(":memory:", SQLiteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, raw BLOB)"));
    }
    void TearDown() override {
        db.close();
        fs::remove_all(folder);
    }

    // Gives -1 when the count cannot be read, so a missing table or a failed statement is never
    // mistaken for an empty table, which gives 0.
    int64_t rowCount() {
        auto count = db.prepare("SELECT COUNT(*) FROM t");
        if (!count || count->step() != SQLiteStatement::Step::Row)
            return -1;
        return count->columnInt64(0);
    }

    // The chain stops at the first step that fails and reports it as false, which lets the result
    // serve directly as the outcome of a transaction body.
    bool insertName(const std::string& name) {
        auto insert = db.prepare("INSERT INTO t (name) VALUES (?)");
        return insert && insert->bindText(1, name) && insert->execute();
    }

    fs::path folder;
    SQLiteDatabase db;
};

TEST_F(SQLiteTest, BoundTextStaysData) {
    // Pasted into the SQL instead of bound, several of these would change the statement: the
    // second would close the VALUES list and drop the table.
    const std::string cases[] = {
        "O'Brien",
        "x'); DROP TABLE t; --",
        "\"quoted\" and ;semicolons;",
        "?1 :name @x $y",
        "שלום עולם",
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(insertName(text));
        // The id column is an INTEGER PRIMARY KEY, which SQLite makes an alias of the rowid, so
        // this value finds exactly the row just inserted.
        int64_t id = db.lastInsertRowId();
        auto select = db.prepare("SELECT name FROM t WHERE id = ?");
        ASSERT_TRUE(select);
        ASSERT_TRUE(select->bindInt64(1, id));
        ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
        EXPECT_EQ(select->columnText(0), text);
        EXPECT_FALSE(select->columnIsNull(0));  // the empty text is not NULL
    }
    // Also shows that the table survived, since rowCount would give -1 without it.
    EXPECT_EQ(rowCount(), static_cast<int64_t>(std::size(cases)));
}

// The readers turn NULL into an empty or zero value, so only columnIsNull can tell a NULL from a
// stored "" or 0.
TEST_F(SQLiteTest, NullReadsAsEmptyTextAndZero) {
    auto insert = db.prepare("INSERT INTO t (name, score, raw) VALUES (?, ?, ?)");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bindNull(1));
    ASSERT_TRUE(insert->bindNull(2));
    ASSERT_TRUE(insert->bindNull(3));
    ASSERT_TRUE(insert->execute());

    auto select = db.prepare("SELECT name, score, raw FROM t");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_TRUE(select->columnIsNull(0));
    EXPECT_EQ(select->columnText(0), "");
    EXPECT_EQ(select->columnDouble(1), 0.0);
    EXPECT_EQ(select->columnBlob(2), "");
    EXPECT_EQ(select->step(), SQLiteStatement::Step::Done);
}

TEST_F(SQLiteTest, ValuesOfEveryTypeRoundTrip) {
    // The length is given because the bytes include a zero: without it the string would end after
    // the first 4 bytes instead of holding all 7.
    const std::string blob("\x89PNG\0\x01\xff", 7);
    auto insert = db.prepare("INSERT INTO t (id, name, score, raw) VALUES (:id, :name, :score, :raw)");
    ASSERT_TRUE(insert);
    // The largest rowid SQLite allows. A detour through a 32-bit integer or a double would change
    // it; a double would round it up to 2^63.
    ASSERT_TRUE(insert->bindInt64(":id", INT64_MAX));
    ASSERT_TRUE(insert->bindText(":name", "named"));
    ASSERT_TRUE(insert->bindDouble(":score", -2.5));
    ASSERT_TRUE(insert->bindBlob(":raw", blob));
    // An unknown parameter name must fail by itself without spoiling the statement, which still
    // executes on the next line.
    EXPECT_FALSE(insert->bindText(":missing", "x"));
    ASSERT_TRUE(insert->execute());
    EXPECT_EQ(db.lastInsertRowId(), INT64_MAX);

    auto select = db.prepare("SELECT id, name, score, raw FROM t");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->columnCount(), 4);
    EXPECT_EQ(select->columnName(3), "raw");
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(select->columnInt64(0), INT64_MAX);
    EXPECT_EQ(select->columnText(1), "named");
    EXPECT_EQ(select->columnDouble(2), -2.5);
    EXPECT_EQ(select->columnBlob(3), blob);
}

TEST_F(SQLiteTest, ResetRunsAStatementAgainWithNewValues) {
    auto insert = db.prepare("INSERT INTO t (name) VALUES (?)");
    ASSERT_TRUE(insert);
    for (const char* name : {"a", "b", "c"}) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes before the bind. On the first pass it must also succeed on a statement that
        // has never run.
        ASSERT_TRUE(insert->reset());
        ASSERT_TRUE(insert->bindText(1, name));
        ASSERT_TRUE(insert->execute());
    }
    auto select = db.prepare("SELECT group_concat(name, ',') FROM t");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(select->columnText(0), "a,b,c");
}

TEST_F(SQLiteTest, TransactionCommitsOnlyWhenTheBodySucceeds) {
    EXPECT_TRUE(db.transaction([&] { return insertName("kept"); }));
    // Both inserts succeed, so the rollback here comes from the body's false result alone, not
    // from a failed statement.
    EXPECT_FALSE(db.transaction([&] { return insertName("dropped") && insertName("dropped too") && false; }));
    // The explicit bool return type is needed because a body that only throws would be deduced as
    // void. The exception has to reach the caller after the rollback.
    EXPECT_THROW((void)db.transaction([&]() -> bool {
        EXPECT_TRUE(insertName("thrown"));
        throw std::runtime_error("fails half way");
    }),
                 std::runtime_error);
    // A failing statement inside the body rolls back what came before it.
    EXPECT_FALSE(db.transaction([&] { return insertName("half") && db.execute("INSERT INTO nowhere VALUES (1)"); }));

    auto select = db.prepare("SELECT group_concat(name, ',') FROM t");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(select->columnText(0), "kept");

    // The connection is usable and outside any transaction afterwards.
    EXPECT_TRUE(db.transaction([&] { return insertName("later"); }));
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(SQLiteTest, InnerTransactionRollsBackAlone) {
    EXPECT_TRUE(db.transaction([&] {
        EXPECT_TRUE(insertName("outer"));
        // Runs while the outer transaction is still open. Only "inner" may be undone: the outer
        // body then returns true, so "outer" is committed and one row remains.
        EXPECT_FALSE(db.transaction([&] { return insertName("inner") && false; }));
        return true;
    }));
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SQLiteTest, OpeningWithoutCreateNeverCreatesAFile) {
    const fs::path missing = folder / "missing.db";
    struct Case {
        SQLiteDatabase::OpenMode mode;
        bool opens;
    };
    // The creating mode must stay last: it leaves the file behind, and the two modes before it
    // would then open successfully.
    const Case cases[] = {
        {SQLiteDatabase::OpenMode::ReadOnly, false},
        {SQLiteDatabase::OpenMode::ReadWrite, false},
        {SQLiteDatabase::OpenMode::ReadWriteCreate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SQLiteDatabase other;
        EXPECT_EQ(other.open(missing.string(), c.mode), c.opens);
        EXPECT_EQ(other.isOpen(), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(fs::exists(missing));
            EXPECT_FALSE(other.errorMessage().empty());
            EXPECT_FALSE(other.prepare("SELECT 1"));
        }
    }
    EXPECT_TRUE(fs::exists(missing));
}

TEST_F(SQLiteTest, ReadOnlyConnectionRefusesWrites) {
    const std::string path = (folder / "data.db").string();
    {
        SQLiteDatabase writer;
        ASSERT_TRUE(writer.open(path, SQLiteDatabase::OpenMode::ReadWriteCreate));
        // Two statements in one call; the count of 1 read later shows that both ran and that the
        // refused insert added nothing.
        ASSERT_TRUE(writer.execute("CREATE TABLE x (v TEXT); INSERT INTO x VALUES ('stored');"));
    }
    SQLiteDatabase reader;
    ASSERT_TRUE(reader.open(path, SQLiteDatabase::OpenMode::ReadOnly));
    EXPECT_FALSE(reader.execute("INSERT INTO x VALUES ('more')"));
    EXPECT_FALSE(reader.errorMessage().empty());
    auto select = reader.prepare("SELECT COUNT(*) FROM x");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(select->columnInt64(0), 1);
}

TEST_F(SQLiteTest, EveryConnectionWaitsForAnotherOnesLock) {
    const std::string path = (folder / "busy.db").string();
    // The creating mode goes first because the other two need busy.db to exist already.
    for (auto mode : {SQLiteDatabase::OpenMode::ReadWriteCreate, SQLiteDatabase::OpenMode::ReadWrite,
                      SQLiteDatabase::OpenMode::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SQLiteDatabase connection;
        ASSERT_TRUE(connection.open(path, mode));
        auto timeout = connection.prepare("PRAGMA busy_timeout");
        ASSERT_TRUE(timeout);
        ASSERT_EQ(timeout->step(), SQLiteStatement::Step::Row);
        EXPECT_EQ(timeout->columnInt64(0), SQLiteDatabase::kBusyTimeoutMilliseconds);
    }
    EXPECT_GE(SQLiteDatabase::kBusyTimeoutMilliseconds, 1000);
}

TEST_F(SQLiteTest, FileThatIsNoDatabaseFailsAndStaysAsItWas) {
    const fs::path path = folder / "garbage.db";
    const std::string garbage = "this is not an SQLite database, just some text on disk";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before SQLite opens it.
    std::ofstream(path) << garbage;

    SQLiteDatabase other;
    // SQLite reads the header lazily: the open may succeed, the first statement fails.
    if (other.open(path.string(), SQLiteDatabase::OpenMode::ReadWrite)) {
        EXPECT_FALSE(other.prepare("SELECT * FROM sqlite_master"));
        EXPECT_FALSE(other.execute("CREATE TABLE y (v)"));
    }
    other.close();
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, garbage);
}

TEST_F(SQLiteTest, BadStatementGivesNoStatementAndAnErrorText) {
    EXPECT_FALSE(db.prepare("SELEKT nothing"));
    EXPECT_NE(db.errorMessage().find("syntax"), std::string::npos);
    // Blank SQL is no error to SQLite, which compiles it to no statement at all; the wrapper must
    // report that as a failed prepare too.
    EXPECT_FALSE(db.prepare("   "));
}

TEST_F(SQLiteTest, RegisteredFunctionRunsInStatementsAndTriggers) {
    // The registered function holds a reference to this local vector while db lives on until
    // TearDown, so nothing may call read once the test body has ended.
    std::vector<SQLiteValue> seen;
    ASSERT_TRUE(db.createFunction("read", 1, [&](const std::vector<SQLiteValue>& arguments) -> SQLiteValue {
        seen.push_back(arguments.at(0));
        // A nonzero result makes the trigger's WHEN condition true, so the insert below adds one
        // row to log.
        return int64_t{1};
    }));
    ASSERT_TRUE(db.execute("CREATE TABLE log (n INTEGER);"
                           "CREATE TRIGGER t_read AFTER INSERT ON t WHEN read(new.score) "
                           "BEGIN INSERT INTO log VALUES (new.id); END;"));
    auto insert = db.prepare("INSERT INTO t (score) VALUES (?)");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bindDouble(1, 0.5));
    ASSERT_TRUE(insert->execute());

    auto select = db.prepare("SELECT read(NULL), read('text'), (SELECT COUNT(*) FROM log)");
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(select->columnInt64(0), 1);
    EXPECT_EQ(select->columnInt64(2), 1);
    // One call came from the trigger with 0.5, and two from the SELECT with NULL and 'text', in
    // that order.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], SQLiteValue(0.5));
    EXPECT_EQ(seen[1], SQLiteValue(std::monostate{}));
    EXPECT_EQ(seen[2], SQLiteValue(std::string("text")));

    // Without the function the trigger cannot run, so the insert fails.
    SQLiteDatabase bare;
    // SQLite registers functions per connection, so this second database does not know read.
    ASSERT_TRUE(bare.open(":memory:", SQLiteDatabase::OpenMode::ReadWriteCreate));
    ASSERT_TRUE(bare.execute("CREATE TABLE t (v); CREATE TRIGGER r AFTER INSERT ON t WHEN read(new.v) BEGIN SELECT 1; END;"));
    EXPECT_FALSE(bare.execute("INSERT INTO t VALUES (1)"));
}

TEST_F(SQLiteTest, FunctionThatThrowsFailsTheStatement) {
    ASSERT_TRUE(db.createFunction("boom", 1, [](const std::vector<SQLiteValue>&) -> SQLiteValue {
        throw std::runtime_error("no way");
    }));
    // Preparing succeeds because the function is known; the exception is raised only when step
    // calls it, and must come back as an error result carrying its text.
    auto select = db.prepare("SELECT boom(1)");
    ASSERT_TRUE(select);
    EXPECT_EQ(select->step(), SQLiteStatement::Step::Error);
    EXPECT_NE(select->errorMessage().find("no way"), std::string::npos);
}

}  // namespace
