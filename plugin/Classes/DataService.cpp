/*
 * Keeps the people slots and the dial history in a writable SQLite database and reads the avatar
 * catalogue from a second, read-only one. The shared instance is made by the first getInstance,
 * which puts missing files in place from templates and opens both. Slots, avatar identifiers and
 * dial history are each read once into a cache that later calls return by reference. Changes to
 * the dial history drop its cache, while the slots are read again only through reloadData; changes
 * to the slots are announced by notifications.
 */
#include "DataService.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "AddressBookUtils.h"
#include "AvatarsFolder.h"
#include "Logger.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSDate.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"

const char* const DATASERVICE_PERSON_ADDED = "DATASERVICE_PERSON_ADDED";
const char* const DATASERVICE_PERSON_REMOVED = "DATASERVICE_PERSON_REMOVED";

namespace {

// Made at the first call, so it does not depend on the order in which static objects of different
// files are set up.
Ref<DataService>& shared() {
    static Ref<DataService> instance;
    return instance;
}

// Only differences of two calls are used, for the timing lines.
double secondsNow() { return NSDate::date().timeIntervalSinceReferenceDate(); }

// Copies a template into place unless something is there already: through a
// temporary file, so a reader never meets half a database.
bool copyTemplate(const std::string& templatePath, const std::string& targetPath) {
    namespace fs = std::filesystem;
    const fs::path from = DevicePaths::map(templatePath), to = DevicePaths::map(targetPath);
    std::error_code error;
    // Looks at the link itself, not its target, so even a link that leads nowhere counts as
    // something there and is not replaced.
    if (fs::exists(fs::symlink_status(to, error))) {
        // Sets the error by hand, so that this refusal reaches the same log line as a failed copy.
        error = std::make_error_code(std::errc::file_exists);
    } else {
        // Beside the target, hence normally on the same file system, where a rename replaces in
        // one step. A leftover of an interrupted copy is overwritten.
        const fs::path temporary = to.string() + ".copying";
        fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(temporary, to, error);
        if (!error)
            return true;
        // A separate code, so that the clean-up does not overwrite the error logged below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    NSLog("Failed to create writable database file with message '%s'.", error.message().c_str());
    return false;
}

// Follows links, and an error counts as absent. copyTemplate makes its own check before it writes.
bool databaseExists(const char* devicePath) {
    std::error_code error;
    return std::filesystem::exists(DevicePaths::map(devicePath), error);
}

}  // namespace

DataService* DataService::getInstance() {
    Ref<DataService>& instance = shared();
    if (!instance) {
        // Stored before initDb runs, so a getInstance call made from within it would get this same
        // instance.
        instance = make<DataService>();
        instance->initDb();
    }
    return instance.get();
}

void DataService::endInstance() {
    // Released after the reference is cleared, so the ending instance is
    // never handed out again.
    Ref<DataService> ending = std::exchange(shared(), nullptr);
}

bool DataService::hasInstance() { return static_cast<bool>(shared()); }

// The copies come before the opens, so a first start opens the fresh files. A failed copy is
// logged and the opens are tried all the same.
void DataService::initDb() {
    if (!databaseExists(kUserinfoPath))
        (void)copyTemplate(kUserinfoTemplatePath, kUserinfoPath);
    if (!databaseExists(kReferencePath))
        (void)copyTemplate(kReferenceTemplatePath, kReferencePath);
    // A failed open shows as prepare failures later, reported there.
    (void)database.openDevicePath(kUserinfoPath, SQLiteDatabase::OpenMode::ReadWrite);
    (void)referenceDB.openDevicePath(kReferencePath, SQLiteDatabase::OpenMode::ReadOnly);
}

// The caches stay filled: a getter that has its cache still answers after this, while one that
// must query gets nothing from prepare.
void DataService::closeDb() {
    database.close();
    referenceDB.close();
}

// Caches and connections are let go first; Object::dealloc comes last, once no member is needed
// any more.
void DataService::dealloc() {
    avatars.reset();
    dialedContacts.reset();
    avatarImageIds.reset();
    closeDb();
    Object::dealloc();
}

// The one place where statements are made and their failures logged, so callers only test the
// result. A closed connection gives none, just as faulty SQL does.
std::optional<SQLiteStatement> DataService::prepare(SQLiteDatabase& connection, const std::string& sql) {
    std::optional<SQLiteStatement> statement;
    if (connection.isOpen())
        statement = connection.prepare(sql);
    if (!statement) {
        const std::string error = connection.isOpen() ? connection.errorMessage() : "database not open";
        NSLog("Error preparing statement: '%s'.", error.c_str());
    }
    return statement;
}

void DataService::post(const char* name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }

// --- Slots --------------------------------------------------------------

void DataService::reloadData() {
    // Without this getAllPersons would return the old slots. Persons reached through the earlier
    // list may be released here, so hold a Ref to keep one.
    avatars.reset();
    (void)getAllPersons();
}

const std::vector<Ref<Person>>& DataService::getAllPersons() {
    // A second caller waits here while the first fills the cache, then finds it filled.
    std::lock_guard guard(slotLock);
    if (avatars)
        return *avatars;
    const double start = secondsNow();
    std::vector<Ref<Person>> slots;
    // Each slot starts as a blank person that knows its own position, so the list has kSlotCount
    // entries even when rows are missing or the query fails.
    for (int32_t k = 0; k < Person::kSlotCount; ++k) {
        slots.push_back(Person::createNewPerson());
        slots.back()->setInternalId(k);
    }
    if (std::optional<SQLiteStatement> query =
            prepare(database, "select id, contact_id, avatar_id, phone_identifier from ADDR_AVATAR_TAB order by id;")) {
        while (query->step() == SQLiteStatement::Step::Row) {
            const int64_t slot = query->columnInt64(0);
            // The identifier becomes an index into `slots` below, so a row outside the range must
            // not get that far.
            if (slot < 0 || slot >= Person::kSlotCount)
                continue;
            Ref<Person> person = Person::createNewPerson();
            person->initFromDb(*query);
            // Comes after initFromDb, which the record identifier is read after. Without a
            // positive one the person keeps just what the row gave.
            if (person->recordId() > 0)
                person->initFromAddressBook(person->recordId());
            // The later of two rows for one slot wins.
            slots[static_cast<size_t>(slot)] = std::move(person);
        }
    }
    // Also reached when the query could not be prepared; the blank slots are then kept until
    // reloadData.
    avatars = std::move(slots);
    writeTimingLine("getAllPersons took: %.4f", secondsNow() - start);
    return *avatars;
}

// Only the table is emptied: the cached slots stay as they are until reloadData.
void DataService::removeAllPersons() {
    if (std::optional<SQLiteStatement> statement = prepare(database, "delete from ADDR_AVATAR_TAB"))
        (void)statement->execute();
    post(DATASERVICE_PERSON_REMOVED);
}

// The row is found by the person's slot number alone, and the notification goes out whether or not
// a row was deleted.
void DataService::removePerson(const Person* person) {
    if (!person)
        return;
    if (std::optional<SQLiteStatement> statement = prepare(database, "delete from ADDR_AVATAR_TAB where ID=?;")) {
        if (statement->bindInt64(1, person->internalId()))
            (void)statement->execute();
    }
    post(DATASERVICE_PERSON_REMOVED);
}

bool DataService::persistPerson(const Person* person) {
    if (!person)
        return false;
    bool stored = false;
    // getAllPersons skips rows outside this range, so one stored there would never be shown. A
    // refusal still runs through the reload and the notifications below.
    if (person->internalId() < 0 || person->internalId() >= Person::kSlotCount) {
        NSLog("DataService: slot %d refused", person->internalId());
    } else {
        // Delete and insert together: a failed insert keeps the old row.
        stored = database.isOpen() && database.transaction([&] {
            // Deleting no row is a success in SQLite, so a slot that was empty until now passes
            // too.
            std::optional<SQLiteStatement> remove = prepare(database, "delete from ADDR_AVATAR_TAB where ID=?;");
            if (!remove || !remove->bindInt64(1, person->internalId()) || !remove->execute())
                return false;
            std::optional<SQLiteStatement> insert = prepare(
                database,
                "insert into ADDR_AVATAR_TAB (id, contact_id, avatar_id,phone_identifier) VALUES(?, ?, ?,?);");
            // Stops at the first step that fails, and the false it returns marks the whole write
            // as failed.
            return insert && insert->bindInt64(1, person->internalId()) && insert->bindInt64(2, person->recordId()) &&
                   insert->bindInt64(3, person->avatarImageId()) && insert->bindInt64(4, person->phoneIdentifier()) &&
                   insert->execute();
        });
        // With the database closed the function above never runs, so prepare has logged nothing;
        // this line reports it instead.
        if (!stored && !database.isOpen())
            NSLog("Error preparing statement: '%s'.", "database not open");
    }
    // The grid edited a cached record in place before asking for the write;
    // after a failure the cache is read again, so that what the grid builds
    // from it next is what the database holds.
    if (!stored)
        reloadData();
    // Sent as a removal followed by an addition, after a failure too, when the cache has already
    // been read again.
    post(DATASERVICE_PERSON_REMOVED);
    post(DATASERVICE_PERSON_ADDED);
    return stored;
}

// --- Catalogue ----------------------------------------------------------

Ref<UIImage> DataService::getAvatarImageById(int32_t avatarId) {
    const double start = secondsNow();
    std::optional<SQLiteStatement> query =
        prepare(referenceDB, "select img_name from REF_AVATAR_TYPES_TAB where avatar_id=?;");
    if (!query || !query->bindInt64(1, avatarId))
        return nullptr;
    std::optional<std::string> name;
    if (query->step() == SQLiteStatement::Step::Row)
        name = query->columnText(0);
    // Ends the read before the picture is loaded; the time logged next therefore covers the query
    // alone.
    query.reset();
    writeTimingLine("getAvatarImageById took: %.4f", secondsNow() - start);
    return name ? AvatarsFolder::imageNamed(*name) : nullptr;
}

const std::vector<int32_t>& DataService::getAllAvatarImageIds() {
    if (avatarImageIds)
        return *avatarImageIds;
    // Filled in before the query, so a failed read leaves an empty list that later calls return
    // without asking again.
    avatarImageIds.emplace();
    if (std::optional<SQLiteStatement> query =
            prepare(referenceDB, "select avatar_id, img_name from REF_AVATAR_TYPES_TAB order by avatar_id;")) {
        while (query->step() == SQLiteStatement::Step::Row)
            avatarImageIds->push_back(query->columnInt(0));
    }
    return *avatarImageIds;
}

// --- Dial history -------------------------------------------------------

const std::vector<Ref<DialedContact>>& DataService::getDialedContacts() {
    if (dialedContacts)
        return *dialedContacts;
    const double start = secondsNow();
    dialedContacts.emplace();
    // Ties of one second keep the order of writing, newest first.
    if (std::optional<SQLiteStatement> query =
            prepare(database, "select DIALED_TIME, RECORD_ID, DESC, phone_identifier from ADDR_DIALED_HISTORY_TAB "
                              "order by DIALED_TIME desc, rowid desc;")) {
        while (query->step() == SQLiteStatement::Step::Row) {
            const ABRecordID record = query->columnInt(1);
            // A record of -1 is kept without a look-up. Other identifiers must still be valid in
            // the address book; the rest are left out of the list, though their rows stay in the
            // table.
            if (record != -1 && !AddressBookUtils::isRecordIdValid(record))
                continue;
            // The arguments do not follow the column order: time is column 0, record 1,
            // description 2 and phone identifier 3.
            dialedContacts->push_back(DialedContact::DialedContactFromValues(
                record, query->columnInt(3), NSDate::fromUTCText(query->columnText(0)), query->columnText(2)));
        }
    }
    writeTimingLine("loading dial history (%d contacts) took: %.4f ", static_cast<int>(dialedContacts->size()),
                    secondsNow() - start);
    return *dialedContacts;
}

bool DataService::addDialedContact(const DialedContact* contact) {
    if (!contact)
        return false;
    bool written = false;
    if (std::optional<SQLiteStatement> insert =
            prepare(database, "insert into ADDR_DIALED_HISTORY_TAB (RECORD_ID, DIALED_TIME, DESC, phone_identifier) "
                              "VALUES(?, ?, ?, ?);")) {
        // A contact without a time is stored with NULL, which SQLite sorts lowest, so the
        // descending order of getDialedContacts puts it at the end.
        const std::string time = contact->eventTime() ? contact->eventTime()->utcText() : std::string();
        written = insert->bindInt64(1, contact->recordId()) &&
                  (contact->eventTime() ? insert->bindText(2, time) : insert->bindNull(2)) &&
                  insert->bindText(3, contact->desc()) && insert->bindInt64(4, contact->phoneIdentifier()) &&
                  insert->execute();
    }
    // Dropped rather than added to, so the next getDialedContacts applies its order and record
    // check to the new row as well. The list handed out earlier must not be used after this.
    dialedContacts.reset();
    return written;
}

void DataService::clearAllDialedContacts() {
    dialedContacts.reset();
    if (std::optional<SQLiteStatement> statement = prepare(database, "delete from ADDR_DIALED_HISTORY_TAB;"))
        (void)statement->execute();
}

// --- Templates ----------------------------------------------------------

void DataService::createEditableCopyOfDatabaseIfNeeded() {
    // Puts the file in place but opens nothing; only initDb opens the connections.
    if (!databaseExists(kUserinfoPath))
        (void)copyTemplate(kUserinfoTemplatePath, kUserinfoPath);
}

void DataService::resetDatabase() {
    (void)copyTemplate(kUserinfoTemplatePath, kUserinfoPath);
    (void)copyTemplate(kReferenceTemplatePath, kReferencePath);
}
