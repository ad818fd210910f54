// The search view as the Phone app runs it: the preferences file, paths and
// bundles, the activity indicator, the contact card, the speed-dial callouts
// and their clear sheet, the sent-message sound, and teardown.

#include <stdexcept>

#include "JBVelqoDialerWrapper.h"
#include "PersonInfo.h"
#include "PhoneAppFixture.h"
#include "QumoAddressBookArray.h"
#include "UICalloutViewEx.h"
#include "VelqoTheme.h"
#include "addressbook/ABPerson.h"
#include "audiotoolbox/SystemSoundFiles.h"
#include "platform/TestPng.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"

namespace {

// A device path: PropertyList and root.write() take it as it stands, while std::filesystem calls
// need root.host() around it.
constexpr const char* kPreferencesPath = "/var/mobile/Library/Preferences/com.velqo.dialer.plist";
// Callout anchors are measured from this height: key 1 is expected at y = 100 and key 4, one row
// down on a 480-point screen, at 100 + 69 = 169.
constexpr CGFloat kDisplayHeight = 100;

// Holds the search view and the dialer view it lies on. Callouts become subviews of the dialer,
// not of the search view, so the helpers look for them there and can still count them after the
// search view is gone.
class WrapperTest : public PhoneAppTest {
protected:
    Ref<UIView> dialer = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    // Null until create() runs. The dialer holds the view as well, so a test that wants it
    // destroyed must call removeFromSuperview() before it clears this reference.
    Ref<JBVelqoDialerWrapper> view;

    // The view goes first, then the dialer, and both before the base fixture takes down what they
    // run on. The null check serves tests that have already dropped the view themselves.
    void TearDown() override {
        if (view)
            view->removeFromSuperview();
        view = nullptr;
        dialer = nullptr;
        PhoneAppTest::TearDown();
    }

    // Made as the Phone app makes it, on the dialer view, with its index loaded.
    JBVelqoDialerWrapper* create() {
        view = make<JBVelqoDialerWrapper>();
        EXPECT_TRUE(view->initWithFrame(CGRectMake(0, 0, 320, kDisplayHeight)));
        dialer->addSubview(view);
        // Ends at once when there is no index, otherwise when its load is done. A press made
        // during a load arms no callout, so tests that started earlier would see nothing.
        loop().runUntil([&] { return !view->peopleArray || !view->peopleArray->reloadingData(); });
        return view.get();
    }

    // Timers that fall due within the given seconds fire before the key is lifted: 0.1 reaches
    // none, 0.25 shows the callout, and 0.85 also dials the number.
    void hold(const std::string& key, double seconds) {
        (void)view->phonePadKeyDown(key);
        loop().advance(seconds);
        (void)view->phonePadKeyUp(key);
    }

    // The callouts on the dialer view, oldest first.
    std::vector<UICalloutViewEx*> callouts() const {
        // The pointers are borrowed from the dialer's subviews. They are good until the callout is
        // taken away, so fetch them again after the loop has run past a callout's lifetime.
        std::vector<UICalloutViewEx*> found;
        for (const Ref<UIView>& sub : dialer->subviews())
            if (auto* callout = dynamic_cast<UICalloutViewEx*>(sub.get()))
                found.push_back(callout);
        return found;
    }

    // The callout a key held for a quarter second shows; null when none.
    UICalloutViewEx* calloutFor(const std::string& key) {
        // A new callout is recognised by the count going up. If the key's callout is already
        // showing, or an older one runs out during the hold, the result is null, so call
        // clearCallouts() between cases.
        size_t before = callouts().size();
        hold(key, 0.25);
        std::vector<UICalloutViewEx*> now = callouts();
        return now.size() > before ? now.back() : nullptr;
    }

    // Lets every callout's time run out.
    void clearCallouts() { loop().advance(JBVelqoDialerWrapper::kCalloutLifetime + 0.1); }

    // Gives an empty dictionary for a missing file, an unreadable one and one whose root is not a
    // dictionary. An empty result therefore does not show that the file is absent.
    static PlistDictionary preferences() {
        std::optional<PlistValue> root = PropertyList::readFile(kPreferencesPath);
        return root && root->dictionary() ? *root->dictionary() : PlistDictionary();
    }
};

}  // namespace

// --- Paths, frames, colours and bundles -----------------------------------

TEST_F(WrapperTest, TheContactIndexUsesThePhoneAppsAddressBook) {
    create();
    ASSERT_TRUE(view->peopleArray);
    ASSERT_TRUE(app->book);
    // Compares the handles themselves: the index must share the application's address book, not
    // open an equal one of its own.
    EXPECT_EQ(view->peopleArray->ab().get(), app->book.get());
    // A new handle is the application's again.
    view->peopleArray->createAddressBook();
    EXPECT_EQ(view->peopleArray->ab().get(), app->book.get());
}

TEST_F(WrapperTest, PathsAreTheDevicesLibraryFolder) {
    create();
    EXPECT_EQ(view->getLibrarySettingsPath(), "/var/mobile/Library/VelqoDialer");
    EXPECT_EQ(view->getPadsPath(), "/var/mobile/Library/VelqoDialer/pads/");
    EXPECT_EQ(view->getSpeedDialPlistPath(), "/var/mobile/Library/VelqoDialer/speeddial.plist");
    EXPECT_EQ(VelqoTheme::sharedInstance()->imagesPath(), "/var/mobile/Library/VelqoDialer");
}

