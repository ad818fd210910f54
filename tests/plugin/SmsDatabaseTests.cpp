// The sent-SMS entry against the device's SMS database and its triggers: a
// new conversation, an existing one, the row written being the one updated,
// group numbers no conversation uses, every failure leaving the database as
// it was, and message texts stored as typed.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "SMSDatabase.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/DeviceDatabases.h"
#include "platform/TempRoot.h"

namespace {

// The seed rows and a few queries spell this number out in their SQL, so a change here has to be
// made there as well.
constexpr const char* kNumber = "+15550100";

class SmsDatabaseTest : public ::testing::Test {
protected:
    TempRoot root;

    void SetUp() override { ASSERT_TRUE(DeviceDatabases::writeSmsDatabase(root.path())); }
    // The lock test sets the timeout through a static call, so it is put back here, after each
    // test, and does not reach the next one.
    void TearDown() override { SMSDatabase::setBusyTimeoutForTesting(-1); }

    // A connection as the Messages app has one, "read" answering as it does.
    SQLiteDatabase open() {
        SQLiteDatabase db;
        EXPECT_TRUE(db.openDevicePath(SMSDatabase::kPath, SQLiteDatabase::OpenMode::ReadWrite));
        // SQLite keeps SQL functions per connection, so each new connection has to register "read"
        // again. A trigger that calls it would fail on a connection without it.
        EXPECT_TRUE(db.createFunction("read", 1, [](const std::vector<SQLiteValue>& a) -> SQLiteValue {
            // get_if gives null for anything but an integer, which then answers 0. Of the
            // integers, bit 2 decides: flags 2 and 3 answer 1, flags 1 answers 0.
            const auto* flags = std::get_if<std::int64_t>(&a.at(0));
            return std::int64_t{flags && (*flags & 2) ? 1 : 0};
        }));
        return db;
    }

    void exec(const std::string& sql) {
        // Each helper works on a connection of its own, so a check sees only what add_sms has
        // committed.
        SQLiteDatabase db = open();
        // A failed ASSERT returns from this helper only. The test is marked as failed but carries
        // on with its next line.
        ASSERT_TRUE(db.execute(sql)) << sql << ": " << db.errorMessage();
    }

    std::int64_t single(const std::string& sql) {
        SQLiteDatabase db = open();
        auto s = db.prepare(sql);
        EXPECT_TRUE(s) << sql;
        // -999 stands for a statement that cannot be prepared or that yields no row. No test
        // expects that value, so a missing row cannot pass as a real 0 or 1.
        return s && s->step() == SQLiteStatement::Step::Row ? s->columnInt64(0) : -999;
    }

    std::string text(const std::string& sql) {
        SQLiteDatabase db = open();
        auto s = db.prepare(sql);
        // The marker keeps a missing row apart from a row whose text is empty, which the test of
        // typed texts stores.
        return s && s->step() == SQLiteStatement::Step::Row ? s->columnText(0) : "<none>";
    }

    // Every row of the data tables, for comparing before and after.
    std::string dump() {
        SQLiteDatabase db = open();
        std::string out;
        // sqlite_sequence holds the AUTOINCREMENT counters, so a failed entry that used up a
        // number would show in the comparison too.
        for (const char* table : {"message", "msg_group", "group_member", "sqlite_sequence"}) {
            // Sorting by the first two columns gives both dumps the same order wherever SQLite put
            // the rows.
            auto s = db.prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
            // Some failure cases rename a table. It is then left out of the dump before and the
            // dump after alike, and the other tables are still compared.
            if (!s)
                continue;
            out += std::string(table) + ":";
            while (s->step() == SQLiteStatement::Step::Row) {
                for (int c = 0; c < s->columnCount(); ++c)
                    out += s->columnText(c) + ",";
                out += ";";
            }
            out += "\n";
        }
        return out;
    }

