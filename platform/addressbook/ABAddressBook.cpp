/*
 * Serves people from a SQLite address book and writes changed photos back. Readers pass through
 * ensureLoaded, which fills `people` whenever the wanted generation differs from the loaded one;
 * revert only raises the wanted number. `loadMutex` is taken before `mutex` and held across the
 * slow read, while registryMutex guards the process-wide list and is not held together with
 * `mutex`. Changes are noticed by comparing file stamps on a timer, or announced by a post, and
 * both end in deliverExternalChange on the main run loop. The functions that take a book reference
 * accept null and then answer empty, null or false, or do nothing.
 */
#include "addressbook/ABAddressBook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "addressbook/ABDatabaseSchema.h"
#include "addressbook/ABPersonStore.h"
#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"

namespace {

// Books that have callbacks, for ABAddressBookPostExternalChange. A book
// leaves the list in its dealloc, under the lock, so every entry is alive
// while the lock is held.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
// Callers hold registryMutex for as long as they use the returned reference; nothing is locked
// here.
std::vector<ABAddressBook*>& registry() {
    // Never destroyed: a book let go while the process exits still leaves it.
    static auto* books = new std::vector<ABAddressBook*>;
    return *books;
}

// A book that is not in the list is no error: remove then finds nothing and erase gets an empty
// range. That lets dealloc call this for books that never had a callback.
void leaveRegistry(ABAddressBook* book) {
    std::lock_guard lock(registryMutex());
    auto& books = registry();
    books.erase(std::remove(books.begin(), books.end(), book), books.end());
}

// In the order of their record identifiers.
using LoadedPeople = std::vector<Ref<ABPerson>>;

// Everything or nothing: a database that fails half way reads as empty.
std::optional<LoadedPeople> loadPeople(const std::string& databasePath, const std::string& imagesPath) {
    const std::optional<ABPersonStore::Parts> parts = ABPersonStore::read(databasePath, imagesPath);
    if (!parts)
        return std::nullopt;
    // Rows restart at 0 in each part, and every person keeps the part it came from. Parts of 3 and
    // 2 persons reserve 5 places and are appended in the order given; the binary search in
    // personWithRecordID relies on identifiers ascending across the joined list.
    std::size_t count = 0;
    for (const std::shared_ptr<const ABPersonStore>& part : *parts)
        count += part->persons().size();
    LoadedPeople loaded;
    loaded.reserve(count);
    for (const std::shared_ptr<const ABPersonStore>& part : *parts)
        for (uint32_t row = 0; row < part->persons().size(); ++row)
            loaded.push_back(make<ABPerson>(part, row));
    return loaded;
}

}  // namespace

// lastStamp is declared after databasePath, so the path is already set when stampFiles reads it.
// With the baseline taken here, a change made between creation and the first registration is still
// reported by the first poll.
ABAddressBook::ABAddressBook(std::string databasePath, std::string imagesPath)
    : databasePath(std::move(databasePath)),
      imagesPath(std::make_shared<const std::string>(std::move(imagesPath))),
      lastStamp(stampFiles()) {}

// Leaving the registry comes first: a concurrent ABAddressBookPostExternalChange either finishes
// with this book before its members go, or no longer finds it. The timer is taken under the lock
// but cancelled after it is released.
void ABAddressBook::dealloc() {
    leaveRegistry(this);
    RunLoop::TimerId timer;
    {
        std::lock_guard lock(mutex);
        timer = std::exchange(pollTimer, 0);
    }
    if (timer)
        RunLoop::main().cancelTimer(timer);
    Object::dealloc();
}

