// The address-book utilities: names, phones by identifier, the snapshot's
// refresh, the numeric form and search, and the XML export.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "AddressBookUtils.h"
#include "AppSettings.h"
#include "HTMLUtils.h"
#include "foundation/Clock.h"
#include "devicebuilder/SampleDevice.h"
#include "plugin/FavouritesFixture.h"

namespace {

// Checks the address-book utilities against a stored contact database: a test writes sample
// contacts through the fixture, asks AddressBookUtils for names, phones, photos, search results or
// an export, and compares the answers. The ids that writeContacts returns tie each sample, in the
// order written, to its stored record. The snapshot and its search cache are state shared between
// calls, so the order matters: the snapshot is filled first, then the book or the clock changes,
// then the look-up is repeated. ExportLog takes the export's callbacks and keeps them in order.
// The last test needs no book and checks HTML escaping.
SampleValue mobile(const char* number) { return {number, "_$!<Mobile>!$_"}; }

class AddressBookUtilsTest : public FavouritesTest {};

// Each UTF-16 unit gives one character, so positions in the numeric form match those in the name.
// Letters become their key's digit, a space becomes 0 and whatever has no key becomes a blank:
// "Anna Berg" is 2662, 0, 2374, and "R2-D2" is 7, two blanks, 3, a blank.
TEST_F(AddressBookUtilsTest, NumericForm) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::string numeric;
    } cases[] = {
        {"none", std::nullopt, ""},
        {"empty", "", ""},
        {"one name", "Anna", "2662"},
        {"two names", "Anna Berg", "266202374"},
        {"digits become blanks", "R2-D2", "7  3 "},
        {"Hebrew", "שלום", "7524"},
        {"Russian capital has no digit", "Иван", " 225"},
        {"accents and ё", "Éva ёж", " 820 3"},
        {"emoji takes two units", "A😀b", "2  2"},
        {"every Latin key", "adgjmptw", "23456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddressBookUtils::toNumericRepresentation(c.text), c.numeric);
        // Asked again, the remembered text is the same.
        EXPECT_EQ(AddressBookUtils::toNumericRepresentation(c.text), c.numeric);
    }
}

