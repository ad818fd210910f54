// The contact index over a device root built with the device's schemas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ContactSearchIndex.h"
#include "PersonInfo.h"
#include "foundation/PhoneNumberTrim.h"
#include "QumoAddressBookArray.h"
#include "QumoAddressBookArrayDelegate.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "uikit/UIImage.h"

namespace {

// Checks the contact index on two levels: name and number operations that need no data, and whole
// reloads over a temporary device root with its address book, call history, favourites and speed
// dial. A reload works on its own thread and hands entries over in packages, while the owner
// object logs what the index reports. The fixture therefore runs the main loop until the log holds
// the expected number of finishes, and then until the thread has given back its reference. The
// usual course is to write the data, make the index, reload and read; an index is released before
// the next one takes its place.
std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A null pointer becomes an empty optional and not an empty string, so a table row can tell a
// missing name from one that is present but blank.
std::optional<icu::UnicodeString> text(const char* utf8Text) {
    if (!utf8Text)
        return std::nullopt;
    return icu::UnicodeString::fromUTF8(utf8Text);
}

}  // namespace

// --- Class operations: no device needed ------------------------------------

TEST(ContactIndexNames, CombineFullname) {
    struct Case {
        const char* first;
        const char* last;
        const char* organization;
        bool reverse;
        const char* expected;  // null: no name
    };
    // The reversed order matters when both names are present: Anna and Berg give "Berg Anna". With
    // one name missing, the other stands alone without a stray space, and the company is used when
    // both are missing, so "Acme" never joins a person's name here.
    const Case cases[] = {
        {"Anna", "Berg", "Acme", false, "Anna Berg"},
        {"Anna", "Berg", "Acme", true, "Berg Anna"},
        {"Anna", nullptr, "Acme", true, "Anna"},
        {nullptr, "Berg", "Acme", false, "Berg"},
        {nullptr, nullptr, "Acme", false, "Acme"},
        {nullptr, nullptr, nullptr, false, nullptr},
        {"Анна", "Берг", nullptr, true, "Берг Анна"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "nil") + "/" + (c.last ? c.last : "nil"));
        auto name = QumoAddressBookArray::combineFullname(text(c.first), text(c.last), text(c.organization), c.reverse);
        if (!c.expected) {
            EXPECT_FALSE(name.has_value());
        } else {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(utf8(*name), c.expected);
        }
    }
}

TEST(ContactIndexNames, TrimmingRemovesOnlySpacesParenthesesAndHyphens) {
    struct Case {
        const char* number;
        const char* expected;
    };
    // Dots, slashes, stars, hashes and the plus sign stay, because they can be part of what is
    // dialled. A number made of nothing but punctuation ends up empty, so callers must expect ""
    // from input that was not empty.
    const Case cases[] = {
        {"+1 (555) 010-0000", "+15550100000"},
        {"+49.30/1234", "+49.30/1234"},
        {"*31#", "*31#"},
        {" - ( ) ", ""},
        {"", ""},
        {"05\t55", "05\t55"},  // only the space itself, not other whitespace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QumoAddressBookArray::trimPhoneNumber(c.number), c.expected);
        // The same rows go through the general function with the punctuation set, which ties the
        // two ways of trimming together: a character added to one but not to the other shows up
        // here.
        EXPECT_EQ(trimByCharacterSet(std::string(c.number), phoneNumberPunctuationCharacterSet()), c.expected);
    }
}

TEST(ContactIndexNames, TrimRemovesEveryWhitespaceAndLineBreak) {
    // Spaces inside the text go as well as those at its ends. The no-break space and U+2028 lie
    // outside ASCII, so a byte-wise whitespace check would leave them in.
    EXPECT_EQ(trim(std::string(" a\tb\nc\r\u00A0d\u2028e ")), "abcde");
    EXPECT_EQ(utf8(trim(icu::UnicodeString::fromUTF8("\u05D0 \u05D1"))), "\u05D0\u05D1");
    // A set with a character outside the BMP removes both of its halves.
    icu::UnicodeSet emoji(0x1F600, 0x1F600);
    EXPECT_EQ(trimByCharacterSet(std::string("a\U0001F600b"), emoji), "ab");
}

TEST(ContactIndexNames, FormatPhoneNumber) {
    struct Case {
        const char* number;
        const char* expected;
    };
    // Ten digits are grouped as three, three and four, seven as three and four, and a leading 1 or
    // +1 is set in front of the group. Numbers of another shape, such as +44 or one with a star
    // code, come back unchanged.
    const Case cases[] = {
        {"5550100000", "(555) 010-0000"},
        {"15550100000", "1 (555) 010-0000"},
        {"+15550100000", "+1 (555) 010-0000"},
        {"0100000", "010-0000"},
        {"+442071234567", "+442071234567"},
        {"*31#555", "*31#555"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QumoAddressBookArray::formatPhoneNumber(c.number), c.expected);
    }
}

