/*
 * Keeps the searchable index of the address book: one entry per phone number, flagged by its
 * presence in recent calls, favourites and speed dial, and sorted by full name. A reload reads the
 * records on a thread of its own and hands the entries to the main thread in packages. The thread
 * then sorts them and builds the search keys, and finishReload swaps the result in on the main
 * thread. A change from outside starts a reload or queues one behind the running one; a failed
 * read is retried by a timer. Each change of the list raises listGeneration, which ties search
 * keys to their list.
 */
#include "QumoAddressBookArray.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/regex.h>

#include "foundation/PhoneNumberTrim.h"
#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSThread.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImage.h"

namespace {

// Which of the lists (recent calls, favourites, speed dial) hold a number:
// one look-up per entry instead of one per list.
struct NumberPresence {
    // Separate bits, so that one byte holds any mix: a number in the history and on speed dial has
    // 1 | 4 = 5.
    enum : uint8_t { kHistory = 1, kFavorites = 2, kSpeedDial = 4 };
    std::unordered_map<std::string, uint8_t> lists;

    // A list that could not be read holds nothing.
    void add(const std::optional<std::vector<std::string>>& numbers, uint8_t list) {
        // Indexing creates an unknown number with 0, and each list then adds its bit; a number
        // repeated in a list changes nothing.
        for (const std::string& number : numbers.value_or(std::vector<std::string>()))
            lists[number] |= list;
    }
    uint8_t of(const std::string& number) const {
        if (lists.empty())
            return 0;
        // Compares exact text, so the lists' numbers and the entry's number must both be trimmed
        // before they get here.
        auto found = lists.find(number);
        return found == lists.end() ? 0 : found->second;
    }
};

// The device keeps no empty texts, so an empty one counts as missing.
std::optional<icu::UnicodeString> nameText(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    return icu::UnicodeString::fromUTF8(*text);
}

// "Anna Maria" typed as a first name alone is a first and a last name.
void splitFirstName(std::optional<icu::UnicodeString>& firstName, std::optional<icu::UnicodeString>& lastName) {
    if (lastName || !firstName)
        return;
    const icu::UnicodeString& first = *firstName;
    // Gives the index of the first whitespace, or the length when there is none, in which case the
    // name stays whole.
    const int32_t space = whitespaceCharacterSet().span(first, 0, USET_SPAN_NOT_CONTAINED);
    if (space >= first.length())
        return;
    // Steps over one whole character, which may take two UTF-16 units. In "Anna Maria" the space
    // is at 4 and the rest starts at 5; in "Anna " the rest would start at the end, so nothing is
    // split.
    const int32_t after = space + U16_LENGTH(first.char32At(space));
    if (after >= first.length())
        return;
    // The last name has to be taken first: `first` refers to the text inside firstName, which the
    // next line replaces. "Anna Maria Lopez" gives "Anna" and "Maria Lopez".
    lastName = icu::UnicodeString(first, after);
    firstName = icu::UnicodeString(first, 0, space);
}

bool isDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// North American numbers as the Phone app shows them; any other number stays
// as written.
std::string formattedForDisplay(const std::string& number) {
    const std::string trimmed = trimPhoneNumber(number);
    const bool plus = !trimmed.empty() && trimmed.front() == '+';
    const std::string digits = plus ? trimmed.substr(1) : trimmed;
    // A number with "*", "#" or letters is given back untouched, with its own punctuation.
    if (!isDigits(digits))
        return number;
    auto local = [](const std::string& ten) {
        return "(" + ten.substr(0, 3) + ") " + ten.substr(3, 3) + "-" + ten.substr(6);
    };
    // "5550123" becomes "555-0123", and ten digits "2125550123" become "(212) 555-0123". After a
    // plus neither length is taken as North American.
    if (!plus && digits.size() == 7)
        return digits.substr(0, 3) + "-" + digits.substr(3);
    if (!plus && digits.size() == 10)
        return local(digits);
    // "12125550123" becomes "1 (212) 555-0123", and with a leading plus "+1 (212) 555-0123".
    if (digits.size() == 11 && digits.front() == '1')
        return std::string(plus ? "+1 " : "1 ") + local(digits.substr(1));
    return number;
}

std::unique_ptr<icu::RegexMatcher> caseInsensitiveMatcher(const icu::UnicodeString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_CASE_INSENSITIVE, status);
    // A pattern that does not compile gives null, which the searches answer with an empty result.
    if (U_FAILURE(status))
        return nullptr;
    return matcher;
}