// Reads the database if needed, with the check made twice around loadMutex. `mutex` is free during
// the read itself, so a revert or a registration does not wait for the database.
void ABAddressBook::ensureLoaded() {
    {
        // A book that is up to date answers without waiting for a load
        // that another thread may be running.
        std::lock_guard lock(mutex);
        if (loadedGeneration == wantedGeneration)
            return;
    }
    std::lock_guard loading(loadMutex);
    std::uint64_t generation;
    {
        // Another thread may have completed the load while this one waited for loadMutex; without
        // this second look the database would be read twice.
        std::lock_guard lock(mutex);
        if (loadedGeneration == wantedGeneration)
            return;
        generation = wantedGeneration;
    }
    std::optional<LoadedPeople> loaded = loadPeople(databasePath, *imagesPath);
    // loadPeople does not say why it gave nothing, so the existence of the file decides between a
    // failed read and an empty book. loadedGeneration is left alone on failure, which is what
    // makes the next use try again.
    if (!loaded && ::access(databasePath.c_str(), F_OK) == 0) {
        // Busy, locked or damaged: no answer is not an empty book. What was
        // read before stays, and the next use reads again.
        NSLog("AddressBook: cannot read %s", databasePath.c_str());
        std::lock_guard lock(mutex);
        readFailedValue = true;
        return;
    }
    if (!loaded)
        loaded.emplace();  // no database: no people
    std::lock_guard lock(mutex);
    people = std::move(*loaded);
    // Stores the number noted before the read, not the current one. If a new book (wanted 1,
    // loaded 0) is reverted during its first read, wanted becomes 2 while loaded becomes 1, so the
    // next use reads again.
    loadedGeneration = generation;
    readFailedValue = false;
}

bool ABAddressBook::readFailed() {
    std::lock_guard lock(mutex);
    return readFailedValue;
}

// The result is a separate list of references: a later reload replaces `people` but neither
// changes this list nor ends the life of the records in it.
std::vector<ABRecordRef> ABAddressBook::allPeople() {
    ensureLoaded();
    std::lock_guard lock(mutex);
    return std::vector<ABRecordRef>(people.begin(), people.end());
}

long ABAddressBook::personCount() {
    ensureLoaded();
    std::lock_guard lock(mutex);
    return static_cast<long>(people.size());
}

ABRecordRef ABAddressBook::personWithRecordID(ABRecordID id) {
    ensureLoaded();
    std::lock_guard lock(mutex);
    // The people stand in the order of their identifiers.
    auto found = std::lower_bound(people.begin(), people.end(), id,
                                  [](const Ref<ABPerson>& person, ABRecordID wanted) { return person->recordID() < wanted; });
    // lower_bound gives the first person whose identifier is not below the wanted one, so a match
    // must still be confirmed. With identifiers 2, 5 and 9, asking for 6 lands on 9 and gives
    // null, and asking for 10 lands on the end.
    return found == people.end() || (*found)->recordID() != id ? nullptr : ABRecordRef(*found);
}

// Reads no people itself. Raising the generation makes the next use load new person objects, and
// unsaved photos go with the old ones; until then save sees the differing numbers and stores
// nothing.
void ABAddressBook::revert() {
    // The stamp goes first: a change made after it is reported, one made
    // before it is what the next read sees.
    std::vector<FileStamp> stamp = stampFiles();
    std::lock_guard lock(mutex);
    ++wantedGeneration;
    lastStamp = std::move(stamp);
}

// Copies the unsaved photos under `mutex`, then writes them without it, so readers do not wait for
// the disk. The references in `unsaved` keep the persons alive if a reload replaces `people`
// meanwhile.
bool ABAddressBook::save() {
    std::vector<std::pair<Ref<ABPerson>, std::string>> unsaved;
    {
        std::lock_guard lock(mutex);
        // Since a revert, whatever was set is dropped.
        if (loadedGeneration != wantedGeneration)
            return true;
        // unsavedImageData takes the photo lock while `mutex` is held, so code holding the photo
        // lock must not ask for `mutex`.
        for (const auto& person : people) {
            if (auto bytes = person->unsavedImageData())
                unsaved.emplace_back(person, std::move(*bytes));
        }
    }
    if (unsaved.empty())
        return true;

    SQLiteDatabase db;
    if (!db.open(*imagesPath, SQLiteDatabase::OpenMode::ReadWrite)) {
        NSLog("AddressBook: cannot open %s for saving", imagesPath->c_str());
        return false;
    }
    bool stored = db.transaction([&] {
        auto dropThumbnails = db.prepare("DELETE FROM ABThumbnailImage WHERE record_id = ?");
        // ABFullSizeImage allows one row per record_id, so the old row has to go before the plain
        // INSERT can succeed.
        auto dropFullSize = db.prepare("DELETE FROM ABFullSizeImage WHERE record_id = ?");
        auto insert = db.prepare("INSERT INTO ABFullSizeImage (record_id, crop_x, crop_y, crop_width,"
                                 " crop_height, data) VALUES (?, 0, 0, 0, 0, ?)");
        if (!dropThumbnails || !dropFullSize || !insert)
            return false;
        // The three statements are prepared once and reused for each person, hence the reset
        // before new values are bound.
        for (const auto& [person, bytes] : unsaved) {
            const ABRecordID id = person->recordID();
            // Thumbnails were made from the old photo, so they go with it.
            if (!dropThumbnails->reset() || !dropThumbnails->bindInt64(1, id) || !dropThumbnails->execute() ||
                !dropFullSize->reset() || !dropFullSize->bindInt64(1, id) || !dropFullSize->execute() ||
                !insert->reset() || !insert->bindInt64(1, id) || !insert->bindBlob(2, bytes) || !insert->execute())
                return false;
        }
        return true;
    });
    if (!stored) {
        NSLog("AddressBook: saving images failed: %s", db.errorMessage().c_str());
        return false;
    }
    // Reached only after the transaction reported success; after a failure the photos stay unsaved
    // and the next save tries them again.
    for (const auto& [person, bytes] : unsaved)
        person->markImageSaved(bytes);
    return true;
}

