/*
 * Builds and changes one slot's record from a store row, an address-book id or nothing, and writes
 * it back through DataService. The factories make a fresh object and hand it to the matching init
 * operation. A contact id of -1 means an empty slot, and the display name follows from that id on
 * each call. The avatar id and the picture are separate fields, so whoever changes the id must
 * also set the picture or call refreshValues.
 */
#include "Person.h"

#include <cstdio>

#include "AddressBookUtils.h"
#include "AvatarsFolder.h"
#include "DataService.h"
#include "Logger.h"
#include "db/SQLiteStatement.h"
#include "foundation/NSDate.h"

namespace {

double secondsNow() { return NSDate::date().timeIntervalSinceReferenceDate(); }

}  // namespace

void Person::registerMethods(Class& cls) {
    bool ok = cls.addMethod("internalId", IMP::of([](Person* self) { return static_cast<int>(self->internalId()); }));
    // addMethod stands before "&& ok", so a failed registration does not stop the later ones from
    // being tried.
    ok = cls.addMethod("recordId", IMP::of([](Person* self) { return static_cast<int>(self->recordId()); })) && ok;
    ok = cls.addMethod("avatarImageId", IMP::of([](Person* self) { return static_cast<int>(self->avatarImageId()); })) &&
         ok;
    ok = cls.addMethod("displayName", IMP::of([](Person* self) { return self->displayName(); })) && ok;
    (void)ok;
}

void Person::initFromDb(const SQLiteStatement& statement) {
    const double start = secondsNow();
    slot = statement.columnInt(0);
    record = statement.columnInt(1);
    avatar = statement.columnInt(2);
    phone = statement.columnInt(3);
    // The address-book id names no picture of the store, so `face` stays as it is, null in a new
    // record. initFromAddressBook loads that photo later, as it acts on just this id.
    if (avatar != kAddressBookImageId)
        face = DataService::getInstance()->getAvatarImageById(avatar);
    writeTimingLine("initPerson (until image load) took: %.4f", secondsNow() - start);
    // Has to follow the column reads, which would otherwise overwrite the emptied fields. A row
    // (4, 57, 1000000, 2) whose contact 57 is gone becomes slot 4, record -1, avatar 3, phone 2.
    if (!AddressBookUtils::isRecordIdValid(record))
        initWithValues(AvatarsFolder::localizedString("STR_UNSET"), AvatarsFolder::imageNamed(AvatarsFolder::kEmptyAvatar));
    writeTimingLine("initPerson end of method: %.4f", secondsNow() - start);
}

void Person::initWithValues(const std::string&, Ref<UIImage> image) {
    record = -1;
    face = std::move(image);
    avatar = kEmptyAvatarId;
}

void Person::initFromAddressBook(ABRecordID recordId) {
    const double start = secondsNow();
    record = recordId;
    // A record with a catalogue picture keeps it when the contact changes: avatar 5 stays 5.
    if (avatar == kAddressBookImageId) {
        avatar = kEmptyAvatarId;
        if (Ref<UIImage> photo = AddressBookUtils::getPersonImageByRecordId(recordId)) {
            avatar = kAddressBookImageId;
            face = std::move(photo);
        } else {
            // Never leave the face of the contact the slot held before.
            face = AvatarsFolder::imageNamed(AvatarsFolder::kEmptyAvatar);
        }
    }
    writeTimingLine("initFromAddressBook took: %.4f", secondsNow() - start);
}

Ref<Person> Person::personFromDb(const SQLiteStatement& statement) {
    Ref<Person> person = make<Person>();
    person->initFromDb(statement);
    return person;
}

Ref<Person> Person::personFromAddressBookByRecId(ABRecordID recordId) {
    Ref<Person> person = make<Person>();
    person->initFromAddressBook(recordId);
    return person;
}

Ref<Person> Person::personFromAddressBookByRecRef(const ABRecordRef& record) {
    return personFromAddressBookByRecId(ABRecordGetRecordID(record));
}

Ref<Person> Person::createNewPerson() {
    Ref<Person> person = make<Person>();
    person->initWithValues(AvatarsFolder::localizedString("STR_UNSET"),
                           AvatarsFolder::imageNamed(AvatarsFolder::kEmptyAvatar));
    return person;
}

std::string Person::description() const {
    char text[128];
    // Fits the buffer: 42 fixed characters and four numbers of at most 11 make 86.
    std::snprintf(text, sizeof text, "id=%d recordId: %d avatar_id=%d phoneIdentifier=%d", slot, record, avatar,
                  phone);
    return text;
}

bool Person::persistToDb() {
    // A failed write lets the store's cache go, which may have held the last
    // reference to this record.
    Ref<Person> self(this);
    return DataService::getInstance()->persistPerson(this);
}

void Person::resetDetails() {
    // The guard inside persistToDb ends with that call, while refreshValues still needs the object
    // after it.
    Ref<Person> self(this);
    // Both ids change before the write, so that the stored row is the empty one; the phone
    // identifier stays.
    record = -1;
    avatar = kEmptyAvatarId;
    (void)persistToDb();
    // Runs after a failed write too, so the picture matches the avatar id in memory either way.
    refreshValues();
}

void Person::refreshValues() { face = DataService::getInstance()->getAvatarImageById(avatar); }

std::string Person::displayName() const {
    if (record == -1)
        return AvatarsFolder::localizedString("STR_UNSET");
    return AddressBookUtils::getPersonDisplayNameByRecordId(record);
}