// Where the first match in `text` begins, or -1.
int32_t matchStart(icu::RegexMatcher& matcher, const icu::UnicodeString& text) {
    // The matcher refers to the text without copying it, so `text` has to live until the search is
    // done. A temporary passed by a caller does, since it lasts to the end of the calling
    // expression.
    matcher.reset(text);
    UErrorCode status = U_ZERO_ERROR;
    // An error while matching counts as no match. Positions are UTF-16 units.
    if (!matcher.find(0, status) || U_FAILURE(status))
        return -1;
    const int32_t start = matcher.start(status);
    return U_SUCCESS(status) ? start : -1;
}

bool lessByName(const Ref<PersonInfo>& first, const Ref<PersonInfo>& second) {
    return comparePersonsUsingSelector(*first, *second) < 0;
}

}  // namespace

QumoAddressBookArray* QumoAddressBookArray::init() {
    // From here on the list pointer is never null, only its vector may be empty; objectAtIndex and
    // the searches dereference it without a check.
    internalAddressBook = std::make_shared<PersonList::Snapshot>();
    ++listGeneration;
    createAddressBook();
    return this;
}

void QumoAddressBookArray::dealloc() {
    // The exchange clears the stored id as it passes it on, so the timer is not cancelled twice.
    if (retryTimer)
        RunLoop::main().cancelTimer(std::exchange(retryTimer, 0));
    // The book holds a bare pointer to this object as context; left registered, it would call into
    // an object that is gone.
    if (addressBook)
        ABAddressBookUnregisterExternalChangeCallback(addressBook, abChanged, this);
    addressBook = nullptr;
    internalAddressBook = std::make_shared<PersonList::Snapshot>();
    sortedSearchKeys.reset();
    ++listGeneration;
    Object::dealloc();
}

std::optional<icu::UnicodeString> QumoAddressBookArray::combineFullname(
    const std::optional<icu::UnicodeString>& firstName, const std::optional<icu::UnicodeString>& lastName,
    const std::optional<icu::UnicodeString>& organization, bool reverseFullName) {
    // The company stands in only when both names are missing. If it is missing too the result is
    // empty, and loadPeople leaves the contact out.
    if (!firstName && !lastName)
        return organization;
    if (!lastName)
        return firstName;
    if (!firstName)
        return lastName;
    // The order matters only when both names exist: "Ann" and "Lee" give "Ann Lee", or "Lee Ann"
    // when reversed.
    const icu::UnicodeString& before = reverseFullName ? *lastName : *firstName;
    const icu::UnicodeString& after = reverseFullName ? *firstName : *lastName;
    return icu::UnicodeString(before).append(u' ').append(after);
}

std::string QumoAddressBookArray::trimPhoneNumber(const std::string& number) {
    // The leading "::" picks the free function; without it this method would call itself.
    return ::trimPhoneNumber(number);
}

std::string QumoAddressBookArray::formatPhoneNumber(const std::string& number) {
    return formattedForDisplay(number);
}

namespace {

// The Phone app's own handle, which its application answers; a host that
// has none gives the index one of its own.
ABAddressBookRef applicationAddressBook() {
    UIApplication* app = UIApplication::sharedApplication();
    // An application that answers the selector with null is treated like one that does not know
    // it.
    if (app && app->respondsToSelector("addressBook")) {
        if (ABAddressBook* book = send<ABAddressBook*>(app, "addressBook"))
            return book;
    }
    return ABAddressBookCreate();
}

}  // namespace