// The two names are joined by a comma only when both are there. Order 1 puts the last name first,
// while 0 and 2 both start with the first name. A contact with just a company has an empty name,
// not the company's.
TEST_F(AddressBookUtilsTest, DisplayNames) {
    const std::vector<int> ids = writeContacts({
        {"Anna", "", "", {}, {}, ""},
        {"", "Berg", "", {}, {}, ""},
        {"", "", "Acme", {}, {}, ""},
        {"Anna", "Berg", "Acme", {}, {}, ""},
    });
    struct Case {
        const char* name;
        int contact;
        int order;
        std::string shown;
    } cases[] = {
        {"first name alone", 0, 0, "Anna"},   {"last name alone", 1, 1, "Berg"},
        {"company is not a name", 2, 0, ""},  {"first, last", 3, 0, "Anna, Berg"},
        {"last, first", 3, 1, "Berg, Anna"},  {"other orders keep first first", 3, 2, "Anna, Berg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting lives in a shared object and decides how the next name is put together, so
        // each case sets its own order before asking.
        AppSettings::getInstance()->setNameDisplayOrder(c.order);
        EXPECT_EQ(AddressBookUtils::getPersonDisplayNameByRecordId(ids[c.contact]), c.shown);
    }
    // An id past the last record written belongs to no contact. Its name is the "Add favorite"
    // text, which tells it apart from a stored contact without names, whose name is empty.
    EXPECT_EQ(AddressBookUtils::getPersonDisplayNameByRecordId(ids.back() + 10), "Add favorite");
    EXPECT_FALSE(AddressBookUtils::isRecordIdValid(ids.back() + 10));
    EXPECT_TRUE(AddressBookUtils::isRecordIdValid(ids[0]));
}

// Identifiers count from 0 within each contact, in the order the phones were written. They stay
// with their phone when another one is deleted, while positions move up.
TEST_F(AddressBookUtilsTest, PhonesAreFoundByTheirIdentifierNotTheirPosition) {
    const std::vector<int> ids = writeContacts({
        {"Anna", "Berg", "", {mobile("555-0101"), {"555-0102", "_$!<Work>!$_"}, {"555-0103", "boat"}}, {}, ""},
        {"Ben", "", "", {mobile("555-0201")}, {}, ""},
    });
    // The first phone is deleted: identifiers 1 and 2 now stand at 0 and 1.
    {
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(ABDatabaseSchema::kAddressBookPath), SQLiteDatabase::OpenMode::ReadWrite));
        // The record_id condition matters: Ben has a phone with identifier 0 too, and the
        // single-phone check below still needs it.
        ASSERT_TRUE(book.execute("DELETE FROM ABMultiValue WHERE property = 3 AND identifier = 0 AND record_id = " +
                                 std::to_string(ids[0])));
    }
    // Identifier 1 is now at position 0. Taken as a position, it would give "555-0103" instead.
    EXPECT_EQ(AddressBookUtils::getPhoneValueForPhonePropertyByID(ids[0], 1), "555-0102");
    // The stored form "_$!<Work>!$_" comes back as readable text, while a custom label such as
    // "boat" comes back as written.
    EXPECT_EQ(AddressBookUtils::getPhoneLabelForPhonePropertyByID(ids[0], 1), "work");
    EXPECT_EQ(AddressBookUtils::getPhoneValueForPhonePropertyByID(ids[0], 2), "555-0103");
    EXPECT_EQ(AddressBookUtils::getPhoneLabelForPhonePropertyByID(ids[0], 2), "boat");
    // The deleted identifier gives no value, although position 0 is filled again by another phone.
    EXPECT_EQ(AddressBookUtils::getPhoneValueForPhonePropertyByID(ids[0], 0), std::nullopt);
    EXPECT_EQ(AddressBookUtils::getPersonMainPhoneLabel(AddressBookUtils::getRecordRefByRecordId(ids[0])),
              std::nullopt);
    EXPECT_EQ(AddressBookUtils::getCountOfPhoneTypesForRecordId(ids[0]), 2);
    // A single phone's identifier is given only when the contact has exactly one. Anna still has
    // two, so the answer is -1; Ben's one phone has identifier 0, which is a valid answer and must
    // not be taken for none.
    EXPECT_EQ(AddressBookUtils::getPersonSinglePhoneIdentifier(AddressBookUtils::getRecordRefByRecordId(ids[0])), -1);
    EXPECT_EQ(AddressBookUtils::getPersonSinglePhoneIdentifier(AddressBookUtils::getRecordRefByRecordId(ids[1])), 0);
    EXPECT_EQ(AddressBookUtils::getPersonSinglePhoneIdentifier(nullptr), -1);
    EXPECT_EQ(AddressBookUtils::getPhoneValueForPhonePropertyByID(ids[1] + 5, 0), std::nullopt);
}

TEST_F(AddressBookUtilsTest, PhotosByRecord) {
    const std::vector<int> ids = writeContacts({
        {"Anna", "", "", {}, {}, SampleDevice::photo(3)},
        {"Ben", "", "", {}, {}, ""},
    });
    Ref<UIImage> photo = AddressBookUtils::getPersonImageByRecordId(ids[0]);
    ASSERT_TRUE(photo);
    // Compares decoded pixels, with the same sample picture decoded directly as the expected side.
    EXPECT_EQ(photo->pixels(), UIImage::imageWithData(SampleDevice::photo(3))->pixels());
    EXPECT_TRUE(AddressBookUtils::personHasABImage(AddressBookUtils::getRecordRefByRecordId(ids[0])));
    // Without a picture the image is null, and the yes-or-no question has to agree with that.
    EXPECT_EQ(AddressBookUtils::getPersonImageByRecordId(ids[1]), nullptr);
    EXPECT_FALSE(AddressBookUtils::personHasABImage(AddressBookUtils::getRecordRefByRecordId(ids[1])));
}