    // An earlier conversation with the number: member 1, group 1, message 1.
    void seedConversation(std::int64_t incomingDate = 100) {
        exec("INSERT INTO group_member (ROWID, group_id, address) VALUES (1, 1, '+15550100')");
        exec("INSERT INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (1, 0, 0, 0)");
        // Flags 2 makes "read" answer 1 for this row. association_id is not given, and a later
        // test relies on it reading 0 until something updates the row.
        exec("INSERT INTO message (ROWID, address, date, text, flags, group_id, UIFlags) VALUES (1, '+15550100', " +
             std::to_string(incomingDate) + ", 'hello', 2, 1, 0)");
    }

    // Follows the order the two calls are meant for: look up the newest message first, then hand
    // that answer to add_sms, even when it is negative. The result is add_sms's own code, 0 for
    // success.
    std::int32_t send(const std::string& body, const char* number = kNumber) {
        std::int32_t newest = get_newest_message_sms(number);
        return add_sms(newest, number, body.c_str());
    }
};

}  // namespace

TEST_F(SmsDatabaseTest, ANewAddressGetsAGroupAMemberAMessageAndAConversationRow) {
    // Taken before the send, so the stored date, in seconds, can be equal or later but not
    // earlier.
    const std::int64_t before = std::time(nullptr);
    // -2 means the look-up worked and found no message. A database that cannot be opened gives -1
    // instead.
    EXPECT_EQ(get_newest_message_sms(kNumber), -2);  // no conversation yet
    ASSERT_EQ(send("Hi there"), 0);

    EXPECT_EQ(single("SELECT COUNT(*) FROM group_member"), 1);
    EXPECT_EQ(single("SELECT group_id FROM group_member WHERE ROWID = 1"), 1);
    EXPECT_EQ(text("SELECT address FROM group_member"), kNumber);
    EXPECT_EQ(single("SELECT COUNT(*) FROM message"), 1);
    EXPECT_EQ(text("SELECT text FROM message WHERE ROWID = 1"), "Hi there");
    EXPECT_EQ(single("SELECT flags FROM message"), 3);
    EXPECT_EQ(single("SELECT group_id FROM message"), 1);
    EXPECT_EQ(single("SELECT UIFlags FROM message"), 4);
    // SQL answers 1 when the two columns are equal, which checks them against each other without
    // knowing the exact second of the send.
    EXPECT_EQ(single("SELECT association_id = date FROM message"), 1);
    EXPECT_GE(single("SELECT date FROM message"), before);
    EXPECT_EQ(single("SELECT newest_message FROM msg_group WHERE ROWID = 1"), 1);
    EXPECT_EQ(single("SELECT unread_count FROM msg_group WHERE ROWID = 1"), 0);
    // The Messages app finds it as the conversation's newest message.
    EXPECT_EQ(get_newest_message_sms(kNumber), 1);
}

