#include "addressbook/ABAddressBook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_set>

#include "addressbook/ABDatabaseSchema.h"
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
std::vector<ABAddressBook*>& registry() {
    static std::vector<ABAddressBook*> books;
    return books;
}

void leaveRegistry(ABAddressBook* book) {
    std::lock_guard lock(registryMutex());
    auto& books = registry();
    books.erase(std::remove(books.begin(), books.end(), book), books.end());
}

// In the order of their record identifiers.
using LoadedPeople = std::vector<Ref<ABPerson>>;

std::unordered_set<ABRecordID> recordsWithImages(const std::string& imagesPath) {
    std::unordered_set<ABRecordID> ids;
    SQLiteDatabase db;
    if (!db.open(imagesPath, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
        return ids;
    auto select = db.prepare("SELECT record_id FROM ABFullSizeImage WHERE data IS NOT NULL"
                             " UNION SELECT record_id FROM ABThumbnailImage WHERE data IS NOT NULL");
    if (!select)
        return ids;
    while (select->step() == SQLiteStatement::Step::Row)
        ids.insert(select->columnInt(0));
    return ids;
}

// Everything or nothing: a database that fails half way reads as empty.
std::optional<LoadedPeople> loadPeople(const std::string& databasePath,
                                       const std::shared_ptr<const std::string>& imagesPath) {
    SQLiteDatabase db;
    if (!db.open(databasePath, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
        return std::nullopt;

    std::unordered_map<std::int64_t, std::string> labels;
    auto labelRows = db.prepare("SELECT ROWID, value FROM ABMultiValueLabel");
    if (!labelRows)
        return std::nullopt;
    SQLiteStatement::Step step;
    while ((step = labelRows->step()) == SQLiteStatement::Step::Row) {
        if (!labelRows->columnIsNull(1))
            labels.emplace(labelRows->columnInt64(0), labelRows->columnText(1));
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;

    // Read beside the persons, both in the order of their record
    // identifiers: each person takes the values of its own identifier and
    // values of no person are passed over.
    auto valueRows = db.prepare("SELECT record_id, property, identifier, label, value FROM ABMultiValue"
                                " WHERE property IN (?, ?) ORDER BY record_id, UID");
    if (!valueRows || !valueRows->bindInt64(1, kABPersonPhoneProperty) ||
        !valueRows->bindInt64(2, kABPersonEmailProperty))
        return std::nullopt;
    SQLiteStatement::Step valueStep = valueRows->step();
    auto readValues = [&](ABRecordID id, std::vector<ABMultiValue::Entry>& phones,
                          std::vector<ABMultiValue::Entry>& emails) {
        for (; valueStep == SQLiteStatement::Step::Row; valueStep = valueRows->step()) {
            const ABRecordID owner = valueRows->columnInt(0);
            if (owner > id)
                return;
            if (owner < id)
                continue;
            ABMultiValue::Entry entry;
            entry.identifier = valueRows->columnIsNull(2) ? kABMultiValueInvalidIdentifier : valueRows->columnInt(2);
            if (!valueRows->columnIsNull(3)) {
                auto label = labels.find(valueRows->columnInt64(3));
                if (label != labels.end())
                    entry.label = label->second;
            }
            entry.value = valueRows->columnText(4);
            (valueRows->columnInt(1) == kABPersonPhoneProperty ? phones : emails).push_back(std::move(entry));
        }
    };

    const std::unordered_set<ABRecordID> withImages = recordsWithImages(*imagesPath);

    static const ABPropertyID kTextColumns[] = {
        kABPersonFirstNameProperty, kABPersonLastNameProperty, kABPersonMiddleNameProperty,
        kABPersonOrganizationProperty, kABPersonDepartmentProperty, kABPersonNoteProperty,
        kABPersonJobTitleProperty, kABPersonNicknameProperty,
    };
    auto personRows = db.prepare("SELECT ROWID, First, Last, Middle, Organization, Department, Note,"
                                 " JobTitle, Nickname FROM ABPerson ORDER BY ROWID");
    if (!personRows)
        return std::nullopt;
    LoadedPeople loaded;
    std::string columns[std::size(kTextColumns)];
    std::vector<ABMultiValue::Entry> phones, emails;
    while ((step = personRows->step()) == SQLiteStatement::Step::Row) {
        const ABRecordID id = personRows->columnInt(0);
        // The device keeps no empty texts: empty reads as absent.
        std::size_t present = 0;
        for (std::size_t i = 0; i < std::size(kTextColumns); ++i) {
            columns[i] = personRows->columnText(static_cast<int>(i) + 1);
            present += !columns[i].empty();
        }
        ABPerson::TextValues texts;
        texts.reserve(present);
        for (std::size_t i = 0; i < std::size(kTextColumns); ++i) {
            if (!columns[i].empty())
                texts.emplace_back(kTextColumns[i], std::move(columns[i]));
        }
        readValues(id, phones, emails);
        if (valueStep == SQLiteStatement::Step::Error)
            return std::nullopt;
        // Copied to lists of their exact size; the two read here keep their room.
        auto valuesOf = [](std::vector<ABMultiValue::Entry>& read) -> ABMultiValueRef {
            if (read.empty())
                return nullptr;
            auto kept = make<ABMultiValue>(std::vector<ABMultiValue::Entry>(std::make_move_iterator(read.begin()),
                                                                            std::make_move_iterator(read.end())));
            read.clear();
            return kept;
        };
        ABMultiValueRef phoneValues = valuesOf(phones);
        ABMultiValueRef emailValues = valuesOf(emails);
        loaded.push_back(make<ABPerson>(id, std::move(texts), std::move(phoneValues), std::move(emailValues),
                                        imagesPath, withImages.count(id) > 0));
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;
    return loaded;
}

}  // namespace

ABAddressBook::ABAddressBook(std::string databasePath, std::string imagesPath)
    : databasePath(std::move(databasePath)),
      imagesPath(std::make_shared<const std::string>(std::move(imagesPath))),
      lastStamp(stampFiles()) {}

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
        std::lock_guard lock(mutex);
        if (loadedGeneration == wantedGeneration)
            return;
        generation = wantedGeneration;
    }
    std::optional<LoadedPeople> loaded = loadPeople(databasePath, imagesPath);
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
    loadedGeneration = generation;
    readFailedValue = false;
}

bool ABAddressBook::readFailed() {
    std::lock_guard lock(mutex);
    return readFailedValue;
}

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
    return found == people.end() || (*found)->recordID() != id ? nullptr : ABRecordRef(*found);
}

void ABAddressBook::revert() {
    // The stamp goes first: a change made after it is reported, one made
    // before it is what the next read sees.
    std::vector<FileStamp> stamp = stampFiles();
    std::lock_guard lock(mutex);
    ++wantedGeneration;
    lastStamp = std::move(stamp);
}

bool ABAddressBook::save() {
    std::vector<std::pair<Ref<ABPerson>, std::string>> unsaved;
    {
        std::lock_guard lock(mutex);
        // Since a revert, whatever was set is dropped.
        if (loadedGeneration != wantedGeneration)
            return true;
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
        auto dropFullSize = db.prepare("DELETE FROM ABFullSizeImage WHERE record_id = ?");
        auto insert = db.prepare("INSERT INTO ABFullSizeImage (record_id, crop_x, crop_y, crop_width,"
                                 " crop_height, data) VALUES (?, 0, 0, 0, 0, ?)");
        if (!dropThumbnails || !dropFullSize || !insert)
            return false;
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
    for (const auto& [person, bytes] : unsaved)
        person->markImageSaved(bytes);
    return true;
}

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
    RunLoop::TimerId timer = RunLoop::main().scheduleTimer(kChangePollInterval, kChangePollInterval, nullptr, [weak] {
        if (Ref<ABAddressBook> book = weak.lock())
            book->checkForExternalChange();
    });
    std::lock_guard lock(mutex);
    pollTimer = timer;
}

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

void ABAddressBook::postExternalChange() {
    WeakRef<ABAddressBook> weak(this);
    RunLoop::main().post([weak] {
        if (Ref<ABAddressBook> book = weak.lock())
            book->deliverExternalChange();
    });
}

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

std::vector<ABAddressBook::FileStamp> ABAddressBook::stampFiles() const {
    std::vector<FileStamp> stamps;
    // The write-ahead log changes before the database file itself does.
    for (const std::string& path : {databasePath, databasePath + "-wal"}) {
        FileStamp stamp;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            stamp.exists = true;
            stamp.size = info.st_size;
            stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
            stamp.inode = info.st_ino;
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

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

void ABAddressBookPostExternalChange() {
    std::lock_guard lock(registryMutex());
    for (ABAddressBook* book : registry())
        book->postExternalChange();
}
