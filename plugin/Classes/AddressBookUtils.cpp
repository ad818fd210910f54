/*
 * Reads contacts from one shared address book snapshot and searches them by keypad digits.
 * getAllPersons creates the snapshot on first use, and lookups by record ID go through it, reading
 * the book again after a miss. personsContaining turns names into digit strings with
 * toNumericRepresentation, matches them, and caches the sorted results until the book is read
 * again or disposed of. The remaining methods read properties of a record, show the people picker
 * or write the whole book as XML for a receiver.
 */
#include "AddressBookUtils.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <unicode/unistr.h>

#include "AppSettings.h"
#include "AvatarsFolder.h"
#include "HTMLUtils.h"
#include "Logger.h"
#include "addressbookui/ABPeoplePickerNavigationController.h"
#include "foundation/NSDate.h"
#include "foundation/RunLoop.h"
#include "uikit/UIViewController.h"

namespace {

// Tested before a search adds its entry, so the cache can hold 51 searches before the next call
// empties it.
constexpr std::size_t kMaxCachedSearches = 50;
// Tested between people, not between phones: with 49 results, a matching person with three phones
// brings the total to 52.
constexpr std::size_t kMaxSearchResults = 50;
constexpr double kRereadAfterMissInterval = 1.0;

// The book, its people and the cached results belong together and are replaced or dropped
// together. The two conversion tables depend only on text, so they survive a reread and a
// disposal.
struct Snapshot {
    // Recursive because getAllPersons holds it while its warm-up searches call getAllPersons
    // again, and getRecordRefByRecordId calls getAllPersons under it too.
    std::recursive_mutex lock;
    ABAddressBookRef addressBook;
    std::vector<ABRecordRef> allPeopole;
    // When a miss last read the book again, on the run loop's clock; a
    // further miss reads it again only a second later.
    std::optional<double> lastRereadAfterMiss;
    // Whole texts converted so far, and the letter table.
    std::unordered_map<std::string, std::string> lookupTable;
    std::unordered_map<char16_t, char16_t> letterDigits;
    // By numeric search text.
    std::map<std::string, std::vector<Ref<AddressBookSearchResult>>> cache;
};

// Allocated once and never deleted, so a change callback or a lookup during program exit still
// finds it.
Snapshot& state() {
    static Snapshot* snapshot = new Snapshot;
    return *snapshot;
}

// Used for the timing lines only; the wait between rereads runs on the run loop's clock.
double secondsNow() { return NSDate::date().timeIntervalSinceReferenceDate(); }

// Reads the book again and drops what pointed into the old snapshot.
void reread(Snapshot& s) {
    // Revert comes first so that the list copied next shows the book's present content. The cache
    // goes last because its results hold records from the old list.
    ABAddressBookRevert(s.addressBook);
    s.allPeopole = ABAddressBookCopyArrayOfAllPeople(s.addressBook);
    s.cache.clear();
}

void addressBookChanged(ABAddressBookRef book, void*, void*) {
    Snapshot& s = state();
    std::lock_guard guard(s.lock);
    // A notice about a book that has since been disposed of or replaced must not touch the present
    // snapshot.
    if (!s.addressBook || s.addressBook.get() != book.get())
        return;
    reread(s);
}

void buildLetterTable(Snapshot& s) {
    // Latin letters follow the ITU keypad, Hebrew and (lower-case) Russian
    // letters the product's own layout.
    static const std::pair<char16_t, const char16_t*> kTable[] = {
        {u'2', u"ABCabcדהוабвг"}, {u'3', u"DEFdefאבגдежз"}, {u'4', u"GHIghiמנםןийкл"},
        {u'5', u"JKLjklיכלךмноп"}, {u'6', u"MNOmnoזחטрсту"}, {u'7', u"PQRSpqrsרשתфхцч"},
        {u'8', u"TUVtuvצקץшщъы"}, {u'9', u"WXYZwxyzסעפףьэюя"},
    };
    s.letterDigits.reserve(112);
    // A space becomes the digit 0, so a search can run across two words of one field: "Ann Lee" is
    // "2660533", and "605" finds the end of one word and the start of the next.
    s.letterDigits[u' '] = u'0';
    for (const auto& [digit, letters] : kTable) {
        for (const char16_t* c = letters; *c; ++c)
            s.letterDigits[*c] = digit;
    }
}

// The pointer is good only until the cache next changes, so the caller copies the results at once.
std::vector<Ref<AddressBookSearchResult>>* cachedResults(Snapshot& s, const std::string& numeric) {
    auto it = s.cache.find(numeric);
    return it == s.cache.end() ? nullptr : &it->second;
}

}  // namespace