void QumoAddressBookArray::createAddressBook() {
    // On a repeated call the old handle's registration goes first, while the handle is still
    // known.
    if (addressBook)
        ABAddressBookUnregisterExternalChangeCallback(addressBook, abChanged, this);
    addressBook = applicationAddressBook();
    ABAddressBookRegisterExternalChangeCallback(addressBook, abChanged, this);
}

// ---------------------------------------------------------------------------
// Reloading

void QumoAddressBookArray::reloadData() {
    // Only one reload runs at a time; a request made meanwhile is dropped.
    // addressBookChangedOutside sets reloadAfterCurrent for that case.
    if (reloadingDataValue)
        return;
    reloadingDataValue = true;
    // The thread reads this copy, so a setting changed halfway cannot leave one list with names in
    // both orders.
    reverseFullNameForReload = reverseFullNameValue;
    if (QumoAddressBookArrayDelegate* target = delegate())
        target->reloadDataStarted();

    // Tells a thread that ran and has already finished from one that never started, since
    // isFinished alone is true for both. It is shared because the thread may outlive this call.
    auto bodyRan = std::make_shared<std::atomic<bool>>(false);
    auto thread = make<NSThread>([self = Ref<QumoAddressBookArray>(this), bodyRan]() mutable {
        bodyRan->store(true);
        self->executeReloadData();
        // The index goes, if this was its last reference, on the main thread.
        RunLoop::main().post([last = std::move(self)] {});
    });
    thread->start();
    // A thread that could not start never reports; finish here instead.
    if (thread->isFinished() && !bodyRan->load())
        reloadDataFinished();
}

void QumoAddressBookArray::reloadDataInit() {
    // A new vector instead of clearing the old one: lists that still share the old snapshot keep
    // their entries.
    internalAddressBook = std::make_shared<PersonList::Snapshot>();
    ++listGeneration;
}

void QumoAddressBookArray::reloadDataPersonPackage(const std::vector<Ref<PersonInfo>>& package) {
    // A count above one means that someone else holds this snapshot, which must not change under
    // them; the package then goes into a copy.
    if (internalAddressBook.use_count() > 1)
        internalAddressBook = std::make_shared<PersonList::Snapshot>(*internalAddressBook);
    internalAddressBook->insert(internalAddressBook->end(), package.begin(), package.end());
    ++listGeneration;
}

void QumoAddressBookArray::reloadDataFinished() {
    // With no thread result to swap in, finishReload sorts the list that the index already holds.
    ReloadResult nothingSorted;
    finishReload(nothingSorted);
}

void QumoAddressBookArray::executeReloadData() {
    ReloadResult result;
    std::vector<Ref<PersonInfo>> package;
    std::vector<ABRecordRef> people;
    ContactKeys contacts;
    try {
        loadPeople(result, package, people, contacts);
    } catch (...) {
        // The entries delivered so far stay; the closing step below reports
        // the end as always. The plug-in keeps no log.
    }
    // Sorting and the search keys here keep the main thread free: it only
    // takes the result.
    if (!result.readFailed) {
        // Keys are added entry by entry but entries are delivered in packages, so after an
        // exception there can be keys for entries that were never delivered. The delivered count
        // is passed so that both line up by position again.
        contacts.keepEntries(result.sorted->size());
        // Has to come before the search index is built, which takes the entries and the contacts
        // in their final order.
        sortByName(*result.sorted, contacts);
        result.sortedAll = true;
        result.searchKeys = std::make_shared<ContactSearchIndex>(result.sorted, contacts);
    }
    // Waiting keeps `result`, a local of this thread, alive while the main thread uses it. The old
    // list comes back in it and is released here.
    RunLoop::main().performAndWait([this, &result] { finishReload(result); });
    package.clear();
    people.clear();
}