// A registration is the pair of callback and context: the same callback with another context
// counts separately, while an exact repeat is ignored. The first registration starts the timer and
// enters the registry, and later ones share both.
void ABAddressBook::registerExternalChangeCallback(ABExternalChangeCallback callback, void* context) {
    if (!callback)
        return;
    bool first = false;
    {
        std::lock_guard lock(mutex);
        Registration registration{callback, context};
        if (std::find(registrations.begin(), registrations.end(), registration) != registrations.end())
            return;
        registrations.push_back(registration);
        first = registrations.size() == 1;
    }
    if (!first)
        return;
    // The weak block exists before the book joins the registry, so a post
    // that meets the book while it is going finds it null.
    WeakRef<ABAddressBook> weak(this);
    {
        std::lock_guard lock(registryMutex());
        registry().push_back(this);
    }
    // The timer holds the book weakly, so polling does not keep an otherwise unused book alive.
    RunLoop::TimerId timer = RunLoop::main().scheduleTimer(kChangePollInterval, kChangePollInterval, nullptr, [weak] {
        if (Ref<ABAddressBook> book = weak.lock())
            book->checkForExternalChange();
    });
    std::lock_guard lock(mutex);
    pollTimer = timer;
}

// A pair that was never registered changes nothing. Removing the last one stops the polling, and
// setting pollTimer to 0 keeps dealloc from cancelling the same timer again.
void ABAddressBook::unregisterExternalChangeCallback(ABExternalChangeCallback callback, void* context) {
    RunLoop::TimerId timer = 0;
    {
        std::lock_guard lock(mutex);
        auto found = std::find(registrations.begin(), registrations.end(), Registration{callback, context});
        if (found == registrations.end())
            return;
        registrations.erase(found);
        if (registrations.empty())
            timer = std::exchange(pollTimer, 0);
    }
    if (timer) {
        RunLoop::main().cancelTimer(timer);
        leaveRegistry(this);
    }
}

// The queued block holds the book weakly; if the book is gone when the block runs, nothing is
// delivered.
void ABAddressBook::postExternalChange() {
    WeakRef<ABAddressBook> weak(this);
    RunLoop::main().post([weak] {
        if (Ref<ABAddressBook> book = weak.lock())
            book->deliverExternalChange();
    });
}

// Callbacks run without `mutex`, so they may call back into the book, and a copy of the list is
// walked because they may change it. One added during delivery waits for the next change. The book
// is not reverted here: a callback that wants the new data must do that itself.
void ABAddressBook::deliverExternalChange() {
    std::vector<Registration> current;
    {
        std::lock_guard lock(mutex);
        current = registrations;
    }
    Ref<ABAddressBook> self(this);
    for (const Registration& registration : current) {
        // A callback may unregister others; those hear nothing more.
        bool stillRegistered;
        {
            std::lock_guard lock(mutex);
            stillRegistered =
                std::find(registrations.begin(), registrations.end(), registration) != registrations.end();
        }
        if (stillRegistered)
            registration.callback(self, nullptr, registration.context);
    }
}