// --- Properties ---------------------------------------------------------

std::optional<std::string> AddressBookUtils::getPersonProperty(const ABRecordRef& person, ABPropertyID property) {
    return ABRecordCopyValue(person, property);
}

std::optional<std::string> AddressBookUtils::getPersonMultiValuePropertyValue(const ABRecordRef& person,
                                                                              ABPropertyID property,
                                                                              ABMultiValueIdentifier identifier) {
    ABMultiValueRef values = ABRecordCopyMultiValue(person, property);
    // An identifier names a value and is not its position, so it is turned into an index before
    // the value is read.
    return ABMultiValueCopyValueAtIndex(values, ABMultiValueGetIndexForIdentifier(values, identifier));
}

std::optional<std::string> AddressBookUtils::getPersonFName(const ABRecordRef& person) {
    return getPersonProperty(person, kABPersonFirstNameProperty);
}

std::optional<std::string> AddressBookUtils::getPersonLName(const ABRecordRef& person) {
    return getPersonProperty(person, kABPersonLastNameProperty);
}

std::optional<std::string> AddressBookUtils::getOrganizationName(const ABRecordRef& person) {
    return getPersonProperty(person, kABPersonOrganizationProperty);
}

std::optional<std::string> AddressBookUtils::getPersonMainPhoneLabel(const ABRecordRef& person) {
    // The 0 is a phone identifier, not a list position, and what comes back is the number stored
    // under it.
    return getPhoneValueForPhonePropertyByRecordRef(person, 0);
}

// Keeps the order of the record. A missing label or number becomes an empty string instead of
// dropping the pair, so there is one pair for each phone value.
std::vector<std::pair<std::string, std::string>> AddressBookUtils::getPersonPhones(const ABRecordRef& person) {
    std::vector<std::pair<std::string, std::string>> phones;
    ABMultiValueRef values = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    for (long i = 0; i < ABMultiValueGetCount(values); ++i) {
        std::optional<std::string> label = ABMultiValueCopyLabelAtIndex(values, i);
        phones.emplace_back(label ? ABAddressBookCopyLocalizedLabel(*label) : std::string(),
                            ABMultiValueCopyValueAtIndex(values, i).value_or(""));
    }
    return phones;
}

// Null when the person has no image data.
Ref<UIImage> AddressBookUtils::getPersonImage(const ABRecordRef& person) {
    std::optional<std::string> data = ABPersonCopyImageData(person);
    return data ? UIImage::imageWithData(*data) : nullptr;
}

Ref<UIImage> AddressBookUtils::getPersonImageByRecordId(ABRecordID recordId) {
    return getPersonImage(getRecordRefByRecordId(recordId));
}

bool AddressBookUtils::personHasABImage(const ABRecordRef& person) { return ABPersonHasImageData(person); }

long AddressBookUtils::getCountOfPhoneTypesForRecordRef(const ABRecordRef& person) {
    return ABMultiValueGetCount(ABRecordCopyMultiValue(person, kABPersonPhoneProperty));
}

long AddressBookUtils::getCountOfPhoneTypesForRecordId(ABRecordID recordId) {
    return getCountOfPhoneTypesForRecordRef(getRecordRefByRecordId(recordId));
}

std::optional<std::string> AddressBookUtils::getPhoneLabelForPhonePropertyByRecordRef(
    const ABRecordRef& person, ABMultiValueIdentifier identifier) {
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    const long index = ABMultiValueGetIndexForIdentifier(phones, identifier);
    // No phone value has this identifier, for instance because the number was removed from the
    // contact.
    if (index < 0)
        return std::nullopt;
    std::optional<std::string> label = ABMultiValueCopyLabelAtIndex(phones, index);
    // Stored labels may be the system's internal constants, so they are localized for display; a
    // value without a label gives nullopt.
    return label ? std::optional<std::string>(ABAddressBookCopyLocalizedLabel(*label)) : std::nullopt;
}