TEST(ContactIndexNames, SortsByUtf16UnitWithoutLocaleRules) {
    auto person = [](const char* name) {
        auto p = make<PersonInfo>();
        p->setFullName(icu::UnicodeString::fromUTF8(name));
        return p;
    };
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    const Case cases[] = {
        {"Zed", "abe", -1},
        {"abe", "Zed", 1},
        {"abe", "abe", 0},
        {"Zoe", "\u00C9mile", -1},
        // A surrogate pair sorts below U+FF21, though its code point is higher.
        {"\U0001D400", "\uFF21", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(comparePersonsUsingSelector(*person(c.first), *person(c.second)), c.expected);
    }
}

// The load's sort of its contacts against one plain stable sort by UTF-16
// unit, over names built to collide: many namesakes, long shared beginnings,
// names that are beginnings of others, units at the top of the range,
// surrogates, NUL units and empty names.
TEST(ContactIndexNames, ContactSortIsAStableSortByUtf16Unit) {
    // The units are drawn one by one, so surrogate halves also turn up without their partner.
    // 0x0000 and 0xFFFF are the two ends of the range: a sort that padded short names with either
    // value could take a name for its own longer form.
    const char16_t alphabet[] = {u'A', u'a', u'b', 0x05D0, 0xD835, 0xDC00, 0xFF21, 0xFFFF, 0x0000, u' '};
    std::vector<std::u16string> names;
    // A fixed seed makes each run build the same names, so a failure can be repeated. The unsigned
    // arithmetic wraps around by the rules of the language.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 3000; ++i) {
        std::u16string name;
        // One name in four is built from an earlier one. The check for an empty list matters at i
        // = 0, where the remainder by names.size() would divide by zero.
        if (i % 4 == 0 && !names.empty()) {
            name = names[next() % names.size()];  // a namesake, or a longer name of that beginning
            if (next() % 2)
                name += alphabet[next() % std::size(alphabet)];
        } else {
            const std::size_t length = next() % 30;
            // Mostly one beginning, so that names share their first units,
            // past the eighth and the sixteenth.
            name = next() % 3 ? u"AbababababababababAb" : u"";
            // A short length cuts the shared beginning and a long one keeps it whole and fills up
            // with random units: length 5 gives "Ababa". Length 0 gives an empty name on either
            // branch.
            name.resize(std::min(name.size(), length));
            while (name.size() < length)
                name += alphabet[next() % std::size(alphabet)];
        }
        names.push_back(name);
    }
    ContactKeys contacts;
    for (const std::u16string& name : names) {
        // The length is passed along because a name may contain NUL units; a constructor that
        // looks for the terminator would stop at the first of them and lose the rest.
        contacts.addContact(icu::UnicodeString(name.data(), static_cast<int32_t>(name.size())), {});
        contacts.addEntry(0);  // so `first` tells each contact's place in load order
    }
    contacts.sortByName();

    std::vector<uint32_t> expected(names.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
        expected[i] = i;
    // Comparing std::u16string goes unit by unit as unsigned values, which is the order wanted
    // here. Sorting positions instead of the names themselves keeps track of which namesake is
    // which.
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    std::vector<uint32_t> sorted;
    for (const ContactKeys::Contact& c : contacts.contacts())
        sorted.push_back(c.first);
    // Whole orders of positions are compared, not names. Two namesakes that changed places would
    // give the same list of names and hide a sort that is not stable.
    EXPECT_EQ(sorted, expected);
}

TEST(ContactIndexNames, NewEntryHasNoValues) {
    auto entry = make<PersonInfo>();
    EXPECT_TRUE(entry->fullName().isEmpty());
    // The mark for "none" is -1 because zero is a real value for the identifier: it is the
    // position of a contact's first number.
    EXPECT_EQ(entry->recordID(), -1);
    EXPECT_EQ(entry->property(), -1);
    EXPECT_EQ(entry->identifier(), -1);
    EXPECT_FALSE(entry->inHistory() || entry->inFavorites() || entry->inSpeedDial());
    entry->setPhoneNumber("+1 555 010-0000");
    EXPECT_EQ(entry->getTrimmedPhoneNumber(), "+15550100000");
    // The number was set with its own spaces and hyphen, yet the result has the standard grouping:
    // the old punctuation does not end up mixed with the new.
    EXPECT_EQ(entry->getFormattedPhoneNumber(), "+1 (555) 010-0000");
}

// --- The index over a device ------------------------------------------------

#include "devicebuilder/DeviceDatabases.h"
#include "devicebuilder/SampleDevice.h"

namespace {

// Keeps the index's reports in one list, so that a test can check their order as well as their
// number. The index gets a plain pointer to this object, which must therefore outlive it.
class RecordingOwner : public Object, public QumoAddressBookArrayDelegate {
public:
    void addressBookChanged() override { events.push_back("changed"); }
    void reloadDataStarted() override { events.push_back("started"); }
    void reloadDataFinished() override { events.push_back("finished"); }

    int countOf(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    std::vector<std::string> events;
};

// An index that shows its packages and can be made to fail on its thread.
class TestIndex : public QumoAddressBookArray {
public:
    // The size is noted before the base class takes the package and the callback runs after it. A
    // callback thus finds the package's entries already in the list, and packageSizes.size() is 1
    // during the first call.
    void reloadDataPersonPackage(const std::vector<Ref<PersonInfo>>& package) override {
        packageSizes.push_back(package.size());
        QumoAddressBookArray::reloadDataPersonPackage(package);
        if (onPackage)
            onPackage();
    }
    // Reading the speed dial is a step of the reload, so throwing here makes a reload break off
    // midway. The index is otherwise left to its real code, and clearing the flag restores normal
    // reading.
    std::optional<std::vector<std::string>> getSpeedDial() override {
        if (failReading)
            throw std::runtime_error("speed dial unreadable");
        return QumoAddressBookArray::getSpeedDial();
    }

    std::vector<size_t> packageSizes;
    // Empty unless a test sets it; calling an empty std::function throws, hence the check before
    // the call.
    std::function<void()> onPackage;
    bool failReading = false;
};

// Each number gets the same label, in the form the address book stores. An empty string in the
// list is still written as a number and takes up a position, which some tests rely on.
SampleContact contact(std::string first, std::string last, std::vector<std::string> phones,
                      std::string organization = {}) {
    SampleContact c;
    c.first = std::move(first);
    c.last = std::move(last);
    c.organization = std::move(organization);
    for (std::string& phone : phones)
        c.phones.push_back({std::move(phone), "_$!<Mobile>!$_"});
    return c;
}

// One number each, so n contacts give n entries.
std::vector<SampleContact> numberedContacts(int n) {
    std::vector<SampleContact> list;
    for (int i = 0; i < n; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "555 01%05d", i);
        // The number added to the last name keeps six digits for any size used here, so sorting by
        // text gives the order of creation. Without the offset "10" would come before "2".
        list.push_back(contact("Person", std::to_string(100000 + i), {number}));
    }
    return list;
}

class ContactIndexTest : public MainLoopTest {
protected:
    // A test that stopped at a failed check may leave its reload running. The thread is waited for
    // before the index goes, since it would otherwise still be reading the root while the fixture
    // is taken down.
    void TearDown() override {
        if (index)
            waitForReloadThread();
        index = nullptr;
        MainLoopTest::TearDown();
    }

    // Each call leaves just the given contacts in the book, so a test can write books of different
    // sizes one after another. Writing announces nothing; a test that wants the index to notice
    // must post the change itself.
    void writeContacts(const std::vector<SampleContact>& contacts) {
        ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), contacts).has_value());
    }

    // The owner and the name order are set before the first reload: the owner would otherwise miss
    // the first "started", and names are composed while the contacts are loaded.
    void makeIndex(bool reverse = false) {
        index = make<TestIndex>();
        index->init();
        index->setDelegate(owner.get());
        index->setReverseFullName(reverse);
    }

    // The main thread runs the loop until the index reports its end.
    void reloadAndWait() {
        // The reports so far are counted before the reload starts, so this also works in a test
        // that has reloaded before and has not cleared the log.
        const int finished = owner->countOf("finished");
        index->reloadData();
        runUntilFinished(finished + 1);
    }

    // Takes the total number of finishes since the log was last cleared, not the number still to
    // come. The loop also ends when stuck, so a missing report gives a failed check and not an
    // endless wait; the equality catches a surplus report too.
    void runUntilFinished(int finishedReports) {
        loop().runUntil([&] { return owner->countOf("finished") >= finishedReports || stuck(); });
        ASSERT_EQ(owner->countOf("finished"), finishedReports);
        waitForReloadThread();
    }

    // The reload thread hands its last reference back to the main thread as
    // it ends; then only the test holds the index.
    void waitForReloadThread() {
        loop().runUntil([&] { return (index->retainCount() == 1 && !index->reloadingData()) || stuck(); });
        ASSERT_FALSE(stuck());
    }

    // The manual clock moves only when no thread is left to post anything and
    // the loop has only its timers: nothing more will come.
    bool stuck() const { return loop().now() > kGiveUpAfter; }
    // Seconds on the loop's own clock, not real time. It must stay above the longest run of timers
    // a test waits for, which is one retry delay followed by another twice as long, or such a test
    // would be given up too early.
    static constexpr double kGiveUpAfter = 30;

    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (size_t i = 0; i < index->count(); ++i)
            list.push_back(utf8(index->objectAtIndex(i)->fullName()));
        return list;
    }

    // Looks for the number as the index keeps it, without spaces, parentheses and hyphens: "+1
    // (555) 010-0000" is found as "+15550100000". The pointer is borrowed from the list, so it
    // must not be kept over a reload or after the index is released.
    PersonInfo* entryWithNumber(const std::string& number) const {
        for (size_t i = 0; i < index->count(); ++i) {
            if (index->objectAtIndex(i)->phoneNumber() == number)
                return index->objectAtIndex(i);
        }
        return nullptr;
    }

    // Members are destroyed in reverse order: the index goes before the owner it points to, and
    // both go before the files of the root.
    TempRoot root;
    Ref<RecordingOwner> owner = make<RecordingOwner>();
    Ref<TestIndex> index;
};