// A missing file keeps the default stamp, so its appearing or vanishing counts as a change. The
// images database is not stamped, so storing photos there is not reported as a change.
std::vector<ABAddressBook::FileStamp> ABAddressBook::stampFiles() const {
    std::vector<FileStamp> stamps;
    // The write-ahead log changes before the database file itself does.
    for (const std::string& path : {databasePath, databasePath + "-wal"}) {
        FileStamp stamp;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            stamp.exists = true;
            stamp.size = info.st_size;
            // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. The cast
            // makes the multiplication 64 bits wide whatever the width of time_t.
            stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
            stamp.inode = info.st_ino;
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

// The new stamp is stored before posting, so one change is announced once and not at every poll.
void ABAddressBook::checkForExternalChange() {
    std::vector<FileStamp> stamp = stampFiles();
    {
        std::lock_guard lock(mutex);
        if (stamp == lastStamp)
            return;
        lastStamp = std::move(stamp);
    }
    postExternalChange();
}

// Each call makes an independent book with its own people, callbacks and unsaved photos.
ABAddressBookRef ABAddressBookCreate() {
    return make<ABAddressBook>(DevicePaths::map(ABDatabaseSchema::kAddressBookPath),
                               DevicePaths::map(ABDatabaseSchema::kImagesPath));
}

std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& addressBook) {
    return addressBook ? addressBook->allPeople() : std::vector<ABRecordRef>();
}

long ABAddressBookGetPersonCount(const ABAddressBookRef& addressBook) {
    return addressBook ? addressBook->personCount() : 0;
}

ABRecordRef ABAddressBookGetPersonWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID) {
    return addressBook ? addressBook->personWithRecordID(recordID) : nullptr;
}

bool ABAddressBookSave(const ABAddressBookRef& addressBook) { return addressBook && addressBook->save(); }

void ABAddressBookRevert(const ABAddressBookRef& addressBook) {
    if (addressBook)
        addressBook->revert();
}

// The table comes first because it supplies words that unwrapping cannot: "_$!<HomeFAX>!$_" gives
// "home fax", where unwrapping alone would give "HomeFAX".
std::string ABAddressBookCopyLocalizedLabel(const std::string& label) {
    static const std::map<std::string, std::string> kWords = {
        {kABPersonPhoneMobileLabel, "mobile"},   {kABHomeLabel, "home"},
        {kABWorkLabel, "work"},                  {kABOtherLabel, "other"},
        {kABPersonPhoneMainLabel, "main"},       {kABPersonPhoneHomeFAXLabel, "home fax"},
        {kABPersonPhoneWorkFAXLabel, "work fax"}, {"_$!<OtherFAX>!$_", "other fax"},
        {kABPersonPhonePagerLabel, "pager"},     {"_$!<HomePage>!$_", "home page"},
        {"_$!<Anniversary>!$_", "anniversary"},
    };
    auto found = kWords.find(label);
    if (found != kWords.end())
        return found->second;
    // An unknown label in the standard wrapping still reads as its word.
    static const std::string kOpen = "_$!<", kClose = ">!$_";
    // "_$!<Spouse>!$_" has 14 characters, so 6 are taken from position 4, giving "Spouse" with its
    // capital kept. The strict comparison returns a wrapping with nothing inside unchanged.
    if (label.size() > kOpen.size() + kClose.size() && label.starts_with(kOpen) && label.ends_with(kClose))
        return label.substr(kOpen.size(), label.size() - kOpen.size() - kClose.size());
    return label;
}

void ABAddressBookRegisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                 ABExternalChangeCallback callback, void* context) {
    if (addressBook)
        addressBook->registerExternalChangeCallback(callback, context);
}

void ABAddressBookUnregisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                   ABExternalChangeCallback callback, void* context) {
    if (addressBook)
        addressBook->unregisterExternalChangeCallback(callback, context);
}

// The lock covers only the queuing. Callbacks run later from the run loop, so they can register or
// unregister, which takes the same lock.
void ABAddressBookPostExternalChange() {
    std::lock_guard lock(registryMutex());
    for (ABAddressBook* book : registry())
        book->postExternalChange();
}
