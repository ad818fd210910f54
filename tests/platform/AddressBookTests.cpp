/*
 * Runs the C-style address book calls against real SQLite files below a temporary device root.
 * Tests write rows through the fixture's own connections, open a book with ABAddressBookCreate and
 * compare what the calls return with those rows. Order matters, because a book keeps the people it
 * has read: rows written later show up after a revert, or after a read that failed and is tried
 * again. Photos are looked up when asked for, and a new photo waits in the book until it is saved.
 * The device root and the main run loop are process-wide, so set-up gives both a known state.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <optional>
#include <thread>

#include "addressbook/ABAddressBook.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"

namespace fs = std::filesystem;

namespace {

// A device root with the address book's two databases, filled row by row
// through the device schema.
class AddressBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, hence the writable string. The root is taken from
        // the same buffer afterwards.
        std::string pattern = (fs::temp_directory_path() / "addressbook-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        DevicePaths::setRoot(root.string());
        // With the manual clock, time moves when a test advances it, so a book's checks of its
        // file happen at known moments.
        RunLoop::main().useManualClock(0);
        RunLoop::main().resetForTesting();
        // Mapped after the root is set, so that both paths fall below the temporary directory and
        // not on the machine's own files.
        bookPath = DevicePaths::map(ABDatabaseSchema::kAddressBookPath);
        imagesPath = DevicePaths::map(ABDatabaseSchema::kImagesPath);
    }
    void TearDown() override {
        RunLoop::main().resetForTesting();
        DevicePaths::setRoot("");
        // The two connections are members and may still be open here, since the fixture is
        // destroyed later. POSIX allows open files to be unlinked.
        fs::remove_all(root);
    }

    // Not part of set-up, because some tests need a device without databases or with broken ones.
    void createDatabases() {
        // SQLite creates a missing file but not its directory, so the directory has to come first.
        fs::create_directories(fs::path(bookPath).parent_path());
        ASSERT_TRUE(book.open(bookPath, SQLiteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(book.execute(ABDatabaseSchema::kAddressBook));
        ASSERT_TRUE(images.open(imagesPath, SQLiteDatabase::OpenMode::ReadWriteCreate));
        ASSERT_TRUE(images.execute(ABDatabaseSchema::kImages));
        // Fixtures need no durability; it keeps the tests quick.
        ASSERT_TRUE(book.execute("PRAGMA synchronous = OFF"));
        ASSERT_TRUE(images.execute("PRAGMA synchronous = OFF"));
    }

    // Returns the new row's id, which is also the person's record id. A missing text is stored as
    // NULL, which keeps it apart from a stored empty text.
    ABRecordID addPerson(std::optional<std::string> first, std::optional<std::string> last,
                         std::optional<std::string> organization = std::nullopt,
                         std::optional<std::string> middle = std::nullopt) {
        auto insert = book.prepare("INSERT INTO ABPerson (First, Last, Organization, Middle) VALUES (?, ?, ?, ?)");
        // The helper returns a value, so it checks with EXPECT: gtest's ASSERT macros work only in
        // functions that return void.
        EXPECT_TRUE(insert);
        // SQLite numbers its parameters from 1. The list in the loop must keep the column order of
        // the INSERT: first, last, organization, middle.
        int index = 1;
        for (const auto& text : {first, last, organization, middle}) {
            EXPECT_TRUE(text ? insert->bindText(index, *text) : insert->bindNull(index));
            ++index;
        }
        EXPECT_TRUE(insert->execute());
        return static_cast<ABRecordID>(book.lastInsertRowId());
    }

    // Stores one phone number or e-mail address. Label texts live in a table of their own and the
    // value refers to the label's row, so the label goes in first. The caller picks the
    // identifier, which lets tests leave gaps.
    void addValue(ABRecordID person, ABPropertyID property, int identifier, std::optional<std::string> label,
                  std::optional<std::string> value) {
        std::optional<int64_t> labelRow;
        if (label) {
            auto insertLabel = book.prepare("INSERT OR IGNORE INTO ABMultiValueLabel (value) VALUES (?)");
            ASSERT_TRUE(insertLabel && insertLabel->bindText(1, *label) && insertLabel->execute());
            // Looked up by its text, because an ignored insert adds no row and lastInsertRowId
            // would then still give an earlier one.
            auto find = book.prepare("SELECT ROWID FROM ABMultiValueLabel WHERE value = ?");
            ASSERT_TRUE(find && find->bindText(1, *label));
            ASSERT_EQ(find->step(), SQLiteStatement::Step::Row);
            labelRow = find->columnInt64(0);
        }
        auto insert = book.prepare(
            "INSERT INTO ABMultiValue (record_id, property, identifier, label, value) VALUES (?, ?, ?, ?, ?)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bindInt64(1, person) && insert->bindInt64(2, property) &&
                    insert->bindInt64(3, identifier));
        ASSERT_TRUE(labelRow ? insert->bindInt64(4, *labelRow) : insert->bindNull(4));
        ASSERT_TRUE(value ? insert->bindText(5, *value) : insert->bindNull(5));
        ASSERT_TRUE(insert->execute());
    }

    // A table name cannot be bound as a parameter, so it is joined into the SQL. The bytes are
    // bound as a blob, which keeps zero bytes and gives the value the type the photo lookup asks
    // for.
    void addImage(const char* table, ABRecordID person, const std::string& bytes) {
        auto insert = images.prepare(std::string("INSERT INTO ") + table + " (record_id, data) VALUES (?, ?)");
        ASSERT_TRUE(insert && insert->bindInt64(1, person) && insert->bindBlob(2, bytes) && insert->execute());
    }

    // Adds rows, which take pages of their own at the end of the images
    // database, then spoils those pages: reading those rows fails.
    template <class Add>
    void addSpoilt(Add add) {
        // The page count before and after shows which pages the new rows took. Rows that fit into
        // existing pages add none, and the ASSERT_GT below stops the helper then.
        const int64_t pagesBefore = count(images, "PRAGMA page_count");
        add();
        const int64_t pagesAfter = count(images, "PRAGMA page_count");
        const int64_t pageSize = count(images, "PRAGMA page_size");
        ASSERT_GT(pagesAfter, pagesBefore);
        // Closed before the file is changed behind SQLite's back, so that no page cached by this
        // connection hides the damage.
        images.close();
        {
            // Opening for both reading and writing keeps the contents; an output stream alone
            // would empty the file.
            std::fstream file(imagesPath, std::ios::binary | std::ios::in | std::ios::out);
            // Page n starts at (n - 1) times the page size, so this is the first added page. With
            // 5 pages before, 7 after and 4096 bytes a page, bytes 20480 to 28671 are overwritten.
            file.seekp(pagesBefore * pageSize);
            file << std::string(static_cast<std::size_t>((pagesAfter - pagesBefore) * pageSize), '\xff');
            ASSERT_TRUE(file.flush());
        }
        ASSERT_TRUE(images.open(imagesPath, SQLiteDatabase::OpenMode::ReadWrite));
    }

    // Gives the first column of the first row. A failed query gives -1, which no real count can
    // be, so tests also use it to prove that spoilt rows cannot be read.
    int64_t count(SQLiteDatabase& db, const std::string& sql) {
        auto select = db.prepare(sql);
        if (!select || select->step() != SQLiteStatement::Step::Row)
            return -1;
        return select->columnInt64(0);
    }

    fs::path root;
    std::string bookPath;
    std::string imagesPath;
    // These connections are the test's own, apart from whatever the book opens, so rows written
    // through them reach the book as another program's would.
    SQLiteDatabase book;
    SQLiteDatabase images;
};

TEST_F(AddressBookTest, ReadsNamesCompanyAndCompositeName) {
    createDatabases();
    struct Case {
        std::optional<std::string> first, last, organization, middle;
        std::string composite;
    };
    // The first row has a company, yet its composite name is "Anna Berg": the company stands in
    // only when there is no personal name. A middle name goes between the other two.
    const Case cases[] = {
        {"Anna", "Berg", "Acme", std::nullopt, "Anna Berg"},
        {"Anna", "Berg", std::nullopt, "Maria", "Anna Maria Berg"},
        {"Anna Maria", std::nullopt, std::nullopt, std::nullopt, "Anna Maria"},
        {std::nullopt, "Berg", std::nullopt, std::nullopt, "Berg"},
        {std::nullopt, std::nullopt, "Acme Ltd.", std::nullopt, "Acme Ltd."},
        {"", "", "Empty Names Inc.", std::nullopt, "Empty Names Inc."},
        {"נועה", "ברקת", std::nullopt, std::nullopt, "נועה ברקת"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    // Kept in the order of the cases, so that ids[i] belongs to cases[i].
    std::vector<ABRecordID> ids;
    for (const Case& c : cases)
        ids.push_back(addPerson(c.first, c.last, c.organization, c.middle));

    ABAddressBookRef ab = ABAddressBookCreate();
    ASSERT_EQ(ABAddressBookGetPersonCount(ab), static_cast<long>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.composite);
        ABRecordRef person = ABAddressBookGetPersonWithRecordID(ab, ids[i]);
        ASSERT_TRUE(person);
        EXPECT_EQ(ABRecordGetRecordID(person), ids[i]);
        EXPECT_EQ(ABRecordGetRecordType(person), kABPersonType);
        // An empty stored text reads as absent, as the device never stores one.
        auto expected = [](const std::optional<std::string>& text) {
            return text && !text->empty() ? text : std::nullopt;
        };
        EXPECT_EQ(ABRecordCopyValue(person, kABPersonFirstNameProperty), expected(c.first));
        EXPECT_EQ(ABRecordCopyValue(person, kABPersonLastNameProperty), expected(c.last));
        EXPECT_EQ(ABRecordCopyValue(person, kABPersonOrganizationProperty), expected(c.organization));
        EXPECT_EQ(ABRecordCopyValue(person, kABPersonMiddleNameProperty), expected(c.middle));
        EXPECT_EQ(ABRecordCopyCompositeName(person), c.composite);
    }
}

TEST_F(AddressBookTest, PhonesKeepOrderLabelsAndIdentifiers) {
    createDatabases();
    ABRecordID id = addPerson("Dana", "Koval");
    // Identifiers stay with their values, so gaps are normal after deletions.
    addValue(id, kABPersonPhoneProperty, 0, kABPersonPhoneMobileLabel, "(555) 010-0001");
    addValue(id, kABPersonEmailProperty, 1, kABWorkLabel, "dana@example.com");
    addValue(id, kABPersonPhoneProperty, 2, "Boat", "");
    // Identifier 5 is stored before identifier 3 on purpose, so that order of storage and order of
    // identifiers differ.
    addValue(id, kABPersonPhoneProperty, 5, std::nullopt, "+1 555 0100");
    addValue(id, kABPersonPhoneProperty, 3, kABHomeLabel, std::nullopt);
    addValue(id, kABPersonEmailProperty, 4, kABHomeLabel, "dk@example.org");

    ABAddressBookRef ab = ABAddressBookCreate();
    ABMultiValueRef phones = ABRecordCopyMultiValue(ABAddressBookGetPersonWithRecordID(ab, id), kABPersonPhoneProperty);
    ASSERT_TRUE(phones);
    // The home number stored as NULL still counts as an entry, and the two e-mail rows do not,
    // which leaves 4 of the 6 rows.
    ASSERT_EQ(ABMultiValueGetCount(phones), 4);

    struct Expected {
        std::string value;
        std::optional<std::string> label;
        std::string localized;
        ABMultiValueIdentifier identifier;
    };
    // Positions follow the order of storage: index 2 has identifier 5 and index 3 has identifier
    // 3. Sorting by identifier would swap these two.
    const Expected expected[] = {
        {"(555) 010-0001", kABPersonPhoneMobileLabel, "mobile", 0},
        {"", "Boat", "Boat", 2},
        {"+1 555 0100", std::nullopt, "", 5},
        {"", kABHomeLabel, "home", 3},
    };
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ABMultiValueCopyValueAtIndex(phones, i), expected[i].value);
        EXPECT_EQ(ABMultiValueCopyLabelAtIndex(phones, i), expected[i].label);
        EXPECT_EQ(ABAddressBookCopyLocalizedLabel(ABMultiValueCopyLabelAtIndex(phones, i).value_or("")),
                  expected[i].localized);
        EXPECT_EQ(ABMultiValueGetIdentifierAtIndex(phones, i), expected[i].identifier);
        EXPECT_EQ(ABMultiValueGetIndexForIdentifier(phones, expected[i].identifier), i);
    }
    EXPECT_EQ(ABMultiValueGetIndexForIdentifier(phones, 1), -1);  // an e-mail's identifier
    // The valid indexes are 0 to 3. Outside them the value and label calls give nullopt, while the
    // identifier call, which returns a plain number, gives its invalid constant.
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(phones, 4), std::nullopt);
    EXPECT_EQ(ABMultiValueCopyLabelAtIndex(phones, -1), std::nullopt);
    EXPECT_EQ(ABMultiValueGetIdentifierAtIndex(phones, 4), kABMultiValueInvalidIdentifier);

    ABMultiValueRef emails = ABRecordCopyMultiValue(ABAddressBookGetPersonWithRecordID(ab, id), kABPersonEmailProperty);
    EXPECT_EQ(ABMultiValueCopyArrayOfAllValues(emails),
              (std::vector<std::string>{"dana@example.com", "dk@example.org"}));
}

TEST_F(AddressBookTest, EachPersonHasItsOwnPhonesAndEmailsWhateverTheirStoredOrder) {
    createDatabases();
    const ABRecordID ann = addPerson("Ann", std::nullopt);
    const ABRecordID ben = addPerson("Ben", std::nullopt);
    const ABRecordID cleo = addPerson("Cleo", std::nullopt);
    // Rows of different people and properties stored interleaved, and rows
    // of identifiers no person has (before and after every person).
    addValue(ben, kABPersonEmailProperty, 0, kABWorkLabel, "ben@example.com");
    // In a fresh table Ann, Ben and Cleo get ids 1, 2 and 3, so this row belongs to 0 and the last
    // one below to 4. A reader going through people and values side by side must pass over both
    // without giving them to a neighbour.
    addValue(ann - 1, kABPersonPhoneProperty, 0, std::nullopt, "000");
    addValue(ann, kABPersonPhoneProperty, 0, kABPersonPhoneMobileLabel, "111");
    addValue(cleo, kABPersonPhoneProperty, 0, std::nullopt, "333");
    addValue(ben, kABPersonPhoneProperty, 1, kABHomeLabel, "222");
    addValue(ann, kABPersonEmailProperty, 1, std::nullopt, "ann@example.com");
    addValue(ann, kABPersonPhoneProperty, 2, kABWorkLabel, "112");
    addValue(cleo + 1, kABPersonEmailProperty, 0, std::nullopt, "nobody@example.com");

    ABAddressBookRef ab = ABAddressBookCreate();
    struct Case {
        ABRecordID id;
        std::vector<std::string> phones, phoneLabels, emails;
    };
    const Case cases[] = {
        {ann, {"111", "112"}, {kABPersonPhoneMobileLabel, kABWorkLabel}, {"ann@example.com"}},
        {ben, {"222"}, {kABHomeLabel}, {"ben@example.com"}},
        {cleo, {"333"}, {""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ABRecordRef person = ABAddressBookGetPersonWithRecordID(ab, c.id);
        ASSERT_TRUE(person);
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        EXPECT_EQ(ABMultiValueCopyArrayOfAllValues(phones), c.phones);
        // Labels are compared beside the values, because a value paired with another row's label
        // would pass a check of the values alone.
        std::vector<std::string> labels;
        for (long i = 0; i < ABMultiValueGetCount(phones); ++i)
            labels.push_back(ABMultiValueCopyLabelAtIndex(phones, i).value_or(""));
        EXPECT_EQ(labels, c.phoneLabels);
        EXPECT_EQ(ABMultiValueCopyArrayOfAllValues(ABRecordCopyMultiValue(person, kABPersonEmailProperty)), c.emails);
    }
    // A record outlives the book that read it.
    ABRecordRef kept = ABAddressBookGetPersonWithRecordID(ab, ben);
    ab = nullptr;
    EXPECT_EQ(ABRecordCopyValue(kept, kABPersonFirstNameProperty), "Ben");
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(ABRecordCopyMultiValue(kept, kABPersonPhoneProperty), 0), "222");
}

TEST_F(AddressBookTest, PersonWithoutValuesHasEmptyMultiValues) {
    createDatabases();
    ABRecordID id = addPerson("Solo", std::nullopt);
    // The book is a temporary that goes at the end of this statement; the checks below work on the
    // record alone.
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), id);
    ASSERT_TRUE(person);
    for (ABPropertyID property : {kABPersonPhoneProperty, kABPersonEmailProperty}) {
        ABMultiValueRef values = ABRecordCopyMultiValue(person, property);
        ASSERT_TRUE(values);
        EXPECT_EQ(ABMultiValueGetCount(values), 0);
        // The single-value call gives nothing for a property that holds many values.
        EXPECT_EQ(ABRecordCopyValue(person, property), std::nullopt);
    }
    // The other way round, a single-value property has no multi-value at all, which is different
    // from an empty one.
    EXPECT_FALSE(ABRecordCopyMultiValue(person, kABPersonFirstNameProperty));
    EXPECT_EQ(ABMultiValueGetCount(nullptr), 0);
}

TEST(AddressBookLabels, StandardLabelsAreLocalizedAndCustomOnesKept) {
    // Known words between the markers are translated. An unknown one, like Car, just loses its
    // markers and keeps its capital. A label with nothing between the markers, or without the
    // closing one, comes back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"_$!<Mobile>!$_", "mobile"}, {"_$!<Home>!$_", "home"},       {"_$!<Work>!$_", "work"},
        {"_$!<Other>!$_", "other"},   {"_$!<Main>!$_", "main"},       {"_$!<HomeFAX>!$_", "home fax"},
        {"_$!<WorkFAX>!$_", "work fax"}, {"_$!<Pager>!$_", "pager"},  {"iPhone", "iPhone"},
        {"Boat", "Boat"},             {"_$!<Car>!$_", "Car"},         {"_$!<>!$_", "_$!<>!$_"},
        {"", ""},                     {"_$!<Mobile", "_$!<Mobile"},
    };
    for (const auto& [label, word] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(ABAddressBookCopyLocalizedLabel(label), word);
    }
}

TEST_F(AddressBookTest, PeopleComeInRecordOrderAndUnknownIdsGiveNull) {
    createDatabases();
    ABRecordID a = addPerson("A", std::nullopt);
    ABRecordID b = addPerson("B", std::nullopt);
    ABRecordID c = addPerson("C", std::nullopt);
    // Leaves a gap: ids 1 and 3 remain at positions 0 and 1. A lookup that took an id for a
    // position would go wrong here.
    ASSERT_TRUE(book.execute("DELETE FROM ABPerson WHERE ROWID = " + std::to_string(b)));

    ABAddressBookRef ab = ABAddressBookCreate();
    std::vector<ABRecordRef> people = ABAddressBookCopyArrayOfAllPeople(ab);
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(ABRecordGetRecordID(people[0]), a);
    EXPECT_EQ(ABRecordGetRecordID(people[1]), c);
    EXPECT_FALSE(ABAddressBookGetPersonWithRecordID(ab, b));
    EXPECT_FALSE(ABAddressBookGetPersonWithRecordID(ab, -1));
    // A null record is accepted and answers with the invalid id.
    EXPECT_EQ(ABRecordGetRecordID(nullptr), kABRecordInvalidID);
}

TEST_F(AddressBookTest, MissingDatabaseGivesEmptyBookAndCreatesNothing) {
    ABAddressBookRef ab = ABAddressBookCreate();
    ASSERT_TRUE(ab);
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 0);
    EXPECT_TRUE(ABAddressBookCopyArrayOfAllPeople(ab).empty());
    // A revert with no file to read must also leave the disk untouched, as the checks below show.
    ABAddressBookRevert(ab);
    EXPECT_TRUE(ABAddressBookSave(ab));  // nothing to store
    EXPECT_FALSE(fs::exists(bookPath));
    EXPECT_FALSE(fs::exists(imagesPath));
    // The directory is checked too, since creating it on the way to opening the file would already
    // be a change to the device.
    EXPECT_FALSE(fs::exists(fs::path(bookPath).parent_path()));
}

TEST_F(AddressBookTest, UnreadableDatabaseGivesEmptyBookAndStaysAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"garbage file",
         [&] {
             fs::create_directories(fs::path(bookPath).parent_path());
             std::ofstream(bookPath) << "not a database at all, but long enough to look like a header";
         }},
        {"empty file",
         [&] {
             fs::create_directories(fs::path(bookPath).parent_path());
             // Creates a file of no bytes. SQLite takes that for a valid database without tables,
             // so the failure comes from the queries and not from opening it.
             std::ofstream{bookPath};
         }},
        {"tables missing",
         [&] {
             createDatabases();
             addPerson("Lost", std::nullopt);
             // The person's row is still there, but one missing table makes the whole read fail,
             // so the expected count is 0 and not 1.
             ASSERT_TRUE(book.execute("DROP TABLE ABMultiValue"));
             book.close();
         }},
        {"truncated",
         [&] {
             createDatabases();
             for (int i = 0; i < 200; ++i)
                 addPerson("Name " + std::to_string(i), "Padding padding padding padding padding");
             book.close();
             // With the second half gone, the database refers to pages that the file no longer
             // has.
             fs::resize_file(bookPath, fs::file_size(bookPath) / 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that each broken file is made from nothing.
        fs::remove_all(root / "var");
        c.make();
        std::ifstream before(bookPath, std::ios::binary);
        // The bytes before the read, compared with those after it, show that the book repaired,
        // converted or created nothing in the file.
        std::string bytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

        ABAddressBookRef ab = ABAddressBookCreate();
        EXPECT_EQ(ABAddressBookGetPersonCount(ab), 0);
        EXPECT_FALSE(ABAddressBookGetPersonWithRecordID(ab, 1));
        // Tells a book that could not be read apart from one that really has no people, as both
        // count 0.
        EXPECT_TRUE(ab->readFailed());
        // The book goes before the file is compared, so that anything it might write while closing
        // would be noticed.
        ab = nullptr;

        std::ifstream after(bookPath, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bytes);
    }
}

TEST_F(AddressBookTest, AFailedReadKeepsWhatWasReadAndIsTriedAgain) {
    createDatabases();
    addPerson("Anna", "Berg");
    addPerson("Boris", "Cohen");
    ABAddressBookRef ab = ABAddressBookCreate();
    ASSERT_EQ(ABAddressBookGetPersonCount(ab), 2);
    EXPECT_FALSE(ab->readFailed());

    // Another program holds the file in a state that cannot be read.
    book.close();
    // A copy of the good file, put back later to make the database readable again.
    std::string stored;
    {
        std::ifstream in(bookPath, std::ios::binary);
        stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Same length but no valid header, so SQLite refuses it. The stream is a temporary and closes
    // at the end of the statement, which puts the bytes in the file before the revert.
    std::ofstream(bookPath, std::ios::binary | std::ios::trunc) << std::string(stored.size(), 'x');
    ABAddressBookRevert(ab);
    // The failed read does not empty the book: the two people read before stay, and the flag says
    // that they may be out of date.
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 2);
    EXPECT_TRUE(ab->readFailed());
    ASSERT_TRUE(ABAddressBookGetPersonWithRecordID(ab, 2));

    // Readable again: the next use reads it, without another revert.
    std::ofstream(bookPath, std::ios::binary | std::ios::trunc) << stored;
    ASSERT_TRUE(book.open(bookPath, SQLiteDatabase::OpenMode::ReadWrite));
    addPerson("Carla", "Dahl");
    // Anna, Boris and the new Carla make 3. The count could not change without a new read, and
    // success clears the flag.
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 3);
    EXPECT_FALSE(ab->readFailed());
}

TEST_F(AddressBookTest, EmptyBookHasNoPeople) {
    createDatabases();
    ABAddressBookRef ab = ABAddressBookCreate();
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 0);
    EXPECT_TRUE(ABAddressBookCopyArrayOfAllPeople(ab).empty());
}

TEST_F(AddressBookTest, ImagesComeFromTheImagesDatabase) {
    createDatabases();
    ABRecordID full = addPerson("Full", std::nullopt);
    ABRecordID thumb = addPerson("Thumb", std::nullopt);
    ABRecordID none = addPerson("None", std::nullopt);
    // The length is given because the text has a zero byte inside: without it the string would end
    // after 9 of its 14 bytes.
    addImage("ABFullSizeImage", full, std::string("\x89PNG full\0size", 14));
    addImage("ABThumbnailImage", thumb, "small");
    addImage("ABThumbnailImage", thumb, "larger thumb");

    ABAddressBookRef ab = ABAddressBookCreate();
    ABRecordRef fullPerson = ABAddressBookGetPersonWithRecordID(ab, full);
    EXPECT_TRUE(ABPersonHasImageData(fullPerson));
    EXPECT_EQ(ABPersonCopyImageData(fullPerson), std::string("\x89PNG full\0size", 14));
    EXPECT_TRUE(ABPersonHasImageData(ABAddressBookGetPersonWithRecordID(ab, thumb)));
    // Of several thumbnails the largest is taken, here 12 bytes over 5.
    EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ab, thumb)), "larger thumb");
    EXPECT_FALSE(ABPersonHasImageData(ABAddressBookGetPersonWithRecordID(ab, none)));
    EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ab, none)), std::nullopt);
    EXPECT_FALSE(ABPersonHasImageData(nullptr));
}

TEST_F(AddressBookTest, APhotoOverTheCapGivesWayToOneWithinIt) {
    createDatabases();
    ABRecordID large = addPerson("Large", std::nullopt);
    ABRecordID largeThumb = addPerson("Large thumbnail", std::nullopt);
    // Zeros made by SQLite itself, one byte over the cap, each beside a
    // thumbnail within it.
    for (const auto& [table, person] : {std::pair{"ABFullSizeImage", large}, std::pair{"ABThumbnailImage", largeThumb}}) {
        auto insert = images.prepare(std::string("INSERT INTO ") + table + " (record_id, data) VALUES (?, zeroblob(?))");
        ASSERT_TRUE(insert && insert->bindInt64(1, person) &&
                    insert->bindInt64(2, static_cast<int64_t>(ABPerson::kMaxImageBytes) + 1) && insert->execute());
    }
    addImage("ABThumbnailImage", large, "thumb");
    addImage("ABThumbnailImage", largeThumb, "small thumb");
    addImage("ABThumbnailImage", largeThumb, "thumb");

    ABAddressBookRef ab = ABAddressBookCreate();
    {
        // Passing over a photo that is too large is normal while another one fits, so nothing may
        // be logged. The block ends this capture before the next begins.
        NSLogCapture log;
        EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ab, large)), "thumb");
        // With the oversized thumbnail out of the running, the larger of the other two wins.
        EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ab, largeThumb)), "small thumb");
        EXPECT_TRUE(log.lines().empty());
    }

    // Alone, the photo over the cap is one that cannot be read.
    ASSERT_TRUE(images.execute("DELETE FROM ABThumbnailImage WHERE length(data) < 100"));
    NSLogCapture log;
    for (ABRecordID person : {large, largeThumb}) {
        SCOPED_TRACE(person);
        // The same book gave a photo for this person a moment ago. It notices the deleted rows
        // because the photo is looked up at each request and not kept.
        ABRecordRef record = ABAddressBookGetPersonWithRecordID(ab, person);
        // Having a photo means that a row exists, not that it can be read. The copy below
        // therefore gives nothing and logs why.
        EXPECT_TRUE(ABPersonHasImageData(record));
        EXPECT_FALSE(ABPersonCopyImageData(record).has_value());
        EXPECT_TRUE(log.contains("Photo of person " + std::to_string(person) + " not read"));
    }
}

TEST_F(AddressBookTest, APhotoStoredAsTextIsNeitherTakenNorRead) {
    createDatabases();
    ABRecordID fullText = addPerson("Full-size text", std::nullopt);
    ABRecordID thumbText = addPerson("Thumbnail text", std::nullopt);
    ABRecordID fullTextThumb = addPerson("Full-size text, thumbnail", std::nullopt);
    ABRecordID longText = addPerson("Longer text thumbnail", std::nullopt);
    ABRecordID small = addPerson("Small", std::nullopt);
    // Binds the data as text where addImage binds a blob, so the two kinds of row differ in their
    // stored type.
    auto addText = [&](const char* table, ABRecordID person, const std::string& text) {
        auto insert = images.prepare(std::string("INSERT INTO ") + table + " (record_id, data) VALUES (?, ?)");
        ASSERT_TRUE(insert && insert->bindInt64(1, person) && insert->bindText(2, text) && insert->execute());
    };
    addText("ABFullSizeImage", fullText, "not a blob");
    addText("ABThumbnailImage", thumbText, "not a blob");
    // The full-size row would come first, but it is text, so the thumbnail beside it must be
    // taken.
    addText("ABFullSizeImage", fullTextThumb, "not a blob");
    addImage("ABThumbnailImage", fullTextThumb, "thumb");
    addImage("ABThumbnailImage", longText, "png");
    addImage("ABFullSizeImage", small, "png");
    // A text longer than the blob beside it, which cannot be read.
    addSpoilt([&] { addText("ABThumbnailImage", longText, std::string(64 * 1024, 't')); });
    // Measuring a text means reading it, so -1 proves that the damage took effect. A lookup that
    // measured rows before checking their type would hit the same error and lose the 3-byte blob.
    EXPECT_EQ(count(images, "SELECT length(data) FROM ABThumbnailImage WHERE typeof(data) = 'text' AND record_id = " +
                                std::to_string(longText)),
              -1);

    ABAddressBookRef ab = ABAddressBookCreate();
    struct Case {
        ABRecordID person;
        std::optional<std::string> photo;
    };
    const Case cases[] = {
        {fullText, std::nullopt}, {thumbText, std::nullopt}, {fullTextThumb, "thumb"}, {longText, "png"}, {small, "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        ABRecordRef record = ABAddressBookGetPersonWithRecordID(ab, c.person);
        EXPECT_TRUE(ABPersonHasImageData(record));
        // A new capture for each case, so that one person's log line cannot satisfy the check for
        // another.
        NSLogCapture log;
        EXPECT_EQ(ABPersonCopyImageData(record), c.photo);
        // Without a blob, the person's photo is one that cannot be read.
        EXPECT_EQ(log.contains("Photo of person " + std::to_string(c.person) + " not read"), !c.photo);
    }
}

TEST_F(AddressBookTest, OnlyThePhotoTakenIsRead) {
    createDatabases();
    ABRecordID id = addPerson("Two thumbnails", std::nullopt);
    auto addThumbnail = [&](int format, const std::string& bytes) {
        auto insert = images.prepare("INSERT INTO ABThumbnailImage (record_id, format, data) VALUES (?, ?, ?)");
        ASSERT_TRUE(insert && insert->bindInt64(1, id) && insert->bindInt64(2, format) && insert->bindBlob(3, bytes) &&
                    insert->execute());
    };
    // The smaller one comes first by format, and cannot be read.
    const std::string larger(32 * 1024, 'p');
    // Stored before the spoilt one, so its pages lie outside the range that addSpoilt overwrites.
    addThumbnail(1, larger);
    addSpoilt([&] { addThumbnail(0, std::string(16 * 1024, 's')); });
    // hex needs every byte of every row, so -1 confirms that the smaller thumbnail cannot be read.
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABThumbnailImage WHERE hex(data) IS NOT NULL"), -1);

    ABAddressBookRef ab = ABAddressBookCreate();
    // SQLite knows a blob's length without reading its contents, so the larger one can be picked
    // by size and the damaged one left alone. Reading both to compare them would fail.
    EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ab, id)), larger);
}

TEST_F(AddressBookTest, MissingImagesDatabaseMeansNoPhotos) {
    createDatabases();
    ABRecordID id = addPerson("Pic", std::nullopt);
    addImage("ABFullSizeImage", id, "png");
    // Closed before the removal, so that no open connection still holds the file.
    images.close();
    fs::remove(imagesPath);

    ABAddressBookRef ab = ABAddressBookCreate();
    // People come from the other database, so losing the photos must not lose the person.
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 1);
    EXPECT_FALSE(ABPersonHasImageData(ABAddressBookGetPersonWithRecordID(ab, id)));
    EXPECT_FALSE(fs::exists(imagesPath));
}

TEST_F(AddressBookTest, SavedImageReplacesTheOldOneAndItsThumbnails) {
    createDatabases();
    ABRecordID id = addPerson("Pic", std::nullopt);
    ABRecordID other = addPerson("Other", std::nullopt);
    addImage("ABFullSizeImage", id, "old");
    addImage("ABThumbnailImage", id, "old thumb");
    addImage("ABThumbnailImage", other, "other thumb");

    ABAddressBookRef ab = ABAddressBookCreate();
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(ab, id);
    EXPECT_FALSE(ABPersonSetImageData(person, ""));
    EXPECT_FALSE(ABPersonSetImageData(nullptr, "new"));
    ASSERT_TRUE(ABPersonSetImageData(person, "new photo"));
    EXPECT_EQ(ABPersonCopyImageData(person), "new photo");  // seen before the save
    // The test's own connection still finds the old photo: the change exists in the book alone
    // until it is saved.
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABFullSizeImage WHERE CAST(data AS TEXT) = 'old'"), 1);

    ASSERT_TRUE(ABAddressBookSave(ab));
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABFullSizeImage WHERE record_id = " + std::to_string(id)), 1);
    // The old thumbnails must go with the old photo, since they show a picture that is no longer
    // the person's. The thumbnail of the other person stays.
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABThumbnailImage WHERE record_id = " + std::to_string(id)), 0);
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABThumbnailImage WHERE record_id = " + std::to_string(other)), 1);
    // A new book has no unsaved changes of its own, so what it returns must have come from the
    // file.
    EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), id)), "new photo");
    EXPECT_TRUE(ABAddressBookSave(ab));  // nothing left to store

    // This person had a thumbnail but no full-size row, so the save has to insert one, not just
    // update. It also shows that a book can save again.
    ABRecordRef otherPerson = ABAddressBookGetPersonWithRecordID(ab, other);
    ASSERT_TRUE(ABPersonSetImageData(otherPerson, "second"));
    ASSERT_TRUE(ABAddressBookSave(ab));
    EXPECT_EQ(ABPersonCopyImageData(ABAddressBookGetPersonWithRecordID(ABAddressBookCreate(), other)), "second");
}

TEST_F(AddressBookTest, SaveFailsWithoutImagesDatabaseAndKeepsTheChange) {
    createDatabases();
    ABRecordID id = addPerson("Pic", std::nullopt);
    images.close();
    fs::remove(imagesPath);

    ABAddressBookRef ab = ABAddressBookCreate();
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(ab, id);
    ASSERT_TRUE(ABPersonSetImageData(person, "photo"));
    // A save reports the missing database and does not create one; a new file would lack the
    // tables.
    EXPECT_FALSE(ABAddressBookSave(ab));
    EXPECT_FALSE(fs::exists(imagesPath));
    // The failed save keeps the pending photo, which the second save below stores without it being
    // set again.
    EXPECT_EQ(ABPersonCopyImageData(person), "photo");

    // Once the database is there, the kept change is stored.
    ASSERT_TRUE(images.open(imagesPath, SQLiteDatabase::OpenMode::ReadWriteCreate));
    ASSERT_TRUE(images.execute(ABDatabaseSchema::kImages));
    EXPECT_TRUE(ABAddressBookSave(ab));
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABFullSizeImage WHERE CAST(data AS TEXT) = 'photo'"), 1);
}

TEST_F(AddressBookTest, RevertReadsStoredDataAndDropsUnsavedChanges) {
    createDatabases();
    ABRecordID id = addPerson("First", std::nullopt);
    ABAddressBookRef ab = ABAddressBookCreate();
    // Looking the person up makes the book read its people, so the row added next is not seen
    // until the revert.
    ASSERT_TRUE(ABPersonSetImageData(ABAddressBookGetPersonWithRecordID(ab, id), "unsaved"));

    ABRecordID added = addPerson("Added", std::nullopt);
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 1);
    ABAddressBookRevert(ab);
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 2);
    EXPECT_EQ(ABRecordCopyValue(ABAddressBookGetPersonWithRecordID(ab, added), kABPersonFirstNameProperty), "Added");
    EXPECT_FALSE(ABPersonHasImageData(ABAddressBookGetPersonWithRecordID(ab, id)));
    // Succeeds because the revert left nothing to store. The count of 0 below shows that the
    // dropped photo was not written after all.
    EXPECT_TRUE(ABAddressBookSave(ab));
    EXPECT_EQ(count(images, "SELECT COUNT(*) FROM ABFullSizeImage"), 0);
}

TEST_F(AddressBookTest, WorkerReadsWhileTheMainThreadReverts) {
    createDatabases();
    for (int i = 0; i < 50; ++i) {
        ABRecordID id = addPerson("P" + std::to_string(i), std::nullopt);
        addValue(id, kABPersonPhoneProperty, 0, kABPersonPhoneMobileLabel, "555 01" + std::to_string(i));
    }
    ABAddressBookRef ab = ABAddressBookCreate();
    std::atomic<bool> done{false};
    // The worker counts its failures here and the main thread checks the total once, after the
    // join.
    std::atomic<int> badReads{0};
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            // One call must give the people of one whole reading: 50, even while a revert replaces
            // them on the other thread.
            std::vector<ABRecordRef> people = ABAddressBookCopyArrayOfAllPeople(ab);
            if (people.size() != 50)
                ++badReads;
            for (const ABRecordRef& person : people) {
                // These records may come from a reading that has since been reverted, and must
                // still have their phone number.
                if (ABMultiValueGetCount(ABRecordCopyMultiValue(person, kABPersonPhoneProperty)) != 1)
                    ++badReads;
            }
        }
        done = true;
    });
    // Reverts for as long as the worker is reading, so that the two overlap for its 20 rounds.
    while (!done) {
        ABAddressBookRevert(ab);
        EXPECT_EQ(ABAddressBookGetPersonCount(ab), 50);
    }
    // The worker uses locals of this test by reference, so it must have ended before they go out
    // of scope.
    worker.join();
    EXPECT_EQ(badReads, 0);
}

struct ChangeLog {
    int calls = 0;
    // Kept for comparison only; it does not hold the book.
    ABAddressBook* book = nullptr;
};

// The context pointer carries the log given at registration, so one function can serve several
// logs.
void recordChange(ABAddressBookRef addressBook, void* info, void* context) {
    auto* log = static_cast<ChangeLog*>(context);
    ++log->calls;
    log->book = addressBook.get();
    EXPECT_EQ(info, nullptr);
    EXPECT_TRUE(RunLoop::isMainThread());
}

TEST_F(AddressBookTest, PostedChangeReachesRegisteredCallbacksOnTheMainLoop) {
    createDatabases();
    ABAddressBookRef ab = ABAddressBookCreate();
    ABAddressBookRef unwatched = ABAddressBookCreate();
    // Both logs use the same function on the same book, so the context is what tells their
    // registrations apart.
    ChangeLog first, second;
    ABAddressBookRegisterExternalChangeCallback(ab, recordChange, &first);
    ABAddressBookRegisterExternalChangeCallback(ab, recordChange, &second);
    ABAddressBookRegisterExternalChangeCallback(ab, recordChange, &second);  // once only

    ABAddressBookPostExternalChange();
    EXPECT_EQ(first.calls, 0);  // delivered by the loop, not by the post
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(first.calls, 1);
    // Registered twice but called once for one post.
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.book, ab.get());

    ABAddressBookUnregisterExternalChangeCallback(ab, recordChange, &first);
    ABAddressBookPostExternalChange();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(first.calls, 1);
    // Goes from 1 to 2 while the first log stays at 1: unregistering removed one context and left
    // the other.
    EXPECT_EQ(second.calls, 2);

    // Unregistering before the loop runs cancels a pending delivery.
    ABAddressBookPostExternalChange();
    ABAddressBookUnregisterExternalChangeCallback(ab, recordChange, &second);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(second.calls, 2);
}

TEST_F(AddressBookTest, BookThatGoesBeforeDeliveryCallsNothing) {
    createDatabases();
    ChangeLog log;
    // Compared as a difference, so that timers from elsewhere do not matter.
    const size_t timersBefore = RunLoop::main().pendingTimerCount();
    {
        ABAddressBookRef ab = ABAddressBookCreate();
        ABAddressBookRegisterExternalChangeCallback(ab, recordChange, &log);
        EXPECT_EQ(RunLoop::main().pendingTimerCount(), timersBefore + 1);
        // The book goes at the end of the block with this delivery still waiting, so the delivery
        // must not rely on the book being alive.
        ABAddressBookPostExternalChange();
    }
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), timersBefore);  // its file check is gone too
    // Runs the loop past the queued delivery and past five moments at which a file check left
    // behind would have fired.
    RunLoop::main().advance(5 * ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 0);
}

TEST_F(AddressBookTest, ChangedDatabaseFileIsReportedOnce) {
    createDatabases();
    addPerson("Before", std::nullopt);
    ABAddressBookRef ab = ABAddressBookCreate();
    ASSERT_EQ(ABAddressBookGetPersonCount(ab), 1);
    ChangeLog log;
    ABAddressBookRegisterExternalChangeCallback(ab, recordChange, &log);

    // Three checks of an unchanged file must report nothing, so registering alone does not count
    // as a change.
    RunLoop::main().advance(3 * ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 0);

    addPerson("After", std::nullopt);  // another process's write
    RunLoop::main().advance(ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 1);  // the book itself waits for a revert
    // The reported state becomes the one to compare with, so later checks stay quiet although the
    // book has not been reverted.
    RunLoop::main().advance(3 * ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 1);

    // A change that the book has read by reverting is not reported again.
    addPerson("Reverted", std::nullopt);
    ABAddressBookRevert(ab);
    // Before, After and Reverted. The revert reads the change and also takes the file's new state
    // as known.
    EXPECT_EQ(ABAddressBookGetPersonCount(ab), 3);
    RunLoop::main().advance(3 * ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 1);

    ABAddressBookUnregisterExternalChangeCallback(ab, recordChange, &log);
    addPerson("Unwatched", std::nullopt);
    // With its last callback gone the book reports nothing more, although the file did change.
    RunLoop::main().advance(3 * ABAddressBook::kChangePollInterval);
    EXPECT_EQ(log.calls, 1);
}

}  // namespace
