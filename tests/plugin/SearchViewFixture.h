/*
 * Supplies the fixtures for the search view tests. TestSearchView answers the view's questions
 * about settings, folders and bundles from public fields that a test may change, and records what
 * the view saves. SearchViewTest owns such a view and helps with writing and reading pad tables.
 * SearchEngineTest puts the view into a ready state by hand in start(), without initWithFrame(),
 * so that type() can then search a known set of entries and resultNames() can read the outcome.
 */
#pragma once
// A search view whose preferences, pads folder and bundles come from the test
// instead of the process's own, over a fresh device root and a manual clock.

#include <gtest/gtest.h>

#include <string>

#include "PersonInfo.h"
#include "QumoAddressBookArray.h"
#include "UIVelqoDialerViewBase.h"
#include "foundation/PropertyList.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"

class TestSearchView : public UIVelqoDialerViewBase {
public:
    PlistDictionary settings;
    // Must end in a slash, because file names are appended directly. libraryPath has none, so its
    // users add their own.
    std::string padsPath = "/var/mobile/Library/VelqoDialer/pads/";
    std::string libraryPath = "/var/mobile/Library/VelqoDialer";
    // Both bundles stay null unless a test sets them.
    Ref<NSBundle> mainBundle;
    Ref<NSBundle> dialerBundle;
    std::vector<std::pair<std::string, std::string>> saved;

    PlistDictionary getMainSettingsDictionary() override { return settings; }
    // The value comes first in the parameters, but saved keeps key and value in that order.
    // Updating settings as well lets a later read see what was written.
    void saveSettingsValue(const std::string& value, const std::string& key) override {
        saved.emplace_back(key, value);
        settings[key] = PlistValue(value);
    }
    std::string getPadsPath() override { return padsPath; }
    std::string getLibrarySettingsPath() override { return libraryPath; }
    Ref<NSBundle> getMainBundle() override { return mainBundle; }
    Ref<NSBundle> getDialerBundle() override { return dialerBundle; }
};

class SearchViewTest : public MainLoopTest {
protected:
    TempRoot root;
    // Created with the fixture, before SetUp() runs, so derived fixtures can already change its
    // paths there.
    Ref<TestSearchView> view = make<TestSearchView>();

    void TearDown() override {
        // The view goes first, while the main loop of the base class is still set up.
        view = nullptr;
        MainLoopTest::TearDown();
    }

    // Writes a keypad table into the pads folder.
    void writePad(const std::string& file, const PlistDictionary& pad) {
        ASSERT_TRUE(PropertyList::writeFile(view->padsPath + file, PlistValue(pad), PropertyList::Format::Xml));
    }

    // Entry k becomes the text of key "k", and the names go under "Pad". A list of two fills keys
    // "0" and "1" and leaves the others absent; entries after the tenth are ignored.
    static PlistDictionary pad(const std::string& names, std::vector<std::string> keys) {
        PlistDictionary d{{"Pad", PlistValue(names)}};
        for (size_t k = 0; k < keys.size() && k < 10; ++k)
            d[std::to_string(k)] = PlistValue(keys[k]);
        return d;
    }

    // The name list of a stack slot, "" for a table without one.
    std::string slotName(size_t slot) {
        // Keeps a slot past the end apart from a table without a name, which gives "".
        if (slot >= view->padLetters.size())
            return "<none>";
        return padValue(slot, "Pad").value_or("");
    }

    // A key's text in a stack slot; none when absent or not text.
    std::optional<std::string> padValue(size_t slot, const std::string& key) {
        // at() throws for a slot out of range, so callers check the stack size first, as
        // slotName() does.
        auto it = view->padLetters.at(slot).find(key);
        if (it == view->padLetters.at(slot).end() || !it->second.string())
            return std::nullopt;
        return *it->second.string();
    }

    static std::string utf8(const icu::UnicodeString& s) {
        std::string out;
        s.toUTF8String(out);
        return out;
    }
};

using icu::UnicodeString;

// Says yes to both optional calls and keeps their arguments in call order, so tests can check how
// often and with what they came.
class RecordingDelegate : public Object, public UIVelqoDialerViewDelegate {
public:
    std::vector<std::string> autoOffKeys;
    std::vector<unsigned> finished;
    bool respondsToAutoOffNumKeys() const override { return true; }
    void autoOffNumKeys(const std::string& keys) override { autoOffKeys.push_back(keys); }
    bool respondsToSearchFinished() const override { return true; }
    void searchFinished(unsigned count) override { finished.push_back(count); }
};

// One contact for start(). The defaults let a test give just the name when the rest does not
// matter.
struct Entry {
    const char16_t* name;
    const char* number = "5551234";
    const char16_t* company = u"";
    bool history = false;
};

class SearchEngineTest : public SearchViewTest {
protected:
    Ref<RecordingDelegate> recorder = make<RecordingDelegate>();
    Ref<UIView> dialer = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> keypad = makeView<UIView>(CGRectMake(0, 100, 320, 380));

    void SetUp() override {
        SearchViewTest::SetUp();
        view->padsPath = "/var/mobile/NoPads/";  // the built-in pad
    }

    // Loads the settings and fills the contact index with the entries, in
    // index order, with search mode on.
    void start(const std::vector<Entry>& entries, PlistDictionary settings = {}) {
        view->settings = std::move(settings);
        view->loadSettings();
        // A new array for each call, so entries from an earlier start() are not searched.
        view->peopleArray = make<QumoAddressBookArray>();
        std::vector<Ref<PersonInfo>> package;
        for (const Entry& e : entries) {
            Ref<PersonInfo> p = make<PersonInfo>();
            p->setFullName(UnicodeString(e.name));
            p->setPhoneNumber(e.number);
            p->setOrganization(UnicodeString(e.company));
            p->setInHistory(e.history);
            package.push_back(p);
        }
        view->peopleArray->reloadDataPersonPackage(package);
        view->delegate = WeakProtocol<UIVelqoDialerViewDelegate>(recorder.get());
        // Assigned as plain fields, so setParentView() and setPadView() do not run, and TearDown()
        // has nothing to detach.
        view->parentView = dialer.get();
        view->padView = keypad.get();
        view->isOn = true;
        view->isActivatedByUser = true;
    }

    // Replaces the whole search text instead of adding to it; the results are ready on return.
    void type(const char16_t* text) {
        view->searchText = UnicodeString(text);
        view->performSearchInAddressBook(false);
    }

    // Gives an empty list both for no matches and for a view without a result array.
    std::vector<std::string> resultNames() {
        std::vector<std::string> names;
        if (view->searchArray)
            for (PersonInfo* p : *view->searchArray)
                names.push_back(utf8(p->fullName()));
        return names;
    }
};