TEST_F(ContactIndexTest, PackagesOf41ThenOf251) {
    struct Case {
        int entries;
        std::vector<size_t> packages;
    };
    // The sizes lie on both sides of each limit. 41 entries fill the first package exactly and 42
    // open a second one; 293 are 41 + 251 and one left over. An empty book gives no package, not
    // an empty one.
    const Case cases[] = {
        {0, {}}, {1, {1}}, {41, {41}}, {42, {41, 1}}, {292, {41, 251}}, {293, {41, 251, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        writeContacts(numberedContacts(c.entries));
        makeIndex();
        // Just the difference is checked, so the starting value does not matter. For 293 entries
        // it is three packages and two more steps, 5 in all; an empty book still gives 2.
        const std::uint64_t generation = index->generation();
        reloadAndWait();
        EXPECT_EQ(index->packageSizes, c.packages);
        // Emptied, each package, sorted: readers see every change.
        EXPECT_EQ(index->generation() - generation, c.packages.size() + 2);
        EXPECT_EQ(index->count(), static_cast<size_t>(c.entries));
        EXPECT_FALSE(index->reloadingData());
        EXPECT_EQ(owner->events, (std::vector<std::string>{"started", "finished"}));
        // The owner is shared by all cases of this test, so its log has to be emptied here. The
        // package sizes start afresh with each new index.
        owner->events.clear();
        index = nullptr;
    }
}

TEST_F(ContactIndexTest, ContactsWithoutNumbersGiveNoPackageAndOneFinish) {
    // The second contact does have a number, but neither a name nor a company to list it under, so
    // it gives no entry either.
    writeContacts({contact("Anna", "Berg", {}), contact("", "", {"5550100"})});
    makeIndex();
    reloadAndWait();
    EXPECT_TRUE(index->packageSizes.empty());
    EXPECT_EQ(index->count(), 0u);
    EXPECT_EQ(owner->countOf("finished"), 1);
}

TEST_F(ContactIndexTest, NamesComposedBothWays) {
    writeContacts({
        contact("Anna Maria", "", {"5550101"}),
        contact("Trailing ", "", {"5550102"}),
        contact("", "", {"5550103"}, "Acme Pipes"),
        contact("", "Solo", {"5550104"}),
        contact("Tab\tSplit", "", {"5550105"}),
        contact("Line\nBreak", "", {"5550106"}),
        contact("Nbsp\u00A0Split", "", {"5550107"}),
        contact("Jan", "Kowalski", {"5550108"}, "Works"),
        contact("Eva Lotta Maria", "", {"5550109"}),
    });
    struct Case {
        const char* number;
        const char* plain;
        const char* reversed;
    };
    // With no last name, the first name is split at its first space and the first word moves to
    // the end: "Eva Lotta Maria" becomes "Lotta Maria Eva". A tab or no-break space splits too and
    // turns into a plain space in both orders, while a line break does not. A space with nothing
    // behind it splits nothing, and a company standing in for the name is not reversed.
    const Case cases[] = {
        {"5550101", "Anna Maria", "Maria Anna"},
        {"5550102", "Trailing ", "Trailing "},
        {"5550103", "Acme Pipes", "Acme Pipes"},
        {"5550104", "Solo", "Solo"},
        {"5550105", "Tab Split", "Split Tab"},
        {"5550106", "Line\nBreak", "Line\nBreak"},
        {"5550107", "Nbsp Split", "Split Nbsp"},
        {"5550108", "Jan Kowalski", "Kowalski Jan"},
        {"5550109", "Eva Lotta Maria", "Lotta Maria Eva"},
    };
    for (bool reverse : {false, true}) {
        makeIndex(reverse);
        reloadAndWait();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.number) + (reverse ? " reversed" : ""));
            PersonInfo* entry = entryWithNumber(c.number);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(utf8(entry->fullName()), reverse ? c.reversed : c.plain);
        }
        // A company used as the name is still kept as the company, and one that was not needed for
        // the name is not lost. A contact without one reads as empty.
        EXPECT_EQ(utf8(entryWithNumber("5550103")->organization()), "Acme Pipes");
        EXPECT_EQ(utf8(entryWithNumber("5550108")->organization()), "Works");
        EXPECT_TRUE(entryWithNumber("5550101")->organization().isEmpty());
        index = nullptr;
    }
}