TEST_F(WrapperTest, TheApplicationFrameDependsOnTheSystem) {
    create();
    struct Case {
        const char* version;
        CGRect screen;
        CGRect frame;
    };
    const Case cases[] = {
        {"3.1.3", CGRectMake(0, 0, 320, 480), CGRectMake(0, 20, 320, 460)},
        {"4.2", CGRectMake(0, 0, 320, 480), CGRectMake(0, 0, 320, 480)},
        {"6.1", CGRectMake(0, 0, 320, 568), CGRectMake(0, 0, 320, 568)},
    };
    // The view is not made again between cases, so the frame has to be worked out from the current
    // system version and screen at each call. On 3.1.3 the top 20 points are left out, 480 - 20 =
    // 460; the later systems get the whole screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        UIDevice::currentDevice()->setSystemVersion(c.version);
        UIScreen::setMainScreen(make<UIScreen>(c.screen, 2));
        EXPECT_EQ(view->getApplicationFrame(), c.frame);
    }
}

TEST_F(WrapperTest, SearchModeColoursAreTheThemes) {
    create();
    EXPECT_EQ(*view->getActivityOnColor(), *defaultTheme()->color(13));
    EXPECT_EQ(*view->getActivityOffColor(), *defaultTheme()->color(14));
    // Without this check the two above would also pass if the theme gave one colour for both
    // states.
    EXPECT_NE(*view->getActivityOnColor(), *view->getActivityOffColor());
}

TEST_F(WrapperTest, BundlesAreLookedUpUntilFoundAndThenKept) {
    create();
    // Neither bundle exists yet, so lookups give null and texts come back as their own keys. This
    // failure must not be remembered, or the files written below would not be found.
    EXPECT_EQ(view->getMainBundle(), nullptr);
    EXPECT_EQ(view->localizeString("Cancel"), "Cancel");
    EXPECT_EQ(view->getDialerBundle(), nullptr);
    EXPECT_EQ(view->dialerLocalizeString("Mobile"), "Mobile");

    ASSERT_TRUE(root.write("/Applications/VelqoDialer.app/English.lproj/Localizable.strings",
                           "\"Cancel\" = \"Abbrechen\";\n"));
    ASSERT_TRUE(root.write("/System/Library/Frameworks/AddressBook.framework/English.lproj/Localized.strings",
                           "\"Mobile\" = \"Handy\";\n"));
    Ref<NSBundle> settings = view->getMainBundle();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->bundlePath(), "/Applications/VelqoDialer.app");
    EXPECT_EQ(view->localizeString("Cancel"), "Abbrechen");
    EXPECT_EQ(view->dialerLocalizeString("Mobile"), "Handy");
    // The bundle is found by now but has no entry for this key, so the key itself is still the
    // answer.
    EXPECT_EQ(view->dialerLocalizeString("Home"), "Home");

    // With the folder gone, a fresh lookup could not succeed; getting the same bundle back shows
    // that the first one found is kept.
    std::filesystem::remove_all(root.host("/Applications/VelqoDialer.app"));
    EXPECT_EQ(view->getMainBundle(), settings);
}

// --- Preferences file -----------------------------------------------------

TEST_F(WrapperTest, WithoutAPreferencesFileASaveCreatesOneWithThatKeyOnly) {
    create();
    // The first construction notes the language.
    EXPECT_EQ(preferences(), (PlistDictionary{{"LastLanguage", PlistValue("English")}}));
    // Removed while the view is alive, so a copy of the settings held in memory would show up in
    // the next save.
    ASSERT_TRUE(std::filesystem::remove(root.host(kPreferencesPath)));
    EXPECT_TRUE(view->getMainSettingsDictionary().empty());
    view->saveSettingsValue("YES", "ActivateBubbleShown");
    // LastLanguage does not come back: a save starts from what the file holds at that moment, here
    // nothing, and adds its own key.
    EXPECT_EQ(preferences(), (PlistDictionary{{"ActivateBubbleShown", PlistValue("YES")}}));
}

TEST_F(WrapperTest, ASaveKeepsEveryOtherKeyWithItsType) {
    // One value of each kind the save has to carry through. LastLanguage already holds what the
    // construction would note, so the file should differ from this by the saved key alone.
    const PlistDictionary stored{
        {"SubPadCount", PlistValue(int64_t{3})},
        {"SubPad1", PlistValue("he")},
        {"ShakeToSearch", PlistValue("YES")},
        {"Flag", PlistValue(true)},
        {"Ratio", PlistValue(1.5)},
        {"Nested", PlistValue(PlistDictionary{{"a", PlistValue(int64_t{1})}})},
        {"LastLanguage", PlistValue("English")},
    };
    ASSERT_TRUE(PropertyList::writeFile(kPreferencesPath, PlistValue(stored), PropertyList::Format::Binary));
    create();
    view->saveSettingsValue("NO", "ShakeToSearch");
    PlistDictionary expected = stored;
    expected["ShakeToSearch"] = PlistValue("NO");
    EXPECT_EQ(preferences(), expected);
    // The count must still be an integer after the save has read and written the whole file, not
    // text or a real.
    EXPECT_EQ(preferences()["SubPadCount"].type(), PlistValue::Type::Integer);

    // Read anew at every call, and a nil value removes the key.
    EXPECT_EQ(view->getMainSettingsDictionary(), expected);
    view->saveSettingsValue(nullptr, "Flag");
    expected.erase("Flag");
    EXPECT_EQ(view->getMainSettingsDictionary(), expected);
}