TEST_F(AddressBookUtilsTest, TheSnapshotFollowsTheStoredBook) {
    std::vector<int> ids = writeContacts({{"Anna", "", "", {mobile("555-0101")}, {}, ""}});
    // Makes the snapshot while Anna is alone in the book. Without this call there would be no
    // outdated snapshot for the next steps to refresh.
    ASSERT_EQ(AddressBookUtils::getAllPersons().size(), 1u);
    // A contact added after the snapshot was made is found on the miss.
    ids = writeContacts({{"Anna", "", "", {mobile("555-0101")}, {}, ""}, {"Ben", "", "", {mobile("555-0201")}, {}, ""}});
    // The id is missing from the snapshot, so this question itself makes the book be read again.
    // The name and the count after it are answered from the newer state.
    EXPECT_TRUE(AddressBookUtils::isRecordIdValid(ids[1]));
    EXPECT_EQ(AddressBookUtils::getPersonDisplayNameByRecordId(ids[1]), "Ben");
    EXPECT_EQ(AddressBookUtils::getAllPersons().size(), 2u);
    // A deleted one is gone once the book announces the change.
    deleteContact(ids[0]);
    EXPECT_FALSE(AddressBookUtils::isRecordIdValid(ids[0]));
    EXPECT_EQ(AddressBookUtils::getPhoneValueForPhonePropertyByID(ids[0], 0), std::nullopt);
    EXPECT_EQ(AddressBookUtils::getAllPersons().size(), 1u);
}

// The limit runs from the last real read, not from the last miss. That keeps repeated questions
// about an unknown id from reading the whole book each time.
TEST_F(AddressBookUtilsTest, AMissReadsTheBookAgainAtMostOnceASecond) {
    std::vector<SampleContact> contacts = {{"Anna", "", "", {mobile("555-0101")}, {}, ""}};
    (void)writeContacts(contacts);
    ASSERT_EQ(AddressBookUtils::getAllPersons().size(), 1u);
    // The clock moves without the loop running, so the book's own watch of
    // its file announces nothing: only a miss reads it again.
    auto setClock = [&](double seconds) { static_cast<ManualClock&>(loop().clock()).set(seconds); };
    struct Step {
        const char* name;
        const char* added;  // a contact stored before the look-up; null for none
        double at;          // the clock at the look-up
        bool found;
    };
    // The book is read at 10. At 10.5 only half a second has passed, so Cleo stays unknown. At 11
    // a full second has passed, which is enough, and the miss at 10.5 has not restarted the wait.
    // The read at 11 starts the next second, which ends at 12.
    const Step steps[] = {
        {"the first miss reads the book again", "Ben", 10, true},
        {"another within the second does not", "Cleo", 10.5, false},
        {"the same contact a second after that read", nullptr, 11, true},
        {"and again a second later", "Dan", 12, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.added)
            contacts.push_back({step.added, "", "", {mobile("555-0199")}, {}, ""});
        // The whole list is written again at each step, so the last id is that of the newest
        // contact. In the step that adds none it is still Cleo's.
        const std::vector<int> ids = writeContacts(contacts);
        setClock(step.at);
        EXPECT_EQ(AddressBookUtils::isRecordIdValid(ids.back()), step.found);
    }
    EXPECT_EQ(AddressBookUtils::getAllPersons().size(), contacts.size());
}

// Fields are numbered 1 for the first name, 2 for the last name and 3 for the organization. A
// contact gives one result for each phone, all for the same field, and none when it has no phone.
TEST_F(AddressBookUtilsTest, SearchOrdersPrefixMatchesFirstThenByField) {
    const std::vector<int> ids = writeContacts({
        {"Xander", "Yates", "Mr Dandy", {mobile("1")}, {}, ""},   // organization, inner
        {"Zed", "Danes", "", {mobile("2")}, {}, ""},              // last name, prefix
        {"Dan", "Dana", "", {mobile("3")}, {}, ""},               // first and last: found once, by first
        {"Ward", "", "Dana Co", {mobile("4"), mobile("5")}, {}, ""},  // organization, prefix, two phones
        {"Dana", "", "", {}, {}, ""},                             // no phones: nothing
    });
    // False means the text is turned into digits first, so "Dan" searches for 326 and the names
    // are compared in their numeric form.
    const auto results = AddressBookUtils::personsContaining("Dan", false);
    std::vector<std::pair<int, int>> found;  // record, field
    for (const auto& r : results)
        found.emplace_back(ABRecordGetRecordID(r->recordRef()), r->resultIdentifier());
    // Matches at the start of a field come first, ordered 1, 2, 3. Xander's match lies inside "Mr
    // Dandy", so it comes last although he was written first.
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{
                         {ids[2], 1}, {ids[1], 2}, {ids[3], 3}, {ids[3], 3}, {ids[0], 3}}));
    // The range is the place of the match within the field: "Dan" starts at 0 in "Dan", and at 3
    // in "Mr Dandy", after "Mr ".
    EXPECT_EQ(results[0]->range(), (NSRange{0, 3}));
    EXPECT_EQ(results.back()->range(), (NSRange{3, 3}));
    // Ward's two results differ in the phone they stand for, identifiers 0 and 1.
    EXPECT_EQ(results[2]->phoneTypeIdentifier(), 0);
    EXPECT_EQ(results[3]->phoneTypeIdentifier(), 1);
    EXPECT_EQ(results.back()->getStringContainingResult(), "Mr Dandy");
    EXPECT_EQ(results.back()->getPhoneNumber(), "1");
    EXPECT_EQ(results[0]->getDisplayName(), "Dan, Dana");
    EXPECT_TRUE(AddressBookUtils::personsContaining("", false).empty());
}