TEST_F(ContactIndexTest, EntryFieldsAndNumberPositions) {
    SampleContact anna = contact("Anna", "Berg", {});
    // The empty number in the middle gives no entry but still counts as position 1, so the last
    // one keeps identifier 2. The identifier must stay the position in the address book, not the
    // place among the entries made.
    anna.phones = {{"+1 (555) 010-0000", "_$!<Mobile>!$_"}, {"", "_$!<Home>!$_"}, {"+49.30/1234", "Custom"}};
    anna.emails = {{"anna@example.com", "_$!<Home>!$_"}, {"berg@example.org", "_$!<Work>!$_"}};
    const auto ids = DeviceDatabases::writeAddressBook(root.path(), {anna});
    ASSERT_TRUE(ids.has_value());
    makeIndex();
    reloadAndWait();

    ASSERT_EQ(index->count(), 2u);
    struct Case {
        const char* number;
        int identifier;
        const char* label;
    };
    // A label in the system's stored form is turned into its readable text, while one the user
    // made up is passed on as it is.
    const Case cases[] = {{"+15550100000", 0, "mobile"}, {"+49.30/1234", 2, "Custom"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        PersonInfo* entry = entryWithNumber(c.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->identifier(), c.identifier);
        EXPECT_EQ(entry->phoneNumberType(), c.label);
        EXPECT_EQ(entry->recordID(), ids->front());
        EXPECT_EQ(entry->property(), kABPersonPhoneProperty);
        EXPECT_EQ(entry->emails(), (std::vector<std::string>{"anna@example.com", "berg@example.org"}));
    }
    // The number searched for is trimmed before it is compared, so its spaces do not matter. It
    // must still match as a whole: without the +1 nothing is found.
    EXPECT_EQ(index->searchPersonNumber("+1 555 010 0000").get(), entryWithNumber("+15550100000"));
    EXPECT_EQ(index->searchPersonNumber("5550100000"), nullptr);
    // The list has two entries, so index 2 is the first one past its end; it gives null and not an
    // error.
    EXPECT_EQ(index->objectAtIndex(2), nullptr);

    // The contact's entries share its name, company and e-mails; changing
    // one entry leaves the other as it was.
    PersonInfo* changed = entryWithNumber("+15550100000");
    changed->setFullName(u"Changed");
    changed->setEmails({});
    PersonInfo* other = entryWithNumber("+49.30/1234");
    EXPECT_EQ(other->fullName(), icu::UnicodeString(u"Anna Berg"));
    EXPECT_EQ(other->emails().size(), 2u);
    EXPECT_EQ(changed->fullName(), icu::UnicodeString(u"Changed"));
    EXPECT_TRUE(changed->emails().empty());
}

TEST_F(ContactIndexTest, SortedByNameAtTheEnd) {
    writeContacts({contact("abe", "", {"1"}), contact("Zed", "", {"2"}), contact("\u00C9mile", "", {"3"}),
                   contact("Bob", "", {"4"}), contact("Adam", "", {"5"})});
    makeIndex();
    std::vector<std::string> whileLoading;
    // Each package overwrites the last snapshot. The five entries fit in one package, so this
    // holds the whole list after it was handed over and before it is sorted.
    index->onPackage = [&] { whileLoading = names(); };
    reloadAndWait();
    EXPECT_EQ(whileLoading, (std::vector<std::string>{"abe", "Zed", "\u00C9mile", "Bob", "Adam"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Adam", "Bob", "Zed", "abe", "\u00C9mile"}));
}

TEST_F(ContactIndexTest, EqualNamesKeepTheAddressBookOrder) {
    // Zed's numbers fill the first package and go on in the next one.
    std::vector<std::string> zedNumbers;
    for (int i = 0; i < 45; ++i)
        zedNumbers.push_back("555 02" + std::to_string(100 + i));
    // Three contacts come out as "Ann Lee", one of them with the full text in its first name and
    // one with a company. Neither difference may affect their order.
    writeContacts({contact("Zed", "", zedNumbers), contact("Ann", "Lee", {"5550001", "5550002"}),
                   contact("Bob", "", {"5550003"}), contact("Ann", "Lee", {"5550004"}, "Acme"),
                   contact("Ann Lee", "", {"5550005", "", "5550006"})});
    makeIndex();
    reloadAndWait();

    // Namesakes follow the book, and the numbers of one contact follow their positions; 5550006
    // has 2 because an empty number precedes it. Zed is loaded first and still comes last, with
    // its numbers in order across the package border.
    std::vector<std::pair<std::string, int>> expected = {
        {"5550001", 0}, {"5550002", 1}, {"5550004", 0}, {"5550005", 0}, {"5550006", 2}, {"5550003", 0}};
    for (int i = 0; i < 45; ++i)
        expected.emplace_back("55502" + std::to_string(100 + i), i);
    std::vector<std::pair<std::string, int>> listed;
    for (size_t i = 0; i < index->count(); ++i)
        listed.emplace_back(index->objectAtIndex(i)->phoneNumber(), index->objectAtIndex(i)->identifier());
    EXPECT_EQ(listed, expected);
}

TEST_F(ContactIndexTest, ReloadSearchKeysAreThoseOfTheSortedList) {
    writeContacts({contact("Ann", "Lee", {"5550001", "5550002"}, "Acme"), contact("Bob", "", {"5550003"}),
                   contact("Ann", "Lee", {"5550004"}, "Acme"), contact("Ann", "Lee", {"5550005"}),
                   contact("", "", {"5550006"}, "Zeta Works"), contact("\u00C9mile", "", {"5550007", "5550008"})});
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {{"5550002", 1000, 10, SampleCall::kOutgoing, -1}}));
    ASSERT_TRUE(PropertyList::writeFile("/var/mobile/Library/VelqoDialer/speeddial.plist",
                                        PlistDictionary{{"2", "5550007"}}, PropertyList::Format::Xml));
    makeIndex();
    reloadAndWait();

    const std::shared_ptr<ContactSearchIndex> made = index->searchKeys();
    ASSERT_NE(made, nullptr);
    // The keys must belong to the very list that readers now see: their rows are positions in it,
    // and keys of an older list would point to the wrong entries.
    EXPECT_EQ(made->snapshot(), index->snapshot());
    const ContactSearchIndex fromList(index->snapshot());
    ASSERT_EQ(made->size(), index->count());
    ASSERT_EQ(fromList.size(), index->count());
    // Texts are compared by content and not by offset, since the two indexes may lay out their
    // shared text differently and still be equal.
    auto text = [](const ContactSearchIndex& keys, uint32_t offset, uint32_t length) {
        return std::u16string(keys.text(offset), length);
    };
    int flagged = 0;
    for (size_t row = 0; row < made->size(); ++row) {
        SCOPED_TRACE(row);
        const ContactSearchIndex::Key& a = made->key(row);
        const ContactSearchIndex::Key& b = fromList.key(row);
        EXPECT_EQ(text(*made, a.nameOffset, a.nameLength), text(fromList, b.nameOffset, b.nameLength));
        EXPECT_EQ(text(*made, a.companyOffset, a.companyLength), text(fromList, b.companyOffset, b.companyLength));
        EXPECT_EQ(a.flags, b.flags);
        flagged += (a.flags & (ContactSearchIndex::kInHistory | ContactSearchIndex::kInSpeedDial)) != 0;
    }
    // Guards the comparison of flags above, which would also hold if both sides had left them all
    // unset. The two rows are 5550002, from the call history, and 5550007, from the speed dial.
    EXPECT_EQ(flagged, 2);
}

TEST_F(ContactIndexTest, PresenceFlags) {
    writeContacts({contact("Recent", "", {"555 010 0001"}), contact("Favourite", "", {"(555) 010-0002"}),
                   contact("Speed", "", {"5550100003"}), contact("Bare", "", {"5550100004"}),
                   contact("Nothing", "", {"5550100005"})});
    // The calls, favourites and speed dial write their numbers with other punctuation than the
    // book does. The flags come out right only if both sides are trimmed before they are compared.
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {{"5550100001", 1000, 10, SampleCall::kOutgoing, -1}}));
    ASSERT_TRUE(PropertyList::writeFile(QumoAddressBookArray::kFavoritesPath,
                                        PlistArray{PlistDictionary{{"Value", "555-010-0002"}}},
                                        PropertyList::Format::Binary));
    // A speed dial value may carry more fields after the number, split off by semicolons: "555 010
    // 0003;7;0" counts as 5550100003. A value without a semicolon is the number itself.
    ASSERT_TRUE(PropertyList::writeFile("/var/mobile/Library/VelqoDialer/speeddial.plist",
                                        PlistDictionary{{"2", "555 010 0003;7;0"}, {"5", "(555) 010 0004"}},
                                        PropertyList::Format::Xml));
    makeIndex();
    reloadAndWait();

    struct Case {
        const char* number;
        bool history, favourite, speedDial;
    };
    const Case cases[] = {
        {"5550100001", true, false, false}, {"5550100002", false, true, false}, {"5550100003", false, false, true},
        {"5550100004", false, false, true}, {"5550100005", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        PersonInfo* entry = entryWithNumber(c.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->inHistory(), c.history);
        EXPECT_EQ(entry->inFavorites(), c.favourite);
        EXPECT_EQ(entry->inSpeedDial(), c.speedDial);
    }
}

TEST_F(ContactIndexTest, RecentCallsAreTheLatest25ByLastCall) {
    std::vector<SampleCall> calls;
    for (int i = 0; i < 30; ++i)
        calls.push_back({"555 010 " + std::to_string(1000 + i), 1000 + i, 5, SampleCall::kOutgoing, -1});
    // Called first of all, and again last of all: it counts by its last call.
    calls.push_back({"555 010 1000", 5000, 5, SampleCall::kIncoming, -1});
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), calls));
    {
        // The block closes the database before the index opens it. Plain SQL is used to store a
        // missing address, with a date later than that of any other call.
        SQLiteDatabase db;
        ASSERT_TRUE(db.openDevicePath(QumoAddressBookArray::kCallHistoryPath, SQLiteDatabase::OpenMode::ReadWrite));
        ASSERT_TRUE(db.execute("INSERT INTO call (address, date) VALUES (NULL, 9000)"));
    }
    makeIndex();
    const auto recent = index->getCallHistory();
    ASSERT_TRUE(recent.has_value());
    // The latest call has no address: it reads as "" and takes a row of the
    // 25 without giving a number.
    std::vector<std::string> expected{"5550101000"};
    // Of the 25 rows, one goes to the call without an address and one to the number called again
    // at 5000. The other 23 are i = 29 down to 7, which makes 24 numbers.
    for (int i = 29; expected.size() < 24; --i)
        expected.push_back("555010" + std::to_string(1000 + i));
    EXPECT_EQ(*recent, expected);
    // Each recent number starts with these digits, so the answer shows that the latest call wins
    // among several matches.
    EXPECT_EQ(index->searchCallHistoryByPrefix("55501010"), std::optional<std::string>("5550101000"));
    EXPECT_EQ(index->searchCallHistoryByPrefix("999"), std::nullopt);
}