TEST_F(WrapperTest, TheSettingsAreReadFromThePreferencesFile) {
    // Written before create(), because the fields are checked straight after it with no further
    // call to load them. The values are the texts NO, not booleans.
    ASSERT_TRUE(PropertyList::writeFile(
        kPreferencesPath,
        PlistValue(PlistDictionary{{"ShakeToSearch", PlistValue("NO")}, {"EnableSpeedDial", PlistValue("NO")}}),
        PropertyList::Format::Binary));
    create();
    EXPECT_FALSE(view->shakeToSearch);
    EXPECT_FALSE(view->enableSpeedDial);
}

TEST_F(WrapperTest, APreferencesFileThatCannotBeReadIsKeptBesideTheNewOne) {
    const std::string aside = std::string(kPreferencesPath) + ".unreadable";
    // Two ways to be unusable: bytes that are no property list, and a well-formed list whose root
    // is an array. Settings need a dictionary at the root, so both are treated alike.
    const char* contents[] = {"garbage, not a property list",
                              "<plist version=\"1.0\"><array><string>x</string></array></plist>"};
    for (const char* bytes : contents) {
        SCOPED_TRACE(bytes);
        // Clears the copy set aside by the previous case, so that the copy found below is this
        // case's own.
        std::filesystem::remove(root.host(aside));
        ASSERT_TRUE(root.write(kPreferencesPath, bytes));
        // The construction reads no language and notes it: the file is set
        // aside and the new one holds that key.
        create();
        EXPECT_EQ(root.read(aside), bytes);
        EXPECT_EQ(preferences(), (PlistDictionary{{"LastLanguage", PlistValue("English")}}));
        // The file is readable again by now, so this save adds its key to it and must leave the
        // copy set aside earlier untouched.
        view->saveSettingsValue("YES", "ActivateBubbleShown");
        EXPECT_EQ(preferences(), (PlistDictionary{{"LastLanguage", PlistValue("English")},
                                                  {"ActivateBubbleShown", PlistValue("YES")}}));
        EXPECT_EQ(root.read(aside), bytes);
        // Removing a key such a file cannot show leaves it as it is.
        ASSERT_TRUE(root.write(kPreferencesPath, bytes));
        // There is no key to remove in a file that yields none, so nothing is written. Were the
        // file replaced here, its contents would be lost for a removal that changes nothing.
        view->saveSettingsValue(nullptr, "LastLanguage");
        EXPECT_EQ(root.read(kPreferencesPath), bytes);
        // A second copy under a numbered name would mean the removal had moved the file aside
        // after all.
        EXPECT_FALSE(std::filesystem::exists(root.host(std::string(kPreferencesPath) + ".1.unreadable")));
        // Otherwise the dialer would still hold this view when create() adds the next one, and two
        // views would work on the same file.
        view->removeFromSuperview();
        view = nullptr;
    }
}

// --- The activity indicator -----------------------------------------------

namespace {

// Notes whether the indicator shows while the search reports, and can fail there.
class IndicatorProbe : public Object, public UIVelqoDialerViewDelegate {
public:
    // Gets one entry for each report, so its length counts the reports and its values tell whether
    // the indicator was showing at the time.
    std::vector<bool> seen;
    bool fail = false;
    bool respondsToSearchFinished() const override { return true; }
    void searchFinished(unsigned) override {
        // Noted before the throw, so a failing search leaves its entry too.
        seen.push_back(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
        if (fail)
            throw std::runtime_error("search failed");
    }
};

}  // namespace

TEST_F(WrapperTest, TheActivityIndicatorIsHiddenOnEveryWayOutOfASearch) {
    create();
    Ref<IndicatorProbe> probe = make<IndicatorProbe>();
    // The view's reference to its delegate is weak; the local variable above keeps the probe alive
    // for the whole test.
    view->delegate = WeakProtocol<UIVelqoDialerViewDelegate>(probe.get());
    view->isOn = true;
    struct Case {
        const char16_t* text;
        bool fail;
        bool reported;  // the search got as far as reporting no matches
    };
    // Expected in turn: no report for the empty text; one report with the indicator showing for
    // QQQ; the same for the failing case, where the error also reaches the caller.
    const Case cases[] = {
        {u"", false, false},  // too short: ends early
        {u"QQQ", false, true},
        {u"QQQ", true, true},  // an error in the search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fail ? "failing " : "") + std::to_string(c.reported));
        probe->seen.clear();
        probe->fail = c.fail;
        view->searchText = icu::UnicodeString(c.text);
        if (c.fail)
            EXPECT_THROW(view->performSearchInAddressBook(false), std::runtime_error);
        else
            view->performSearchInAddressBook(false);
        EXPECT_EQ(probe->seen, c.reported ? std::vector<bool>{true} : std::vector<bool>{});
        // Checked after the throw as well, so the indicator has to be hidden while the error
        // passes through the search, not just at its normal end.
        EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
    }
}

// --- Contact card ---------------------------------------------------------

namespace {

// Two contacts with one number each. They are written before create(), which waits for the index
// to load, so the index already knows them when a test begins.
class CardTest : public WrapperTest {
protected:
    int anna = 0;
    int bert = 0;

