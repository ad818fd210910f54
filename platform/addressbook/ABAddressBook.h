#pragma once
// The address book over the device's AddressBook.sqlitedb.
//
// A book reads the database, read-only (it is never created), at its first
// use after its creation or after ABAddressBookRevert, on the thread that
// uses it: a large book then loads on a worker, not on the main thread that
// reverts. A missing database gives an empty book; one that cannot be read
// (busy, locked, damaged) leaves the book as it was and is read again at the
// next use. Records are snapshots of what was read. Only photos are written, by ABAddressBookSave
// into AddressBookImages.sqlitedb.
//
// Any thread may read a book; the external-change callbacks are delivered on
// the main run loop, when the database file changes (checked every
// kChangePollInterval seconds while a callback is registered) or when
// ABAddressBookPostExternalChange announces a change.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "addressbook/ABMultiValue.h"
#include "addressbook/ABPerson.h"
#include "addressbook/ABRecord.h"
#include "foundation/RunLoop.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class ABAddressBook;
using ABAddressBookRef = Ref<ABAddressBook>;
// info is always null here.
using ABExternalChangeCallback = void (*)(ABAddressBookRef addressBook, void* info, void* context);

class ABAddressBook : public Object {
    OBJECT_CLASS(ABAddressBook, Object)
public:
    static constexpr double kChangePollInterval = 1.0;

    // Host paths of the two databases.
    ABAddressBook(std::string databasePath, std::string imagesPath);
    void dealloc() override;

    std::vector<ABRecordRef> allPeople();
    long personCount();
    ABRecordRef personWithRecordID(ABRecordID id);
    void revert();
    [[nodiscard]] bool save();
    // Whether the last attempt to read the database failed although it
    // exists; the book then answers what it read before.
    bool readFailed();

    void registerExternalChangeCallback(ABExternalChangeCallback callback, void* context);
    void unregisterExternalChangeCallback(ABExternalChangeCallback callback, void* context);
    // Queues one delivery to the callbacks registered when it runs.
    void postExternalChange();

private:
    struct FileStamp {
        bool exists = false;
        long long size = 0;
        long long modified = 0;  // nanoseconds
        unsigned long long inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Registration {
        ABExternalChangeCallback callback;
        void* context;
        bool operator==(const Registration&) const = default;
    };

    // Reads the database when the book has not read it since its last revert.
    void ensureLoaded();
    std::vector<FileStamp> stampFiles() const;
    void checkForExternalChange();
    void deliverExternalChange();

    const std::string databasePath;
    const std::shared_ptr<const std::string> imagesPath;

    std::mutex loadMutex;  // one reader of the database at a time
    std::mutex mutex;
    std::uint64_t wantedGeneration = 1;  // counts reverts
    std::uint64_t loadedGeneration = 0;
    bool readFailedValue = false;
    std::vector<Ref<ABPerson>> people;  // in the order of their identifiers
    std::vector<FileStamp> lastStamp;
    std::vector<Registration> registrations;
    RunLoop::TimerId pollTimer = 0;
};

ABAddressBookRef ABAddressBookCreate();
// The people in the order of their record identifiers.
std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& addressBook);
long ABAddressBookGetPersonCount(const ABAddressBookRef& addressBook);
// Null when the book has no person with that identifier.
ABRecordRef ABAddressBookGetPersonWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID);
// Stores the photos set since the last save or revert; true when there was
// nothing to store or everything was stored. The images database must exist.
[[nodiscard]] bool ABAddressBookSave(const ABAddressBookRef& addressBook);
// Drops unsaved changes and reads the stored data again.
void ABAddressBookRevert(const ABAddressBookRef& addressBook);

// A standard label as the user reads it ("_$!<Mobile>!$_" gives "mobile");
// a custom label comes back unchanged.
std::string ABAddressBookCopyLocalizedLabel(const std::string& label);

void ABAddressBookRegisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                 ABExternalChangeCallback callback, void* context);
void ABAddressBookUnregisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                   ABExternalChangeCallback callback, void* context);
// Announces that the stored address book changed (as another process's save
// does on the device): every book with callbacks hears of it on the main
// run loop.
void ABAddressBookPostExternalChange();