TEST_F(ContactIndexTest, OldCallHistoryPathAndNoDatabaseCreated) {
    makeIndex();
    EXPECT_FALSE(index->getCallHistory().has_value());
    // SQLite creates a missing file when it is opened in the usual way. Asking for the history
    // must leave no empty database behind at either path.
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(QumoAddressBookArray::kCallHistoryPath));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(QumoAddressBookArray::kOldCallHistoryPath));

    // Older systems keep it under /var/wireless.
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {{"5550100", 10, 1, SampleCall::kOutgoing, -1}}));
    ASSERT_TRUE(root.write(QumoAddressBookArray::kOldCallHistoryPath, root.read(QumoAddressBookArray::kCallHistoryPath)));
    // The copy at the newer path is removed so that the older one is all there is to find. The
    // same index found nothing a moment ago, so the paths must be tried anew at each call.
    std::filesystem::remove(root.host(QumoAddressBookArray::kCallHistoryPath));
    EXPECT_EQ(index->getCallHistory(), std::optional<std::vector<std::string>>({"5550100"}));
}

TEST_F(ContactIndexTest, MalformedFavouritesAndSpeedDialValuesAreSkipped) {
    ASSERT_TRUE(PropertyList::writeFile(QumoAddressBookArray::kFavoritesPath,
                                        PlistArray{"5550100", PlistDictionary{{"Value", 42}},
                                                   PlistDictionary{{"Value", ""}}, PlistDictionary{{"Name", "x"}},
                                                   PlistDictionary{{"Value", PlistArray{"5550101"}}},
                                                   PlistDictionary{{"Value", "(555) 010-2"}}},
                                        PropertyList::Format::Binary));
    // Slots 3 and 9 give numbers. The others hold a value of the wrong type, an empty one, or
    // nothing before the first semicolon; slot 10 holds a proper number but is not among the slots
    // read. One bad value must not cost the good ones.
    ASSERT_TRUE(PropertyList::writeFile("/var/mobile/Library/VelqoDialer/speeddial.plist",
                                        PlistDictionary{{"0", 5},
                                                        {"1", PlistArray{"5550101"}},
                                                        {"2", ";3;0"},
                                                        {"3", "555 010 3;7;1"},
                                                        {"4", ""},
                                                        {"5", PlistDictionary{{"x", "5550105"}}},
                                                        {"9", "(555) 010-9"},
                                                        {"10", "5550110"}},
                                        PropertyList::Format::Xml));
    makeIndex();
    EXPECT_EQ(index->getFavorites(), std::optional<std::vector<std::string>>({"5550102"}));
    EXPECT_EQ(index->getSpeedDial(), std::optional<std::vector<std::string>>({"5550103", "5550109"}));

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Here the file as a whole cannot be used, and the answer is no list at all. That differs from
    // the case above, where bad items are left out and a list remains.
    const Case unreadable[] = {
        {"wrong type at the top", PropertyList::serialize(PlistValue("5550100"), PropertyList::Format::Xml)},
        {"garbage", "bplist00\x01\x02garbage"},
        {"empty file", ""},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(root.write(QumoAddressBookArray::kFavoritesPath, c.bytes));
        ASSERT_TRUE(root.write("/var/mobile/Library/VelqoDialer/speeddial.plist", c.bytes));
        EXPECT_FALSE(index->getFavorites().has_value());
        EXPECT_FALSE(index->getSpeedDial().has_value());
    }
    // The files are still unreadable from the last case. The contact loads all the same and just
    // lacks its flag, although its number was the valid favourite earlier on.
    writeContacts({contact("Anna", "", {"5550102"})});
    reloadAndWait();
    ASSERT_EQ(index->count(), 1u);
    EXPECT_FALSE(index->objectAtIndex(0)->inFavorites());
}