    void SetUp() override {
        WrapperTest::SetUp();
        std::vector<int> ids = writeContacts({
            {"Anna", "Berg", "", {{"5550100", "_$!<Mobile>!$_"}}, {}, ""},
            {"Bert", "Kahn", "", {{"5550200", "_$!<Mobile>!$_"}}, {}, ""},
        });
        // Stops here if a contact was not written, before the indexing below reads past the end.
        // The IDs come in the order of the contacts above.
        ASSERT_EQ(ids.size(), 2u);
        anna = ids[0];
        bert = ids[1];
        create();
    }

    // Just the record ID is set. The card therefore has to fetch name and numbers from the address
    // book by that ID, which is how a deleted contact gets noticed.
    static Ref<PersonInfo> personWithID(int recordID) {
        Ref<PersonInfo> person = make<PersonInfo>();
        person->setRecordID(recordID);
        return person;
    }

    UINavigationController* card() const {
        // Null when no card is shown and also when the controller is of some other class, so one
        // check covers both.
        return dynamic_cast<UINavigationController*>(view->personViewController.get());
    }
};

}  // namespace

TEST_F(CardTest, TheCardOfAContactIsPresentedFromTheCurrentControllerWithACancelButton) {
    view->showPersonDetails(personWithID(anna).get());
    UINavigationController* navigation = card();
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(current->modalViewController(), navigation);
    EXPECT_EQ(navigation->delegate(), static_cast<UINavigationControllerDelegate*>(view.get()));
    auto* person = dynamic_cast<ABPersonViewController*>(navigation->topViewController());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(ABRecordGetRecordID(person->displayedPerson()), anna);
    EXPECT_TRUE(person->allowsEditing());
    EXPECT_EQ(person->personViewDelegate(), static_cast<ABPersonViewControllerDelegate*>(view.get()));
    UIBarButtonItem* cancel = person->navigationItem()->leftBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->title(), "Cancel");
    EXPECT_EQ(cancel->style(), UIBarButtonItemStylePlain);
    EXPECT_EQ(cancel->target(), static_cast<Object*>(view.get()));

    // The card does its default action: a tapped number is called.
    UIApplication::sharedApplication()->clearOpenedURLs();
    EXPECT_TRUE(person->selectValue(kABPersonPhoneProperty, 0));
    // Anna has one number, so index 0 is 5550100, and tapping it opens exactly one address.
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:5550100"});
}

