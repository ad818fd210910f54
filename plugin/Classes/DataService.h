#pragma once
// The photo favourites' store: the twelve favourite slots and the dial
// history in Userinfo.db, the avatar catalogue in Reference.db, both in the
// avatars folder.
//
// One shared instance, made on first use and ended when the Favorites tab
// goes away; the next use opens the databases again and reads everything
// anew. A database that is missing is first copied from its template in
// "avatars/empty"; the store never creates one. The slots are read once and
// cached: the grid and the records share the twelve Person records and edit
// them in place. Storing a slot replaces its row in one transaction and then
// posts DATASERVICE_PERSON_REMOVED and DATASERVICE_PERSON_ADDED, also when
// the write failed (the slot cache is then read again).
//
// A statement that cannot be prepared (a missing file or table) is reported
// to the log as "Error preparing statement: '...'." and reads as no rows.
// Main thread only.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DialedContact.h"
#include "Person.h"
#include "db/SQLiteDatabase.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIImage.h"

extern const char* const DATASERVICE_PERSON_ADDED;
extern const char* const DATASERVICE_PERSON_REMOVED;

class DataService : public Object {
    OBJECT_CLASS(DataService, Object)
public:
    static constexpr const char* kUserinfoPath = "/var/mobile/Library/VelqoDialer/avatars/Userinfo.db";
    static constexpr const char* kReferencePath = "/var/mobile/Library/VelqoDialer/avatars/Reference.db";
    static constexpr const char* kUserinfoTemplatePath = "/var/mobile/Library/VelqoDialer/avatars/empty/Userinfo.db";
    static constexpr const char* kReferenceTemplatePath =
        "/var/mobile/Library/VelqoDialer/avatars/empty/Reference.db";

    static DataService* getInstance();
    // Ends the shared instance: caches dropped, connections closed. Without
    // an instance it does nothing.
    static void endInstance();
    static bool hasInstance();

    // Copies a missing database from its template, then opens it without
    // creating it (the catalogue read-only).
    void initDb();
    void closeDb();
    void dealloc() override;

    void reloadData();
    // The twelve slots, index = slot; read when there is no cache yet.
    const std::vector<Ref<Person>>& getAllPersons();
    // The caller follows with reloadData; the cache stays as it was.
    void removeAllPersons();
    void removePerson(const Person* person);
    // Replaces the slot's row; false, with the old row kept, when the slot is
    // not 0 to 11 or the write failed. Either way the two notifications
    // follow; a failed write first reads the slot cache again, so the records
    // handed out before it are no longer the cache's.
    [[nodiscard]] bool persistPerson(const Person* person);
    // The catalogue picture; none without a row, a readable file or a safe name.
    Ref<UIImage> getAvatarImageById(int32_t avatarId);
    const std::vector<int32_t>& getAllAvatarImageIds();
    // Newest first; entries of contacts that no longer exist are left out.
    const std::vector<Ref<DialedContact>>& getDialedContacts();
    [[nodiscard]] bool addDialedContact(const DialedContact* contact);
    void clearAllDialedContacts();

    static void createEditableCopyOfDatabaseIfNeeded();
    // Copies both templates to their places; an existing file is kept.
    static void resetDatabase();

private:
    std::optional<SQLiteStatement> prepare(SQLiteDatabase& connection, const std::string& sql);
    void post(const char* name);

    SQLiteDatabase database;
    SQLiteDatabase referenceDB;
    std::optional<std::vector<Ref<Person>>> avatars;
    std::optional<std::vector<Ref<DialedContact>>> dialedContacts;
    std::optional<std::vector<int32_t>> avatarImageIds;
    std::recursive_mutex slotLock;
};