TEST_F(ContactIndexTest, ErrorOnTheReloadThreadStillReportsFinished) {
    writeContacts(numberedContacts(3));
    makeIndex();
    reloadAndWait();
    ASSERT_EQ(index->count(), 3u);

    index->failReading = true;
    reloadAndWait();
    EXPECT_EQ(owner->events, (std::vector<std::string>{"started", "finished", "started", "finished"}));
    EXPECT_FALSE(index->reloadingData());
    // The list had already been emptied when the error came, and no package followed. A book that
    // cannot be read is different: there the old entries stay.
    EXPECT_EQ(index->count(), 0u);

    // Nothing stays stuck: the next reload runs as usual.
    index->failReading = false;
    reloadAndWait();
    EXPECT_EQ(index->count(), 3u);
}

TEST_F(ContactIndexTest, UnreadableBookKeepsTheEntriesAndIsReadAgain) {
    writeContacts(numberedContacts(3));
    makeIndex();
    reloadAndWait();
    ASSERT_EQ(index->count(), 3u);

    // As while another program holds it: the file cannot be read for a
    // while, and nothing announces its return (same size, time and inode).
    const char* path = ABDatabaseSchema::kAddressBookPath;
    const std::string stored = root.read(path);
    const auto modified = std::filesystem::last_write_time(root.host(path));
    auto replaceContents = [&](const std::string& bytes) {
        // Writing over the file in place keeps its inode. The unnamed stream closes at the end of
        // this statement, so the data is on file before the next line sets the old time back; the
        // other way round, the write would change the time again.
        std::ofstream(root.host(path), std::ios::binary | std::ios::trunc) << bytes;
        std::filesystem::last_write_time(root.host(path), modified);
    };
    // The same number of bytes, but without a valid SQLite header, so the book cannot be opened as
    // a database.
    replaceContents(std::string(stored.size(), 'x'));
    const std::uint64_t generation = index->generation();
    reloadAndWait();
    EXPECT_EQ(owner->events, (std::vector<std::string>{"started", "finished", "started", "finished"}));
    EXPECT_EQ(index->count(), 3u);
    // The failed reload must leave the list untouched, and the unchanged generation tells readers
    // that they need not refresh anything.
    EXPECT_EQ(index->generation(), generation);
    EXPECT_EQ(index->packageSizes.size(), 1u);

    // Still unreadable at the first retry, readable at the second: the
    // retries come by themselves, later each time.
    const double failedAt = loop().now();
    runUntilFinished(3);
    EXPECT_DOUBLE_EQ(loop().now() - failedAt, QumoAddressBookArray::kFirstRetryDelay);
    EXPECT_EQ(index->count(), 3u);
    // The contents come back only after the third report. Reloads one to four are thus a good one,
    // a failed one, a failed retry, and the retry that succeeds.
    replaceContents(stored);
    const double secondFailureAt = loop().now();
    runUntilFinished(4);
    // The second wait is twice the first, and the exact comparison works because the manual clock
    // jumps straight to the timer.
    EXPECT_DOUBLE_EQ(loop().now() - secondFailureAt, 2 * QumoAddressBookArray::kFirstRetryDelay);
    EXPECT_EQ(index->count(), 3u);
    EXPECT_EQ(index->packageSizes.size(), 2u);
    EXPECT_NE(index->generation(), generation);
    // Nothing was announced, so the owner must not be told of a change; the recovery comes from
    // the timer alone.
    EXPECT_EQ(owner->countOf("changed"), 0);
}

