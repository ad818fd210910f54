#include "addressbook/ABPerson.h"

#include "db/SQLiteDatabase.h"

namespace {

// Values never change, so every person without phones or e-mails shares one
// (kept to the end of the process).
const ABMultiValueRef& noValues() {
    static const ABMultiValueRef* const empty = new ABMultiValueRef(make<ABMultiValue>());
    return *empty;
}

}  // namespace

ABPerson::ABPerson(ABRecordID id, TextValues texts, ABMultiValueRef phones, ABMultiValueRef emails,
                   std::shared_ptr<const std::string> imagesPath, bool hasStoredImage)
    : ABRecord(id, kABPersonType),
      texts(std::move(texts)),
      phones(phones ? std::move(phones) : noValues()),
      emails(emails ? std::move(emails) : noValues()),
      imagesPath(std::move(imagesPath)),
      hasStoredImage(hasStoredImage) {}

std::optional<std::string> ABPerson::copyValue(ABPropertyID property) const {
    for (const auto& [key, text] : texts) {
        if (key == property)
            return text;
    }
    return std::nullopt;
}

ABMultiValueRef ABPerson::copyMultiValue(ABPropertyID property) const {
    if (property == kABPersonPhoneProperty)
        return phones;
    if (property == kABPersonEmailProperty)
        return emails;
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
    std::lock_guard lock(imageMutex);
    return unsavedImage || hasStoredImage;
}

std::optional<std::string> ABPerson::copyImageData() const {
    {
        std::lock_guard lock(imageMutex);
        if (unsavedImage)
            return unsavedImage;
        if (!hasStoredImage)
            return std::nullopt;
    }
    if (!imagesPath)
        return std::nullopt;
    SQLiteDatabase db;
    if (!db.open(*imagesPath, SQLiteDatabase::OpenMode::ReadOnly))
        return std::nullopt;
    const char* queries[] = {
        "SELECT data FROM ABFullSizeImage WHERE record_id = ? AND data IS NOT NULL",
        "SELECT data FROM ABThumbnailImage WHERE record_id = ? AND data IS NOT NULL"
        " ORDER BY length(data) DESC LIMIT 1",
    };
    for (const char* sql : queries) {
        auto select = db.prepare(sql);
        if (select && select->bindInt64(1, recordID()) && select->step() == SQLiteStatement::Step::Row)
            return select->columnBlob(0);
    }
    return std::nullopt;
}

void ABPerson::setImageData(std::string bytes) {
    std::lock_guard lock(imageMutex);
    unsavedImage = std::move(bytes);
}

std::optional<std::string> ABPerson::unsavedImageData() const {
    std::lock_guard lock(imageMutex);
    return unsavedImage;
}

void ABPerson::markImageSaved(const std::string& bytes) {
    std::lock_guard lock(imageMutex);
    hasStoredImage = true;
    if (unsavedImage == bytes)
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