std::optional<std::string> AddressBookUtils::getPhoneLabelForPhonePropertyByID(ABRecordID recordId,
                                                                               ABMultiValueIdentifier identifier) {
    return getPhoneLabelForPhonePropertyByRecordRef(getRecordRefByRecordId(recordId), identifier);
}

std::optional<std::string> AddressBookUtils::getPhoneValueForPhonePropertyByRecordRef(
    const ABRecordRef& person, ABMultiValueIdentifier identifier) {
    return getPersonMultiValuePropertyValue(person, kABPersonPhoneProperty, identifier);
}

std::optional<std::string> AddressBookUtils::getPhoneValueForPhonePropertyByID(ABRecordID recordId,
                                                                               ABMultiValueIdentifier identifier) {
    return getPhoneValueForPhonePropertyByRecordRef(getRecordRefByRecordId(recordId), identifier);
}

// Gives an identifier only when there is no choice to make: with no phone, or with two or more,
// the answer is the invalid identifier.
ABMultiValueIdentifier AddressBookUtils::getPersonSinglePhoneIdentifier(const ABRecordRef& person) {
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    return ABMultiValueGetCount(phones) == 1 ? ABMultiValueGetIdentifierAtIndex(phones, 0)
                                             : kABMultiValueInvalidIdentifier;
}

ABRecordID AddressBookUtils::getPersonRecordIdByPersonRecordRef(const ABRecordRef& person) {
    return ABRecordGetRecordID(person);
}

// --- Names --------------------------------------------------------------

std::string AddressBookUtils::getPersonDisplayNameByRecordRef(const ABRecordRef& person) {
    const std::optional<std::string> first = getPersonFName(person), last = getPersonLName(person);
    if (first && last) {
        // Both orders use a comma: with order 1, Ann Lee is "Lee, Ann", otherwise "Ann, Lee".
        return AppSettings::getInstance()->nameDisplayOrder() == 1 ? *last + ", " + *first : *first + ", " + *last;
    }
    if (first)
        return *first;
    // The organization is not consulted, so a contact that has only a company name gives an empty
    // string.
    return last.value_or("");
}

std::string AddressBookUtils::getPersonDisplayNameByRecordId(ABRecordID recordId) {
    ABRecordRef person = getRecordRefByRecordId(recordId);
    // An ID that finds nobody, even after a possible reread, gives the localized "unset" text
    // rather than an empty name.
    return person ? getPersonDisplayNameByRecordRef(person) : AvatarsFolder::localizedString("STR_UNSET");
}

// --- The snapshot -------------------------------------------------------

std::vector<ABRecordRef> AddressBookUtils::getAllPersons() {
    Snapshot& s = state();
    std::lock_guard guard(s.lock);
    if (!s.addressBook) {
        // The book and its people must be set before the warm-up below: the searches call this
        // method again, and a book that was still null would send them into endless recursion.
        s.addressBook = ABAddressBookCreate();
        s.allPeopole = ABAddressBookCopyArrayOfAllPeople(s.addressBook);
        s.lastRereadAfterMiss.reset();
        ABAddressBookRegisterExternalChangeCallback(s.addressBook, addressBookChanged, nullptr);
        // Warm-up: the one-digit searches are ready when the grid first asks.
        for (int n = 2; n <= 8; ++n)
            (void)personsContaining(std::to_string(n), true);
    }
    return s.allPeopole;
}

void AddressBookUtils::disposeAddressBook() {
    Snapshot& s = state();
    std::lock_guard guard(s.lock);
    // Unregistered with the same callback and context it was registered with, and while the book
    // is still held. After this the next getAllPersons starts afresh with a new book.
    if (s.addressBook)
        ABAddressBookUnregisterExternalChangeCallback(s.addressBook, addressBookChanged, nullptr);
    s.addressBook = nullptr;
    s.allPeopole.clear();
    s.cache.clear();
    s.lastRereadAfterMiss.reset();
}

// Does not create the snapshot: null before the first getAllPersons and after disposeAddressBook.
ABAddressBookRef AddressBookUtils::snapshotAddressBook() {
    Snapshot& s = state();
    std::lock_guard guard(s.lock);
    return s.addressBook;
}