void QumoAddressBookArray::sortByName(PersonList::Snapshot& entries, ContactKeys& contacts) {
    // The entries of one contact come one after another and share one name:
    // the contacts are sorted, each with its run of entries. A stable sort
    // of the contacts is a stable sort of the entries.
    contacts.sortByName();
    PersonList::Snapshot sorted;
    sorted.reserve(entries.size());
    // With Zoe's entries at 0 and 1 and Adam's at 2, the runs are (0, 2) and (2, 1). Sorted by
    // contact, Adam's run comes first, and the entries follow in the order 2, 0, 1.
    for (const ContactKeys::Contact& contact : contacts.contacts())
        for (uint32_t k = 0; k < contact.count; ++k)
            sorted.push_back(std::move(entries[contact.first + k]));
    // Swapping keeps the vector object that result.sorted points to and changes only its content.
    entries.swap(sorted);
}

void QumoAddressBookArray::loadPeople(ReloadResult& result, std::vector<Ref<PersonInfo>>& package,
                                      std::vector<ABRecordRef>& people, ContactKeys& contacts) {
    // A handle of this thread's own: the main thread's `ab` is never read here.
    ABAddressBookRef book = ABAddressBookCreate();
    people = ABAddressBookCopyArrayOfAllPeople(book);
    if (book->readFailed()) {
        // Not an empty book: the list keeps what it has until a retry reads it.
        result.readFailed = true;
        return;
    }
    // From here on `people` holds the only references: each record goes once
    // read, and the entries take the memory the records leave.
    book = nullptr;
    contacts.reserve(people.size());
    // The old list is given up only now that the people have been read, so a failed read leaves it
    // in place.
    RunLoop::main().performAndWait([this] { reloadDataInit(); });
    NumberPresence presence;
    // Read once, ahead of the first entry; a call or favourite added later shows after the next
    // reload.
    presence.add(getCallHistory(), NumberPresence::kHistory);
    presence.add(getFavorites(), NumberPresence::kFavorites);
    presence.add(getSpeedDial(), NumberPresence::kSpeedDial);

    auto deliver = [&] {
        // The main thread copies the package first; moving the entries out before that would hand
        // it null references. Both lists grow by the same entries, which finishReload relies on
        // when it compares their sizes.
        RunLoop::main().performAndWait([this, &package] { reloadDataPersonPackage(package); });
        // Moved, not copied: the entries' counts are not touched again here.
        result.sorted->insert(result.sorted->end(), std::make_move_iterator(package.begin()),
                              std::make_move_iterator(package.end()));
        package.clear();
    };

    // Labels are few: each is localized once per reload.
    std::unordered_map<std::string, std::string> localizedLabels;
    auto localizedLabel = [&localizedLabels](const std::string& label) -> const std::string& {
        // The returned reference stays valid as more labels are added, because an unordered_map
        // does not move its elements when it grows.
        auto found = localizedLabels.find(label);
        if (found == localizedLabels.end())
            found = localizedLabels.emplace(label, ABAddressBookCopyLocalizedLabel(label)).first;
        return found->second;
    };

    int limit = kFirstPackageLimit;
    int counter = 0;
    for (ABRecordRef& record : people) {
        const ABRecordRef person = std::move(record);
        std::optional<icu::UnicodeString> firstName = nameText(ABRecordCopyValue(person, kABPersonFirstNameProperty));
        std::optional<icu::UnicodeString> lastName = nameText(ABRecordCopyValue(person, kABPersonLastNameProperty));
        std::optional<icu::UnicodeString> organization =
            nameText(ABRecordCopyValue(person, kABPersonOrganizationProperty));
        // Splitting comes before combining, so that a first name "Anna Maria" also reverses, to
        // "Maria Anna".
        splitFirstName(firstName, lastName);
        std::optional<icu::UnicodeString> fullName =
            combineFullname(firstName, lastName, organization, reverseFullNameForReload);
        // Without a name or company the contact gets no entry, even if it has phone numbers.
        if (!fullName)
            continue;

        const ABRecordID recordID = ABRecordGetRecordID(person);
        const ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        if (!phones)
            continue;
        // What the contact's entries share, made with its first entry.
        std::shared_ptr<const PersonInfo::Contact> shared;
        for (long i = 0; i < phones->count(); ++i) {
            const std::string_view value = phones->value(i);
            if (value.empty())
                continue;
            std::string number = ::trimPhoneNumber(value);
            if (number.empty())
                continue;
            // Waits for the first usable number, so a contact without one adds neither a key nor
            // shared data.
            if (!shared) {
                // The keys take the name and company before the next statement moves both away.
                contacts.addContact(*fullName, organization.value_or(icu::UnicodeString()));
                shared = std::make_shared<const PersonInfo::Contact>(PersonInfo::Contact{
                    std::move(*fullName), std::move(organization).value_or(icu::UnicodeString()),
                    ABMultiValueCopyArrayOfAllValues(ABRecordCopyMultiValue(person, kABPersonEmailProperty))});
            }

            auto entry = make<PersonInfo>();
            entry->setRecordID(recordID);
            entry->setProperty(kABPersonPhoneProperty);
            // The position counts skipped values too: for the values "" and "5550123" the one
            // entry gets identifier 1.
            entry->setIdentifier(static_cast<std::int32_t>(i));
            entry->setContact(shared);
            const std::string* label = phones->label(i);
            entry->setPhoneNumberType(label ? localizedLabel(*label) : std::string());
            // Looked up before the number is moved into the entry below.
            const uint8_t lists = presence.of(number);
            entry->setInHistory(lists & NumberPresence::kHistory);
            entry->setInFavorites(lists & NumberPresence::kFavorites);
            entry->setInSpeedDial(lists & NumberPresence::kSpeedDial);
            entry->setPhoneNumber(std::move(number));
            // The flags are read from the entry, so it must be filled in by now. One key is added
            // for each entry pushed, which keeps keys and entries at the same positions.
            contacts.addEntry(ContactSearchIndex::flagsOf(*entry));
            package.push_back(std::move(entry));

            // The entry that finds the counter at the limit is delivered along with the rest, so a
            // package holds one more than the limit: with a limit of 20, the 21st entry sends 21.
            if (counter < limit) {
                ++counter;
            } else {
                deliver();
                limit = kPackageLimit;
                counter = 0;
            }
        }
    }
    // The last package is rarely full and is sent here; without this its entries would be lost.
    if (!package.empty())
        deliver();
}