TEST_F(CardTest, ACardReachedAgainThroughTheNavigationKeepsItsWayOut) {
    view->showPersonDetails(personWithID(anna).get());
    UINavigationController* navigation = card();
    ASSERT_NE(navigation, nullptr);
    Ref<ABPersonViewController> linked = makeViewController<ABPersonViewController>();
    // Pushed directly, so showPersonDetails() never handles this card. The button has to be
    // supplied when the navigation shows it.
    navigation->pushViewController(linked, false);
    ASSERT_NE(linked->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(linked->navigationItem()->leftBarButtonItem()->title(), "Cancel");
    Ref<UIViewController> other = makeViewController<UIViewController>();
    navigation->pushViewController(other, false);
    // A controller that is not a contact card is left without the button.
    EXPECT_EQ(other->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(CardTest, ADeletedContactOpensNothing) {
    // The row is deleted through a separate connection, behind the back of the address book handle
    // the view uses.
    SQLiteDatabase book;
    ASSERT_TRUE(book.open(root.host(ABDatabaseSchema::kAddressBookPath), SQLiteDatabase::OpenMode::ReadWrite));
    ASSERT_TRUE(book.execute("DELETE FROM ABPerson WHERE ROWID = " + std::to_string(bert)));
    book.close();
    // Makes the open handle drop what it has read, so that the lookup below sees the deletion. The
    // other connection is closed first.
    ABAddressBookRevert(view->peopleArray->ab());

    // An ID without a record and a null person must both return before any controller is made or
    // presented.
    view->showPersonDetails(personWithID(bert).get());
    view->showPersonDetails(nullptr);
    EXPECT_EQ(view->personViewController, nullptr);
    EXPECT_EQ(current->modalViewController(), nullptr);
}

TEST_F(CardTest, WithoutACurrentControllerTheCardLiesOnTheKeyWindow) {
    // A fresh application has no current controller, which forces the card onto the key window.
    UIApplication::setSharedApplication(make<UIApplication>());
    // On this system the application frame starts 20 points down, which gives the card's y below.
    UIDevice::currentDevice()->setSystemVersion("3.1.3");
    Ref<UIWindow> window = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    view->showPersonDetails(personWithID(anna).get());
    UINavigationController* navigation = card();
    ASSERT_NE(navigation, nullptr);
    // Does not load the view itself, so a non-null result shows that presenting the card did.
    UIView* cardView = navigation->viewIfLoaded();
    ASSERT_NE(cardView, nullptr);
    EXPECT_EQ(cardView->superview().get(), window.get());
    EXPECT_EQ(window->subviews().back().get(), cardView);
    // Starts at 20 and is 440 high, so it ends at 460 in a window of 480.
    EXPECT_EQ(cardView->frame(), CGRectMake(0, 20, 320, 440));
    EXPECT_TRUE(cardView->clipsToBounds());
    // The window's local reference ends with this test, while the view keeps its card controller
    // until TearDown(). Taking the card off now avoids leaving it tied to the window.
    cardView->removeFromSuperview();
}

// --- Speed-dial callouts --------------------------------------------------

namespace {

// Adds contacts and speed-dial entries that cover each kind of entry: complete, with a wrong
// identifier, a bare number, cleared, absent (key 8), and one whose contact does not exist.
class CalloutTest : public WrapperTest {
protected:
    int anna = 0, walt = 0, nora = 0, acme = 0;

    void SetUp() override {
        WrapperTest::SetUp();
        // Anna has two numbers, so a label must be picked by identifier. Walt's photo is large and
        // Nora's small. Acme has a company name but no first or last name.
        std::vector<int> ids = writeContacts({
            {"Anna", "Berg", "", {{"555-0100", "_$!<Home>!$_"}, {"(555) 0101", "_$!<Mobile>!$_"}}, {}, ""},
            {"Walt", "", "", {{"5550300", "_$!<Work>!$_"}}, {}, testpng::solid(600, 300, {200, 0, 0, 255})},
            {"Nora", "", "", {{"5550400", "_$!<Mobile>!$_"}}, {}, testpng::solid(40, 60, {0, 200, 0, 255})},
            {"", "", "Acme", {{"5550500", "_$!<Work>!$_"}}, {}, ""},
        });
        ASSERT_EQ(ids.size(), 4u);
        anna = ids[0];
        walt = ids[1];
        nora = ids[2];
        acme = ids[3];
        // Moves the identifiers up so that they cannot be mistaken for positions: Anna's numbers
        // get 10 and 11 instead of 0 and 1.
        shiftPhoneIdentifiers(10);
        // An entry is number;record ID;identifier. Key 1 thus means 5550101, Anna, identifier 11,
        // her mobile number. Key 5 holds a number alone.
        writeSpeedDial({
            {"1", PlistValue("5550101;" + std::to_string(anna) + ";11")},
            {"2", PlistValue("5550100;" + std::to_string(anna) + ";0")},
            {"3", PlistValue("5550300;" + std::to_string(walt) + ";10")},
            {"4", PlistValue("5550400;" + std::to_string(nora) + ";10")},
            {"5", PlistValue("5559876")},
            {"6", PlistValue("5550500;" + std::to_string(acme) + ";10")},
            {"7", PlistValue("")},
            {"9", PlistValue("5550999;99999;3")},
        });
        create();
    }
};

}  // namespace

TEST_F(CalloutTest, AKeyHeldAFifthOfASecondShowsOneCalloutForTwoPointOneSeconds) {
    (void)view->phonePadKeyDown("1");
    // The two steps straddle the limit: nothing at 0.19 seconds, a callout by 0.21.
    loop().advance(0.19);
    EXPECT_TRUE(callouts().empty());
    loop().advance(0.02);
    ASSERT_EQ(callouts().size(), 1u);
    (void)view->phonePadKeyUp("1");
    UICalloutViewEx* callout = callouts()[0];
    EXPECT_EQ(callout->title(), "Anna Berg");
    EXPECT_EQ(callout->subtitle(), "mobile");
    EXPECT_EQ(callout->anchorPoint(), CGPointMake(53, kDisplayHeight));
    EXPECT_EQ(view->callOuts.size(), 1u);

    // Held again while it is up: no second callout; other keys do not shorten its time.
    hold("1", 0.3);
    hold("0", 0.3);
    EXPECT_EQ(callouts().size(), 1u);
    // The callout came at 0.20 and the clock stood at 0.21, so 0.01 was used, then 0.6 by the two
    // holds. Of 2.1 seconds 1.49 remain; waiting 1.48 stops just short of the end, and the next
    // 0.02 passes it.
    loop().advance(JBVelqoDialerWrapper::kCalloutLifetime - 0.01 - 0.6 - 0.01);
    EXPECT_EQ(callouts().size(), 1u);
    loop().advance(0.02);
    EXPECT_TRUE(callouts().empty());
    // The view's own record must go together with the callout, or the key would count as still
    // showing one.
    EXPECT_TRUE(view->callOuts.empty());
}

TEST_F(CalloutTest, AShortPressShowsNothing) {
    hold("1", 0.1);
    // Runs far past the limit after the key is lifted, to show that the timer was cancelled and
    // not merely late.
    loop().advance(3);
    EXPECT_TRUE(callouts().empty());
    EXPECT_EQ(view->calloutSpeedDialTimer.get(), nullptr);
}

TEST_F(CalloutTest, KeysOtherThanOneToNineNeverArmTheCallout) {
    for (const char* key : {"0", "*", "#", "BACKSPACE"}) {
        SCOPED_TRACE(key);
        (void)view->phonePadKeyDown(key);
        // Looked at straight after the press: for these keys no timer is started at all, rather
        // than one that fires and finds nothing.
        EXPECT_EQ(view->calloutSpeedDialTimer.get(), nullptr);
        loop().advance(0.5);
        (void)view->phonePadKeyUp(key);
        EXPECT_TRUE(callouts().empty());
    }
    (void)view->phonePadKeyDown("8");  // armed, though key 8 has no entry
    EXPECT_NE(view->calloutSpeedDialTimer.get(), nullptr);
    (void)view->phonePadKeyUp("8");
    EXPECT_EQ(view->calloutSpeedDialTimer.get(), nullptr);
}

TEST_F(CalloutTest, NoCalloutWithoutAnEntryWithSpeedDialOffOrWhileTheIndexReloads) {
    EXPECT_EQ(calloutFor("7"), nullptr);  // cleared
    EXPECT_EQ(calloutFor("8"), nullptr);  // absent

    // Changed on the live view, so the setting has to be consulted for each press.
    view->enableSpeedDial = false;
    EXPECT_EQ(calloutFor("1"), nullptr);
    view->enableSpeedDial = true;

    view->peopleArray->setReloadingDataForTesting(true);
    (void)view->phonePadKeyDown("1");
    // The reload is checked when the key goes down. Without a timer, a load that finishes during
    // the hold cannot bring up a callout.
    EXPECT_EQ(view->calloutSpeedDialTimer.get(), nullptr);
    (void)view->phonePadKeyUp("1");
    view->peopleArray->setReloadingDataForTesting(false);
    // The same key works once both conditions are lifted, so the null results above came from them
    // and not from the entry.
    EXPECT_NE(calloutFor("1"), nullptr);
}

TEST_F(CalloutTest, TheCalloutNamesTheContactOrShowsTheFormattedNumber) {
    struct Case {
        const char* key;
        std::string title;
        std::string subtitle;
    };
    // For key 2 the stored identifier is 0 while real ones start at 10, so the contact is named
    // but no label is found. Key 6 finds a record with just a company name and falls back to the
    // number, 5550500 shown as 555-0500.
    const Case cases[] = {
        {"1", "Anna Berg", "mobile"},
        {"2", "Anna Berg", ""},  // a position where the identifier belongs names no value
        {"3", "Walt", "work"},
        {"5", "555-9876", ""},  // a typed number
        {"6", "555-0500", ""},  // no first or last name
        {"9", "555-0999", ""},  // the contact is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        UICalloutViewEx* callout = calloutFor(c.key);
        ASSERT_NE(callout, nullptr);
        EXPECT_EQ(callout->title(), c.title);
        EXPECT_EQ(callout->subtitle(), c.subtitle);
        EXPECT_EQ(callout->temporaryTitle(), "");
        clearCallouts();
    }
}

TEST_F(CalloutTest, AnEntryWithoutANumberIsNoEntry) {
    // Number parts that are empty or hold no digit make the whole entry void, whatever follows
    // them. Key 8 is the reverse: a number with an empty record ID and identifier is still an
    // entry and shows the number.
    writeSpeedDial({{"5", PlistValue(";5;3")}, {"6", PlistValue(";;;")}, {"7", PlistValue(" - ;1;2")},
                    {"8", PlistValue("5550800;;")}});
    for (const char* key : {"5", "6", "7"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(calloutFor(key), nullptr);
        std::string number;
        int32_t recordID = 0, identifier = 0;
        // Asked directly too, so the missing callout is known to come from reading the entry and
        // not from the timer.
        EXPECT_FALSE(view->getSpeedDial(key, number, recordID, identifier));
    }
    UICalloutViewEx* callout = calloutFor("8");
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->title(), "555-0800");
}

TEST_F(CalloutTest, AHeldBareEntryOfAKnownNumberIsDialledAndCompletedButNotWhileTheIndexReloads) {
    const std::string completed = "5550300;" + std::to_string(walt) + ";10";
    struct Case {
        const char* name;
        bool reloading;
        std::string after;
    };
    // With the index loaded, 555 0300 is matched to Walt's 5550300 and the entry becomes number,
    // record ID and identifier 10. During a reload no match can be relied on, so the number is
    // dialled and the stored text stays as it was.
    const Case cases[] = {
        {"index loaded", false, completed},
        {"index reloading", true, "555 0300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSpeedDial({{"8", PlistValue("555 0300")}, {"5", PlistValue("5559876")}});
        view->peopleArray->setReloadingDataForTesting(c.reloading);
        UIApplication::sharedApplication()->clearOpenedURLs();
        // Long enough for the dialling as well as the callout. The dialling works during a reload,
        // though the callout does not.
        hold("8", 0.85);
        // Ended before the wait below, so an entry left bare must also stay bare once the index is
        // ready again.
        view->peopleArray->setReloadingDataForTesting(false);
        clearCallouts();
        // The space in the stored number is dropped for the call in both cases.
        EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:5550300"});
        // Key 5 was not held and keeps its bare number: completing one entry must not touch the
        // others.
        const PlistDictionary expected{{"8", PlistValue(c.after)}, {"5", PlistValue("5559876")}};
        EXPECT_EQ(speedDial(), expected);
    }
}

TEST_F(CalloutTest, AHoldReadsTheSpeedDialFileOnce) {
    UIApplication::sharedApplication()->clearOpenedURLs();
    (void)view->phonePadKeyDown("5");
    loop().advance(0.25);
    ASSERT_EQ(callouts().size(), 1u);
    EXPECT_EQ(callouts()[0]->title(), "555-9876");
    // Changed while the key is still held: this hold keeps what it read.
    writeSpeedDial({{"5", PlistValue("5551111")}});
    // Brings the hold to 0.25 + 0.6 = 0.85 seconds, past the point where the number is dialled.
    loop().advance(0.6);
    (void)view->phonePadKeyUp("5");
    // The number called is the one the callout displayed, not the 5551111 written in between.
    // Reading the file twice could call someone other than the person shown.
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:5559876"});

    // The next hold reads the file again.
    clearCallouts();
    UIApplication::sharedApplication()->clearOpenedURLs();
    hold("5", 0.85);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:5551111"});
}

TEST_F(CalloutTest, TheCalloutStandsOverItsKey) {
    struct Case {
        const char* key;
        CGFloat screenHeight;
        CGPoint anchor;
    };
    // Columns lie at x = 53, 160 and 265. Key 9 is in the third column and third row: on a
    // 480-point screen y = 100 + 137 = 237, on a 568-point one, where the rows are taller, 100 +
    // 153 = 253.
    const Case cases[] = {
        {"1", 480, {53, kDisplayHeight}},         {"2", 480, {160, kDisplayHeight}},
        {"3", 480, {265, kDisplayHeight}},        {"4", 480, {53, kDisplayHeight + 69}},
        {"6", 480, {265, kDisplayHeight + 69}},   {"9", 480, {265, kDisplayHeight + 137}},
        {"5", 568, {160, kDisplayHeight + 77}},   {"9", 568, {265, kDisplayHeight + 153}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on " + std::to_string(static_cast<int>(c.screenHeight)));
        // Set without making the view again, so the key positions must follow the screen at the
        // time the callout is shown.
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, c.screenHeight), 2));
        UICalloutViewEx* callout = calloutFor(c.key);
        ASSERT_NE(callout, nullptr);
        EXPECT_EQ(callout->anchorPoint(), c.anchor);
        // Keys in the outer columns leave little room to one side. The callout has to stay within
        // the 320 points of the dialer while its anchor remains on the key.
        EXPECT_LE(callout->frame().origin.x + callout->frame().size.width, 320);
        EXPECT_GE(callout->frame().origin.x, 0);
        clearCallouts();
    }
}

TEST_F(CalloutTest, ALargePhotoIsScaledForLaterCalloutsAndASmallOneShownAtOnce) {
    UICalloutViewEx* callout = calloutFor("3");
    ASSERT_NE(callout, nullptr);
    // The first callout appears without the photo instead of waiting for it to be scaled; the
    // scaling is left for later.
    EXPECT_EQ(callout->leftView(), nullptr);
    EXPECT_TRUE(view->scaledPersonImages().empty());
    // This wait also outlasts the callout. If it were still up, the next hold would show no second
    // one and calloutFor() would give null.
    loop().advance(JBVelqoDialerWrapper::kScaleImageDelay);
    ASSERT_EQ(view->scaledPersonImages().count(walt), 1u);
    // Exactly 480 by 320, although keeping the proportions of 600 by 300 would give 480 by 240.
    EXPECT_EQ(view->scaledPersonImages().at(walt)->size(), CGSizeMake(480, 320));

    callout = calloutFor("3");
    ASSERT_NE(callout, nullptr);
    auto* photo = dynamic_cast<UIImageView*>(callout->leftView());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->image(), view->scaledPersonImages().at(walt));
    clearCallouts();

    callout = calloutFor("4");
    ASSERT_NE(callout, nullptr);
    photo = dynamic_cast<UIImageView*>(callout->leftView());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->image()->size(), CGSizeMake(40, 60));
    // The photo's own origin is put into the expected frame, so just the size of 30 by 30 is
    // tested.
    EXPECT_EQ(photo->frame(), CGRectMake(photo->frame().origin.x, photo->frame().origin.y, 30, 30));
    // Filling the square scales 40 by 60 by 0.75 to 30 by 45: the width fits and the height runs
    // over.
    EXPECT_EQ(photo->contentMode(), UIViewContentModeScaleAspectFill);
}

