#pragma once
// The photo favourites' one door to the address book: names, phones and
// photos of contacts by record, the people picker, the numeric (keypad)
// form of names with a name search over it, and an XML export of the book.
//
// Everything works on one process-wide snapshot of the address book, made at
// first need. The snapshot follows the stored book: it is read again when
// the address book announces a change, and when a record id is not found in
// it (at most once a second), so a contact added since is found and a
// deleted one is gone.
// Only the making of the snapshot is locked (a recursive lock); the rest is
// for the main thread.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AddressBookSearchResult.h"
#include "addressbook/ABAddressBook.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIImage.h"

class UIViewController;
class ABPeoplePickerNavigationControllerDelegate;

// Receives the progress and the result of exportAddressBook.
class AddressBookExportReceiver {
public:
    virtual ~AddressBookExportReceiver() = default;
    virtual void didStartExport(void* context) = 0;
    // fraction = contacts done / all contacts; 0 before the first, never 1.
    virtual void didProgressTo(void* context, double fraction) = 0;
    virtual void handleException(void* context, const std::exception& exception) = 0;
    // The document as far as it was built.
    virtual void didFinishExport(void* context, const std::string& result, bool isSuccess) = 0;
};

class AddressBookUtils {
public:
    AddressBookUtils() = delete;

    static std::optional<std::string> getPersonProperty(const ABRecordRef& person, ABPropertyID property);
    static std::optional<std::string> getPersonMultiValuePropertyValue(const ABRecordRef& person, ABPropertyID property,
                                                                       ABMultiValueIdentifier identifier);
    // The contact element of the export.
    static std::string exportPersonWithId(const ABRecordRef& person);
    // Every phone value in list order, as (localised label, number).
    static std::vector<std::pair<std::string, std::string>> getPersonPhones(const ABRecordRef& person);
    // The people of the snapshot, made on first use.
    static std::vector<ABRecordRef> getAllPersons();
    // Drops the snapshot and the search results that point into it.
    static void disposeAddressBook();
    // Presents the people picker modally from the hosting controller.
    static void showAddressBookPicker(WeakProtocol<ABPeoplePickerNavigationControllerDelegate> delegate,
                                      UIViewController* hostingViewController);

    static std::optional<std::string> getPersonFName(const ABRecordRef& person);
    static std::optional<std::string> getPersonLName(const ABRecordRef& person);
    static std::optional<std::string> getOrganizationName(const ABRecordRef& person);
    // The phone value (not its label) whose identifier is 0.
    static std::optional<std::string> getPersonMainPhoneLabel(const ABRecordRef& person);
    static Ref<UIImage> getPersonImage(const ABRecordRef& person);
    static Ref<UIImage> getPersonImageByRecordId(ABRecordID recordId);
    static bool personHasABImage(const ABRecordRef& person);
    // Null when the book has no such person, also after reading it again.
    static ABRecordRef getRecordRefByRecordId(ABRecordID recordId);
    static long getCountOfPhoneTypesForRecordRef(const ABRecordRef& person);
    static long getCountOfPhoneTypesForRecordId(ABRecordID recordId);
    static std::optional<std::string> getPhoneLabelForPhonePropertyByRecordRef(const ABRecordRef& person,
                                                                               ABMultiValueIdentifier identifier);
    static std::optional<std::string> getPhoneLabelForPhonePropertyByID(ABRecordID recordId,
                                                                        ABMultiValueIdentifier identifier);
    // The number as stored, formatting characters included.
    static std::optional<std::string> getPhoneValueForPhonePropertyByRecordRef(const ABRecordRef& person,
                                                                               ABMultiValueIdentifier identifier);
    static std::optional<std::string> getPhoneValueForPhonePropertyByID(ABRecordID recordId,
                                                                        ABMultiValueIdentifier identifier);
    // The "STR_UNSET" text for a record that does not exist.
    static std::string getPersonDisplayNameByRecordId(ABRecordID recordId);
    // "First, Last" (or "Last, First" with name display order 1), one name
    // alone, or the empty text.
    static std::string getPersonDisplayNameByRecordRef(const ABRecordRef& person);
    // The identifier of the contact's only phone; -1 with none or several.
    static ABMultiValueIdentifier getPersonSinglePhoneIdentifier(const ABRecordRef& person);
    static bool isRecordIdValid(ABRecordID recordId);

    // The keypad digits of a text, one character per UTF-16 unit: a space
    // gives "0", a letter of the keypad table its digit, anything else a
    // space. Every converted text is remembered.
    static std::string toNumericRepresentation(const std::optional<std::string>& text);
    // Contacts whose first name, last name or organization (the first that
    // matches) holds the numeric text, one result per phone, prefix matches
    // first. Results are cached by their numeric text.
    static std::vector<Ref<AddressBookSearchResult>> personsContaining(const std::string& searchText,
                                                                      bool searchStringIsNumeric);
    static std::vector<Ref<AddressBookSearchResult>> createSearchResultsFromRecordRef(const ABRecordRef& person,
                                                                                     NSRange highlight,
                                                                                     int32_t resultIdentifier);
    static ABRecordID getPersonRecordIdByPersonRecordRef(const ABRecordRef& person);
    static void exportAddressBook(AddressBookExportReceiver* receiver, void* context);

    // The number of cached searches (at most 51).
    static std::size_t cachedSearchCount();
    // The book of the snapshot; null before it is made.
    static ABAddressBookRef snapshotAddressBook();
};
