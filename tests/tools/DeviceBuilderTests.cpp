/*
 * Builds device roots in temporary folders, some in this process and some by running make-device,
 * and reads them back through the address book, SQLite and property list readers. Device paths
 * resolve against one process-wide root, so a test that builds anywhere but in the fixture's
 * folder has to move DevicePaths there before it reads. The tests of the tool and of rebuilding
 * compare whole folders as maps made by snapshot(), where a changed byte, a lost link or a stray
 * folder shows as a difference. Interrupted builds are made by a step hook that throws:
 * killedAtStep() stops rebuild() or recover() after a chosen step, and the test then checks what
 * the next run makes of the remains.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "addressbook/ABAddressBook.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/DeviceDatabases.h"
#include "devicebuilder/DeviceRootFolder.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/DevicePaths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "frontend/HostOptions.h"
#include "support/RunCommand.h"
#include "uikit/UIImage.h"

namespace fs = std::filesystem;

namespace {

// Takes out spaces, round brackets and hyphens and keeps the rest, a leading plus included, so
// that two spellings of a number can be compared: "(555) 010-0199" becomes "5550100199". A number
// that is already bare comes back unchanged, which the speed dial test uses as its check.
std::string trimmed(const std::string& number) {
    std::string out;
    for (char c : number) {
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            out += c;
    }
    return out;
}

// Whether the UTF-8 text holds a code point in [low, high].
bool hasLetterIn(const std::string& text, char32_t low, char32_t high) {
    for (size_t i = 0; i < text.size();) {
        // The byte has to be unsigned: where char is signed, a lead byte such as 0xD7 would be
        // negative, pass the test for ASCII below and be taken for a whole character.
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t length;
        if (c < 0x80) {
            cp = c;
            length = 1;
        } else if ((c >> 5) == 6) {
            // Two bytes, marked by the lead bits 110. The Hebrew alef is D7 90: D7 leaves 0x17,
            // and 0x17 shifted by 6 with 0x10 added gives 0x05D0, the low end of the Hebrew range
            // used below.
            cp = c & 0x1F;
            length = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            length = 3;
        } else {
            // Whatever fits no earlier pattern is taken for the start of four bytes, a stray
            // continuation byte included, so the text is expected to be well-formed UTF-8.
            cp = c & 0x07;
            length = 4;
        }
        // The second condition keeps a character cut off at the end of the text from being read
        // past it; adding the full length to i afterwards ends the outer loop.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (cp >= low && cp <= high)
            return true;
        i += length;
    }
    return false;
}

// Gives a test an empty temporary folder as its device root and stops the main run loop's clock at
// 0. Nothing is built in advance: the tests differ in what they build and where. A test may point
// DevicePaths at another folder, since TearDown resets it whatever it was, but such a folder
// should lie below root to be removed with it.
class DeviceBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "devicebuilder-test-XXXXXX").string();
        // The name is made in place: the X's in pattern are replaced by mkdtemp, and root is read
        // from it afterwards. When this fails, gtest skips the test body but still calls TearDown.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        DevicePaths::setRoot(root.string());
        RunLoop::main().useManualClock(0);
        RunLoop::main().resetForTesting();
    }
    void TearDown() override {
        // The run loop and the device root outlive this test in the same process, so both are put
        // back before the folder they referred to is deleted.
        RunLoop::main().resetForTesting();
        DevicePaths::setRoot("");
        fs::remove_all(root);
    }

    // Opens a database of the current device root for reading. A failure is recorded with the path
    // but does not stop the test, because gtest's ASSERT macros need a function that returns void;
    // the caller then gets a database that is not open.
    SQLiteDatabase openDevice(const std::string& devicePath) {
        SQLiteDatabase db;
        EXPECT_TRUE(db.openDevicePath(devicePath, SQLiteDatabase::OpenMode::ReadOnly)) << devicePath;
        return db;
    }

    // The first column of the first row. A statement that cannot be prepared and a query without
    // rows both give -1, so a test that expects a count of 0 cannot pass because of a broken
    // query.
    static int64_t single(SQLiteDatabase& db, const std::string& sql) {
        auto select = db.prepare(sql);
        if (!select || select->step() != SQLiteStatement::Step::Row)
            return -1;
        return select->columnInt64(0);
    }

    fs::path root;
};

TEST_F(DeviceBuilderTest, SampleDeviceHasEveryFile) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    // The message database is listed under /var and under /private/var because both spellings have
    // to lead to it; the SMS test below opens it by the second. Entries that begin with ~ depend
    // on DevicePaths to find the home folder.
    const char* files[] = {
        "/var/mobile/Library/AddressBook/AddressBook.sqlitedb",
        "/var/mobile/Library/AddressBook/AddressBookImages.sqlitedb",
        "/var/mobile/Library/CallHistory/call_history.db",
        "/var/mobile/Library/SMS/sms.db",
        "/private/var/mobile/Library/SMS/sms.db",
        "~/Library/Preferences/com.apple.mobilephone.speeddial.plist",
        "~/Library/Preferences/com.velqo.dialer.plist",
        "/var/mobile/Library/VelqoDialer/speeddial.plist",
        "/var/mobile/Library/VelqoDialer/pads/en.plist",
        "/Applications/VelqoDialer.app/Info.plist",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(DevicePaths::map(file)));
    }
    // Every file of data/ arrives, byte for byte.
    const fs::path data = VELQO_DATA_DIR;
    // Folder of the data directory on the left, its place on the device on the right. A further
    // folder that is to be installed needs a row here, or its files are not looked at.
    const std::pair<const char*, const char*> folders[] = {
        {"pads", "/var/mobile/Library/VelqoDialer/pads"},
        {"VelqoDialer.app", "/Applications/VelqoDialer.app"},
        {"library", "/var/mobile/Library/VelqoDialer"},
    };
    for (const auto& [folder, devicePath] : folders) {
        // A folder that the data directory does not have is passed over, because the directory
        // iterator would throw on it.
        if (!fs::is_directory(data / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
            if (!entry.is_regular_file())
                continue;
            // The path below the data folder is kept, so a file in a subfolder must arrive in the
            // same subfolder on the device.
            const fs::path relative = fs::relative(entry.path(), data / folder);
            SCOPED_TRACE(relative.string());
            const fs::path copy = fs::path(DevicePaths::map(devicePath)) / relative;
            // file_size throws for a missing file, so this check has to end the test before the
            // sizes are compared.
            ASSERT_TRUE(fs::is_regular_file(copy));
            EXPECT_EQ(fs::file_size(copy), entry.file_size());
        }
    }
}

// Every person of the device's address book reads back as written.
void expectBookHolds(const std::vector<SampleContact>& contacts) {
    // The book is opened under the current DevicePaths root, so the caller must have written its
    // contacts there and must not have moved the root since.
    ABAddressBookRef book = ABAddressBookCreate();
    std::vector<ABRecordRef> people = ABAddressBookCopyArrayOfAllPeople(book);
    // The loop below pairs people and contacts by position, so the counts must agree first. It
    // also means that the people have to come back in the order they were written. A failure here
    // leaves this helper, not the calling test.
    ASSERT_EQ(people.size(), contacts.size());

    // SampleContact has an empty string where a person lacks a name part, so an absent property is
    // turned into an empty string before the two are compared.
    auto text = [](const ABRecordRef& person, ABPropertyID property) {
        return ABRecordCopyValue(person, property).value_or("");
    };
    auto values = [](const ABRecordRef& person, ABPropertyID property) {
        std::vector<SampleValue> list;
        ABMultiValueRef multi = ABRecordCopyMultiValue(person, property);
        for (long i = 0; i < ABMultiValueGetCount(multi); ++i) {
            // A missing value becomes "?" and so differs from an empty one, which the samples do
            // contain. A missing label becomes an empty string, since that is how SampleValue says
            // that there is none.
            list.push_back({ABMultiValueCopyValueAtIndex(multi, i).value_or("?"),
                            ABMultiValueCopyLabelAtIndex(multi, i).value_or("")});
            // Identifiers must count up from 0 in list order. Favourites and speed dial entries
            // refer to a phone by its identifier, so a gap or another order would make them name a
            // different number.
            EXPECT_EQ(ABMultiValueGetIdentifierAtIndex(multi, i), i);
        }
        return list;
    };
    for (size_t i = 0; i < contacts.size(); ++i) {
        SCOPED_TRACE(i);
        const SampleContact& c = contacts[i];
        EXPECT_EQ(text(people[i], kABPersonFirstNameProperty), c.first);
        EXPECT_EQ(text(people[i], kABPersonLastNameProperty), c.last);
        EXPECT_EQ(text(people[i], kABPersonOrganizationProperty), c.organization);
        EXPECT_EQ(values(people[i], kABPersonPhoneProperty), c.phones);
        EXPECT_EQ(values(people[i], kABPersonEmailProperty), c.emails);
        // Checked for contacts without a photo too, so an image that went to the wrong person is
        // noticed at both of them.
        EXPECT_EQ(ABPersonHasImageData(people[i]), !c.image.empty());
        if (!c.image.empty()) {
            EXPECT_EQ(ABPersonCopyImageData(people[i]), c.image);
        }
    }
}

TEST_F(DeviceBuilderTest, SampleAddressBookReadsBackAsDescribed) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    // The lower bound keeps the comparison from passing on an empty or much shortened sample list.
    ASSERT_GE(SampleDevice::contacts().size(), 150u);
    expectBookHolds(SampleDevice::contacts());
}

// A book far larger than the sample, read in several parts: no person takes
// another's values at the boundaries.
TEST_F(DeviceBuilderTest, LargeAddressBookReadsBackAsWritten) {
    std::vector<SampleContact> contacts;
    for (int i = 0; i < 9000; ++i) {
        SampleContact c;
        c.first = "First" + std::to_string(i);
        c.last = i % 7 == 0 ? "" : "Last" + std::to_string(i);
        c.organization = i % 3 == 0 ? "Company " + std::to_string(i) : "";
        for (int k = 0; k < i % 4; ++k)
            c.phones.push_back({"+1 555 " + std::to_string(i * 10 + k), k == 0 ? "_$!<Mobile>!$_" : ""});
        if (i % 5 != 0)
            c.emails.push_back({"p" + std::to_string(i) + "@example.com", "_$!<Work>!$_"});
        contacts.push_back(std::move(c));
    }
    ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.string(), contacts).has_value());
    expectBookHolds(contacts);
}

TEST_F(DeviceBuilderTest, SampleContactsCoverScriptsAndAwkwardCases) {
    const std::vector<SampleContact> contacts = SampleDevice::contacts();
    EXPECT_EQ(contacts, SampleDevice::contacts());  // the same every time

    struct Range {
        const char* script;
        char32_t low, high;
    };
    // The bounds are inclusive. The Latin one runs straight from A to z and so also takes in the
    // few signs that ASCII has between Z and a; digits and spaces lie outside it.
    const Range scripts[] = {
        {"Latin", U'A', U'z'},       {"Hebrew", 0x05D0, 0x05EA}, {"Arabic", 0x0621, 0x064A},
        {"Cyrillic", 0x0410, 0x044F}, {"Greek", 0x0391, 0x03CE},
    };
    for (const Range& range : scripts) {
        SCOPED_TRACE(range.script);
        int named = 0;
        // A contact counts once for a script however many of its letters are in first and last
        // name, and a name in two scripts counts for both.
        for (const SampleContact& c : contacts)
            named += hasLetterIn(c.first + c.last, range.low, range.high);
        EXPECT_GE(named, 20);
    }

    std::set<std::string> numbers;
    // One pass over the contacts sets these flags; a flag stays set once a single contact has
    // shown its case. Removing the only contact with such a case from the sample therefore fails
    // the matching check at the end.
    bool companyOnly = false, twoWordFirstName = false, emptyBetween = false, noNumber = false, shared = false;
    bool customLabel = false;
    int photos = 0;
    for (const SampleContact& c : contacts) {
        companyOnly |= c.first.empty() && c.last.empty() && !c.organization.empty();
        twoWordFirstName |= c.last.empty() && c.first.find(' ') != std::string::npos;
        // Three phones with an empty one in the middle: a reader that drops empty values would
        // move the third number to the wrong place.
        emptyBetween |= c.phones.size() == 3 && c.phones[1].value.empty() && !c.phones[2].value.empty();
        noNumber |= c.phones.empty();
        for (const SampleValue& phone : c.phones) {
            // insert reports false for a number that is already in the set, which means that two
            // entries share it. Empty numbers are left out, or two of them would count as a shared
            // number.
            if (!phone.value.empty() && !numbers.insert(phone.value).second)
                shared = true;
            // A label in the "_$!<Mobile>!$_" form is translated to another text, while a person's
            // own label comes back as it is. "iPhone" also comes back unchanged without being a
            // person's own, so it is ruled out by name.
            customLabel |= !phone.label.empty() && ABAddressBookCopyLocalizedLabel(phone.label) == phone.label &&
                           phone.label != "iPhone";
        }
        if (!c.image.empty()) {
            ++photos;
            Ref<UIImage> image = UIImage::imageWithData(c.image);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), 64);
        }
    }
    EXPECT_TRUE(companyOnly);
    EXPECT_TRUE(twoWordFirstName);
    EXPECT_TRUE(emptyBetween);
    EXPECT_TRUE(noNumber);
    EXPECT_TRUE(shared);
    EXPECT_TRUE(customLabel);
    EXPECT_GE(photos, 3);
}

TEST_F(DeviceBuilderTest, SmsDatabaseHasTablesAndTriggersThatCallRead) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    SQLiteDatabase db;
    // Opened for writing, because the triggers can be tested only by inserting and deleting
    // messages.
    ASSERT_TRUE(db.openDevicePath("/private/var/mobile/Library/SMS/sms.db", SQLiteDatabase::OpenMode::ReadWrite));

    std::set<std::string> tables, triggers;
    auto schema = db.prepare("SELECT type, name FROM sqlite_master");
    ASSERT_TRUE(schema);
    // Whatever is not a trigger goes into tables, indexes included. That is why the tables are
    // looked up one by one below, while the set of triggers can be compared as a whole and must
    // hold neither more nor fewer.
    while (schema->step() == SQLiteStatement::Step::Row)
        (schema->columnText(0) == "trigger" ? triggers : tables).insert(schema->columnText(1));
    for (const char* table : {"message", "msg_group", "group_member", "msg_pieces"})
        EXPECT_TRUE(tables.count(table)) << table;
    EXPECT_EQ(triggers, (std::set<std::string>{"insert_unread_message", "mark_message_unread", "mark_message_read",
                                               "delete_message", "insert_newest_message", "delete_newest_message",
                                               "delete_pieces"}));

    const std::string insert =
        "INSERT INTO message (address, date, text, flags, group_id) VALUES ('+15550100', 1, 'hi', 3, 1)";
    // SQLite does not know the function "read" on this connection yet, so the statement fails as a
    // whole and leaves no message behind. This must run before createFunction below; afterwards
    // the same insert succeeds.
    EXPECT_FALSE(db.execute(insert));  // the triggers need "read"
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM message"), 0);

    // "read" answering 0 counts the message as unread.
    ASSERT_TRUE(db.createFunction("read", 1, [](const std::vector<SQLiteValue>&) -> SQLiteValue { return int64_t{0}; }));
    // The insert names group 1 and the checks read the counters of that row, so the group has to
    // exist first. It starts with both counters at 0, so the values below come from the triggers.
    ASSERT_TRUE(db.execute("INSERT INTO msg_group (ROWID, type, newest_message, unread_count) VALUES (1, 0, 0, 0)"));
    ASSERT_TRUE(db.execute(insert));
    // newest_message holds the row id of the message, not its date, so it is compared with the id
    // that the insert was given.
    EXPECT_EQ(single(db, "SELECT newest_message FROM msg_group WHERE ROWID = 1"), db.lastInsertRowId());
    EXPECT_EQ(single(db, "SELECT unread_count FROM msg_group WHERE ROWID = 1"), 1);
    // With triggers on the table SQLite deletes row by row, so they run for the one message there
    // is. Both counters have to return to 0, the state of a group without messages.
    ASSERT_TRUE(db.execute("DELETE FROM message"));
    EXPECT_EQ(single(db, "SELECT newest_message FROM msg_group WHERE ROWID = 1"), 0);
    EXPECT_EQ(single(db, "SELECT unread_count FROM msg_group WHERE ROWID = 1"), 0);
}

TEST_F(DeviceBuilderTest, CallHistoryNamesContactsAndStrangers) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    ABAddressBookRef book = ABAddressBookCreate();
    SQLiteDatabase db = openDevice("/var/mobile/Library/CallHistory/call_history.db");
    auto calls = db.prepare("SELECT address, id, date, duration, flags FROM call");
    ASSERT_TRUE(calls);
    int total = 0, strangers = 0;
    while (calls->step() == SQLiteStatement::Step::Row) {
        ++total;
        const std::string address = calls->columnText(0);
        const int id = calls->columnInt(1);
        SCOPED_TRACE(address);
        EXPECT_GT(calls->columnInt64(2), 1000000000);
        EXPECT_TRUE(calls->columnInt(4) == SampleCall::kIncoming || calls->columnInt(4) == SampleCall::kOutgoing);
        // An id of -1 marks a caller who is not in the address book. There is no person to look
        // up, so the call is just counted.
        if (id == -1) {
            ++strangers;
            continue;
        }
        // For the other calls id is a record id of the address book, and the number called must be
        // one of that person's phones.
        ABMultiValueRef phones = ABRecordCopyMultiValue(ABAddressBookGetPersonWithRecordID(book, id), kABPersonPhoneProperty);
        bool found = false;
        // Both sides are trimmed because the call and the contact may write the same number with
        // different spacing and brackets.
        for (const std::string& number : ABMultiValueCopyArrayOfAllValues(phones))
            found |= trimmed(number) == trimmed(address);
        EXPECT_TRUE(found);
    }
    EXPECT_GE(total, 24);
    EXPECT_LE(total, 60);
    EXPECT_GE(strangers, 3);
    // At least one call must belong to a contact, otherwise the check of the numbers in the loop
    // would not have run at all.
    EXPECT_LT(strangers, total);
    // Some numbers were called more than once.
    EXPECT_LT(single(db, "SELECT COUNT(DISTINCT address) FROM call"), total);
}

TEST_F(DeviceBuilderTest, FavouritesAndSpeedDialNameContactNumbers) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    ABAddressBookRef book = ABAddressBookCreate();

    const std::string favouritesPath = "~/Library/Preferences/com.apple.mobilephone.speeddial.plist";
    // The first bytes are read directly because readFile gives back values and does not tell which
    // format they were stored in.
    auto bytes = std::ifstream(DevicePaths::map(favouritesPath), std::ios::binary);
    std::string head(8, '\0');
    bytes.read(head.data(), 8);
    EXPECT_EQ(head, "bplist00");  // the Phone app writes it binary
    auto favourites = PropertyList::readFile(favouritesPath);
    ASSERT_TRUE(favourites && favourites->array());
    ASSERT_GE(favourites->array()->size(), 3u);
    // A favourite repeats the number besides naming person and phone identifier, so the three can
    // drift apart when the sample contacts change. Person, then identifier, then index leads back
    // to the number, which must match exactly here, without trimming.
    for (const PlistValue& favourite : *favourites->array()) {
        ASSERT_TRUE(favourite["Value"].string() && favourite["Name"].string());
        ASSERT_TRUE(favourite["ABUid"].integer() && favourite["ABIdentifier"].integer());
        ABRecordRef person = ABAddressBookGetPersonWithRecordID(book, static_cast<ABRecordID>(*favourite["ABUid"].integer()));
        ASSERT_TRUE(person);
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        long index = ABMultiValueGetIndexForIdentifier(phones, static_cast<int>(*favourite["ABIdentifier"].integer()));
        EXPECT_EQ(ABMultiValueCopyValueAtIndex(phones, index), *favourite["Value"].string());
    }

    auto speedDial = PropertyList::readFile("/var/mobile/Library/VelqoDialer/speeddial.plist");
    ASSERT_TRUE(speedDial && speedDial->dictionary());
    // An entry has one of three forms: empty for a cleared key, a bare number, or
    // number;person;identifier. The counters make sure that the sample device has all three.
    int fromContacts = 0, bare = 0, cleared = 0;
    for (const auto& [key, value] : *speedDial->dictionary()) {
        SCOPED_TRACE(key);
        // Keys are the single digits 1 to 9; 0 and longer keys are refused.
        ASSERT_TRUE(key.size() == 1 && key[0] >= '1' && key[0] <= '9');
        ASSERT_TRUE(value.string());
        const std::string& entry = *value.string();
        if (entry.empty()) {
            ++cleared;
            continue;
        }
        size_t first = entry.find(';');
        if (first == std::string::npos) {
            ++bare;
            // A bare number is stored without separators, so trimming must leave it as it is.
            EXPECT_EQ(entry, trimmed(entry));
            continue;
        }
        ++fromContacts;
        size_t second = entry.find(';', first + 1);
        ASSERT_NE(second, std::string::npos);
        // stoi stops at the first character that is no digit, so the text need not be cut at its
        // end. In "5550100;12;0" first is 7 and second is 10: "12;0" gives person 12 and "0" gives
        // phone identifier 0.
        ABRecordRef person = ABAddressBookGetPersonWithRecordID(book, std::stoi(entry.substr(first + 1)));
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        long index = ABMultiValueGetIndexForIdentifier(phones, std::stoi(entry.substr(second + 1)));
        // The entry keeps the number trimmed while the contact keeps it as written, so only the
        // contact's side is trimmed. The "?" for a missing value cannot match a number.
        EXPECT_EQ(trimmed(ABMultiValueCopyValueAtIndex(phones, index).value_or("?")), entry.substr(0, first));
    }
    EXPECT_GE(fromContacts, 1);
    EXPECT_GE(bare, 1);
    EXPECT_GE(cleared, 1);
}

TEST_F(DeviceBuilderTest, PreferencesUseTheSettingsAppTypes) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    auto preferences = PropertyList::readFile("~/Library/Preferences/com.velqo.dialer.plist");
    ASSERT_TRUE(preferences && preferences->dictionary());
    const PlistValue& p = *preferences;
    // These switches are the strings "YES" and "NO", not property list booleans; a real boolean
    // would fail at string().
    for (const char* key : {"VelqoDialerEnabled", "ActivateOnStartup", "SmartSearch", "EnableSpeedDial",
                            "ReversePersonName", "IncludeNumbersInSearch"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(p[key].string());
        EXPECT_TRUE(*p[key].string() == "YES" || *p[key].string() == "NO");
    }
    for (const char* key : {"MinSearchTextLengthToSearch", "SMSCharsUnicode", "SMSCharsEnglish", "NumberOfVisibleRows"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(p[key].string());
        // Turning the text into a number and back must give the same text. That refuses leading
        // zeros, signs and trailing characters: "070" becomes 70 and then "70".
        EXPECT_EQ(std::to_string(std::stoi(*p[key].string())), *p[key].string());
    }
    // Unlike the numbers above, this one is stored as a real integer. The loop below takes its end
    // from it, so the check has to come first.
    ASSERT_TRUE(p["SubPadCount"].integer());
    // Every pad the preferences name is installed.
    for (int i = -2; i < *p["SubPadCount"].integer(); ++i) {
        // The loop starts at -2 to take the two fixed keys along with the numbered ones. With a
        // SubPadCount of 2 it visits DefaultPad, SecondaryPad, SubPad0 and SubPad1; with 0 it
        // still visits the first two.
        std::string key = i == -2 ? "DefaultPad" : i == -1 ? "SecondaryPad" : "SubPad" + std::to_string(i);
        SCOPED_TRACE(key);
        ASSERT_TRUE(p[key].string());
        auto pad = PropertyList::readFile("/var/mobile/Library/VelqoDialer/pads/" + *p[key].string() + ".plist");
        ASSERT_TRUE(pad);
        // The pad's own name inside the file must equal the file name it was found under. A pad
        // without a name gives an empty string, and that matches only an empty preference.
        EXPECT_EQ((*pad)["Pad"].string() ? *(*pad)["Pad"].string() : "", *p[key].string());
    }
}

// A phone used for a while holds what the plug-in writes at its first start:
// the bubble seen and the language it started in.
TEST_F(DeviceBuilderTest, TheSampleDeviceIsPastTheAddOnsFirstStartUnlessAskedNot) {
    // nullopt means that the key must be absent, which is not the same as being present with an
    // empty text.
    struct Case {
        const char* name;
        SampleDevice::Start start;
        std::optional<std::string> bubbleShown;
        std::optional<std::string> lastLanguage;
    };
    const Case cases[] = {
        {"used", SampleDevice::Start::kPastFirstStart, "YES", "English"},
        {"new", SampleDevice::Start::kFirstStart, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a device of its own below root, so the second does not find the
        // preferences that the first one wrote.
        const fs::path device = root / c.name;
        ASSERT_TRUE(buildSampleDevice(device.string(), VELQO_DATA_DIR, c.start));
        DevicePaths::setRoot(device.string());
        std::optional<PlistValue> preferences = PropertyList::readFile("~/Library/Preferences/com.velqo.dialer.plist");
        ASSERT_TRUE(preferences && preferences->dictionary());
        // A key that is missing and a key whose value is no string both give nullopt; a string is
        // copied out, so the result does not point into the preferences.
        auto text = [&](const char* key) -> std::optional<std::string> {
            const std::string* value = (*preferences)[key].string();
            return value ? std::optional<std::string>(*value) : std::nullopt;
        };
        EXPECT_EQ(text("ActivateBubbleShown"), c.bubbleShown);
        EXPECT_EQ(text("LastLanguage"), c.lastLanguage);
        // The same in both cases: the kind of start decides about the two keys above but not about
        // this one.
        EXPECT_EQ(text("ActivateOnStartup"), "YES");
    }
}

TEST_F(DeviceBuilderTest, SyntheticBookHasTheAskedNumberOfPeople) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    // The counts go down on purpose, all in the same root: if people of the previous book stayed,
    // the next count would be too high. The last one, 0, must still leave a book that opens.
    for (int count : {10000, 7, 0}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(buildSyntheticAddressBook(root.string(), count));
        ABAddressBookRef book = ABAddressBookCreate();
        ASSERT_EQ(ABAddressBookGetPersonCount(book), count);  // replaced, not added to
        // The shares checked below mean something only in a large book; with 7 people a tenth
        // would round down to 0.
        if (count < 5000)
            continue;
        std::set<std::string> companies;
        int hebrew = 0, greek = 0;
        for (const ABRecordRef& person : ABAddressBookCopyArrayOfAllPeople(book)) {
            std::string name = ABRecordCopyCompositeName(person);
            // A person counts when one letter of the composed name is in the script. For 10000
            // people at least 1000 names are needed in each of the two scripts.
            hebrew += hasLetterIn(name, 0x05D0, 0x05EA);
            greek += hasLetterIn(name, 0x0391, 0x03CE);
            if (auto company = ABRecordCopyValue(person, kABPersonOrganizationProperty))
                companies.insert(*company);
            EXPECT_GE(ABMultiValueGetCount(ABRecordCopyMultiValue(person, kABPersonPhoneProperty)), 1);
        }
        EXPECT_GE(hebrew, count / 10);
        EXPECT_GE(greek, count / 10);
        EXPECT_GE(companies.size(), 10u);
    }
}

TEST_F(DeviceBuilderTest, DataFolderIsInstalledWhereTheDeviceKeepsIt) {
    const fs::path data = root / "data";
    // A small data folder made here, so the test does not depend on what the real one holds. One
    // row lies three folders deep, which shows that missing parent folders are made on the device.
    const std::pair<const char*, const char*> files[] = {
        {"pads/xx.plist", "/var/mobile/Library/VelqoDialer/pads/xx.plist"},
        {"VelqoDialer.app/Info.plist", "/Applications/VelqoDialer.app/Info.plist"},
        {"library/avatars/empty/Userinfo.db", "/var/mobile/Library/VelqoDialer/avatars/empty/Userinfo.db"},
        {"library/helpbubble.png", "/var/mobile/Library/VelqoDialer/helpbubble.png"},
    };
    for (const auto& [source, target] : files) {
        fs::create_directories((data / source).parent_path());
        // A file's content is its own path in the data folder, so two files that changed places
        // would be noticed although both exist.
        std::ofstream(data / source) << source;
    }
    ASSERT_TRUE(buildSampleDevice((root / "device").string(), data.string()));
    DevicePaths::setRoot((root / "device").string());
    for (const auto& [source, target] : files) {
        SCOPED_TRACE(target);
        std::ifstream in(DevicePaths::map(target));
        // The extra brackets around the first iterator keep the line from being read as the
        // declaration of a function.
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, source);
    }
    // A data folder that does not exist has to make the build fail; without this the result would
    // be a device that lacks its installed files.
    EXPECT_FALSE(buildSampleDevice((root / "other").string(), (root / "no-such-folder").string()));
}

TEST_F(DeviceBuilderTest, WriterTakesQuotesAndEmptyValuesAsData) {
    std::vector<SampleContact> contacts(2);
    // The quote would end a string that was pasted into the SQL text, and the rest would run as a
    // statement of its own. Reading the same text back below shows that it was stored as data.
    contacts[0].first = "Robert'); DROP TABLE ABPerson; --";
    contacts[0].phones = {{"555 0100", "My \"own\" label"}, {"", ""}};
    contacts[1].organization = "Only & Co.";
    auto ids = DeviceDatabases::writeAddressBook(root.string(), contacts);
    ASSERT_TRUE(ids);
    // The ids are in the order of the contacts, one for each; the lookups below take (*ids)[0] and
    // (*ids)[1] for the first and the second contact.
    ASSERT_EQ(ids->size(), 2u);

    ABAddressBookRef book = ABAddressBookCreate();
    ASSERT_EQ(ABAddressBookGetPersonCount(book), 2);
    ABRecordRef robert = ABAddressBookGetPersonWithRecordID(book, (*ids)[0]);
    EXPECT_EQ(ABRecordCopyValue(robert, kABPersonFirstNameProperty), contacts[0].first);
    ABMultiValueRef phones = ABRecordCopyMultiValue(robert, kABPersonPhoneProperty);
    ASSERT_EQ(ABMultiValueGetCount(phones), 2);
    EXPECT_EQ(ABMultiValueCopyLabelAtIndex(phones, 0), "My \"own\" label");
    // Label and value differ here: an empty label reads back as no label at all, while the empty
    // value of the same entry reads back as an empty string and keeps its place in the list.
    EXPECT_EQ(ABMultiValueCopyLabelAtIndex(phones, 1), std::nullopt);
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(phones, 1), "");
    // A contact without first and last name shows its company as its name.
    EXPECT_EQ(ABRecordCopyCompositeName(ABAddressBookGetPersonWithRecordID(book, (*ids)[1])), "Only & Co.");
}

const std::string kMakeDevice = std::string(VELQO_BINARY_DIR) + "/tools/make-device";
constexpr const char* kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";
constexpr const char* kSpeedDial = "/var/mobile/Library/VelqoDialer/speeddial.plist";

// make-device run as a person runs it: what it printed on either stream, and
// its exit status.
struct ToolRun {
    std::string out;
    // Stays -1 for a run that did not end by itself, which is no status a program can exit with.
    int exitStatus = -1;
};

ToolRun makeDevice(const std::string& arguments) {
    int status = -1;
    ToolRun run;
    // runCommand sends standard error to /dev/null, but its redirection applies to the whole
    // bracketed group. Inside the brackets 2>&1 has already joined the messages to standard
    // output, so they are captured. The arguments are passed on as shell text, so a caller has to
    // quote the paths in them.
    run.out = runCommand("(" + shellQuoted(kMakeDevice) + " " + arguments + " 2>&1)", &status);
    // pclose gives a wait status, not the exit status itself, so an exit with 1 has to be unpacked
    // before it can be compared with 1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Everything below a folder by its path there: a file's bytes, a link's
// target or "folder". Nothing for a missing folder.
using Tree = std::map<std::string, std::string>;

Tree snapshot(const fs::path& folder) {
    Tree entries;
    // A missing folder and an empty one give the same empty map, so a test that cares about the
    // difference has to ask for the folder itself.
    if (!fs::exists(folder))
        return entries;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        // By its own path: a link is not followed to where it points.
        const std::string name = it->path().lexically_relative(folder).string();
        // Links are asked about first because is_directory follows them: private/var, a link to
        // ../var, would otherwise be noted as a folder, and a link replaced by a real folder would
        // go unnoticed.
        if (it->is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[name] = "folder";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

// A person's use of the sample device: another main keypad language and one
// visible row, keys 3 and 6 of the speed dial given numbers, a photo
// favourite removed, and the files the programs write as they run.
void usePhone(const fs::path& device) {
    // The helper works through DevicePaths and leaves it reset at its end, so a caller that wants
    // to read the device afterwards must set the root again. A failed ASSERT returns early from
    // here and not from the test, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    DevicePaths::setRoot(device.string());
    std::optional<PlistDictionary> preferences = PropertyList::readDictionaryForUpdate(kPreferences);
    ASSERT_TRUE(preferences);
    (*preferences)["DefaultPad"] = PlistValue("ru");
    (*preferences)["NumberOfVisibleRows"] = PlistValue("1");
    // The whole dictionary is written back, so the keys that were not touched survive. The
    // preferences are written binary and the speed dial below as XML.
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(*preferences), PropertyList::Format::Binary));
    std::optional<PlistDictionary> speedDial = PropertyList::readDictionaryForUpdate(kSpeedDial);
    ASSERT_TRUE(speedDial);
    (*speedDial)["3"] = PlistValue("5550333");
    (*speedDial)["6"] = PlistValue("5550666");
    ASSERT_TRUE(PropertyList::writeFile(kSpeedDial, PlistValue(*speedDial), PropertyList::Format::Xml));
    SQLiteDatabase favourites;
    ASSERT_TRUE(favourites.openDevicePath("/var/mobile/Library/VelqoDialer/avatars/Userinfo.db",
                                          SQLiteDatabase::OpenMode::ReadWrite));
    // Takes the favourite with the lowest id, whatever that id is, so the helper does not depend
    // on how the sample numbers its favourites.
    ASSERT_TRUE(favourites.execute("DELETE FROM ADDR_AVATAR_TAB WHERE id = (SELECT MIN(id) FROM ADDR_AVATAR_TAB)"));
    favourites.close();
    std::ofstream(DevicePaths::map("/var/log/syslog")) << "MobilePhone started\n";
    fs::create_directories(DevicePaths::map("/var/mobile/Media/Screenshots"));
    std::ofstream(DevicePaths::map("/var/mobile/Media/Screenshots/screen-1.png")) << "picture";
    DevicePaths::setRoot("");
}

// A device root as make-device builds it, but for the time the packaged
// artwork archive carries, which is when it was made.
void expectAsBuilt(Tree tree, const Tree& built) {
    // The key has no leading slash because snapshot() names entries relative to the folder. The
    // tree is a copy, so its archive can be overwritten with the one of the new device without
    // touching the caller's snapshot.
    const std::string archive = "var/mobile/Library/VelqoDialer/packages/mpartwork4.org.zip";
    ASSERT_EQ(tree.count(archive), 1u);
    tree[archive] = built.at(archive);
    // Two passes are needed: this one finds entries that are changed or should not be there, the
    // next one those that are gone. They name the entries one by one instead of printing two whole
    // devices.
    for (const auto& [name, bytes] : tree)
        if (built.count(name) == 0 || built.at(name) != bytes)
            ADD_FAILURE() << "not as on a new device: " << name;
    for (const auto& [name, bytes] : built)
        if (tree.count(name) == 0)
            ADD_FAILURE() << "missing: " << name;
}

TEST_F(DeviceBuilderTest, MakeDeviceLeavesAFolderThatHoldsADeviceRootAsItIs) {
    const fs::path device = root / "phone";
    ASSERT_EQ(makeDevice("--root " + shellQuoted(device.string())).exitStatus, 0);
    ASSERT_NO_FATAL_FAILURE(usePhone(device));
    // Taken after the use and before the second run, so it holds the person's changes, and both
    // refused runs are measured against it.
    const auto used = snapshot(device);
    const ToolRun again = makeDevice("--root " + shellQuoted(device.string()));
    EXPECT_EQ(again.exitStatus, 1);
    // One line that says so and how to start again.
    EXPECT_EQ(again.out, "make-device: " + device.string() +
                             " already holds a device root; nothing changed (give a new folder, or add --reset to "
                             "build it anew, losing what was changed on it)\n");
    EXPECT_EQ(snapshot(device), used);
    // --first-start and --contacts change nothing either.
    EXPECT_EQ(makeDevice("--root " + shellQuoted(device.string()) + " --first-start --contacts 5").exitStatus, 1);
    EXPECT_EQ(snapshot(device), used);
}

TEST_F(DeviceBuilderTest, MakeDeviceResetBuildsAUsedDeviceRootAnew) {
    const fs::path device = root / "phone";
    const fs::path fresh = root / "fresh";
    ASSERT_EQ(makeDevice("--root " + shellQuoted(device.string())).exitStatus, 0);
    ASSERT_NO_FATAL_FAILURE(usePhone(device));
    // The second device is built by the same tool at the same options and serves as the measure,
    // so the test need not know what a device holds.
    ASSERT_EQ(makeDevice("--root " + shellQuoted(fresh.string())).exitStatus, 0);

    const ToolRun reset = makeDevice("--reset --root " + shellQuoted(device.string()));
    EXPECT_EQ(reset.exitStatus, 0);
    // The whole output is compared, so a reset that says anything besides the one line fails.
    EXPECT_EQ(reset.out, "make-device: device root ready in " + device.string() + "\n");
    // Everything as on a device just built: the person's changes and the
    // programs' files are gone, and no work folder is left.
    expectAsBuilt(snapshot(device), snapshot(fresh));
}

TEST_F(DeviceBuilderTest, MakeDeviceBuildsOnlyInANewOrEmptyFolderAndResetsOnlyADeviceRoot) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;  // made before the run; a name ending in / is a folder
        const char* options;
        int exitStatus;
        const char* says;
    };
    // "./" makes the case folder itself and puts nothing in it, while an empty list leaves it
    // missing. The cases come in pairs with and without --reset to show that the option helps with
    // a device root but does not open a folder of other files.
    const std::vector<Case> cases = {
        {"missing", {}, "", 0, "device root ready in "},
        {"empty", {"./"}, "", 0, "device root ready in "},
        {"missing, --reset", {}, "--reset", 0, "device root ready in "},
        {"someone else's files", {"notes.txt"}, "", 1, " is not empty and holds no device root; nothing changed"},
        {"someone else's files, --reset", {"notes.txt"}, "--reset", 1,
         " is not empty and holds no device root; nothing changed"},
        {"a bare home", {"var/mobile/"}, "", 1, " already holds a device root; nothing changed"},
        {"a bare home, --reset", {"var/mobile/"}, "--reset", 0, "device root ready in "},
        {"a device root beside someone else's files, --reset", {"var/mobile/", "notes.txt"}, "--reset", 1,
         " holds more than a device root (notes.txt); nothing changed"},
        {"a work folder of no build's", {"var/mobile/", ".make-device-mine/"}, "", 1,
         " could be neither finished nor undone: .make-device-mine is no work folder of make-device's (move it away)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / "case";
        // The cases share one folder name, so what the previous case built has to go first, or the
        // "missing" ones would start with a folder.
        fs::remove_all(folder);
        for (const std::string& entry : c.entries) {
            if (entry.back() == '/') {
                fs::create_directories(folder / entry);
            } else {
                fs::create_directories(folder);
                std::ofstream(folder / entry) << "mine";
            }
        }
        // Taken before the tool runs; a refusal is measured against it below, and a change to a
        // single byte would show.
        const Tree before = snapshot(folder);
        const ToolRun run = makeDevice(std::string(c.options) + " --root " + shellQuoted(folder.string()));
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        if (c.exitStatus == 0) {
            EXPECT_TRUE(fs::is_regular_file(folder / "var/mobile/Library/Preferences/com.velqo.dialer.plist"));
        } else {
            // A refusal has to be one line and has to leave the folder exactly as it was found,
            // the foreign files included.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            EXPECT_EQ(snapshot(folder), before);
        }
    }
    // A file is no folder to build in.
    std::ofstream(root / "file") << "mine";
    EXPECT_EQ(makeDevice("--root " + shellQuoted((root / "file").string())).exitStatus, 1);
}

TEST_F(DeviceBuilderTest, ARebuildTakesTheOldDeviceRootsPlaceOnlyOnceTheNewOneIsBuilt) {
    const fs::path device = root / "phone";
    fs::create_directories(device / "var/mobile");
    std::ofstream(device / "var/mobile/notes") << "old";
    fs::create_directories(device / "private");
    // The target is relative to the link's own folder, so device/private/var leads to device/var
    // and still does after the root is moved elsewhere.
    fs::create_directory_symlink("../var", device / "private/var");
    const Tree before = snapshot(device);
    std::string error;
    EXPECT_FALSE(DeviceRootFolder::rebuild(
        device.string(),
        [](const std::string& folder) {
            // The build has begun to write before it reports failure, so this checks that its
            // half-made folder is cleared away and not only that the old root is still there.
            fs::create_directories(fs::path(folder) / "var/mobile");
            return false;
        },
        &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(snapshot(device), before);

    // What a build cut short left is recover()'s to finish or undo, never a
    // rebuild's to remove: it may hold the only copy of the old root.
    fs::create_directories(device / ".make-device-old/Library");
    const Tree cutShort = snapshot(device);
    const auto build = [](const std::string& folder) {
        fs::create_directories(fs::path(folder) / "var/log");
        std::ofstream(fs::path(folder) / "var/log/syslog") << "new";
        return true;
    };
    // With a work folder of an earlier build in place, rebuild must refuse before it changes
    // anything, although this build would succeed. Once the folder is removed the same call goes
    // through.
    EXPECT_FALSE(DeviceRootFolder::rebuild(device.string(), build, &error));
    EXPECT_EQ(snapshot(device), cutShort);
    fs::remove_all(device / ".make-device-old");
    EXPECT_TRUE(DeviceRootFolder::rebuild(device.string(), build, &error)) << error;
    // Exactly these three entries: the notes, the private folder and its link belonged to the old
    // root and must not be mixed into the new one.
    EXPECT_EQ(snapshot(device), (Tree{{"var", "folder"}, {"var/log", "folder"}, {"var/log/syslog", "new"}}));
}

// Stops `work` right after its step number `killAt` (the first is 1), as a
// kill would: by an exception that nothing on the way catches, while the
// steps clean nothing up as it unwinds. True when it came; false when the
// work ended before it.
bool killedAtStep(int killAt, const std::function<void(const DeviceRootFolder::StepHook&)>& work) {
    // The type is local to this function, so the code under test cannot catch it by name, and the
    // handler below cannot take another exception for the kill.
    struct Killed {};
    int step = 0;
    try {
        work([&] {
            // The hook is called once a step is done, so a killAt of 3 leaves three steps finished
            // and the fourth not begun. A number beyond the last step is not reached, and the
            // caller can use the false result to learn that the work has no more steps.
            if (++step == killAt)
                throw Killed{};
        });
    } catch (const Killed&) {
        return true;
    }
    return false;
}

// Makes the parent folders first, so a test can name a file in a tree that does not exist yet.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A device root of every entry make-device writes, each holding `text`.
void writeSmallRoot(const fs::path& folder, const std::string& text) {
    // Four entries end up at the top of the folder: Applications, Library, var and private. The
    // number matters to the test of killed builds, because its step counts depend on how many
    // entries have to be moved.
    writeFile(folder / "Applications/VelqoDialer.app/Info.plist", text);
    writeFile(folder / "Library/MobileSubstrate/DynamicLibraries/VelqoDialerLib.plist", text);
    writeFile(folder / "var/mobile/Library/Preferences/com.velqo.dialer.plist", text);
    fs::create_directories(folder / "private");
    fs::create_directory_symlink("../var", folder / "private/var");
}

// A kill at any step of a build leaves a folder that the programs refuse
// and that recover() makes whole: the old root, byte for byte, while the new
// one was not complete (the build's first three steps: its folder made, the
// build half done, then all done), else the new one. A kill during that
// recovery leaves the same for the next one to finish.
TEST_F(DeviceBuilderTest, AKillAtAnyStepOfABuildLeavesWhatTheNextRunMakesWhole) {
    const fs::path reference = root / "reference";
    writeSmallRoot(reference / "new", "new");
    // The expected result is written by the same helper that the build uses and is read once,
    // outside the device folder, so clearing that folder between the cases does not affect it.
    const Tree built = snapshot(reference / "new");
    // The build: half the new root, a step, then the rest.
    const auto buildHalting = [](const DeviceRootFolder::StepHook& step) {
        // The inner function keeps a reference to the hook, so it may be used only while the hook
        // lives; below it is created and used within one call of rebuild.
        return [&step](const std::string& folder) {
            // This file is not part of the finished root, so a kill at the step that follows
            // leaves a folder that cannot pass for complete. It is removed again below, or the
            // finished root would differ from the expected one.
            writeFile(fs::path(folder) / "var/log/syslog", "new");
            step();
            fs::remove(fs::path(folder) / "var/log/syslog");
            fs::remove(fs::path(folder) / "var/log");
            writeSmallRoot(folder, "new");
            return true;
        };
    };
    // The last step number whose kill is undone. Step 3 ends the build of the new root, but the
    // old one is still in place then; from step 4 on recovery goes forward.
    constexpr int kStepsUndone = 3;

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> old;  // the folder before the build
        bool oldIsDeviceRoot;
        int steps;  // every step of the build
    };
    // The step counts follow the old folder: 11 with nothing in it, and two more for each entry at
    // its top, so 13 for the one entry var and 19 for the four of the small root. A change to the
    // steps of rebuild has to be carried over to these numbers and to kStepsUndone.
    const Case cases[] = {
        {"a device root", [](const fs::path& folder) { writeSmallRoot(folder, "old"); }, true, 19},
        {"a bare home", [](const fs::path& folder) { fs::create_directories(folder / "var/mobile"); }, true, 13},
        {"an empty folder", [](const fs::path& folder) { fs::create_directories(folder); }, false, 11},
    };
    const fs::path device = root / "phone";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device);
        c.old(device);
        const Tree old = snapshot(device);
        // Starts from a freshly made old folder each time, so the kills do not build on one
        // another. True means that the build was stopped at that step.
        const auto cutShortAt = [&](int step) {
            fs::remove_all(device);
            c.old(device);
            return killedAtStep(step, [&](const DeviceRootFolder::StepHook& hook) {
                std::string error;
                (void)DeviceRootFolder::rebuild(device.string(), buildHalting(hook), &error, hook);
            });
        };
        // This and the kill two lines below pin the count exactly: no kill at steps + 1 means
        // there are not more steps, a kill at steps means there are not fewer. Without them a new
        // step would be left out of the loop unnoticed.
        ASSERT_FALSE(cutShortAt(c.steps + 1));  // the whole build runs
        ASSERT_EQ(snapshot(device), built);
        ASSERT_TRUE(cutShortAt(c.steps));  // killed after its last step: done all the same
        EXPECT_EQ(snapshot(device), built);
        EXPECT_FALSE(DeviceRootFolder::survey(device.string()).isCutShort());

        // Ends before the last step, since a kill after that one leaves a finished root and
        // nothing to recover, as was just checked.
        for (int step = 1; step < c.steps; ++step) {
            SCOPED_TRACE("killed after step " + std::to_string(step));
            ASSERT_TRUE(cutShortAt(step));
            ASSERT_TRUE(DeviceRootFolder::survey(device.string()).isCutShort());
            // The programs must not start on a half-moved root. The whole text is compared because
            // it tells the person which command finishes the build.
            EXPECT_EQ(HostOptions::refusalOf(device.string()),
                      "a build of the device root at " + device.string() +
                          " was cut short; finish it with build/default/tools/make-device --root " + device.string());
            const bool undone = step <= kStepsUndone;
            std::string error;
            EXPECT_EQ(DeviceRootFolder::recover(device.string(), &error),
                      undone ? DeviceRootFolder::Recovery::kUndone : DeviceRootFolder::Recovery::kFinished)
                << error;
            EXPECT_EQ(snapshot(device), undone ? old : built);
            // The programs run on it again (but for an empty folder).
            EXPECT_EQ(HostOptions::refusalOf(device.string()).empty(), !undone || c.oldIsDeviceRoot);
        }

        // A recovery killed at each of its steps, from a build cut short half
        // way through and from one whose old root has begun to move out: the
        // next recovery ends it as the first would have.
        for (int step : {2, kStepsUndone + 2}) {
            // There is no upper limit because the number of recovery steps is not written down
            // here: the loop ends with the first recovery that finishes before it reaches the step
            // it should be killed at.
            for (int again = 1;; ++again) {
                SCOPED_TRACE("killed after step " + std::to_string(step) + ", its recovery after step " +
                             std::to_string(again));
                // The cut-short build is made again in each round, because the recovery of the
                // round before has already changed the folder.
                ASSERT_TRUE(cutShortAt(step));
                if (!killedAtStep(again, [&](const DeviceRootFolder::StepHook& hook) {
                        std::string error;
                        (void)DeviceRootFolder::recover(device.string(), &error, hook);
                    }))
                    break;
                std::string error;
                ASSERT_TRUE(DeviceRootFolder::recover(device.string(), &error)) << error;
                // The measure is the step at which the build was killed, not that of the recovery:
                // 2 has to end with the old root and 5 with the new one, however often recovery
                // was interrupted.
                EXPECT_EQ(snapshot(device), step <= kStepsUndone ? old : built);
            }
        }
    }
}

// Work folders in no state a build leaves are left as they are, and so is
// whatever else the folder holds.
TEST_F(DeviceBuilderTest, ARecoveryTouchesNothingItDoesNotKnow) {
    const fs::path device = root / "phone";
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::optional<DeviceRootFolder::Recovery> recovery;  // nullopt: refused
    };
    // The third case is the counterpart of the other two: its work folder is one that a build
    // leaves, so it is removed, and the foreign file beside it must not keep that from happening.
    const Case cases[] = {
        {"a work folder of no build's", {".make-device-mine"}, std::nullopt},
        {"both forms of the new root", {".make-device-new", ".make-device-placing"}, std::nullopt},
        {"an unfinished build beside someone else's file", {".make-device-new"}, DeviceRootFolder::Recovery::kUndone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device);
        writeSmallRoot(device, "old");
        writeFile(device / "notes.txt", "mine");
        // Taken before the work folders are added, so equality at the end means that they are gone
        // and that the old root and the foreign file are untouched.
        const Tree before = snapshot(device);
        for (const std::string& folder : c.folders)
            writeFile(device / folder / "var/mobile/notes", "work");
        std::string error;
        const std::optional<DeviceRootFolder::Recovery> recovery = DeviceRootFolder::recover(device.string(), &error);
        if (!c.recovery) {
            EXPECT_FALSE(recovery);
            EXPECT_FALSE(error.empty());
            // After a refusal the folder still counts as cut short, so the programs go on refusing
            // it until a person has sorted out the work folders, whose contents are checked next.
            EXPECT_TRUE(DeviceRootFolder::survey(device.string()).isCutShort());
            for (const std::string& folder : c.folders)
                EXPECT_TRUE(fs::exists(device / folder / "var/mobile/notes")) << folder;
        } else {
            EXPECT_EQ(recovery, c.recovery) << error;
            EXPECT_EQ(snapshot(device), before);
        }
    }
}

// make-device run again where a build was killed: a plain run finishes it
// when its new root was complete, else undoes it, and says so in one line;
// with --reset, or in a folder that then is empty, it goes on to build.
TEST_F(DeviceBuilderTest, MakeDeviceRunAgainFinishesOrUndoesABuildCutShort) {
    const fs::path fresh = root / "fresh", used = root / "used";
    ASSERT_EQ(makeDevice("--root " + shellQuoted(fresh.string())).exitStatus, 0);
    // copy_symlinks keeps private/var a link; without it the copy would follow the link and hold a
    // second var folder. The used device is made from a copy and not by a second run of the tool,
    // which saves a build.
    fs::copy(fresh, used, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_NO_FATAL_FAILURE(usePhone(used));
    const Tree freshTree = snapshot(fresh), usedTree = snapshot(used);
    // The build killed: a copy of the fresh device as its new root. Its steps:
    // the new folder made, the new root built, the old folder made, the old
    // root's entries moved out one by one...
    const auto copyOfFresh = [&](const std::string& folder) {
        // With an error code the copy reports a failure instead of throwing, so it reaches rebuild
        // as a build that did not succeed.
        std::error_code ec;
        fs::copy(fresh, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        return !ec;
    };

    struct Case {
        const char* name;
        bool used;   // the build's folder: the used device, else an empty one
        int killAt;  // the step the build was killed after
        const char* options;
        std::vector<std::string> says;  // the lines printed; % stands for the folder
        // The three possible ends: the used device as it was, the copy of the fresh device that
        // the killed build had made, or a device that the tool itself built in this run.
        enum { kAsItWas, kTheBuildsRoot, kBuiltAnew } ends;
    };
    const std::string finished = "make-device: finished the build cut short in %; device root ready";
    const std::string undid =
        "make-device: undid the build cut short in %, whose new device root was not complete; the device root there "
        "is as it was (add --reset to build it anew)";
    const std::string ready = "make-device: device root ready in %";
    // The build here has no step of its own in the middle, so the numbers are one lower than in
    // the test above: kills after steps 1 and 2 are undone, and 5 falls among the moves of the old
    // root and is finished. With --reset the line loses its hint to add that option, because the
    // tool goes on to build.
    const std::vector<Case> cases = {
        {"killed as the old root moved out", true, 5, "", {finished}, Case::kTheBuildsRoot},
        {"killed as the new root was built", true, 1, "", {undid}, Case::kAsItWas},
        {"killed as the new root was built, --reset", true, 1, "--reset",
         {undid.substr(0, undid.find(" (add --reset")), ready}, Case::kBuiltAnew},
        {"a first build killed", false, 2, "",
         {"make-device: removed the build cut short in %, whose new device root was not complete", ready},
         Case::kBuiltAnew},
    };
    const fs::path device = root / "phone";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device);
        if (c.used)
            fs::copy(used, device, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // The build is killed in this process and taken up by the tool in another, so nothing but
        // the folder itself can tell the tool what happened.
        ASSERT_TRUE(killedAtStep(c.killAt, [&](const DeviceRootFolder::StepHook& hook) {
            std::string error;
            (void)DeviceRootFolder::rebuild(device.string(), copyOfFresh, &error, hook);
        }));
        const ToolRun again = makeDevice(std::string(c.options) + " --root " + shellQuoted(device.string()));
        EXPECT_EQ(again.exitStatus, 0);
        std::string says;
        // The loop variable is a copy, so the list of cases keeps its %. Each line must contain
        // one, because replace throws when find has no position to give it.
        for (std::string line : c.says)
            says += line.replace(line.find('%'), 1, device.string()) + "\n";
        EXPECT_EQ(again.out, says);
        const Tree tree = snapshot(device);
        // The first two ends are compared byte for byte, since the devices are copies. A device
        // the tool has just built carries its own time in the artwork archive, which expectAsBuilt
        // leaves out of the comparison.
        if (c.ends == Case::kAsItWas)
            EXPECT_EQ(tree, usedTree);
        else if (c.ends == Case::kTheBuildsRoot)
            EXPECT_EQ(tree, freshTree);
        else
            expectAsBuilt(tree, freshTree);
    }
}

TEST_F(DeviceBuilderTest, MakeDeviceHelpNamesEveryOption) {
    const ToolRun help = makeDevice("--help");
    EXPECT_EQ(help.exitStatus, 0);
    // A new option of the tool should be added here too; the list is kept by hand and says nothing
    // about options it does not name.
    for (const char* option : {"--root DIR", "--reset", "--contacts N", "--first-start"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(DeviceBuilderTest, MakeDeviceBuildsARoot) {
    const std::string tool = std::string(VELQO_BINARY_DIR) + "/tools/make-device";
    ASSERT_TRUE(fs::exists(tool));
    const fs::path device = root / "made";
    EXPECT_EQ(std::system((tool + " --root '" + device.string() + "' --contacts 50 > /dev/null").c_str()), 0);
    DevicePaths::setRoot(device.string());
    // Exactly 50: the asked number takes the place of the sample's contacts, of which there are at
    // least 150, and is not added to them.
    EXPECT_EQ(ABAddressBookGetPersonCount(ABAddressBookCreate()), 50);
    EXPECT_TRUE(fs::exists(DevicePaths::map("/var/mobile/Library/CallHistory/call_history.db")));
    // Just a status other than 0 is asked for, since system gives a wait status and not the plain
    // exit status; the messages are dropped to keep the test's output readable.
    EXPECT_NE(std::system((tool + " --contacts 5 2> /dev/null").c_str()), 0);  // no root
    EXPECT_NE(std::system((tool + " --root '" + device.string() + "' --contacts many 2> /dev/null").c_str()), 0);
}

}  // namespace
