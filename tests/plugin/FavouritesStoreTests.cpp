// The favourites store against the device's schemas: slots, catalogue,
// dial history, templates and the shared instance's life.

#include <gtest/gtest.h>

#include <filesystem>

#include "DataService.h"
#include "Person.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "platform/TestPng.h"
#include "plugin/FavouritesFixture.h"

namespace {

// Gives each number the same built-in mobile label, in the raw form the address book stores. The
// dial history test relies on it, since its expected description reads "(Cleo, mobile)".
std::vector<SampleValue> phones(std::initializer_list<const char*> numbers) {
    std::vector<SampleValue> values;
    for (const char* n : numbers)
        values.push_back({n, "_$!<Mobile>!$_"});
    return values;
}

// Each test begins with a fresh device root and these three contacts. Tests put rows into the user
// database through `execute`, then look at them through the store, or go the other way and check
// with `slotRows` what the store wrote.
class FavouritesStoreTest : public FavouritesTest {
protected:
    // Anna has a photo, Ben has none, Cleo has two phones.
    std::vector<int> ids;
    // The base set-up has to come first: it ends any earlier store, drops the address-book
    // snapshot and lays out the databases. `ids` keeps the order of the list, so `ids[0]` is Anna,
    // `ids[1]` Ben and `ids[2]` Cleo.
    void SetUp() override {
        FavouritesTest::SetUp();
        ids = writeContacts({
            {"Anna", "Berg", "", phones({"555-0101"}), {}, SampleDevice::photo(1)},
            {"Ben", "Cole", "", phones({"555-0102"}), {}, ""},
            {"Cleo", "Dahl", "", phones({"555-0103", "555-0104"}), {}, ""},
        });
        // The tests index `ids` without checking, so a short result has to stop here.
        ASSERT_EQ(ids.size(), 3u);
    }

    // The first call starts the store and reads the slots. Rows inserted directly after that stay
    // unseen until a reload, a failed write or a new instance, so most tests call `execute` before
    // `slots()`.
    static const std::vector<Ref<Person>>& slots() { return DataService::getInstance()->getAllPersons(); }
};

// With no rows at all, the store still hands out a record for each slot: contact -1, avatar id 3
// and the placeholder name. Callers can therefore index 0 to 11 without a null check.
TEST_F(FavouritesStoreTest, AnEmptyStoreGivesTwelveEmptySlots) {
    const std::vector<Ref<Person>>& all = slots();
    ASSERT_EQ(all.size(), 12u);
    const auto empty = avatarPixels("emptyAvatar.png");
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(all[k]->internalId(), k);
        EXPECT_EQ(all[k]->recordId(), -1);
        EXPECT_EQ(all[k]->avatarImageId(), 3);
        EXPECT_EQ(pixelsOf(all[k]->faceImage()), empty);
        EXPECT_EQ(all[k]->displayName(), "Add favorite");
    }
}

