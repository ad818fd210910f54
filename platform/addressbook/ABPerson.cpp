/*
 * Presents one row of an ABPersonStore as a person and manages its photo, the only part that
 * changes. Names and multi-values come from the store without locking, while photo state is
 * guarded by one mutex shared by all persons. A newly set photo waits in unsavedImage, where reads
 * find it first; the address book's save copies it out, writes it and then calls markImageSaved.
 */
#include "addressbook/ABPerson.h"

#include <mutex>

#include "addressbook/ABPersonStore.h"
#include "db/SQLiteDatabase.h"
#include "foundation/NSLog.h"

namespace {

std::mutex& imageMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// `row` must be below persons().size(), as it is not checked. The base class reads the parameter
// before it is moved into the member; the last initializer therefore has to go through
// this->store.
ABPerson::ABPerson(std::shared_ptr<const ABPersonStore> store, uint32_t row)
    : ABRecord(store->persons()[row].id, kABPersonType),
      store(std::move(store)),
      row(row),
      hasStoredImage(this->store->persons()[row].hasStoredImage) {}

std::optional<std::string> ABPerson::copyValue(ABPropertyID property) const {
    const std::optional<std::string_view> text = store->text(store->persons()[row], property);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A person's phones and e-mails lie side by side in the store. With firstValue 20, 2 phones and 1
// e-mail, the phones are values 20 and 21 and the e-mail is 22. Having none gives an empty
// multi-value; null is for other properties.
ABMultiValueRef ABPerson::copyMultiValue(ABPropertyID property) const {
    const ABPersonStore::Person& person = store->persons()[row];
    if (property == kABPersonPhoneProperty)
        return make<ABMultiValue>(store, person.firstValue, person.phones);
    if (property == kABPersonEmailProperty)
        return make<ABMultiValue>(store, person.firstValue + person.phones, person.emails);
    return nullptr;
}

// Absent parts leave no double space: "Ann" and "Lee" without a middle name give "Ann Lee". The
// organization is used only when the three names yield nothing.
std::string ABPerson::compositeName() const {
    std::string name;
    for (ABPropertyID property : {kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty}) {
        if (auto part = copyValue(property)) {
            if (!name.empty())
                name += ' ';
            name += *part;
        }
    }
    if (name.empty())
        name = copyValue(kABPersonOrganizationProperty).value_or("");
    return name;
}

bool ABPerson::hasImageData() const {
    std::lock_guard lock(imageMutex());
    return unsavedImage || hasStoredImage;
}

// The lock is released before the database is opened, so a slow read does not hold up the photo
// state of other persons. The result can be nullopt although hasImageData is true, for instance
// when the stored photo is over the cap.
std::optional<std::string> ABPerson::copyImageData() const {
    {
        std::lock_guard lock(imageMutex());
        if (unsavedImage)
            return *unsavedImage;
        if (!hasStoredImage)
            return std::nullopt;
    }
    SQLiteDatabase db;
    if (!db.open(store->imagesPath(), SQLiteDatabase::OpenMode::ReadOnly))
        return std::nullopt;
    // The full-size photo, or else the largest thumbnail, of those stored as
    // a blob within the cap. SQLite answers a value's type, and a blob's
    // length, from the row's header; the length of a text counts its
    // characters, which reads all of it, so it is asked of blobs only. The
    // row chosen is found first, so that only its photo is read.
    const char* queries[] = {
        "SELECT data FROM ABFullSizeImage WHERE ROWID = (SELECT ROWID FROM ABFullSizeImage"
        " WHERE record_id = ?1 AND CASE WHEN typeof(data) = 'blob' THEN length(data) <= ?2 ELSE 0 END"
        " ORDER BY length(data) DESC LIMIT 1)",
        "SELECT data FROM ABThumbnailImage WHERE ROWID = (SELECT ROWID FROM ABThumbnailImage"
        " WHERE record_id = ?1 AND CASE WHEN typeof(data) = 'blob' THEN length(data) <= ?2 ELSE 0 END"
        " ORDER BY length(data) DESC LIMIT 1)",
    };
    // A query that cannot be prepared or finds no row falls through to the next, from full-size
    // photo to thumbnails.
    for (const char* sql : queries) {
        auto select = db.prepare(sql);
        if (select && select->bindInt64(1, recordID()) &&
            select->bindInt64(2, static_cast<int64_t>(kMaxImageBytes)) &&
            select->step() == SQLiteStatement::Step::Row)
            return select->columnBlob(0);
    }
    // Affects only the log: it tells a stored photo that was passed over from a person who has
    // none.
    auto stored = db.prepare("SELECT 1 FROM ABFullSizeImage WHERE record_id = ?1 AND data IS NOT NULL"
                             " UNION ALL SELECT 1 FROM ABThumbnailImage WHERE record_id = ?1 AND data IS NOT NULL");
    if (stored && stored->bindInt64(1, recordID()) && stored->step() == SQLiteStatement::Step::Row)
        NSLog("Photo of person %d not read: not a blob of at most %llu bytes", static_cast<int>(recordID()),
              static_cast<unsigned long long>(kMaxImageBytes));
    return std::nullopt;
}

void ABPerson::setImageData(std::string bytes) {
    std::lock_guard lock(imageMutex());
    unsavedImage = std::make_unique<std::string>(std::move(bytes));
}

std::optional<std::string> ABPerson::unsavedImageData() const {
    std::lock_guard lock(imageMutex());
    return unsavedImage ? std::optional<std::string>(*unsavedImage) : std::nullopt;
}

// If photo B was set while A was being written, the bytes differ and B stays for the next save; A
// is stored by then, so hasStoredImage is true either way.
void ABPerson::markImageSaved(const std::string& bytes) {
    std::lock_guard lock(imageMutex());
    hasStoredImage = true;
    if (unsavedImage && *unsavedImage == bytes)
        unsavedImage.reset();
}

namespace {

// Null for a null record and for a record that is not a person, so callers need one check for
// both.
ABPerson* personOf(const ABRecordRef& record) { return dynamic_cast<ABPerson*>(record.get()); }

}  // namespace

bool ABPersonHasImageData(const ABRecordRef& person) {
    ABPerson* p = personOf(person);
    return p && p->hasImageData();
}

std::optional<std::string> ABPersonCopyImageData(const ABRecordRef& person) {
    ABPerson* p = personOf(person);
    return p ? p->copyImageData() : std::nullopt;
}

// Empty data is refused, so this call cannot be used to remove a photo.
bool ABPersonSetImageData(const ABRecordRef& person, const std::string& bytes) {
    ABPerson* p = personOf(person);
    if (!p || bytes.empty())
        return false;
    p->setImageData(bytes);
    return true;
}
