// The dial service: the tel: link of a favourite's phone and its record in
// the dial history.

#include <gtest/gtest.h>

#include "DialerService.h"
#include "Person.h"
#include "plugin/FavouritesFixture.h"

namespace {

// The one contact has two phones, picked by position: 0 is the Mobile number, 1 the Work number.
// Both hold characters that a tel: link cannot carry as they stand.
class DialerServiceTest : public FavouritesTest {
protected:
    std::vector<int> ids;
    void SetUp() override {
        FavouritesTest::SetUp();
        ids = writeContacts({
            {"Anna", "Berg", "", {{"(030) 123-45 67", "_$!<Mobile>!$_"}, {"+49 30 #1;ext?2*", "_$!<Work>!$_"}}, {}, ""},
        });
        ASSERT_EQ(ids.size(), 1u);
    }

    // Points the store's first person at the contact, then picks the phone. Each call works on
    // that first person again, so a test has one favourite at a time.
    Ref<Person> favourite(int phoneIdentifier) {
        Ref<Person> person = DataService::getInstance()->getAllPersons()[0];
        person->initFromAddressBook(ids[0]);
        person->setPhoneIdentifier(phoneIdentifier);
        return person;
    }

    void setStealth(bool on) {
        AppSettings::getInstance()->setStealthMode(on);
    }
};

TEST_F(DialerServiceTest, LinksAreEncodedAsTheOtherTelLinks) {
    struct Case {
        const char* name;
        int phone;
        const char* url;
    } cases[] = {
        {"parentheses and hyphens go, blanks are encoded", 0, "tel:030%2012345%2067"},
        {"plus and star stay, the rest is encoded", 1, "tel:+49%2030%20%231%3Bext%3F2*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened links pile up in the app; without this the second case would find two links where
        // it expects one.
        app->clearOpenedURLs();
        EXPECT_TRUE(DialerService::getInstance()->dialToPerson(favourite(c.phone).get()));
        EXPECT_EQ(app->openedURLs(), std::vector<std::string>{c.url});
    }
}

TEST_F(DialerServiceTest, ADialIsRecordedUnlessStealthModeIsOn) {
    setStealth(true);
    EXPECT_TRUE(DialerService::getInstance()->dialToPerson(favourite(1).get()));
    // Stealth mode holds back the record only; the link is still opened.
    EXPECT_EQ(app->openedURLs().size(), 1u);
    EXPECT_EQ(historyCount(), 0);

    setStealth(false);
    // Sets the two dials 90 seconds apart, so the 10:22:00 expected below can only be the time of
    // the second one.
    loop().advance(90);
    EXPECT_TRUE(DialerService::getInstance()->dialToPerson(favourite(1).get()));
    const std::vector<Ref<DialedContact>>& history = DataService::getInstance()->getDialedContacts();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->recordId(), ids[0]);
    EXPECT_EQ(history[0]->phoneIdentifier(), 1);
    EXPECT_EQ(history[0]->desc(), "TODO");
    EXPECT_EQ(history[0]->eventTime()->utcText(), "2012-05-01 10:22:00 +0000");
}

TEST_F(DialerServiceTest, ADeletedPhoneIsNotDialled) {
    // Loaded while the phone still exists, so the person goes on naming phone 1 after the row is
    // gone.
    Ref<Person> person = favourite(1);
    {
        // The block ends the test's own handle on the book before the change is announced.
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(ABDatabaseSchema::kAddressBookPath), SQLiteDatabase::OpenMode::ReadWrite));
        ASSERT_TRUE(book.execute("DELETE FROM ABMultiValue WHERE identifier = 1"));
    }
    // The row went by plain SQL, so the change has to be announced by hand.
    announceAddressBookChange();
    EXPECT_FALSE(DialerService::getInstance()->dialToPerson(person.get()));
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(DialerServiceTest, ADeletedContactIsNotDialled) {
    Ref<Person> person = favourite(0);
    deleteContact(ids[0]);
    EXPECT_FALSE(DialerService::getInstance()->dialToPerson(person.get()));
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(DialerServiceTest, ARefusedLinkWritesNoHistory) {
    // Refuses each link, so both ways of dialling must return false and leave the history empty.
    app->setURLHandler([](const std::string&) { return false; });
    EXPECT_FALSE(DialerService::getInstance()->dialToPerson(favourite(0).get()));
    EXPECT_FALSE(DialerService::getInstance()->dialToNumber("555", true));
    EXPECT_EQ(historyCount(), 0);
    app->setURLHandler({});
    EXPECT_TRUE(DialerService::getInstance()->dialToNumber("555", true));
    // Exactly one record: the two refused dials were not written late.
    ASSERT_EQ(DataService::getInstance()->getDialedContacts().size(), 1u);
    EXPECT_EQ(DataService::getInstance()->getDialedContacts()[0]->desc(), "555");
    EXPECT_FALSE(DialerService::getInstance()->dialToNumber("5 5", false));
}

}  // namespace