TEST_F(FavouritesStoreTest, RowsOutsideTheTwelveSlotsAreSkippedAndTheLaterDuplicateWins) {
    // The values are slot, contact, avatar and phone identifier. 12 and -1 lie just past either
    // end of 0 to 11. Slot 5 gets Anna first and Ben second, so finding Ben there shows that the
    // later row replaced the earlier one.
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (12, " + std::to_string(ids[0]) + ", 13, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (-1, " + std::to_string(ids[0]) + ", 13, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (5, " + std::to_string(ids[0]) + ", 13, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (5, " + std::to_string(ids[1]) + ", 10, 0);");
    const std::vector<Ref<Person>>& all = slots();
    ASSERT_EQ(all.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(all[k]->internalId(), k);
        // Checking the other eleven slots too shows that the rows for 12 and -1 did not end up in
        // a neighbouring slot.
        EXPECT_EQ(all[k]->recordId(), k == 5 ? ids[1] : -1);
    }
    EXPECT_EQ(all[5]->avatarImageId(), 10);
    EXPECT_EQ(pixelsOf(all[5]->faceImage()), avatarPixels("avatarSun.png"));
    EXPECT_EQ(all[5]->displayName(), "Ben, Cole");
}

TEST_F(FavouritesStoreTest, TheSlotsPicturesFollowTheirAvatarIds) {
    // One row per way of choosing a picture: 1000000 asks for the contact's own photo, with Anna
    // having one and Ben none; 8 is a catalogue picture; 99 has no catalogue row; the last row has
    // an avatar and a phone identifier but no contact.
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (0, " + std::to_string(ids[0]) + ", 1000000, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (1, " + std::to_string(ids[1]) + ", 1000000, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (2, " + std::to_string(ids[1]) + ", 8, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (3, " + std::to_string(ids[1]) + ", 99, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (4, -1, 13, 7);");
    const std::vector<Ref<Person>>& all = slots();
    // Decoded from the same bytes that `SetUp` gave Anna, so the pixels can be compared directly.
    Ref<UIImage> photo = UIImage::imageWithData(SampleDevice::photo(1));
    EXPECT_EQ(all[0]->avatarImageId(), 1000000);
    EXPECT_EQ(pixelsOf(all[0]->faceImage()), pixelsOf(photo.get()));
    // Ben has no photo: the empty picture.
    EXPECT_EQ(all[1]->avatarImageId(), 3);
    EXPECT_EQ(pixelsOf(all[1]->faceImage()), avatarPixels("emptyAvatar.png"));
    EXPECT_EQ(pixelsOf(all[2]->faceImage()), avatarPixels("importedAvatar.png"));
    // No catalogue row: no picture, the contact stays.
    EXPECT_EQ(all[3]->recordId(), ids[1]);
    EXPECT_EQ(all[3]->faceImage(), nullptr);
    // An emptied slot keeps its slot and phone identifier.
    EXPECT_EQ(all[4]->recordId(), -1);
    // The row says avatar 13, but without a contact the slot falls back to 3. Only the phone
    // identifier 7 survives from the row.
    EXPECT_EQ(all[4]->avatarImageId(), 3);
    EXPECT_EQ(all[4]->phoneIdentifier(), 7);
}

// A photo that cannot be used has to act like no photo: the contact stays in the slot and the
// avatar id drops from 1000000 to 3.
TEST_F(FavouritesStoreTest, AContactPhotoThatCannotBeReadShowsTheEmptyPicture) {
    // The second picture has 4097 x 2048 = 8,390,656 pixels and has to be refused for its size
    // although it is a well-formed PNG. The third, 64 x 64, is the counterpart that has to load.
    ids = writeContacts({
        {"Anna", "Berg", "", phones({"555-0101"}), {}, "not a picture"},
        {"Ben", "Cole", "", phones({"555-0102"}), {}, testpng::blackAndWhite(4097, 2048)},
        {"Cleo", "Dahl", "", phones({"555-0103"}), {}, testpng::blackAndWhite(64, 64)},
    });
    ASSERT_EQ(ids.size(), 3u);
    // The contacts were written again after `SetUp`, so the change is announced before the store
    // looks them up.
    announceAddressBookChange();
    for (int k = 0; k < 3; ++k)
        execute("INSERT INTO ADDR_AVATAR_TAB VALUES (" + std::to_string(k) + ", " + std::to_string(ids[k]) +
                ", 1000000, 0);");
    // `avatar` is the id expected after loading, and it also selects the picture check below: 3
    // means the empty picture, anything else the 64-pixel-wide photo.
    struct Case {
        const char* name;
        int avatar;
    };
    const Case cases[] = {
        {"not a picture", 3},
        {"more pixels than any photo", 3},
        {"a photo", 1000000},
    };
    const std::vector<Ref<Person>>& all = slots();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(all[k]->recordId(), ids[k]);
        EXPECT_EQ(all[k]->avatarImageId(), cases[k].avatar);
        if (cases[k].avatar == 3)
            EXPECT_EQ(pixelsOf(all[k]->faceImage()), avatarPixels("emptyAvatar.png"));
        else
            EXPECT_EQ(all[k]->faceImage()->pixelWidth(), 64);
    }

    // A catalogue picture of as many pixels is no picture either.
    ASSERT_TRUE(root.write(std::string(AvatarsStore::kFolder) + "/avatarHuge.png", testpng::blackAndWhite(4097, 2048)));
    // The row goes in through a separate connection, closed before the lookup. Id 20 is free, as
    // the template's catalogue ends at 17.
    SQLiteDatabase reference;
    ASSERT_TRUE(reference.open(root.host(AvatarsStore::kReferencePath), SQLiteDatabase::OpenMode::ReadWrite));
    ASSERT_TRUE(reference.execute("INSERT INTO REF_AVATAR_TYPES_TAB VALUES (20, 'avatarHuge.png');"));
    reference.close();
    // File and catalogue row both exist, so the null stands for the refused size and not for a
    // missing entry.
    EXPECT_EQ(DataService::getInstance()->getAvatarImageById(20), nullptr);
}

TEST_F(FavouritesStoreTest, ASlotOfADeletedContactIsEmpty) {
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (2, " + std::to_string(ids[2]) + ", 13, 1);");
    (void)AddressBookUtils::getAllPersons();
    // The address book was read just before, so a snapshot holding Cleo already exists. The
    // announced change has to get rid of it, or the slot would still find her.
    deleteContact(ids[2]);
    const Ref<Person>& slot = slots()[2];
    // Only the contact and its picture go. Slot number and phone identifier still come from the
    // row.
    EXPECT_EQ(slot->recordId(), -1);
    EXPECT_EQ(slot->internalId(), 2);
    EXPECT_EQ(slot->phoneIdentifier(), 1);
    EXPECT_EQ(pixelsOf(slot->faceImage()), avatarPixels("emptyAvatar.png"));
    // The row stays until the slot is stored again.
    EXPECT_EQ(slotRows().size(), 1u);
}

// One record is filled twice, as happens when a slot is given another contact. Ben has no photo,
// so Anna's face must be replaced by the empty picture and the id must fall back to 3.
TEST_F(FavouritesStoreTest, AContactWithoutAPhotoNeverShowsThePreviousFace) {
    Ref<Person> person = Person::createNewPerson();
    // The avatar id is set before the contact is loaded because `initFromAddressBook` acts on it:
    // with this id it takes the contact's photo, with a catalogue id it leaves the picture alone.
    person->setAvatarImageId(Person::kAddressBookImageId);
    person->initFromAddressBook(ids[0]);
    ASSERT_EQ(person->avatarImageId(), Person::kAddressBookImageId);
    person->setAvatarImageId(Person::kAddressBookImageId);
    person->initFromAddressBook(ids[1]);
    EXPECT_EQ(person->recordId(), ids[1]);
    EXPECT_EQ(person->avatarImageId(), 3);
    EXPECT_EQ(pixelsOf(person->faceImage()), avatarPixels("emptyAvatar.png"));
}

TEST_F(FavouritesStoreTest, ACatalogueAvatarOnlyChangesTheContact) {
    Ref<Person> person = Person::createNewPerson();
    person->setAvatarImageId(8);
    Ref<UIImage> picture = DataService::getInstance()->getAvatarImageById(8);
    person->setFaceImage(picture);
    person->initFromAddressBook(ids[0]);
    EXPECT_EQ(person->recordId(), ids[0]);
    EXPECT_EQ(person->avatarImageId(), 8);
    // Compares the pointers, not the pixels: the record must still hold the very picture it was
    // given, although Anna has a photo of her own.
    EXPECT_EQ(person->faceImage(), picture.get());
}

// Observers depend on the order: the old favourite is reported as removed before the new one is
// reported as added.
TEST_F(FavouritesStoreTest, StoringASlotReplacesItsRowAndTellsRemovedThenAdded) {
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (3, " + std::to_string(ids[0]) + ", 13, 0);");
    Ref<NotificationLog> log = make<NotificationLog>();
    log->observe();
    // The record comes from the cache, so it already carries slot number 3 and the test need not
    // set it.
    Ref<Person> person = slots()[3];
    person->initFromAddressBook(ids[2]);
    person->setPhoneIdentifier(1);
    person->setAvatarImageId(10);
    EXPECT_TRUE(person->persistToDb());
    // Exactly one row is left, so storing replaced Anna's row and did not add a second one for
    // slot 3.
    EXPECT_EQ(slotRows(), (std::vector<SlotRow>{{3, ids[2], 10, 1}}));
    EXPECT_EQ(log->names, (std::vector<std::string>{DATASERVICE_PERSON_REMOVED, DATASERVICE_PERSON_ADDED}));
}

// Whatever makes the write fail, `persistToDb` returns false, the database keeps its earlier
// content, both notifications still go out and the cache is read again, so that the grid does not
// go on showing an edit that was never stored.
TEST_F(FavouritesStoreTest, AFailedWriteKeepsWhatIsStoredTellsTheGridAndReadsTheSlotsAgain) {
    // `stored` lists the rows expected after the failed write, and also decides which contact slot
    // 3 shows at the end.
    struct Case {
        const char* name;
        const char* sql;  // what makes the write fail; null: the file emptied to zero bytes
        std::vector<SlotRow> stored;
    };
    // The trigger refuses only avatar 666, the id the test stores. If the old row is deleted
    // before the insert, that deletion has to be undone as well, or the first case would lose
    // Anna's row.
    const std::vector<Case> cases = {
        {"insert refused", "CREATE TRIGGER refuse BEFORE INSERT ON ADDR_AVATAR_TAB WHEN NEW.avatar_id = 666 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         {{3, ids[0], 13, 0}}},
        {"no tables", "DROP TABLE ADDR_AVATAR_TAB;", {}},
        {"zero-byte database", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataService::endInstance();
        // Each case needs fresh databases, as the one before leaves a trigger or a dropped table
        // behind.
        ASSERT_TRUE(AvatarsStore::placeDatabases(root.path()));
        execute("INSERT INTO ADDR_AVATAR_TAB VALUES (3, " + std::to_string(ids[0]) + ", 13, 0);");
        // The grid holds the cached record and edits it in place.
        Ref<Person> person = slots()[3];
        // The first two cases break the database while the store has it open. The last one needs
        // the store ended first, then empties the file; SQLite takes a zero-byte file for a
        // database without tables.
        if (c.sql) {
            execute(c.sql);
        } else {
            // As in the Favorites tab: the store was ended, the next one
            // opens the file as it is now.
            DataService::endInstance();
            ASSERT_TRUE(root.write(AvatarsStore::kUserinfoPath, ""));
        }
        Ref<NotificationLog> log = make<NotificationLog>();
        log->observe();
        person->initFromAddressBook(ids[1]);
        person->setAvatarImageId(666);
        EXPECT_FALSE(person->persistToDb());
        // Without the table the query in `slotRows` cannot be prepared, which gives an empty list
        // and so matches the last two cases.
        EXPECT_EQ(slotRows(), c.stored);
        EXPECT_EQ(log->names, (std::vector<std::string>{DATASERVICE_PERSON_REMOVED, DATASERVICE_PERSON_ADDED}));
        // The edited record is no longer the cache's: the cache shows what is stored.
        EXPECT_NE(slots()[3].get(), person.get());
        // After the refused insert the slot shows Anna again; with no table to read it is empty.
        EXPECT_EQ(slots()[3]->recordId(), c.stored.empty() ? -1 : ids[0]);
    }
}

TEST_F(FavouritesStoreTest, SlotsOutsideZeroToElevenAreRefused) {
    // The nearest values on either side of the valid range. The records are made by hand, since
    // the store hands out none with such slot numbers.
    for (int slot : {12, -1}) {
        SCOPED_TRACE(slot);
        Ref<Person> person = Person::createNewPerson();
        person->setInternalId(slot);
        person->initFromAddressBook(ids[0]);
        EXPECT_FALSE(DataService::getInstance()->persistPerson(person.get()));
    }
    EXPECT_TRUE(slotRows().empty());
}

TEST_F(FavouritesStoreTest, ClearingASlotStoresItEmpty) {
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (6, " + std::to_string(ids[0]) + ", 13, 0);");
    // `resetDetails` writes to the database itself; no `persistToDb` follows.
    slots()[6]->resetDetails();
    // A cleared slot keeps a row with contact -1, avatar 3 and phone 0; it is not deleted. The
    // reload below shows that such a row reads back as empty.
    EXPECT_EQ(slotRows(), (std::vector<SlotRow>{{6, -1, 3, 0}}));
    EXPECT_EQ(pixelsOf(slots()[6]->faceImage()), avatarPixels("emptyAvatar.png"));
    DataService::getInstance()->reloadData();
    EXPECT_EQ(slots()[6]->recordId(), -1);
}

TEST_F(FavouritesStoreTest, RemovingAllSlotsShowsAfterAReload) {
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (0, " + std::to_string(ids[0]) + ", 13, 0);"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (1, " + std::to_string(ids[1]) + ", 13, 0);");
    Ref<NotificationLog> log = make<NotificationLog>();
    log->observe();
    DataService* store = DataService::getInstance();
    // Fills the cache before the rows are removed. Without this the later check that the cache
    // still shows Anna would have nothing to show.
    ASSERT_EQ(slots()[0]->recordId(), ids[0]);
    store->removeAllPersons();
    EXPECT_TRUE(slotRows().empty());
    // Two rows went, but a single notification is sent for the whole removal.
    EXPECT_EQ(log->names, std::vector<std::string>{DATASERVICE_PERSON_REMOVED});
    // The cache stays until the reload.
    EXPECT_EQ(slots()[0]->recordId(), ids[0]);
    store->reloadData();
    for (const Ref<Person>& p : slots())
        EXPECT_EQ(p->recordId(), -1);
}

TEST_F(FavouritesStoreTest, TheCatalogueGivesItsPicturesAndIds) {
    DataService* store = DataService::getInstance();
    EXPECT_EQ(store->getAllAvatarImageIds(), (std::vector<int32_t>{3, 8, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(pixelsOf(store->getAvatarImageById(11).get()), avatarPixels("avatarMoon.png"));
    // 4 falls between the catalogue's ids 3 and 8, and an unknown id gives null, not the empty
    // picture.
    EXPECT_EQ(store->getAvatarImageById(4), nullptr);
    // The lookup left no statement open: the connection closes.
    DataService::endInstance();
    EXPECT_FALSE(DataService::hasInstance());
}

TEST_F(FavouritesStoreTest, CataloguePicturesOutsideTheFolderAreRefused) {
    // Both files are copies of a picture that loads from the avatars folder, so only their
    // location can be the reason for refusing them. One lies a level above the folder, the other
    // in a subfolder.
    ASSERT_TRUE(root.write("/var/mobile/Library/VelqoDialer/secret.png", *NSFileManager::contentsAtPath(
                                                                             std::string(AvatarsStore::kFolder) +
                                                                             "/avatarSun.png")));
    ASSERT_TRUE(root.write("/var/mobile/Library/VelqoDialer/avatars/sub/avatar.png",
                           *NSFileManager::contentsAtPath(std::string(AvatarsStore::kFolder) + "/avatarSun.png")));
    SQLiteDatabase reference;
    ASSERT_TRUE(reference.open(root.host(AvatarsStore::kReferencePath), SQLiteDatabase::OpenMode::ReadWrite));
    ASSERT_TRUE(reference.execute("INSERT INTO REF_AVATAR_TYPES_TAB VALUES (20, '../secret.png');"
                                  "INSERT INTO REF_AVATAR_TYPES_TAB VALUES (21, 'sub/avatar.png');"));
    reference.close();
    EXPECT_EQ(DataService::getInstance()->getAvatarImageById(20), nullptr);
    EXPECT_EQ(DataService::getInstance()->getAvatarImageById(21), nullptr);
    // The ordinary entry still loads, so the refusals concern the two names and not the catalogue
    // as a whole.
    EXPECT_NE(DataService::getInstance()->getAvatarImageById(10), nullptr);
}

TEST_F(FavouritesStoreTest, TheDialHistoryReadsBackNewestFirst) {
    DataService* store = DataService::getInstance();
    const NSDate first = NSDate::date();
    // The apostrophe is deliberate: pasted into an SQL string unescaped, it would end the literal
    // and the insert would fail.
    Ref<DialedContact> a = DialedContact::DialedContactFromValues(ids[2], 1, first, "it's Cleo");
    ASSERT_TRUE(store->addDialedContact(a.get()));
    // Moves the manual clock on by an hour, so the second call is the newer one and has to come
    // first when read back.
    loop().advance(3600);
    Ref<DialedContact> b = DialedContact::DialedContactByTelNumber("555 0199");
    ASSERT_TRUE(store->addDialedContact(b.get()));

    // Reads the raw column to pin the stored text form, including its offset, because rows already
    // in a database have to stay readable.
    SQLiteDatabase db = userinfo();
    std::optional<SQLiteStatement> q = db.prepare("SELECT DIALED_TIME FROM ADDR_DIALED_HISTORY_TAB ORDER BY rowid");
    ASSERT_TRUE(q && q->step() == SQLiteStatement::Step::Row);
    EXPECT_EQ(q->columnText(0), "2012-05-01 10:20:30 +0000");

    const std::vector<Ref<DialedContact>>& history = store->getDialedContacts();
    ASSERT_EQ(history.size(), 2u);
    // A dialled number without a contact has -1 for both identifiers, and the number itself is its
    // description text.
    EXPECT_EQ(history[0]->recordId(), -1);
    EXPECT_EQ(history[0]->phoneIdentifier(), -1);
    EXPECT_EQ(history[0]->desc(), "555 0199");
    EXPECT_EQ(history[0]->eventTime(), NSDate(first.timeIntervalSinceReferenceDate() + 3600));
    EXPECT_EQ(history[0]->description(), "dialed contact is a number: 555 0199");
    EXPECT_EQ(history[1]->recordId(), ids[2]);
    EXPECT_EQ(history[1]->phoneIdentifier(), 1);
    EXPECT_EQ(history[1]->desc(), "it's Cleo");
    EXPECT_EQ(history[1]->eventTime(), first);
    EXPECT_EQ(history[1]->description(),
              "recordId=" + std::to_string(ids[2]) +
                  " phoneIdentifier=1 (Cleo, mobile) dialtime=2012-05-01 10:20:30 +0000 desc=it's Cleo");
}

TEST_F(FavouritesStoreTest, HistoryOfDeletedContactsIsLeftOutAndABadTimeReadsAsNone) {
    // The values are contact, time, text and phone identifier. Ben's entry has to vanish with him;
    // the other has no contact to lose, and its time cannot be parsed.
    execute("INSERT INTO ADDR_DIALED_HISTORY_TAB VALUES (" + std::to_string(ids[1]) +
            ", '2012-05-01 10:00:00 +0000', 'TODO', 0);"
            "INSERT INTO ADDR_DIALED_HISTORY_TAB VALUES (-1, 'yesterday', '555', -1);");
    (void)AddressBookUtils::getAllPersons();
    deleteContact(ids[1]);
    const std::vector<Ref<DialedContact>>& history = DataService::getInstance()->getDialedContacts();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->desc(), "555");
    // An unreadable time drops only the time; the entry itself stays in the history.
    EXPECT_FALSE(history[0]->eventTime().has_value());
}

TEST_F(FavouritesStoreTest, ADroppedTableGivesEmptyResultsAndIsReported) {
    execute("DROP TABLE ADDR_AVATAR_TAB; DROP TABLE ADDR_DIALED_HISTORY_TAB;");
    // Capturing starts before the store exists, so messages from opening it are caught as well.
    NSLogCapture log;
    DataService* store = DataService::getInstance();
    EXPECT_EQ(store->getAllPersons().size(), 12u);
    EXPECT_TRUE(store->getDialedContacts().empty());
    Ref<DialedContact> dial = DialedContact::DialedContactByTelNumber("555");
    EXPECT_FALSE(store->addDialedContact(dial.get()));
    // The slots are still handed out without a table, but storing one has to report failure.
    EXPECT_FALSE(store->getAllPersons()[0]->persistToDb());
    EXPECT_TRUE(log.contains("Error preparing statement: 'no such table: ADDR_AVATAR_TAB'."));
    EXPECT_TRUE(log.contains("Error preparing statement: 'no such table: ADDR_DIALED_HISTORY_TAB'."));
}

TEST_F(FavouritesStoreTest, WithoutTheDialHistoryTheFavouritesStillReadAndStore) {
    execute("DROP TABLE ADDR_DIALED_HISTORY_TAB;"
            "INSERT INTO ADDR_AVATAR_TAB VALUES (2, " + std::to_string(ids[1]) + ", 10, 0);");
    NSLogCapture log;
    DataService* store = DataService::getInstance();
    EXPECT_EQ(store->getAllPersons()[2]->recordId(), ids[1]);
    EXPECT_EQ(store->getAllPersons()[2]->displayName(), "Ben, Cole");
    // Holding a reference keeps the record alive even if storing makes the cache let go of it.
    Ref<Person> person = store->getAllPersons()[4];
    person->initFromAddressBook(ids[0]);
    EXPECT_TRUE(person->persistToDb());
    // The avatar id is taken from the record because this test is about the row being written, not
    // about which picture Anna gets. Ben's row in slot 2 has to stay untouched.
    EXPECT_EQ(slotRows(), (std::vector<SlotRow>{{2, ids[1], 10, 0}, {4, ids[0], person->avatarImageId(), 0}}));
    // The history alone fails, and says so.
    EXPECT_TRUE(store->getDialedContacts().empty());
    Ref<DialedContact> dial = DialedContact::DialedContactByTelNumber("555");
    EXPECT_FALSE(store->addDialedContact(dial.get()));
    EXPECT_TRUE(log.contains("Error preparing statement: 'no such table: ADDR_DIALED_HISTORY_TAB'."));
    // The missing history must not make the favourites' own statements fail, so their table may
    // not appear in the log.
    EXPECT_FALSE(log.contains("no such table: ADDR_AVATAR_TAB"));
}

TEST_F(FavouritesStoreTest, AMissingDatabaseIsCopiedFromItsTemplate) {
    ASSERT_TRUE(NSFileManager::removeItemAtPath(AvatarsStore::kUserinfoPath));
    ASSERT_TRUE(NSFileManager::removeItemAtPath(AvatarsStore::kReferencePath));
    DataService* store = DataService::getInstance();
    // Compared before anything is written: the new file is byte for byte the template, so starting
    // the store changes nothing in it.
    EXPECT_EQ(NSFileManager::contentsAtPath(AvatarsStore::kUserinfoPath),
              NSFileManager::contentsAtPath(DataService::kUserinfoTemplatePath));
    // The reference database was removed too, and the full catalogue of ten shows that it was
    // restored as well.
    EXPECT_EQ(store->getAllAvatarImageIds().size(), 10u);
    Ref<Person> person = store->getAllPersons()[0];
    person->initFromAddressBook(ids[0]);
    EXPECT_TRUE(person->persistToDb());
    EXPECT_EQ(slotRows().size(), 1u);
}

TEST_F(FavouritesStoreTest, WithoutATemplateNoEmptyDatabaseIsCreated) {
    ASSERT_TRUE(NSFileManager::removeItemAtPath(AvatarsStore::kUserinfoPath));
    // With the template gone too, there is nothing to copy from. SQLite's default open would
    // create an empty file here, which later starts would take for an existing database.
    ASSERT_TRUE(NSFileManager::removeItemAtPath(DataService::kUserinfoTemplatePath));
    NSLogCapture log;
    DataService* store = DataService::getInstance();
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(AvatarsStore::kUserinfoPath));
    EXPECT_TRUE(log.contains("Failed to create writable database file with message"));
    EXPECT_EQ(store->getAllPersons().size(), 12u);
    EXPECT_FALSE(store->getAllPersons()[0]->persistToDb());
    // Checked a second time because reading the slots and trying to store one must not create the
    // file either.
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(AvatarsStore::kUserinfoPath));
}

TEST_F(FavouritesStoreTest, ResettingNeverOverwritesAStoredDatabase) {
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (0, " + std::to_string(ids[0]) + ", 13, 0);");
    NSLogCapture log;
    // The row is stored and the file exists, so the copy fails with a message and leaves the file
    // alone.
    DataService::resetDatabase();
    EXPECT_TRUE(log.contains("Failed to create writable database file with message"));
    EXPECT_EQ(slotRows().size(), 1u);
    ASSERT_TRUE(NSFileManager::removeItemAtPath(AvatarsStore::kUserinfoPath));
    // Once the file is gone the same template can be copied, and the empty table shows that the
    // earlier row did not come back.
    DataService::createEditableCopyOfDatabaseIfNeeded();
    EXPECT_TRUE(slotRows().empty());
}

// Ending must not start a store merely to end it: starting one would copy the template and the
// removed file would reappear.
TEST_F(FavouritesStoreTest, EndingWithoutAnInstanceOpensNothing) {
    ASSERT_TRUE(NSFileManager::removeItemAtPath(AvatarsStore::kUserinfoPath));
    DataService::endInstance();
    EXPECT_FALSE(DataService::hasInstance());
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(AvatarsStore::kUserinfoPath));
}

TEST_F(FavouritesStoreTest, ANewInstanceReadsTheSlotsAnew) {
    Ref<Person> before = slots()[0];
    execute("INSERT INTO ADDR_AVATAR_TAB VALUES (0, " + std::to_string(ids[0]) + ", 13, 0);");
    // The slots were read before the insert, so the running instance still shows slot 0 as empty;
    // only the next one finds Anna.
    EXPECT_EQ(slots()[0]->recordId(), -1);
    DataService::endInstance();
    EXPECT_EQ(slots()[0]->recordId(), ids[0]);
    // A record handed out before stays usable and stores through the new instance.
    before->initFromAddressBook(ids[1]);
    EXPECT_TRUE(before->persistToDb());
    // The old record still knows its slot number 0, so Ben replaces Anna's row. Its avatar id was
    // 3 when it was handed out, and loading a contact left that as it was.
    EXPECT_EQ(slotRows(), (std::vector<SlotRow>{{0, ids[1], 3, 0}}));
}

}  // namespace