TEST_F(CalloutTest, TheClearButtonShowsTheLibrarysIconAndNothingWithoutIt) {
    UICalloutViewEx* callout = calloutFor("1");
    ASSERT_NE(callout, nullptr);
    auto* clear = dynamic_cast<UIButton*>(callout->rightView());
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->imageForState(UIControlStateNormal), nullptr);
    // Without the icon the button is still made, but with no size.
    EXPECT_EQ(clear->frame().size, CGSizeMake(0, 0));
    clearCallouts();

    // Written while the view is alive: the icon is looked up for a new callout, and its earlier
    // absence is not remembered.
    ASSERT_TRUE(root.write(UICalloutViewEx::kClearIconPath, testpng::solid(29, 29, {255, 255, 255, 255})));
    callout = calloutFor("1");
    ASSERT_NE(callout, nullptr);
    clear = dynamic_cast<UIButton*>(callout->rightView());
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(clear->imageForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(clear->frame().size, CGSizeMake(29, 29));
    // The callout's own button, hidden behind the right view, has the icon too.
    ASSERT_NE(callout->button(), nullptr);
    EXPECT_TRUE(callout->button()->isHidden());
    EXPECT_NE(callout->button()->imageForState(UIControlStateNormal), nullptr);
}

// --- Clearing an entry from its callout -----------------------------------