void QumoAddressBookArray::finishReload(ReloadResult& result) {
    // The thread sorted exactly what it delivered; should the list hold
    // anything else, it is sorted here.
    // The old list goes back with the result, so the thread releases it.
    if (result.readFailed) {
        // The list, its generation and the search keys stay as they are; the delegate is still
        // told below that the reload ended.
        scheduleRetry();
    } else {
        // A successful read ends the series of retries, so the next failure starts again from the
        // shortest delay.
        retryDelay = 0;
        if (retryTimer)
            RunLoop::main().cancelTimer(std::exchange(retryTimer, 0));
        // Equal sizes are taken as proof that the list holds just what the thread delivered. An
        // entry too many or too few sends it to the sort below.
        if (result.sortedAll && result.sorted->size() == internalAddressBook->size()) {
            result.previous = std::exchange(internalAddressBook, std::move(result.sorted));
            ++listGeneration;
            sortedSearchKeys = std::move(result.searchKeys);
            // Marks the keys as belonging to this very list; the next rise of listGeneration makes
            // them out of date.
            searchKeysGeneration = listGeneration;
        } else {
            // Sorting in place would reorder the rows of every list that shares this snapshot, so
            // a shared one is copied first.
            if (internalAddressBook.use_count() > 1)
                internalAddressBook = std::make_shared<PersonList::Snapshot>(*internalAddressBook);
            std::stable_sort(internalAddressBook->begin(), internalAddressBook->end(), lessByName);
            // searchKeysGeneration is left behind on purpose of the count: keys from an earlier
            // list no longer carry the current number.
            ++listGeneration;
        }
    }
    // Cleared before the delegate is told, so that it can start a new reload from its callback.
    reloadingDataValue = false;
    if (QumoAddressBookArrayDelegate* target = delegate())
        target->reloadDataFinished();

    if (reloadAfterCurrent) {
        // After the thread that is ending has handed back the main thread.
        reloadAfterCurrent = false;
        // The weak reference lets the index go before the posted call runs; the call then does
        // nothing.
        RunLoop::main().post([weak = WeakRef<QumoAddressBookArray>(this)] {
            if (Ref<QumoAddressBookArray> index = weak.lock())
                index->reloadData();
        });
    }
}