TEST_F(ContactIndexTest, ChangeDuringReloadGivesExactlyOneFollowUp) {
    // 45 entries make two packages, 41 and 4, so the change made in the first callback falls in
    // the middle of the reload.
    std::vector<SampleContact> contacts = numberedContacts(45);
    writeContacts(contacts);
    makeIndex();
    index->onPackage = [&] {
        // The sizes keep adding up over both reloads, so this lets the callback act just once.
        // Without it the follow-up reload would announce changes again and never settle.
        if (index->packageSizes.size() != 1)
            return;
        contacts.push_back(contact("Newcomer", "", {"5550999"}));
        writeContacts(contacts);
        // Two announcements, a request of the owner: still one more reload.
        ABAddressBookPostExternalChange();
        ABAddressBookPostExternalChange();
        index->reloadData();
    };
    index->reloadData();
    runUntilFinished(2);
    // Gives a surplus third reload the chance to run before the counts are checked; without this
    // it could still be waiting unseen.
    loop().runUntilIdle();

    EXPECT_EQ(owner->countOf("started"), 2);
    EXPECT_EQ(owner->countOf("finished"), 2);
    // Each announcement is passed on to the owner, even though the reloads they ask for are merged
    // into one.
    EXPECT_EQ(owner->countOf("changed"), 2);
    EXPECT_EQ(owner->events.front(), "started");
    EXPECT_EQ(owner->events.back(), "finished");
    EXPECT_EQ(index->count(), 46u);
    EXPECT_NE(entryWithNumber("5550999"), nullptr);
    // The main thread's handle reads the stored data again when next used.
    EXPECT_EQ(ABAddressBookGetPersonCount(index->ab()), 46);
}

