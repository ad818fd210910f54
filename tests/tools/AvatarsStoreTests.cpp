// The photo favourites' folder of the sample device: pictures, string table,
// templates and a store with favourites and dials of real contacts.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "addressbook/ABAddressBook.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/AvatarsStore.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"
#include "foundation/RunLoop.h"
#include "uikit/UIImage.h"

namespace fs = std::filesystem;

namespace {

// Both tests work in a device root of their own below the temporary folder. DevicePaths and the
// main run loop are shared by the whole process, so SetUp points them at this test and TearDown
// puts them back before the folder goes.
class AvatarsStoreTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "avatars-test-XXXXXX").string();
        // mkdtemp writes the real name over the X's in pattern itself, so root can be taken only
        // after it.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        DevicePaths::setRoot(root.string());
        RunLoop::main().useManualClock(0);
        RunLoop::main().resetForTesting();
    }
    void TearDown() override {
        RunLoop::main().resetForTesting();
        DevicePaths::setRoot("");
        fs::remove_all(root);
    }
};

TEST_F(AvatarsStoreTest, TheSampleDeviceHasFavouritesOfRealContacts) {
    ASSERT_TRUE(buildSampleDevice(root.string()));
    const std::string folder = AvatarsStore::kFolder;
    for (const char* name : {"emptyAvatar.png", "importedAvatar.png", "empty/Userinfo.db", "empty/Reference.db",
                             "Userinfo.db", "Reference.db"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(DevicePaths::map(folder + "/" + name)));
    }
    // The templates arrive as finished databases; an SQL script must not be left beside them.
    EXPECT_FALSE(fs::exists(DevicePaths::map(folder + "/empty/Userinfo.sql")));
    Ref<NSBundle> bundle = NSBundle::bundleWithPath(folder);
    ASSERT_TRUE(bundle);
    // NSBundle answers a key it does not find with the key itself, so a different text proves that
    // the string table was read.
    EXPECT_NE(bundle->localizedStringForKey("STR_UNSET", ""), "STR_UNSET");

    // Every catalogue row names a picture of the folder.
    SQLiteDatabase reference;
    ASSERT_TRUE(reference.openDevicePath(AvatarsStore::kReferencePath, SQLiteDatabase::OpenMode::ReadOnly));
    std::optional<SQLiteStatement> rows = reference.prepare("SELECT avatar_id, img_name FROM REF_AVATAR_TYPES_TAB");
    ASSERT_TRUE(rows);
    std::set<int> ids;
    while (rows->step() == SQLiteStatement::Step::Row) {
        ids.insert(rows->columnInt(0));
        EXPECT_TRUE(UIImage::imageWithContentsOfFile(folder + "/" + rows->columnText(1))) << rows->columnText(1);
    }
    // The set counts a repeated avatar_id once, so the upper bound is on different ids, not on
    // rows.
    EXPECT_TRUE(ids.count(3) && ids.count(8));
    EXPECT_LE(ids.size(), 12u);

    // One favourite shows its contact's photo, one a catalogue picture, one
    // the imported picture; each names a phone its contact has.
    ABAddressBookRef book = ABAddressBookCreate();
    SQLiteDatabase user;
    ASSERT_TRUE(user.openDevicePath(AvatarsStore::kUserinfoPath, SQLiteDatabase::OpenMode::ReadOnly));
    // ORDER BY id fixes the order in which the slots are read; the comparison with the list of
    // three avatars below depends on it.
    std::optional<SQLiteStatement> slots =
        user.prepare("SELECT contact_id, avatar_id, phone_identifier FROM ADDR_AVATAR_TAB ORDER BY id");
    ASSERT_TRUE(slots);
    std::vector<int> avatars;
    while (slots->step() == SQLiteStatement::Step::Row) {
        ABRecordRef person = ABAddressBookGetPersonWithRecordID(book, slots->columnInt(0));
        ASSERT_TRUE(person);
        const int avatar = slots->columnInt(1);
        avatars.push_back(avatar);
        // This holds both ways: the slot with avatar 1000000 needs a contact with a photo, the
        // other slots need contacts without one.
        EXPECT_EQ(ABPersonHasImageData(person), avatar == 1000000);
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        EXPECT_GE(ABMultiValueGetIndexForIdentifier(phones, slots->columnInt(2)), 0);
    }
    EXPECT_EQ(avatars, (std::vector<int>{1000000, 13, 8}));

    // An aggregate gives one row even for an empty table, so the count has to be checked as well.
    // Of the earliest time just the length is compared, 25 characters.
    std::optional<SQLiteStatement> dials = user.prepare("SELECT count(*), min(DIALED_TIME) FROM ADDR_DIALED_HISTORY_TAB");
    ASSERT_TRUE(dials && dials->step() == SQLiteStatement::Step::Row);
    EXPECT_GE(dials->columnInt(0), 3);
    EXPECT_EQ(dials->columnText(1).size(), std::string("2012-04-28 18:02:11 +0000").size());
}

TEST_F(AvatarsStoreTest, TemplatesHoldTheDeviceTablesAndNoRows) {
    ASSERT_TRUE(AvatarsStore::installFolder(root.string(), VELQO_DATA_DIR, VELQO_AVATAR_TEMPLATES_DIR));
    SQLiteDatabase user;
    // The path is written out instead of taken from AvatarsStore, so a changed constant does not
    // move this check along with it.
    ASSERT_TRUE(user.openDevicePath("/var/mobile/Library/VelqoDialer/avatars/empty/Userinfo.db",
                                    SQLiteDatabase::OpenMode::ReadOnly));
    // Preparing the count fails when the table is missing, so one query shows both that the table
    // exists and that it is empty.
    for (const char* sql : {"SELECT count(*) FROM ADDR_AVATAR_TAB", "SELECT count(*) FROM ADDR_DIALED_HISTORY_TAB"}) {
        SCOPED_TRACE(sql);
        std::optional<SQLiteStatement> q = user.prepare(sql);
        ASSERT_TRUE(q && q->step() == SQLiteStatement::Step::Row);
        EXPECT_EQ(q->columnInt(0), 0);
    }
    // installFolder alone brings the templates but no live database; the test above finds that one
    // after a full buildSampleDevice.
    EXPECT_FALSE(fs::exists(DevicePaths::map(AvatarsStore::kUserinfoPath)));
}

}  // namespace