void QumoAddressBookArray::scheduleRetry() {
    // A retry still waiting is kept. One that has fired is no longer pending, so a retry that
    // fails can schedule the next.
    if (retryTimer && RunLoop::main().isTimerPending(retryTimer))
        return;
    // Sooner at first (a lock held for a moment), then less and less often
    // (a damaged file).
    retryDelay = retryDelay == 0 ? kFirstRetryDelay : std::min(retryDelay * 2, kLastRetryDelay);
    // With a first delay of d, failures in a row wait d, 2d, 4d and so on up to kLastRetryDelay.
    // The timer holds the index only weakly, so waiting does not keep it alive.
    retryTimer = RunLoop::main().scheduleTimer(retryDelay, 0, nullptr,
                                               [weak = WeakRef<QumoAddressBookArray>(this)] {
                                                   if (Ref<QumoAddressBookArray> index = weak.lock())
                                                       index->reloadData();
                                               });
}

void QumoAddressBookArray::addressBookChangedOutside() {
    // The handle reads the stored data again at its next use, on the main
    // thread; the reload reads a handle of its own.
    ABAddressBookRevert(addressBook);
    if (reloadingDataValue)
        reloadAfterCurrent = true;  // the running reload may have read the old data
    else
        reloadData();
    // Told in both cases, and without waiting for the new entries; reloadDataFinished reports
    // those.
    if (QumoAddressBookArrayDelegate* target = delegate())
        target->addressBookChanged();
}

void abChanged(ABAddressBookRef addressBook, void* info, void* context) {
    // The context is the index itself, as createAddressBook registered it.
    if (context)
        static_cast<QumoAddressBookArray*>(context)->addressBookChangedOutside();
}

