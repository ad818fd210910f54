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

ABPerson::ABPerson(std::shared_ptr<const ABPersonStore> store, uint32_t row)
    : ABRecord(store->persons()[row].id, kABPersonType),
      store(std::move(store)),
      row(row),
      hasStoredImage(this->store->persons()[row].hasStoredImage) {}

std::optional<std::string> ABPerson::copyValue(ABPropertyID property) const {
    const std::optional<std::string_view> text = store->text(store->persons()[row], property);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

ABMultiValueRef ABPerson::copyMultiValue(ABPropertyID property) const {
    const ABPersonStore::Person& person = store->persons()[row];
    if (property == kABPersonPhoneProperty)
        return make<ABMultiValue>(store, person.firstValue, person.phones);
    if (property == kABPersonEmailProperty)
        return make<ABMultiValue>(store, person.firstValue + person.phones, person.emails);
    return nullptr;
}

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
    // SQLite answers a blob's type and length from the row's header, and
    // reads the blob only when the CASE takes it. The length of a text is
    // not its size, so a photo stored as one is not read either.
    const char* queries[] = {
        "SELECT typeof(data) = 'blob' AND length(data) <= ?2,"
        " CASE WHEN typeof(data) = 'blob' AND length(data) <= ?2 THEN data END"
        " FROM ABFullSizeImage WHERE record_id = ?1 AND data IS NOT NULL",
        "SELECT typeof(data) = 'blob' AND length(data) <= ?2,"
        " CASE WHEN typeof(data) = 'blob' AND length(data) <= ?2 THEN data END"
        " FROM ABThumbnailImage WHERE record_id = ?1 AND data IS NOT NULL ORDER BY length(data) DESC LIMIT 1",
    };
    for (const char* sql : queries) {
        auto select = db.prepare(sql);
        if (!select || !select->bindInt64(1, recordID()) ||
            !select->bindInt64(2, static_cast<int64_t>(kMaxImageBytes)) ||
            select->step() != SQLiteStatement::Step::Row)
            continue;
        if (select->columnInt(0))
            return select->columnBlob(1);
        NSLog("Photo of person %d not read: not a blob of at most %llu bytes", static_cast<int>(recordID()),
              static_cast<unsigned long long>(kMaxImageBytes));
        return std::nullopt;
    }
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

void ABPerson::markImageSaved(const std::string& bytes) {
    std::lock_guard lock(imageMutex());
    hasStoredImage = true;
    if (unsavedImage && *unsavedImage == bytes)
        unsavedImage.reset();
}

namespace {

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

bool ABPersonSetImageData(const ABRecordRef& person, const std::string& bytes) {
    ABPerson* p = personOf(person);
    if (!p || bytes.empty())
        return false;
    p->setImageData(bytes);
    return true;
}