// Creates the snapshot if needed, then looks in it, and reads the book again only for an ID that
// is not negative and not found. Null means the contact was not found. A reread here also empties
// the search cache.
ABRecordRef AddressBookUtils::getRecordRefByRecordId(ABRecordID recordId) {
    Snapshot& s = state();
    std::lock_guard guard(s.lock);
    if (!s.addressBook)
        (void)getAllPersons();
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(s.addressBook, recordId);
    // Negative IDs stand for no contact, so they never cost a reread.
    if (person || recordId < 0)
        return person;
    // The contact may have been added since the snapshot was made. Misses
    // come in runs (a slot of a deleted contact is looked up at every
    // redraw), so the book is read again at most once a second.
    const double now = RunLoop::main().clock().now();
    // The first miss always rereads. After one at 10.0, a miss at 10.4 returns null straight away
    // and one at 11.0 reads the book again. The limit is shared by all IDs, so a different missing
    // ID at 10.4 waits as well.
    if (s.lastRereadAfterMiss && now - *s.lastRereadAfterMiss < kRereadAfterMissInterval)
        return person;
    reread(s);
    s.lastRereadAfterMiss = now;
    return ABAddressBookGetPersonWithRecordID(s.addressBook, recordId);
}

// Goes through the full lookup, so asking about an unknown ID can itself reread the book and empty
// the search cache.
bool AddressBookUtils::isRecordIdValid(ABRecordID recordId) {
    const double start = secondsNow();
    const bool valid = getRecordRefByRecordId(recordId) != nullptr;
    writeTimingLine("isRecordValid: %.4f", secondsNow() - start);
    return valid;
}

void AddressBookUtils::showAddressBookPicker(WeakProtocol<ABPeoplePickerNavigationControllerDelegate> delegate,
                                             UIViewController* hostingViewController) {
    if (!hostingViewController)
        return;
    Ref<ABPeoplePickerNavigationController> picker = makeViewController<ABPeoplePickerNavigationController>();
    // The delegate is set before the picker is presented, so it is in place for the first choice.
    picker->setPeoplePickerDelegate(delegate);
    hostingViewController->presentModalViewController(picker, true);
}

// --- Numeric form and search --------------------------------------------

std::string AddressBookUtils::toNumericRepresentation(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return {};
    Snapshot& s = state();
    if (s.letterDigits.empty())
        buildLetterTable(s);
    // Names recur in every search, so each whole text is converted once and then looked up.
    if (auto known = s.lookupTable.find(*text); known != s.lookupTable.end())
        return known->second;
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(*text);
    std::string numeric;
    numeric.reserve(static_cast<size_t>(units.length()));
    for (int32_t i = 0; i < units.length(); ++i) {
        auto digit = s.letterDigits.find(units.charAt(i));
        numeric += digit == s.letterDigits.end() ? ' ' : static_cast<char>(digit->second);
    }
    s.lookupTable.emplace(*text, numeric);
    return numeric;
}

