#pragma once
// One favourite slot of the grid of twelve: which contact it calls, which of
// the contact's phones (by the phone's identifier, not its position), and
// which picture it shows.
//
// A record is built from a row of the store, from the address book, or
// empty; the operations named init... change an existing record in place.
// Its display name is never stored: it comes from the address book each
// time. Main thread only.

#include <cstdint>
#include <string>

#include "addressbook/ABRecord.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIImage.h"

class SQLiteStatement;

// Runtime methods, for readers of the screen: internalId, recordId,
// avatarImageId, displayName.
class Person : public Object {
    OBJECT_CLASS_WITH_METHODS(Person, Object)
public:
    // Avatar ids with a meaning of their own; any other names a catalogue row.
    static constexpr int32_t kEmptyAvatarId = 3;
    static constexpr int32_t kImportedAvatarId = 8;
    static constexpr int32_t kAddressBookImageId = 1000000;
    static constexpr int32_t kSlotCount = 12;

    // A statement standing on a row of (id, contact_id, avatar_id,
    // phone_identifier). A contact that no longer exists empties the record,
    // keeping the slot and the phone identifier.
    void initFromDb(const SQLiteStatement& statement);
    // Empties the record with this picture; the name is not kept.
    void initWithValues(const std::string& name, Ref<UIImage> image);
    // Assigns the contact. A record showing the contact's photo takes its
    // current photo, or the empty picture when the contact has none.
    void initFromAddressBook(ABRecordID recordId);

    static Ref<Person> personFromDb(const SQLiteStatement& statement);
    static Ref<Person> personFromAddressBookByRecId(ABRecordID recordId);
    static Ref<Person> personFromAddressBookByRecRef(const ABRecordRef& record);
    // An empty slot 0 with the empty picture.
    static Ref<Person> createNewPerson();

    std::string description() const;
    // Replaces the slot's row in the store; false when it was not stored.
    bool persistToDb();
    // Empties the slot and stores it.
    void resetDetails();
    // The store's picture for the current avatar id.
    void refreshValues();
    // The contact's display name; the "STR_UNSET" text for an empty slot.
    std::string displayName() const;

    int32_t internalId() const { return slot; }
    void setInternalId(int32_t value) { slot = value; }
    ABRecordID recordId() const { return record; }
    int32_t avatarImageId() const { return avatar; }
    void setAvatarImageId(int32_t value) { avatar = value; }
    int32_t phoneIdentifier() const { return phone; }
    void setPhoneIdentifier(int32_t value) { phone = value; }
    bool invalidRecordId() const { return invalid; }
    void setInvalidRecordId(bool value) { invalid = value; }
    UIImage* faceImage() const { return face.get(); }
    void setFaceImage(Ref<UIImage> value) { face = std::move(value); }

private:
    static void registerMethods(Class& cls);

    int32_t slot = 0;
    ABRecordID record = 0;
    int32_t avatar = 0;
    int32_t phone = 0;
    Ref<UIImage> face;
    bool invalid = false;
};