int comparePersonsUsingSelector(const PersonInfo& first, const PersonInfo& second) {
    // By UTF-16 unit, case-sensitive, without locale rules: "Z" before "a".
    const int8_t order = first.fullName().compare(second.fullName());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Presence lists

std::optional<std::vector<std::string>> QumoAddressBookArray::getCallHistory() {
    const char* path = NSFileManager::fileExistsAtPath(kCallHistoryPath) ? kCallHistoryPath : kOldCallHistoryPath;
    SQLiteDatabase db;
    if (!db.openDevicePath(path, SQLiteDatabase::OpenMode::ReadOnly))
        return std::nullopt;
    std::vector<std::string> numbers;
    // The most recent distinct addresses by their latest call.
    auto query = db.prepare("SELECT address FROM call GROUP BY address ORDER BY MAX(date) DESC LIMIT 25");
    // A query that cannot be prepared gives an empty list, while a database that cannot be opened
    // gives no list. For the presence flags the two are the same.
    if (!query)
        return numbers;
    while (query->step() == SQLiteStatement::Step::Row) {
        // The query groups addresses as stored, so "555-0123" and "5550123" are two rows and leave
        // the same number in the list twice. Each also uses up one of the 25 places.
        std::string number = trimPhoneNumber(query->columnText(0));
        if (!number.empty())
            numbers.push_back(std::move(number));
    }
    return numbers;
}

std::optional<std::vector<std::string>> QumoAddressBookArray::getFavorites() {
    const std::optional<PlistValue> file = PropertyList::readFile(kFavoritesPath);
    const PlistArray* favorites = file ? file->array() : nullptr;
    // A file that cannot be read and one whose top level is not an array both count as no list.
    if (!favorites)
        return std::nullopt;
    std::vector<std::string> numbers;
    for (const PlistValue& favorite : *favorites) {
        // An entry without a text under "Value" is skipped, and the others still count.
        const std::string* value = favorite["Value"].string();
        if (!value)
            continue;
        std::string number = trimByCharacterSet(*value, phoneNumberPunctuationCharacterSet());
        if (!number.empty())
            numbers.push_back(std::move(number));
    }
    return numbers;
}

std::optional<std::vector<std::string>> QumoAddressBookArray::getSpeedDial() {
    const std::optional<PlistValue> file =
        PropertyList::readFile(DevicePaths::expandTilde(kLibraryPath) + "/speeddial.plist");
    if (!file || !file->dictionary())
        return std::nullopt;
    std::vector<std::string> numbers;
    // The dictionary's keys are texts, "0" to "9"; unassigned digits are passed over, so a
    // number's place in the result is not its digit.
    for (int key = 0; key <= 9; ++key) {
        const std::string* value = (*file)[std::to_string(key)].string();
        if (!value)
            continue;
        // "number;record;position" for a contact's number, a bare number otherwise.
        std::string number =
            trimByCharacterSet(value->substr(0, value->find(';')), phoneNumberPunctuationCharacterSet());
        // Only the part before the first ";" is used: "5550123;57;0" leaves "5550123". Without a
        // ";" find gives npos and substr keeps the whole text.
        if (!number.empty())
            numbers.push_back(std::move(number));
    }
    return numbers;
}

// ---------------------------------------------------------------------------
// Reading the index

PersonInfo* QumoAddressBookArray::objectAtIndex(std::size_t index) const {
    // The pointer is not retained: it lasts only while the list or another holder keeps the entry,
    // and a reload may drop it.
    return index < internalAddressBook->size() ? (*internalAddressBook)[index].get() : nullptr;
}

Ref<PersonInfo> QumoAddressBookArray::searchPersonNumber(const std::string& number) const {
    // Both sides are trimmed, so the caller may pass the number with punctuation. When several
    // contacts share a number, the first in list order is returned.
    const std::string wanted = trimPhoneNumber(number);
    for (const Ref<PersonInfo>& person : *internalAddressBook) {
        if (person->getTrimmedPhoneNumber() == wanted)
            return person;
    }
    return nullptr;
}

std::string QumoAddressBookArray::trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet) const {
    return ::trimByCharacterSet(text, charSet);
}

Ref<UIImage> QumoAddressBookArray::getPersonImage(ABRecordID recordID) const {
    // Uses the index's own handle, the one that addressBookChangedOutside reverts; the reload
    // thread reads through another.
    const ABRecordRef person = ABAddressBookGetPersonWithRecordID(addressBook, recordID);
    if (!person)
        return nullptr;
    const std::optional<std::string> data = ABPersonCopyImageData(person);
    if (!data)
        return nullptr;
    return UIImage::imageWithData(*data);
}