namespace {

// Works on key 1, whose entry is complete. The callout stays up behind the sheet, so a second
// tapClear() in one test needs clearCallouts() first.
class ClearTest : public CalloutTest {
protected:
    // Shows key 1's callout and taps its clear button.
    UIActionSheet* tapClear() {
        UICalloutViewEx* callout = calloutFor("1");
        EXPECT_NE(callout, nullptr);
        // EXPECT_NE reports a failure but does not leave the function, so the null case must be
        // stopped here before the pointer is used.
        if (!callout)
            return nullptr;
        static_cast<UIButton*>(callout->rightView())->sendActionsForControlEvents(UIControlEventTouchUpInside);
        return onlySheet();
    }
};

}  // namespace

TEST_F(ClearTest, ClearEmptiesTheEntryAndKeepsTheOtherKeys) {
    const PlistDictionary before = *speedDial();
    UIActionSheet* sheet = tapClear();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Sure you want to clear\nthe speed dial associated with key number 1");
    EXPECT_EQ(sheet->tag(), JBVelqoDialerWrapper::kClearSheetTag);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Clear");
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "Cancel");
    // The sheet itself carries no key beyond its title text; this field tells which entry is being
    // cleared.
    EXPECT_EQ(view->forKey, 1);
    EXPECT_EQ(view->clearSheet(), sheet);

    ASSERT_TRUE(sheet->tapButton(0));
    PlistDictionary expected = before;
    // The entry is emptied, not removed. An empty text counts as no entry, as key 7 shows, so the
    // key has no callout afterwards.
    expected["1"] = PlistValue("");
    EXPECT_EQ(speedDial(), expected);
    EXPECT_EQ(view->clearSheet(), nullptr);
}