// One result for each phone value, all with the same highlight and field. A person without phones
// gives none, so a match on their name does not show up in a search.
std::vector<Ref<AddressBookSearchResult>> AddressBookUtils::createSearchResultsFromRecordRef(const ABRecordRef& person,
                                                                                            NSRange highlight,
                                                                                            int32_t resultIdentifier) {
    std::vector<Ref<AddressBookSearchResult>> results;
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    for (long i = 0; i < ABMultiValueGetCount(phones); ++i) {
        Ref<AddressBookSearchResult> result = make<AddressBookSearchResult>();
        result->setRecordRef(person);
        result->setPhoneTypeIdentifier(ABMultiValueGetIdentifierAtIndex(phones, i));
        result->setRange(highlight);
        result->setResultIdentifier(resultIdentifier);
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<Ref<AddressBookSearchResult>> AddressBookUtils::personsContaining(const std::string& searchText,
                                                                             bool searchStringIsNumeric) {
    Snapshot& s = state();
    // The whole cache is dropped rather than its oldest entry, since no order of use is kept; this
    // happens even when the search about to be made was in it.
    if (s.cache.size() > kMaxCachedSearches)
        s.cache.clear();
    const double start = secondsNow();
    // Keyed by what is searched for, so a name and its digits share one entry.
    const std::string numeric = searchStringIsNumeric ? searchText : toNumericRepresentation(searchText);
    if (auto* cached = cachedResults(s, numeric)) {
        writeTimingLine("search for (%s) was cached took: %0.3f", searchText.c_str(), secondsNow() - start);
        return *cached;
    }
    std::vector<Ref<AddressBookSearchResult>> results;
    const icu::UnicodeString needle = icu::UnicodeString::fromUTF8(numeric);
    // The first call may build the snapshot here, and its warm-up fills the cache with searches of
    // its own before this loop starts.
    for (const ABRecordRef& person : getAllPersons()) {
        if (results.size() >= kMaxSearchResults) {
            writeTimingLine("Search stopped max search results reached");
            break;
        }
        // An empty search text finds nobody; without this stop it would match at position 0 of the
        // first field.
        if (needle.isEmpty())
            break;
        const std::optional<std::string> fields[] = {getPersonFName(person), getPersonLName(person),
                                                     getOrganizationName(person)};
        // Fields are tried as first name, last name, organization, and the first that matches ends
        // the loop, so a person is listed under one field only. For Ann Lee, "53" misses "266" and
        // matches "533" at location 0, length 2, which gives result identifier 2.
        for (int32_t field = 0; field < 3; ++field) {
            const icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(toNumericRepresentation(fields[field]));
            // Only the first occurrence counts, and a later one is not highlighted.
            const int32_t at = haystack.indexOf(needle);
            if (at < 0)
                continue;
            NSRange range{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(needle.length())};
            for (Ref<AddressBookSearchResult>& r : createSearchResultsFromRecordRef(person, range, field + 1))
                results.push_back(std::move(r));
            break;
        }
    }
    writeTimingLine("search for (%s) count=%d took: %0.3f", searchText.c_str(), static_cast<int>(results.size()),
                    secondsNow() - start);
    // Stable, so results that compare equal keep the address book's order and one person's phones
    // stay in their stored order. Sorting comes after the limit: it arranges the people found
    // first and does not pick the best matches of the whole book.
    std::stable_sort(results.begin(), results.end(), [&](const auto& a, const auto& b) {
        return sortArrayFunction(*a, *b, nullptr) < 0;
    });
    // Empty results are stored too, so a search that finds nobody is not run again.
    s.cache[numeric] = results;
    return results;
}

std::size_t AddressBookUtils::cachedSearchCount() { return state().cache.size(); }

// --- Export -------------------------------------------------------------

std::string AddressBookUtils::exportPersonWithId(const ABRecordRef& person) {
    std::string element = "<Person fname=\"" + HTMLUtils::htmlEncode(getPersonFName(person).value_or("")) +
                          "\" lname=\"" + HTMLUtils::htmlEncode(getPersonLName(person).value_or("")) + "\">\n";
    element += "<Phones>";
    for (const auto& [label, number] : getPersonPhones(person))
        element += "<Phone Label=\"" + HTMLUtils::htmlEncode(label) + "\" Number=\"" + HTMLUtils::htmlEncode(number) +
                   "\"/>";
    return element + "</Phones></Person>";
}

// Calls the receiver in a fixed order: start, progress before each person, then finish. A standard
// exception on the way goes to handleException, and finish still follows with succeeded false and
// whatever part of the document was built.
void AddressBookUtils::exportAddressBook(AddressBookExportReceiver* receiver, void* context) {
    if (!receiver)
        return;
    std::string document;
    bool succeeded = false;
    try {
        receiver->didStartExport(context);
        // The export works on its own copy of the list, so recordCount and the elements written
        // agree even if the book changes meanwhile.
        const std::vector<ABRecordRef> people = getAllPersons();
        const size_t count = people.size();
        char header[160];
        std::snprintf(header, sizeof header,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><AddressBookExport date=\"%s\" recordCount=\"%d\">\n",
                      NSDate::date().utcText().c_str(), static_cast<int>(count));
        document = header;
        for (size_t i = 0; i < count; ++i) {
            // Reports the share already done: four people give 0, 0.25, 0.5 and 0.75, never 1. An
            // empty book skips the loop, so there is no division by zero.
            receiver->didProgressTo(context, static_cast<double>(i) / static_cast<double>(count));
            document += exportPersonWithId(people[i]);
        }
        document += "</AddressBookExport>";
        // Set only after the closing tag, so true means the document is complete.
        succeeded = true;
    } catch (const std::exception& error) {
        receiver->handleException(context, error);
    }
    receiver->didFinishExport(context, document, succeeded);
}