TEST_F(AddressBookUtilsTest, SearchStopsAtFiftyResultsTakingTheLastContactWhole) {
    std::vector<SampleContact> contacts(49, SampleContact{"Al", "", "", {mobile("1")}, {}, ""});
    contacts.push_back({"Alma", "", "", {mobile("2"), mobile("3"), mobile("4")}, {}, ""});
    contacts.push_back({"Alf", "", "", {mobile("5")}, {}, ""});
    (void)writeContacts(contacts);
    // The 49 contacts named "Al" give 49 results, still below fifty, so Alma is taken with all
    // three phones, which makes 52. Alf would match 25 as well but comes after the limit is
    // reached.
    EXPECT_EQ(AddressBookUtils::personsContaining("25", true).size(), 52u);
}

TEST_F(AddressBookUtilsTest, TheSearchCacheIsKeyedByTheNumericTextAndKeptSmall) {
    (void)writeContacts({{"Anna", "", "", {mobile("1")}, {}, ""}});
    // The snapshot's warm-up caches "2" to "8".
    (void)AddressBookUtils::getAllPersons();
    EXPECT_EQ(AddressBookUtils::cachedSearchCount(), 7u);
    const auto byDigits = AddressBookUtils::personsContaining("2662", true);
    ASSERT_EQ(byDigits.size(), 1u);
    // The name's digits are the same search: the same results.
    const auto byName = AddressBookUtils::personsContaining("Anna", false);
    ASSERT_EQ(byName.size(), 1u);
    // Comparing the pointers shows that the second search returned the stored results; a new
    // search would have made new objects.
    EXPECT_EQ(byName[0].get(), byDigits[0].get());
    // A digit typed as text is no letter: it searches blanks, not "2".
    EXPECT_TRUE(AddressBookUtils::personsContaining("2", false).empty());
    EXPECT_EQ(AddressBookUtils::personsContaining("2", true).size(), 1u);

    // Each number gives a text not searched before. The loop goes by the cache's size, so it does
    // not depend on how many entries the searches above have left.
    for (int n = 0; AddressBookUtils::cachedSearchCount() <= 50; ++n)
        (void)AddressBookUtils::personsContaining("9" + std::to_string(n), true);
    EXPECT_EQ(AddressBookUtils::cachedSearchCount(), 51u);
    const auto again = AddressBookUtils::personsContaining("2662", true);
    // With 51 entries the cache is over its limit, so this search empties it first and then stores
    // its own result, leaving one. That happens even though "2662" was searched before.
    EXPECT_EQ(AddressBookUtils::cachedSearchCount(), 1u);
    ASSERT_EQ(again.size(), 1u);
    // The first results are still held by byDigits, so their address cannot have been reused and a
    // different pointer means a new object.
    EXPECT_NE(again[0].get(), byDigits[0].get());
}

TEST_F(AddressBookUtilsTest, DisposingDropsTheSnapshotAndItsSearches) {
    (void)writeContacts({{"Anna", "", "", {mobile("1")}, {}, ""}});
    (void)AddressBookUtils::getAllPersons();
    // Shows that a snapshot was there to drop; otherwise the checks after disposing would prove
    // nothing.
    ASSERT_TRUE(AddressBookUtils::snapshotAddressBook());
    AddressBookUtils::disposeAddressBook();
    EXPECT_FALSE(AddressBookUtils::snapshotAddressBook());
    EXPECT_EQ(AddressBookUtils::cachedSearchCount(), 0u);
}