TEST_F(ClearTest, CancelChangesNothing) {
    // The raw bytes are kept, so even a rewrite with equal contents in another form would be
    // noticed.
    const std::string before = root.read(kSpeedDialPath);
    UIActionSheet* sheet = tapClear();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->tapButton(sheet->cancelButtonIndex()));
    EXPECT_EQ(root.read(kSpeedDialPath), before);
    EXPECT_EQ(view->clearSheet(), nullptr);
}

TEST_F(ClearTest, AMissingOrUnreadableFileIsLeftAsItIs) {
    UIActionSheet* sheet = tapClear();
    ASSERT_NE(sheet, nullptr);
    // The file vanishes between opening the sheet and tapping Clear. Clearing must not create a
    // new file holding nothing but an empty entry.
    ASSERT_TRUE(std::filesystem::remove(root.host(kSpeedDialPath)));
    ASSERT_TRUE(sheet->tapButton(0));
    EXPECT_FALSE(std::filesystem::exists(root.host(kSpeedDialPath)));
    // Key 1's callout is still up; without this wait the next tapClear() would find no new one.
    clearCallouts();

    writeSpeedDial({{"1", PlistValue("5550101;" + std::to_string(anna) + ";11")}});
    sheet = tapClear();
    ASSERT_NE(sheet, nullptr);
    // Overwritten after the callout has read its entry. Clearing then finds no dictionary to
    // change and must leave the bytes alone.
    ASSERT_TRUE(root.write(kSpeedDialPath, "unreadable"));
    ASSERT_TRUE(sheet->tapButton(0));
    EXPECT_EQ(root.read(kSpeedDialPath), "unreadable");
}

// --- Teardown ---------------------------------------------------------------

TEST_F(CalloutTest, TeardownCancelsEveryTimerAndDelayedCallAndTakesTheCalloutsAway) {
    ASSERT_NE(calloutFor("3"), nullptr);  // a callout, its removal timer and a photo to scale
    ASSERT_NE(calloutFor("1"), nullptr);
    ASSERT_EQ(callouts().size(), 2u);

    // Tells whether the view is really destroyed: a timer or delayed call holding a strong
    // reference would keep this one set.
    WeakRef<JBVelqoDialerWrapper> weak(view.get());
    view->removeFromSuperview();
    view = nullptr;
    EXPECT_FALSE(weak);  // nothing pending kept it alive
    EXPECT_TRUE(callouts().empty());
    // Counts the whole loop, so a timer left behind by a callout would show here as well as one of
    // the view's.
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
    // Well past a callout's lifetime and the dialling delay, so work that had slipped through
    // would run now, with the view gone.
    loop().advance(10);
    EXPECT_TRUE(callouts().empty());
}

// --- Sent-message sound -----------------------------------------------------

TEST_F(WrapperTest, TheSentMessageSoundIsMadeOnceFromTheFileThatExists) {
    create();
    // The list of played sounds is shared and not part of the view, so sounds played earlier must
    // not count here.
    AudioServicesResetPlayedSystemSounds();
    view->playSMSSound();  // no file: no sound, and no id kept
    EXPECT_EQ(view->smsSoundID, 0u);
    EXPECT_TRUE(AudioServicesPlayedSystemSounds().empty());

    // With just the older path present, the sound is made from that file.
    ASSERT_TRUE(root.write(JBVelqoDialerWrapper::kOldSentMessageSoundPath, "old sound"));
    view->playSMSSound();
    const SystemSoundID old = view->smsSoundID;
    ASSERT_NE(old, 0u);
    EXPECT_EQ(AudioServicesSystemSoundFile(old), JBVelqoDialerWrapper::kOldSentMessageSoundPath);
    ASSERT_TRUE(root.write(JBVelqoDialerWrapper::kSentMessageSoundPath, "new sound"));
    view->playSMSSound();  // kept, not made again
    EXPECT_EQ(view->smsSoundID, old);
    // Two plays of one ID: the second call used the kept sound even though the preferred file had
    // appeared by then.
    EXPECT_EQ(AudioServicesPlayedSystemSounds(), (std::vector<SystemSoundID>{old, old}));

    // Setting the ID back to 0 is what makes the next call look for a file again.
    view->disposeSMSSound();
    EXPECT_EQ(view->smsSoundID, 0u);
    EXPECT_EQ(AudioServicesSystemSoundFile(old), std::nullopt);
    view->playSMSSound();  // the system's own file is preferred
    EXPECT_EQ(AudioServicesSystemSoundFile(view->smsSoundID), JBVelqoDialerWrapper::kSentMessageSoundPath);

    // Copied now, because the view's field is gone by the time the sound is checked.
    const SystemSoundID last = view->smsSoundID;
    loop().advance(1);  // the view's own animations end, and with them their hold on it
    view->removeFromSuperview();
    view = nullptr;
    EXPECT_EQ(AudioServicesSystemSoundFile(last), std::nullopt);  // disposed with the view
}