TEST_F(ContactIndexTest, ChangeWhileIdleReloadsAtOnce) {
    writeContacts(numberedContacts(2));
    makeIndex();
    reloadAndWait();
    writeContacts(numberedContacts(3));
    ABAddressBookPostExternalChange();
    runUntilFinished(2);
    // The order is part of the check: the reload has already started when the owner hears of the
    // change, so an owner that looks at the index at that moment finds it loading.
    EXPECT_EQ(owner->events, (std::vector<std::string>{"started", "finished", "started", "changed", "finished"}));
    EXPECT_EQ(index->count(), 3u);
}

TEST_F(ContactIndexTest, LargeBookArrivesInPackages) {
    ASSERT_TRUE(buildSyntheticAddressBook(root.path(), 2000));
    makeIndex();
    reloadAndWait();
    ASSERT_GE(index->packageSizes.size(), 2u);
    EXPECT_EQ(index->packageSizes.front(), 41u);
    size_t total = 0;
    for (size_t i = 0; i < index->packageSizes.size(); ++i) {
        total += index->packageSizes[i];
        // The first package has its own size and the last one holds whatever is left. How many
        // numbers the made-up people have is not fixed here, so just the packages in between are
        // checked.
        if (i > 0 && i + 1 < index->packageSizes.size()) {
            EXPECT_EQ(index->packageSizes[i], 251u);
        }
    }
    EXPECT_EQ(total, index->count());
    for (size_t i = 1; i < index->count(); ++i)
        ASSERT_LE(comparePersonsUsingSelector(*index->objectAtIndex(i - 1), *index->objectAtIndex(i)), 0);
}

TEST_F(ContactIndexTest, PersonImages) {
    SampleContact withPhoto = contact("Photo", "", {"5550100"});
    withPhoto.image = SampleDevice::photo(1);
    const auto ids = DeviceDatabases::writeAddressBook(root.path(), {withPhoto, contact("Plain", "", {"5550101"})});
    ASSERT_TRUE(ids.has_value());
    makeIndex();

    // No reload has run and the list is empty: pictures are read from the address book by record,
    // not through the entries. An unknown record gives null, just as a person without a picture
    // does.
    EXPECT_NE(index->getPersonImage((*ids)[0]), nullptr);
    EXPECT_EQ(index->getPersonImage((*ids)[1]), nullptr);
    EXPECT_EQ(index->getPersonImage(9999), nullptr);

    Ref<UIImage> image = UIImage::imageWithPixels(3, 2, std::vector<std::uint32_t>(6, 0xFF00FF00u), 1);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(index->setPersonImage(9999, image.get()));
    EXPECT_TRUE(index->setPersonImage((*ids)[1], image.get()));
    Ref<UIImage> stored = index->getPersonImage((*ids)[1]);
    ASSERT_NE(stored, nullptr);
    // The width of 3 shows that the picture read back is the one just stored. The pixel list above
    // holds 3 times 2 values, one for each pixel.
    EXPECT_EQ(stored->pixelWidth(), 3);

    // Without its images database the save fails, and says so.
    std::filesystem::remove(root.host("/var/mobile/Library/AddressBook/AddressBookImages.sqlitedb"));
    // This person has a picture already, so the failure comes from the missing database and not
    // from an unknown record, which also gives false.
    EXPECT_FALSE(index->setPersonImage((*ids)[0], image.get()));
}

TEST_F(ContactIndexTest, RegexSearches) {
    writeContacts({contact("anna", "berg", {"5550100"}), contact("", "", {"0155501"}, "Bergbau"),
                   contact("Carl", "", {"7777"})});
    makeIndex();
    reloadAndWait();
    std::vector<std::string> found;
    for (const Ref<PersonInfo>& p : index->searchPersonByRegex(icu::UnicodeString(u"BERG")))
        found.push_back(utf8(p->fullName()));
    // The pattern matches in either case and anywhere in the name. The results keep the order of
    // the list, where the capital B sorts before the small a.
    EXPECT_EQ(found, (std::vector<std::string>{"Bergbau", "anna berg"}));

    const auto prefixFirst = index->searchPersonNumberByRegexAndOrganizePrefixFirst(icu::UnicodeString(u"555"));
    ASSERT_EQ(prefixFirst.size(), 2u);
    // In the list 0155501 comes earlier, because Bergbau sorts first. It contains 555 but does not
    // begin with it, so the number that does is moved ahead.
    EXPECT_EQ(prefixFirst[0]->phoneNumber(), "5550100");
    EXPECT_EQ(prefixFirst[1]->phoneNumber(), "0155501");
    EXPECT_EQ(index->searchPersonNumberByRegex(icu::UnicodeString(u"7+"))->phoneNumber(), "7777");
    EXPECT_EQ(index->searchPersonNumberByPrefix("0155")->phoneNumber(), "0155501");
    // A pattern ICU rejects finds nothing.
    EXPECT_TRUE(index->searchPersonByRegex(icu::UnicodeString(u"[")).empty());
    EXPECT_EQ(index->searchPersonNumberByRegex(icu::UnicodeString(u"(")), nullptr);
}

TEST_F(ContactIndexTest, GoneIndexHearsNoMoreChanges) {
    writeContacts(numberedContacts(1));
    makeIndex();
    index = nullptr;
    // Posted after the index is gone: a registration left behind would now call into a freed
    // object. The owner is still alive, so a report that got through would appear in its log.
    ABAddressBookPostExternalChange();
    loop().runUntilIdle();
    EXPECT_TRUE(owner->events.empty());
}

}  // namespace