bool QumoAddressBookArray::setPersonImage(ABRecordID recordID, const UIImage* image) {
    const ABRecordRef person = ABAddressBookGetPersonWithRecordID(addressBook, recordID);
    if (!person)
        return false;
    // The picture is first set on the record and then saved through the same handle; false can
    // mean a missing contact, a refused picture or a failed save.
    if (!ABPersonSetImageData(person, UIImagePNGRepresentation(image)))
        return false;
    return ABAddressBookSave(addressBook);
}

// ---------------------------------------------------------------------------
// Searches nothing in the Phone app sends

Ref<PersonInfo> QumoAddressBookArray::searchPersonNumberByPrefix(const std::string& prefix) const {
    for (const Ref<PersonInfo>& person : *internalAddressBook) {
        // The prefix is compared as given, without trimming: "555-" finds nothing among trimmed
        // numbers, and an empty prefix finds the first entry.
        if (person->getTrimmedPhoneNumber().starts_with(prefix))
            return person;
    }
    return nullptr;
}

std::optional<std::string> QumoAddressBookArray::searchCallHistoryByPrefix(const std::string& prefix) {
    const std::optional<std::vector<std::string>> recentCalls = getCallHistory();
    if (!recentCalls)
        return std::nullopt;
    // The history comes latest call first, so the most recent match is returned.
    for (const std::string& number : *recentCalls) {
        if (number.starts_with(prefix))
            return number;
    }
    return std::nullopt;
}

std::vector<Ref<PersonInfo>> QumoAddressBookArray::searchPersonByRegex(const icu::UnicodeString& pattern) const {
    std::vector<Ref<PersonInfo>> found;
    std::unique_ptr<icu::RegexMatcher> matcher = caseInsensitiveMatcher(pattern);
    if (!matcher)
        return found;
    for (const Ref<PersonInfo>& person : *internalAddressBook) {
        // Upper-casing can change the letters themselves: "Straße" becomes "STRASSE", which the
        // pattern "strasse" finds. The root locale keeps the result independent of the device's
        // language. The company is matched as stored.
        const icu::UnicodeString name = icu::UnicodeString(person->fullName()).toUpper(icu::Locale::getRoot());
        if (matchStart(*matcher, name) >= 0 || matchStart(*matcher, person->organization()) >= 0)
            found.push_back(person);
    }
    return found;
}

Ref<PersonInfo> QumoAddressBookArray::searchPersonNumberByRegex(const icu::UnicodeString& pattern) const {
    std::unique_ptr<icu::RegexMatcher> matcher = caseInsensitiveMatcher(pattern);
    if (!matcher)
        return nullptr;
    for (const Ref<PersonInfo>& person : *internalAddressBook) {
        // The number is matched in its trimmed form, so a pattern that expects punctuation finds
        // nothing.
        if (matchStart(*matcher, icu::UnicodeString::fromUTF8(person->getTrimmedPhoneNumber())) >= 0)
            return person;
    }
    return nullptr;
}

std::vector<Ref<PersonInfo>> QumoAddressBookArray::searchPersonNumberByRegexAndOrganizePrefixFirst(
    const icu::UnicodeString& pattern) const {
    std::vector<Ref<PersonInfo>> prefixed;
    std::vector<Ref<PersonInfo>> inner;
    std::unique_ptr<icu::RegexMatcher> matcher = caseInsensitiveMatcher(pattern);
    if (!matcher)
        return prefixed;
    for (const Ref<PersonInfo>& person : *internalAddressBook) {
        // For the pattern "555", "5550123" matches at 0 and goes to the first group, "2125550123"
        // matches at 3 and goes to the second, and -1 leaves the entry out.
        const int32_t start = matchStart(*matcher, icu::UnicodeString::fromUTF8(person->getTrimmedPhoneNumber()));
        if (start == 0)
            prefixed.push_back(person);
        else if (start > 0)
            inner.push_back(person);
    }
    // Each group keeps the list's name order, so the result is sorted by name within the prefix
    // matches and again within the rest.
    prefixed.insert(prefixed.end(), inner.begin(), inner.end());
    return prefixed;
}