TEST_F(SmsDatabaseTest, AnExistingConversationKeepsItsGroupAndPointsAtTheNewMessage) {
    seedConversation();
    EXPECT_EQ(get_newest_message_sms(kNumber), 1);
    ASSERT_EQ(send("Second"), 0);
    EXPECT_EQ(single("SELECT COUNT(*) FROM group_member"), 1);
    EXPECT_EQ(single("SELECT group_id FROM message WHERE ROWID = 2"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM msg_group"), 1);
    // The seeded row pointed elsewhere. With the count still 1, the new pointer shows that the
    // conversation row was renewed and not joined by a second one.
    EXPECT_EQ(single("SELECT newest_message FROM msg_group WHERE ROWID = 1"), 2);
}

TEST_F(SmsDatabaseTest, AConversationWithoutAMessageYetTakesTheNewOneAndKeepsOneConversationRow) {
    // The number's conversation exists, with its member and conversation
    // rows, but holds no message yet.
    exec("INSERT INTO group_member (ROWID, group_id, address) VALUES (1, 1, '+15550100')");
    exec("INSERT INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (1, 0, 0, 0)");
    EXPECT_EQ(get_newest_message_sms(kNumber), -2);
    // The conversation row already there is replaced rather than refused,
    // so the message is written and the conversation points at it.
    ASSERT_EQ(send("First"), 0);
    EXPECT_EQ(single("SELECT group_id FROM message WHERE ROWID = 1"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM group_member"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM msg_group"), 1);
    EXPECT_EQ(single("SELECT newest_message FROM msg_group WHERE ROWID = 1"), 1);
    EXPECT_EQ(get_newest_message_sms(kNumber), 1);
}

TEST_F(SmsDatabaseTest, TheRowWrittenIsTheOneUpdatedEvenWhenAnIncomingMessageIsNewer) {
    // The incoming message is dated 100000 seconds, over a day, ahead. Code that looked for the
    // sent row by latest date would pick row 1 and mark the wrong message.
    seedConversation(std::time(nullptr) + 100000);
    ASSERT_EQ(send("Sent now"), 0);
    EXPECT_EQ(single("SELECT UIFlags FROM message WHERE ROWID = 2"), 4);
    EXPECT_EQ(single("SELECT UIFlags FROM message WHERE ROWID = 1"), 0);
    EXPECT_EQ(single("SELECT association_id FROM message WHERE ROWID = 1"), 0);
}

TEST_F(SmsDatabaseTest, ANewConversationTakesAGroupNumberNoConversationRowUses) {
    // Conversation rows 1 to 3, of which only 1 and 3 have member rows.
    exec("INSERT INTO group_member (ROWID, group_id, address) VALUES (1, 1, '+15550001')");
    exec("INSERT INTO group_member (ROWID, group_id, address) VALUES (2, 3, '+15550003')");
    for (int g = 1; g <= 3; ++g)
        exec("INSERT INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (" + std::to_string(g) +
             ", 0, 0, 0)");
    ASSERT_EQ(send("New one"), 0);
    // Counting the two members and adding one would give 3, and the lowest number without a member
    // is 2. Both already have conversation rows, so 4 is the first free number.
    EXPECT_EQ(single("SELECT group_id FROM group_member WHERE address = '+15550100'"), 4);
    EXPECT_EQ(single("SELECT newest_message FROM msg_group WHERE ROWID = 4"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM msg_group"), 4);
}

TEST_F(SmsDatabaseTest, TwoSendsInARowShareTheConversation) {
    ASSERT_EQ(send("one"), 0);
    // The first send found no message and passed -2. This one finds message 1 and passes 1, so the
    // two sends enter add_sms by different routes and must still end in group 1.
    ASSERT_EQ(send("two"), 0);
    EXPECT_EQ(single("SELECT COUNT(*) FROM group_member"), 1);
    EXPECT_EQ(single("SELECT COUNT(*) FROM message WHERE group_id = 1"), 2);
    EXPECT_EQ(single("SELECT COUNT(*) FROM msg_group"), 1);
    EXPECT_EQ(single("SELECT newest_message FROM msg_group WHERE ROWID = 1"), 2);
    EXPECT_EQ(get_newest_message_sms(kNumber), 2);
}

TEST_F(SmsDatabaseTest, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // open. Undoing the steps that came before it is therefore up to add_sms, and that is what the
    // dumps compare.
    struct Case {
        const char* name;
        bool conversation;  // an earlier conversation, so the old row is removed
        const char* sql;    // what makes the step fail
        std::int32_t code;
    };
    // A refused insert gives -4. A refused delete or update and a failed search for the highest
    // message give -3, and a failed group look-up gives -2, here as an add_sms result.
    const Case cases[] = {
        {"old conversation row removal", true,
         "CREATE TRIGGER fail BEFORE DELETE ON msg_group BEGIN SELECT RAISE(ABORT, 'injected'); END", -3},
        {"group look-up", false, "ALTER TABLE group_member RENAME TO gone", -2},
        {"member insert", false,
         "CREATE TRIGGER fail BEFORE INSERT ON group_member BEGIN SELECT RAISE(ABORT, 'injected'); END", -4},
        {"highest message", false, "ALTER TABLE message RENAME TO gone", -3},
        {"message insert", true,
         "CREATE TRIGGER fail BEFORE INSERT ON message BEGIN SELECT RAISE(ABORT, 'injected'); END", -4},
        {"message update", true,
         "CREATE TRIGGER fail BEFORE UPDATE ON message BEGIN SELECT RAISE(ABORT, 'injected'); END", -3},
        {"conversation insert", false,
         "CREATE TRIGGER fail BEFORE INSERT ON msg_group BEGIN SELECT RAISE(ABORT, 'injected'); END", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new database, because the trigger or renamed table of the case before
        // would still be in force, and several triggers share the name "fail".
        ASSERT_TRUE(DeviceDatabases::writeSmsDatabase(root.path()));
        if (c.conversation)
            seedConversation();
        // Looked up while the database is still intact, so the failure happens inside add_sms: 1
        // with the seeded conversation, -2 without.
        const std::int32_t newest = get_newest_message_sms(kNumber);
        exec(c.sql);
        // Taken after the fault is put in, since a renamed table also changes what dump can read.
        const std::string before = dump();
        EXPECT_EQ(add_sms(newest, kNumber, "lost"), c.code);
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(SmsDatabaseTest, AMissingDatabaseIsAnErrorAndIsNotCreated) {
    ASSERT_EQ(std::remove(root.host(DeviceDatabases::kSmsPath).c_str()), 0);
    EXPECT_EQ(get_newest_message_sms(kNumber), -1);
    EXPECT_EQ(add_sms(0, kNumber, "nowhere"), -1);
    // SQLite's usual open mode creates a missing file, and an empty database left here would hide
    // the real problem from the next caller.
    EXPECT_FALSE(std::ifstream(root.host(DeviceDatabases::kSmsPath)).good());
}

TEST_F(SmsDatabaseTest, ADatabaseLockedPastTheTimeoutIsLeftAsItWas) {
    // With no waiting time a locked database is reported at once, so the test does not sit through
    // a real timeout.
    SMSDatabase::setBusyTimeoutForTesting(0);
    seedConversation();
    const std::string before = dump();
    SQLiteDatabase messages = open();
    // BEGIN IMMEDIATE takes the write lock straight away, without any write, so add_sms finds
    // another writer in its way.
    ASSERT_TRUE(messages.execute("BEGIN IMMEDIATE"));
    EXPECT_EQ(add_sms(1, kNumber, "waiting"), -1);
    // The lock has to go before the retry below, which would otherwise fail in the same way.
    ASSERT_TRUE(messages.execute("ROLLBACK"));
    EXPECT_EQ(dump(), before);
    // Once the lock is gone the same entry goes in.
    EXPECT_EQ(add_sms(1, kNumber, "waiting"), 0);
}

TEST_F(SmsDatabaseTest, TextsAreStoredExactlyAsTyped) {
    // Quotes and semicolons would break a text pasted into SQL, a bar would split a row printed as
    // columns, and percent signs would upset a format string. The others are multi-byte UTF-8 and
    // the empty text.
    const std::string texts[] = {
        "it's",  "say \"hi\"", "a; DROP TABLE message; --", "a|b|c", "\xF0\x9F\x98\x80 smile",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "%s %d %n", "",
    };
    std::int64_t row = 0;
    for (const std::string& body : texts) {
        SCOPED_TRACE(body);
        ASSERT_EQ(send(body), 0);
        // The message table starts empty and each send adds one row, so the counter matches the
        // ROWID just written.
        ++row;
        EXPECT_EQ(text("SELECT text FROM message WHERE ROWID = " + std::to_string(row)), body);
    }
    EXPECT_EQ(single("SELECT COUNT(*) FROM sqlite_master WHERE name = 'message'"), 1);
}

TEST_F(SmsDatabaseTest, AnAddressWithQuotesIsBoundNotWrittenIntoTheStatement) {
    // Pasted between quotes, this would turn the condition into address = '+1' OR '1'='1', which
    // is true for every row.
    const char* odd = "+1' OR '1'='1";
    ASSERT_EQ(send("x", odd), 0);
    EXPECT_EQ(text("SELECT address FROM group_member"), odd);
    EXPECT_EQ(get_newest_message_sms(odd), 1);
    // The stored row belongs to the odd address alone, so the plain number still has no
    // conversation.
    EXPECT_EQ(get_newest_message_sms(kNumber), -2);
}
