#pragma once
// The contact index: one PersonInfo for every non-empty phone number of every
// contact, which the keypad search runs over.
//
// A reload runs on a thread of its own and hands its entries to the main
// thread in packages (41 first, so the first results come early, then 251),
// waiting each time until the main thread has taken them; at the end the
// whole list is sorted by name. The list, the reloading flag and every
// delegate message belong to the main thread.
//
// The address-book handle `ab`, the Phone app's own, is used on the main
// thread only (contact card, photos); a reload reads a handle of its own on
// its thread, so the two never share one. An outside change that comes during a reload is kept: one more
// reload runs when the current one has finished. A book that cannot be read
// leaves the list as it was, and the reload is tried again later.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "ContactSearchIndex.h"
#include "PersonInfo.h"
#include "PersonList.h"
#include "QumoAddressBookArrayDelegate.h"
#include "addressbook/ABAddressBook.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"

class UIImage;

class QumoAddressBookArray : public Object {
    OBJECT_CLASS(QumoAddressBookArray, Object)
public:
    // The first package holds kFirstPackageLimit + 1 entries, every later one
    // kPackageLimit + 1.
    static constexpr int kFirstPackageLimit = 40;
    static constexpr int kPackageLimit = 250;
    // A book that cannot be read (busy, locked) is read again after this
    // many seconds, doubling up to the last.
    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kLastRetryDelay = 60.0;

    static constexpr const char* kCallHistoryPath = "/var/mobile/Library/CallHistory/call_history.db";
    static constexpr const char* kOldCallHistoryPath = "/var/wireless/Library/CallHistory/call_history.db";
    static constexpr const char* kFavoritesPath = "~/Library/Preferences/com.apple.mobilephone.speeddial.plist";
    static constexpr const char* kLibraryPath = "~/Library/VelqoDialer";

    QumoAddressBookArray() = default;
    // An empty index with the Phone app's address-book handle; loads nothing.
    QumoAddressBookArray* init();
    void dealloc() override;

    // The display name: a missing first or last name leaves the other, both
    // missing leave the company; none at all gives none.
    static std::optional<icu::UnicodeString> combineFullname(const std::optional<icu::UnicodeString>& firstName,
                                                             const std::optional<icu::UnicodeString>& lastName,
                                                             const std::optional<icu::UnicodeString>& organization,
                                                             bool reverseFullName);
    // The number without " )(-".
    static std::string trimPhoneNumber(const std::string& number);
    // The number as the Phone app shows it.
    static std::string formatPhoneNumber(const std::string& number);

    // Gives up the handle held and takes the Phone app's own (the
    // application's addressBook), listening for outside changes through
    // abChanged.
    void createAddressBook();

    // Starts a reload on a thread of its own; dropped while one runs.
    void reloadData();
    // The steps the reload thread runs on the main thread.
    void reloadDataInit();
    virtual void reloadDataPersonPackage(const std::vector<Ref<PersonInfo>>& package);
    // Sorts the list, ends the reload and tells the delegate.
    void reloadDataFinished();
    // The reload thread's body.
    void executeReloadData();

    // Trimmed numbers, or none when the source cannot be read. Virtual so
    // that a test can make the reload meet a failure.
    virtual std::optional<std::vector<std::string>> getCallHistory();
    virtual std::optional<std::vector<std::string>> getFavorites();
    virtual std::optional<std::vector<std::string>> getSpeedDial();

    // Main thread only. An entry stays valid while the list holds it: until
    // the next reload begins. Out of range gives null.
    std::size_t count() const { return internalAddressBook->size(); }
    PersonInfo* objectAtIndex(std::size_t index) const;
    PersonInfo* personAtIndex(std::size_t index) const { return objectAtIndex(index); }
    // Changes whenever the list does (emptied, a package added, sorted), so a
    // reader can tell whether what it built from the list is still current.
    std::uint64_t generation() const { return listGeneration; }
    // The list as it is now, shared: a later change of the index makes a
    // new list and leaves this one as it is.
    std::shared_ptr<const PersonList::Snapshot> snapshot() const { return internalAddressBook; }
    // The search keys of the list, made by the reload that sorted it; null
    // when the list has changed since or the main thread sorted it.
    std::shared_ptr<ContactSearchIndex> searchKeys() const {
        return searchKeysGeneration == listGeneration ? sortedSearchKeys : nullptr;
    }