// Keeps the order of the callbacks, the reported fractions and the final document. The start event
// also records whether the context arrived: "start" when it is the log itself, "start?" for any
// other value.
class ExportLog : public AddressBookExportReceiver {
public:
    std::vector<std::string> events;
    std::vector<double> fractions;
    std::string document;
    bool success = false;
    bool throwOnProgress = false;

    void didStartExport(void* context) override { events.push_back(context == this ? "start" : "start?"); }
    void didProgressTo(void*, double fraction) override {
        // The fraction is stored before the throw, so the log shows how far a failing export came.
        fractions.push_back(fraction);
        if (throwOnProgress)
            throw std::runtime_error("disk full");
    }
    void handleException(void*, const std::exception& e) override { events.push_back(std::string("error ") + e.what()); }
    void didFinishExport(void*, const std::string& result, bool isSuccess) override {
        events.push_back("finish");
        document = result;
        success = isSuccess;
    }
};

TEST_F(AddressBookUtilsTest, TheExportReadsBackAsTheAddressBook) {
    (void)writeContacts({
        {"Anna & \"Co\"", "O'Berg <x>", "", {mobile("555-0101"), mobile("555-0102"), {"555-0103", ""}}, {}, ""},
        {"Ben", "", "", {}, {}, ""},
    });
    ExportLog log;
    AddressBookUtils::exportAddressBook(&log, &log);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(log.success);
    // Progress is the person's index divided by the count, here 0/2 and 1/2. A fraction of 1 is
    // not reported; the finish callback marks the end.
    EXPECT_EQ(log.fractions, (std::vector<double>{0, 0.5}));

    pugi::xml_document xml;
    // Reading the document with an XML parser shows that the quotes, ampersands and angle brackets
    // in the names were escaped so that they come back unchanged.
    ASSERT_TRUE(xml.load_string(log.document.c_str())) << log.document;
    pugi::xml_node root = xml.child("AddressBookExport");
    EXPECT_STREQ(root.attribute("date").value(), "2012-05-01 10:20:30 +0000");
    EXPECT_EQ(root.attribute("recordCount").as_int(), 2);
    std::vector<std::string> people;
    for (pugi::xml_node person : root.children("Person")) {
        std::string line = std::string(person.attribute("fname").value()) + "|" + person.attribute("lname").value();
        // Where a person has no phones the loop runs zero times, since pugixml gives an empty node
        // for a missing child. Ben's line therefore ends after the bar, as "Ben|".
        for (pugi::xml_node phone : person.child("Phones").children("Phone"))
            line += std::string("|") + phone.attribute("Label").value() + "=" + phone.attribute("Number").value();
        people.push_back(line);
    }
    // Every phone, two alike labelled ones included.
    EXPECT_EQ(people, (std::vector<std::string>{
                          "Anna & \"Co\"|O'Berg <x>|mobile=555-0101|mobile=555-0102|=555-0103", "Ben|"}));
}

TEST_F(AddressBookUtilsTest, AFailedExportStillFinishes) {
    (void)writeContacts({{"Anna", "", "", {}, {}, ""}});
    ExportLog log;
    log.throwOnProgress = true;
    AddressBookUtils::exportAddressBook(&log, nullptr);
    // The null context is passed on as it is, hence "start?". The exception thrown in the progress
    // callback does not leave the export: it goes to handleException, and the finish callback
    // still follows.
    EXPECT_EQ(log.events, (std::vector<std::string>{"start?", "error disk full", "finish"}));
    EXPECT_FALSE(log.success);
    // The receiver gets a document even after the failure, beginning with the XML declaration.
    EXPECT_EQ(log.document.rfind("<?xml", 0), 0u);
}

// The ampersand is encoded without touching the entities made for other characters: "<" gives
// "&lt;", not "&amp;lt;". Input that already holds "&amp;" is taken as plain text and becomes
// "&amp;amp;". makeHTMLSafe drops quotes instead of encoding them.
TEST(HTMLUtilsTest, EncodesEachEntityOnce) {
    EXPECT_EQ(HTMLUtils::htmlEncode("a&b \"c\" 'd' <e> &amp;"),
              "a&amp;b &quot;c&quot; &#39;d&#39; &lt;e&gt; &amp;amp;");
    EXPECT_EQ(HTMLUtils::makeHTMLSafe("it's \"x\""), "its x");
}

}  // namespace
