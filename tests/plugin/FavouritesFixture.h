#pragma once
// A device root for the photo favourites: the avatars folder with its
// pictures, string table and templates, the store's databases copied from
// them, an address book, the main run loop on the manual clock and an
// application that records opened links. Every process-wide piece of the
// favourites (address-book snapshot, store, grid settings) starts anew.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressBookUtils.h"
#include "AppSettings.h"
#include "DataService.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/AvatarsStore.h"
#include "foundation/NSDate.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "plugin/PhoneAppFixture.h"

class FavouritesTest : public PhoneAppTest {
protected:
    void SetUp() override {
        PhoneAppTest::SetUp();
        resetFavourites();
        NSDate::setManualClockBase(NSDate::kDefaultManualBase);
        ASSERT_TRUE(AvatarsStore::installFolder(root.path(), VELQO_DATA_DIR, VELQO_AVATAR_TEMPLATES_DIR));
        ASSERT_TRUE(AvatarsStore::placeDatabases(root.path()));
    }

    void TearDown() override {
        resetFavourites();
        PhoneAppTest::TearDown();
    }

    static void resetFavourites() {
        DataService::endInstance();
        AddressBookUtils::disposeAddressBook();
        AppSettings::resetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
    }

    // The store's user database, opened directly.
    SQLiteDatabase userinfo() {
        SQLiteDatabase db;
        EXPECT_TRUE(db.open(root.host(AvatarsStore::kUserinfoPath), SQLiteDatabase::OpenMode::ReadWrite));
        return db;
    }

    void execute(const std::string& sql) {
        SQLiteDatabase db = userinfo();
        ASSERT_TRUE(db.execute(sql)) << db.errorMessage();
    }

    struct SlotRow {
        int id, contact, avatar, phone;
        bool operator==(const SlotRow&) const = default;
    };
    std::vector<SlotRow> slotRows() {
        std::vector<SlotRow> rows;
        SQLiteDatabase db = userinfo();
        std::optional<SQLiteStatement> q =
            db.prepare("SELECT id, contact_id, avatar_id, phone_identifier FROM ADDR_AVATAR_TAB ORDER BY id, rowid");
        while (q && q->step() == SQLiteStatement::Step::Row)
            rows.push_back({q->columnInt(0), q->columnInt(1), q->columnInt(2), q->columnInt(3)});
        return rows;
    }

    int historyCount() {
        SQLiteDatabase db = userinfo();
        std::optional<SQLiteStatement> q = db.prepare("SELECT count(*) FROM ADDR_DIALED_HISTORY_TAB");
        return q && q->step() == SQLiteStatement::Step::Row ? q->columnInt(0) : -1;
    }

    // Deletes a contact from the stored address book and lets the book
    // announce it, as another app's save does.
    void deleteContact(int recordId) {
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(ABDatabaseSchema::kAddressBookPath), SQLiteDatabase::OpenMode::ReadWrite));
        const std::string id = std::to_string(recordId);
        ASSERT_TRUE(book.execute("DELETE FROM ABPerson WHERE ROWID = " + id +
                                 "; DELETE FROM ABMultiValue WHERE record_id = " + id));
        announceAddressBookChange();
    }

    void announceAddressBookChange() {
        ABAddressBookPostExternalChange();
        loop().runUntilIdle();
    }

    // The pixels of a picture of the avatars folder, to tell pictures apart.
    static std::vector<std::uint32_t> pixelsOf(const UIImage* image) {
        return image ? image->pixels() : std::vector<std::uint32_t>{};
    }
    static std::vector<std::uint32_t> avatarPixels(const std::string& name) {
        Ref<UIImage> image = UIImage::imageWithContentsOfFile(std::string(AvatarsStore::kFolder) + "/" + name);
        EXPECT_TRUE(image) << name;
        return pixelsOf(image.get());
    }
};

// Counts the store's notifications in the order they come.
class NotificationLog : public Object {
    OBJECT_CLASS(NotificationLog, Object)
public:
    std::vector<std::string> names;
    void observe() {
        for (const char* name : {DATASERVICE_PERSON_ADDED, DATASERVICE_PERSON_REMOVED})
            NSNotificationCenter::defaultCenter().addObserver(
                this, name, [this](const NSNotification& n) { names.push_back(n.name); });
    }
    void dealloc() override {
        NSNotificationCenter::defaultCenter().removeObserver(this);
        Object::dealloc();
    }
};