    // The first entry whose trimmed number equals `number` trimmed.
    Ref<PersonInfo> searchPersonNumber(const std::string& number) const;
    std::string trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet) const;

    // The contact's photo; null without image data or without such a record.
    Ref<UIImage> getPersonImage(ABRecordID recordID) const;
    // Stores the image as PNG data and saves the address book; whether the
    // photo reached the database.
    [[nodiscard]] bool setPersonImage(ABRecordID recordID, const UIImage* image);

    const ABAddressBookRef& ab() const { return addressBook; }
    bool reverseFullName() const { return reverseFullNameValue; }
    void setReverseFullName(bool value) { reverseFullNameValue = value; }
    bool reloadingData() const { return reloadingDataValue; }
    void setReloadingDataForTesting(bool value) { reloadingDataValue = value; }
    QumoAddressBookArrayDelegate* delegate() const { return delegateValue.get(); }
    void setDelegate(WeakProtocol<QumoAddressBookArrayDelegate> value) { delegateValue = value; }

    // Searches that scan the index in order.
    Ref<PersonInfo> searchPersonNumberByPrefix(const std::string& prefix) const;
    // Reads the recent calls afresh.
    std::optional<std::string> searchCallHistoryByPrefix(const std::string& prefix);
    // Entries whose upper-cased name, or else company, contains a match.
    std::vector<Ref<PersonInfo>> searchPersonByRegex(const icu::UnicodeString& pattern) const;
    Ref<PersonInfo> searchPersonNumberByRegex(const icu::UnicodeString& pattern) const;
    // Entries whose number contains a match, those matching at its start first.
    std::vector<Ref<PersonInfo>> searchPersonNumberByRegexAndOrganizePrefixFirst(const icu::UnicodeString& pattern) const;

private:
    friend void abChanged(ABAddressBookRef addressBook, void* info, void* context);

    // What a reload thread found; handed to the main thread at its end.
    struct ReloadResult {
        // Every entry delivered, in order; sorted at the end.
        std::shared_ptr<PersonList::Snapshot> sorted = std::make_shared<PersonList::Snapshot>();
        bool sortedAll = false;                          // `sorted` is complete
        std::shared_ptr<ContactSearchIndex> searchKeys;  // of `sorted`
        std::shared_ptr<PersonList::Snapshot> previous;  // released by the thread
        ABAddressBookRef freshAddressBook;               // the handle it read, or null
        bool readFailed = false;                         // the book could not be read
    };

    void addressBookChangedOutside();
    // Another reload after a read that failed.
    void scheduleRetry();
    // Stable, by fullName as comparePersonsUsingSelector orders it: the
    // entries as the contacts the load recorded, which it sorts.
    static void sortByName(PersonList::Snapshot& entries, ContactKeys& contacts);
    void finishReload(ReloadResult& result);
    void adoptAddressBook(ABAddressBookRef fresh);
    // Reads the whole book into packages; throws whatever interrupts it.
    void loadPeople(ReloadResult& result, std::vector<Ref<PersonInfo>>& package,
                    std::vector<ABRecordRef>& people, ContactKeys& contacts);

    WeakProtocol<QumoAddressBookArrayDelegate> delegateValue;
    ABAddressBookRef addressBook;
    // Never null; copied before a change while a snapshot shares it.
    std::shared_ptr<PersonList::Snapshot> internalAddressBook = std::make_shared<PersonList::Snapshot>();
    std::shared_ptr<ContactSearchIndex> sortedSearchKeys;
    std::uint64_t searchKeysGeneration = 0;
    bool reverseFullNameValue = false;
    bool reloadingDataValue = false;
    std::uint64_t listGeneration = 0;
    // reverseFullName as it was when the running reload began.
    bool reverseFullNameForReload = false;
    // An outside change came during a reload: one more reload follows it.
    bool reloadAfterCurrent = false;
    RunLoop::TimerId retryTimer = 0;
    double retryDelay = 0;
};

// The outside-change callback; `context` is the index.
void abChanged(ABAddressBookRef addressBook, void* info, void* context);
// The sort order of the index: fullName by UTF-16 unit, as -1, 0 or 1.
int comparePersonsUsingSelector(const PersonInfo& first, const PersonInfo& second);
