// The plug-in's load-time initialiser and its Phone-app replacements. Every
// configuration runs in a process of its own: the Phone app stand-in
// (MobilePhone) for what a person sees, and plugin_load_host where the
// plug-in's own log, the selected tab or the search views are looked at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devicebuilder/DeviceDatabases.h"
#include "devicebuilder/PluginInstall.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "runtime/PluginLoader.h"
#include "support/RunCommand.h"

namespace {

const std::string kBinary = VELQO_BINARY_DIR;
const std::string kMobilePhone = kBinary + "/phone-app/MobilePhone";
const std::string kHost = kBinary + "/tests/plugin_load_host";
const std::string kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";
const std::string kLibraryFolder = PluginLoader::kLibraryFolder;
// Which Phone app the installer meets.
constexpr bool kBelow5 = true;
constexpr bool kSix = false;
constexpr long kKeypadTab = 3;

using Lines = std::vector<std::string>;


Lines lines(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines that begin with the prefix, the prefix taken off.
Lines linesOf(const std::string& text, const std::string& prefix) {
    Lines out;
    for (const std::string& line : lines(text))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// The one line that begins with the prefix, without it; "<none>" when absent.
std::string lineOf(const std::string& text, const std::string& prefix) {
    Lines found = linesOf(text, prefix);
    return found.empty() ? "<none>" : found.front();
}

PlistDictionary switches(std::initializer_list<const char*> on) {
    PlistDictionary settings;
    for (const char* key : on)
        settings[key] = PlistValue("YES");
    return settings;
}

// The installer's log lines up to the switches, for a Phone app of the version.
Lines phoneAppLookups(bool below5) {
    Lines out = {"host com.apple.mobilephone", "class PhoneApplication"};
    out.push_back(below5 ? "class PhoneRootViewController absent" : "class PhoneRootViewController");
    out.insert(out.end(), {"class FavoritesViewController", "class DialerController", "class DialerPhonePad"});
    if (below5) {
        out.insert(out.end(), {"class DialerLCDField", "class DialerFieldView"});
    } else {
        // The fallbacks keep the first choice's name for the own methods.
        out.insert(out.end(),
                   {"class DialerLCDView for DialerLCDField, own methods as __$DH_Original_DialerLCDField_...",
                    "class DialerLCDNameAndLabelView for DialerFieldView, own methods as "
                    "__$DH_Original_DialerFieldView_..."});
    }
    return out;
}

std::string switchesLine(bool voicemail, bool photos, bool dialer, bool autoComplete, bool favorites, bool grid) {
    auto yes = [](bool b) { return b ? "YES" : "NO"; };
    return std::string("switches ConfirmVoicemail=") + yes(voicemail) + " PhotosInContacts=" + yes(photos) +
           " VelqoDialerEnabled=" + yes(dialer) + " PhoneNumberAutoComplete=" + yes(autoComplete) +
           " FacedeckInFavoritesEnabled=" + yes(favorites) + " FacedeckEnabled=" + yes(grid);
}

std::string hooked(const std::string& cls, const std::string& selector, const std::string& prefixClass = "") {
    return "hook " + cls + " " + selector + ", own as __$DH_Original_" + (prefixClass.empty() ? cls : prefixClass) +
           "_" + selector;
}

Lines voicemailGroup(bool below5) {
    std::string selector = "tabBarController:shouldSelectViewController:";
    return {"group 1 (voicemail confirmation)",
            below5 ? hooked("PhoneApplication", selector) : "no hook PhoneApplication " + selector,
            below5 ? "no hook PhoneRootViewController " + selector : hooked("PhoneRootViewController", selector)};
}

Lines photosGroup() {
    return {"group 2 (contact-list photos)",
            "hook ABMemberCell _drawContentInRect:selected:, own in a function pointer",
            "hook ABMembersDataSource setAddressBook:, own in a function pointer"};
}

Lines dialerGroup(bool below5) {
    auto dialer = [](const std::string& selector, bool present) {
        return present ? hooked("DialerController", selector) : "no hook DialerController " + selector;
    };
    Lines out = {"group 3 (dialer and keypad)", dialer("loadView", true), dialer("viewWithFrame:", below5),
                 dialer("viewWillAppear:", true), dialer("viewWillBeDisplayed", true)};
    // Only where the application hears of tab changes.
    if (below5)
        out.push_back(hooked("PhoneApplication", "dockSelectionChanged:"));
    for (const char* selector : {"suspend:", "viewWillUnload"})
        out.push_back(dialer(selector, true));
    out.push_back(dialer("_destroyDialerView", below5));
    out.push_back(dialer("unloadView", !below5));
    for (const char* selector :
         {"dealloc", "phonePad:appendString:", "phonePad:keyDown:", "phonePad:keyUp:", "phonePadDeleteLastDigit:",
          "_callButtonPressed:", "_addButtonClicked:", "_deleteRepeat", "didReceiveMemoryWarningWhenSuspended"})
        out.push_back(dialer(selector, true));
    for (const char* selector : {"_playSoundForKey:", "_pressedImage", "_keypadImage"})
        out.push_back(hooked("DialerPhonePad", selector));
    return out;
}

// The number display's classes are the fallbacks on 6.x, their own methods
// kept under the first choice's names.
Lines autoCompleteGroup(bool below5) {
    const std::string field = below5 ? "DialerLCDField" : "DialerLCDView";
    const std::string line = below5 ? "DialerFieldView" : "DialerLCDNameAndLabelView";
    Lines out = {"group 4 (number auto-complete)", hooked("DialerController", "_updateName"),
                 hooked(line, "drawRect:", "DialerFieldView")};
    for (const char* selector : {"initWithFrame:", "setText:needsFormat:", "setNumberLabel:", "setName:", "setLabel:"})
        out.push_back(hooked(field, selector, "DialerLCDField"));
    return out;
}
const Lines kGroup5 = {"group 5 (photo grid as the Favorites tab)", hooked("FavoritesViewController", "view")};
const Lines kGroup6 = {"group 6 (landscape photo grid)", hooked("PhoneApplication", "_initializeUI")};

template <class... Parts>
Lines joined(Parts... parts) {
    Lines out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

// A device root with the plug-in installed and nothing else.
class PluginLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installPlugin(root.path(), VELQO_PLUGIN_LIBRARY)); }

    void writePreferences(const PlistDictionary& settings) {
        ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(settings), PropertyList::Format::Binary));
    }

    std::string host(const std::string& version, const std::string& keys = "",
                     const std::string& bundle = "com.apple.mobilephone") {
        return runCommand(shellQuoted(kHost) + " --root " + shellQuoted(root.path()) + " --system-version " + version + " --bundle " +
                   bundle + " --keys " + shellQuoted(keys));
    }

    std::string mobilePhone(const std::string& version, const std::string& keys) {
        return runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + " --system-version " + version +
                   " --keys " + shellQuoted(keys));
    }

    // What the installer wrote to the plug-in's log: every line but those
    // of the search views made later.
    Lines installLog(const std::string& output) {
        Lines log = linesOf(output, "log: ");
        Lines out;
        for (const std::string& line : log) {
            if (line.rfind("attach:", 0) == 0)
                continue;
            out.push_back(line);
        }
        return out;
    }

    TempRoot root;
};

TEST_F(PluginLoadTest, TheLibraryIsInstalledWhereTheLoaderLooksForThePhoneAppAndSpringBoard) {
    const Lines installed = {kLibraryFolder + "/VelqoDialerLib.dylib"};
    EXPECT_EQ(PluginLoader::librariesForBundle("com.apple.mobilephone"), installed);
    EXPECT_EQ(PluginLoader::librariesForBundle("com.apple.springboard"), installed);
    EXPECT_TRUE(PluginLoader::librariesForBundle("com.example.notes").empty());
    // Installing again replaces the first installation; a missing library installs nothing.
    EXPECT_TRUE(installPlugin(root.path(), VELQO_PLUGIN_LIBRARY));
    EXPECT_EQ(PluginLoader::librariesForBundle("com.apple.mobilephone"), installed);
    EXPECT_FALSE(installPlugin(root.path(), root.path() + "/no-such-library.so"));
}

TEST_F(PluginLoadTest, TheInstallerRecordsWhatItInstallsInOrder) {
    struct Case {
        const char* name;
        const char* version;
        PlistDictionary settings;
        Lines log;
        int replaced;  // own methods kept under prefixed selectors
    };
    std::vector<Case> cases = {
        {"every switch off",
         "6.1",
         {},
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 0, 0, 0, 0), "installed"}),
         0},
        {"voicemail below 5.0", "4.3.3", switches({"ConfirmVoicemail"}),
         joined(phoneAppLookups(kBelow5), Lines{switchesLine(1, 0, 0, 0, 0, 0)}, voicemailGroup(kBelow5),
                Lines{"installed"}),
         1},
        {"voicemail on 6.1", "6.1", switches({"ConfirmVoicemail"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(1, 0, 0, 0, 0, 0)}, voicemailGroup(kSix), Lines{"installed"}),
         1},
        {"dialer below 5.0", "4.3.3", switches({"VelqoDialerEnabled"}),
         joined(phoneAppLookups(kBelow5), Lines{switchesLine(0, 0, 1, 0, 0, 0)}, dialerGroup(kBelow5),
                Lines{"installed"}),
         20},
        {"dialer on 6.1", "6.1", switches({"VelqoDialerEnabled"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 1, 0, 0, 0)}, dialerGroup(kSix), Lines{"installed"}),
         18},
        {"auto-complete needs the dialer", "6.1", switches({"PhoneNumberAutoComplete"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 0, 1, 0, 0), "installed"}), 0},
        {"auto-complete on 6.1", "6.1", switches({"VelqoDialerEnabled", "PhoneNumberAutoComplete"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 1, 1, 0, 0)}, dialerGroup(kSix),
                autoCompleteGroup(kSix), Lines{"installed"}),
         25},

        {"every switch on below 5.0", "4.3.3",
         switches({"ConfirmVoicemail", "PhotosInContacts", "VelqoDialerEnabled", "PhoneNumberAutoComplete",
                   "FacedeckInFavoritesEnabled", "FacedeckEnabled"}),
         joined(phoneAppLookups(kBelow5), Lines{switchesLine(1, 1, 1, 1, 1, 1)}, voicemailGroup(kBelow5), photosGroup(),
                dialerGroup(kBelow5), autoCompleteGroup(kBelow5), kGroup5, kGroup6, Lines{"installed"}),
         30},  // the contact-list methods are kept in function pointers
        {"photo grids without the dialer", "6.1", switches({"FacedeckInFavoritesEnabled", "FacedeckEnabled"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 0, 0, 1, 1)}, kGroup5, kGroup6, Lines{"installed"}), 2},
        {"the grid in the Favorites tab alone", "4.3.3", switches({"FacedeckInFavoritesEnabled"}),
         joined(phoneAppLookups(kBelow5), Lines{switchesLine(0, 0, 0, 0, 1, 0)}, kGroup5, Lines{"installed"}), 1},
        {"the landscape grid alone", "6.1", switches({"FacedeckEnabled"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 0, 0, 0, 1)}, kGroup6, Lines{"installed"}), 1},
        {"the landscape grid with the dialer", "6.1", switches({"VelqoDialerEnabled", "FacedeckEnabled"}),
         joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 1, 0, 0, 1)}, dialerGroup(kSix), kGroup6,
                Lines{"installed"}),
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePreferences(c.settings);
        std::string output = host(c.version);
        EXPECT_EQ(installLog(output), c.log);
        EXPECT_EQ(lineOf(output, "replaced: "), std::to_string(c.replaced));
    }
}

TEST_F(PluginLoadTest, SwitchesThatCannotBeReadAreOff) {
    struct Case {
        const char* name;
        std::string fileBytes;  // empty: no file
    };
    PlistDictionary wrongTypes{{"VelqoDialerEnabled", PlistValue(PlistArray{PlistValue("YES")})},
                               {"ConfirmVoicemail", PlistValue("NO")},
                               {"PhotosInContacts", PlistValue(0)}};
    std::vector<Case> cases = {
        {"no file", ""},
        {"not a property list", "this is no property list"},
        {"a list, not a dictionary",
         PropertyList::serialize(PlistValue(PlistArray{PlistValue("VelqoDialerEnabled")}), PropertyList::Format::Xml)},
        {"values of other types", PropertyList::serialize(PlistValue(wrongTypes), PropertyList::Format::Binary)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root.host(kPreferences));
        if (!c.fileBytes.empty()) {
            ASSERT_TRUE(root.write(kPreferences, c.fileBytes));
        }
        std::string output = host("6.1", "5 6");
        EXPECT_EQ(installLog(output),
                  joined(phoneAppLookups(kSix), Lines{switchesLine(0, 0, 0, 0, 0, 0), "installed"}));
        EXPECT_EQ(lineOf(output, "replaced: "), "0");
        // The Phone app works as without the plug-in.
        EXPECT_EQ(lineOf(output, "display: "), "56");
        // A file that could not be read is left as it was.
        EXPECT_EQ(root.read(kPreferences), c.fileBytes);
    }
}

TEST_F(PluginLoadTest, ANumberSwitchCountsByItsValue) {
    writePreferences({{"ConfirmVoicemail", PlistValue(1)}, {"VelqoDialerEnabled", PlistValue(true)}});
    std::string output = host("6.1");
    EXPECT_EQ(linesOf(output, "log: switches "),
              Lines{switchesLine(1, 0, 1, 0, 0, 0).substr(std::string("switches ").size())});
}

TEST_F(PluginLoadTest, ContactPhotosOnlyBelowFiveAndWithoutTheOtherAddOns) {
    struct Case {
        const char* name;
        const char* version;
        const char* otherAddOn;  // file put into the library folder, or null
        bool installed;
    };
    std::vector<Case> cases = {
        {"4.3.3", "4.3.3", nullptr, true},
        {"5.0", "5.0", nullptr, false},
        {"6.1", "6.1", nullptr, false},
        {"with Cyntact", "4.3.3", "Cyntact.dylib", false},
        {"with iPicMyContacts", "4.3.3", "iPicMyContacts.dylib", false},
    };
    writePreferences(switches({"PhotosInContacts"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root.host(kLibraryFolder + "/Cyntact.dylib"));
        std::filesystem::remove(root.host(kLibraryFolder + "/iPicMyContacts.dylib"));
        if (c.otherAddOn) {
            ASSERT_TRUE(root.write(kLibraryFolder + "/" + c.otherAddOn, "other maker's library"));
        }
        Lines log = installLog(host(c.version));
        bool hasGroup = std::find(log.begin(), log.end(), "group 2 (contact-list photos)") != log.end();
        EXPECT_EQ(hasGroup, c.installed);
        bool noticed = std::find(log.begin(), log.end(),
                                 std::string("other contact-photo add-on ") + kLibraryFolder + "/" +
                                     (c.otherAddOn ? c.otherAddOn : "")) != log.end();
        EXPECT_EQ(noticed, c.otherAddOn != nullptr);
        // The switch reads as off once another add-on is there, whatever the version.
        bool switchOn = std::find(log.begin(), log.end(), switchesLine(0, 1, 0, 0, 0, 0)) != log.end();
        EXPECT_EQ(switchOn, c.otherAddOn == nullptr);
    }
}

TEST_F(PluginLoadTest, SpringBoardAndOtherHostsAreLeftAlone) {
    writePreferences(switches({"ConfirmVoicemail", "PhotosInContacts", "VelqoDialerEnabled", "PhoneNumberAutoComplete",
                               "FacedeckInFavoritesEnabled", "FacedeckEnabled"}));
    // SpringBoard passes the host check but has no Phone application.
    std::string springBoard = host("4.3.3", "", "com.apple.springboard");
    EXPECT_EQ(lineOf(springBoard, "plugin: "), "loaded " + kLibraryFolder + "/VelqoDialerLib.dylib");
    Lines log = installLog(springBoard);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "host com.apple.springboard");
    EXPECT_EQ(log.back(), "no PhoneApplication: nothing installed");
    EXPECT_EQ(lineOf(springBoard, "replaced: "), "0");

    // A program with the Phone app's classes that is not the Phone app: the
    // filter is bypassed by installing one that names it, and still nothing
    // is replaced.
    PlistDictionary filter{
        {"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(PlistArray{PlistValue("com.example.notes")})}})}};
    ASSERT_TRUE(PropertyList::writeFile(kLibraryFolder + "/VelqoDialerLib.plist", PlistValue(filter),
                                        PropertyList::Format::Xml));
    std::string other = host("4.3.3", "", "com.example.notes");
    EXPECT_EQ(lineOf(other, "plugin: "), "loaded " + kLibraryFolder + "/VelqoDialerLib.dylib");
    EXPECT_EQ(installLog(other), Lines{"host com.example.notes: not the Phone app, nothing installed"});
    EXPECT_EQ(lineOf(other, "replaced: "), "0");
}

// A device root with the sample device's data, two contacts (Dana with a
// photo) and the plug-in, the dialer group switched on; search mode comes on
// at start unless a test says otherwise.
class KeyRoadTest : public PluginLoadTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(buildSampleDevice(root.path()));
        PluginLoadTest::SetUp();
        std::vector<SampleContact> contacts = {
            {"Dana", "Scully", "", {{"555-0101", "_$!<Mobile>!$_"}}, {}, SampleDevice::photo(1)},
            {"Fox", "Mulder", "", {{"555-0102", "_$!<Mobile>!$_"}}, {}, ""},
        };
        ASSERT_TRUE(DeviceDatabases::writeAddressBook(root.path(), contacts));
        ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {}));
        // The sample device's preferences, with these changed.
        set({{"VelqoDialerEnabled", "YES"},
             {"ActivateOnStartup", "YES"},
             {"AutoOff", "NO"},
             {"AutoOffWhenNoMatches", "NO"},
             {"PutFavoriteFirstInResults", "NO"},
             {"PutSpeedDialFirstInResults", "NO"}});
        // The search view notes the language at its first start; from then
        // on it comes on by itself.
        mobilePhone("6.1", "");
    }

    // Changes keys of the preferences file and keeps the others.
    void set(std::initializer_list<std::pair<const char*, const char*>> values) {
        std::optional<PlistValue> current = PropertyList::readFile(kPreferences);
        ASSERT_TRUE(current && current->dictionary());
        PlistDictionary settings = *current->dictionary();
        for (const auto& [key, value] : values)
            settings[key] = PlistValue(value);
        writePreferences(settings);
    }

    std::string display(const std::string& keys, const std::string& version = "6.1") {
        return lineOf(mobilePhone(version, keys), "display: ");
    }
};

TEST_F(KeyRoadTest, ALongHashWithSearchModeOffTakesTheHashAwayAgain) {
    set({{"ActivateOnStartup", "NO"}});
    struct Case {
        const char* keys;
        const char* display;
    };
    std::vector<Case> cases = {
        {"5 #", "5#"},                // a short press is the Phone app's
        {"5 hold:#", "5"},            // a long one switches search mode on and is not typed
        {"5 hold:# 6", "5"},          // search mode is on: the 6 is searched for
        {"5 hold:# hold:# 6", "56"},  // and a second long press switches it off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(display(c.keys), c.display);
    }
}

TEST_F(KeyRoadTest, WhileSearchModeIsOnTheKeypadsOwnKeyDownDoesNotRun) {
    set({{"ActivateOnStartup", "NO"}});
    struct Case {
        const char* keys;
        const char* display;
    };
    std::vector<Case> cases = {
        // Search mode off: the Phone app's own key-down turns a held 0 into "+".
        {"1 hold:0", "1+"},
        // On: the 0 is searched for, and the own key-down that would turn
        // the last 0 of the display into "+" never runs.
        {"1 0 hold:# hold:0", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(display(c.keys), c.display);
    }
}

TEST_F(KeyRoadTest, TheCallButtonCallsTheSelectedResult) {
    struct Case {
        const char* keys;
        Lines urls;
        const char* display;
    };
    std::vector<Case> cases = {
        // "DANA" selects Dana Scully, whose number is called as the
        // contact index keeps it; the Phone app's own call does not run.
        {"wait:1 3 2 6 2 call", {"tel:5550101"}, ""},
        // No result: search mode goes off and nothing is called ...
        {"wait:1 9 9 9 9 call", {}, ""},
        // ... so the next key reaches the display again.
        {"wait:1 9 9 9 9 call 5", {}, "5"},
        // Search mode switched off: the Phone app calls the display's number.
        {"wait:1 hold:# 5 5 call", {"tel:55"}, "55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string output = mobilePhone("6.1", c.keys);
        EXPECT_EQ(linesOf(output, "url: "), c.urls);
        // The typed number, without a completion's grey rest ("55|5-0101").
        const std::string display = lineOf(output, "display: ");
        EXPECT_EQ(display.substr(0, display.find('|')), c.display);
    }
}

TEST_F(KeyRoadTest, AnAutomaticSwitchOffTypesTheDigitsIntoTheDisplay) {
    set({{"AutoOffWhenNoMatches", "YES"}});
    struct Case {
        const char* keys;
        const char* display;
    };
    std::vector<Case> cases = {
        // No name has a letter of key 4 (G, H, I): three searches without a
        // result switch search mode off, and the display gets the digits typed.
        {"wait:1 4 4", ""},
        {"wait:1 4 4 4", "444"},
        {"wait:1 4 4 4 5", "4445"},
        // Deleting the display empty after that switches search mode on again ...
        {"wait:1 4 4 4 delete delete delete 5", ""},
        {"wait:1 4 4 4 delete delete 5", "45"},
        // ... but not after the user switched it off.
        {"wait:1 hold:# 5 delete 6", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(display(c.keys), c.display);
    }
    // With "AutoOff", a 0 on an empty search switches search mode off and
    // hands back no digits: the display is emptied and takes the 0.
    set({{"AutoOff", "YES"}});
    EXPECT_EQ(display("wait:1 hold:# 5 hold:# 0"), "0");
    EXPECT_EQ(display("wait:1 hold:# 5 hold:# 0 6"), "06");
}

TEST_F(KeyRoadTest, TheSearchViewHearsThatTheDialerIsVisibleAfterExactlyFourTenths) {
    struct Case {
        const char* keys;
        const char* display;
    };
    std::vector<Case> cases = {
        {"wait:0.39 5 6", "5"},  // the 5 comes just before search mode, the 6 after it
        {"wait:0.4 5 6", ""},    // at 0.4 s search mode is on
    };
    // The load host runs the keys from the launch on; MobilePhone holds them
    // until what the launch armed has run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(lineOf(host("6.1", c.keys), "display: "), c.display);
    }
    EXPECT_EQ(display("5 6"), "");
}

TEST_F(KeyRoadTest, SearchModeComesOnWhenTheDialerShowsInEveryPhoneApp) {
    // Below 5.0 the dialer's appearance reaches the search view only
    // through the dialer's own viewWillBeDisplayed.
    for (const char* version : {"4.3.3", "5.1", "6.1"}) {
        SCOPED_TRACE(version);
        const std::string output = mobilePhone(version, "3 2");
        EXPECT_EQ(lineOf(output, "search: "), "On");
        EXPECT_EQ(lineOf(output, "field: "), "Da");
        EXPECT_EQ(lineOf(output, "display: "), "");
    }
}

TEST_F(PluginLoadTest, AFirstStartShowsTheHelpBubbleInEveryPhoneApp) {
    for (const char* version : {"4.3.3", "6.1"}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(buildSampleDevice(root.path(), VELQO_DATA_DIR, SampleDevice::Start::kFirstStart));
        const std::string first = mobilePhone(version, "wait:1");
        EXPECT_EQ(lineOf(first, "bubble: "), "Shake your iPhone or Hold # for 2 seconds to turn Search Mode On/Off");
        EXPECT_EQ(lineOf(first, "search: "), "Off");
        // From the next start on, search mode comes on by itself.
        const std::string next = mobilePhone(version, "wait:1");
        EXPECT_EQ(lineOf(next, "bubble: "), "<none>");
        EXPECT_EQ(lineOf(next, "search: "), "On");
    }
}

TEST_F(KeyRoadTest, AMemoryWarningWhileSuspendedLetsTheSearchViewGoUntilTheDialerShowsAgain) {
    struct Case {
        const char* keys;
        const char* display;
        const char* searchViews;
        int attaches;
    };
    std::vector<Case> cases = {
        {"wait:1 5", "", "1 JBVelqoDialerWrapper", 1},
        // Gone: keys reach the display again.
        {"wait:1 home memory resume 5", "5", "0", 1},
        // The dialer shown again makes a new search view, on 0.4 s later.
        {"wait:1 home memory resume tab:favorites tab:keypad wait:0.5 5", "", "1 JBVelqoDialerWrapper", 2},
        // A memory warning while the app is in front keeps it.
        {"wait:1 memory 5", "", "1 JBVelqoDialerWrapper", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string output = host("6.1", c.keys);
        EXPECT_EQ(lineOf(output, "display: "), c.display);
        EXPECT_EQ(lineOf(output, "searchviews: "), c.searchViews);
        EXPECT_EQ(static_cast<int>(linesOf(output, "log: attach: JBVelqoDialerWrapper over DialerView").size()),
                  c.attaches);
    }
}

TEST_F(KeyRoadTest, TheVoicemailTabIsSelectedOnlyAfterYes) {
    set({{"ConfirmVoicemail", "YES"}});
    struct Case {
        const char* version;
        const char* keys;
        const char* tab;
    };
    std::vector<Case> cases = {
        {"6.1", "tab:voicemail alert:0", "4"},
        {"6.1", "tab:voicemail alert:1", "3"},
        {"4.3.3", "tab:voicemail alert:0", "4"},
        {"4.3.3", "tab:voicemail alert:1", "3"},
        // Other tabs are not asked about.
        {"6.1", "tab:recents", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.keys);
        std::string output = host(c.version, c.keys);
        EXPECT_EQ(lineOf(output, "tab: "), c.tab);
        EXPECT_EQ(lineOf(output, "alert: "), "<none>");
    }
}

TEST_F(KeyRoadTest, TheKeypadDrawsTheThemesImagesOrElseItsOwn) {
    struct Case {
        const char* name;
        const char* version;
        bool themeFiles;
        const char* drawn;
    };
    std::vector<Case> cases = {
        {"theme on 6.1", "6.1", true, "other"},
        {"theme below 5.0", "4.3.3", true, "other"},
        {"no theme files", "6.1", false, "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.themeFiles) {
            std::error_code ec;
            for (const auto& entry :
                 std::filesystem::directory_iterator(root.host("/var/mobile/Library/VelqoDialer"), ec))
                if (entry.path().filename().string().rfind("keypad", 0) == 0)
                    std::filesystem::remove(entry.path(), ec);
        }
        std::string output = host(c.version, "5");
        EXPECT_EQ(lineOf(output, "keypadimage: "), c.drawn);
        EXPECT_EQ(lineOf(output, "pressedimage: "), c.drawn);
    }
    // Without the dialer group the keypad keeps its own.
    set({{"VelqoDialerEnabled", "NO"}});
    std::string output = host("6.1", "5");
    EXPECT_EQ(lineOf(output, "keypadimage: "), "own");
    EXPECT_EQ(lineOf(output, "pressedimage: "), "own");
}

TEST_F(KeyRoadTest, KeyTonesFollowMuteOnKeyPressInEitherSearchMode) {
    struct Case {
        const char* mute;
        const char* keys;
        const char* sounds;  // the tones of 5 and 6 are 1205 and 1206
    };
    std::vector<Case> cases = {
        {"NO", "5 6", " 1205 1206"},         // search mode still off
        {"NO", "wait:1 5 6", " 1205 1206"},  // on
        {"YES", "5 6", ""},
        {"YES", "wait:1 5 6", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mute) + " " + c.keys);
        set({{"MuteOnKeyPress", c.mute}});
        EXPECT_EQ(lineOf(host("6.1", c.keys), "sounds:"), c.sounds);
    }
}

TEST_F(KeyRoadTest, ContactRowsShowThePhotoLeftOfTheNameBelowFive) {
    struct Case {
        const char* version;
        const char* photos;
        Lines cells;  // name's x, then the photo view
    };
    std::vector<Case> cases = {
        // The name moves right by the row's height, 44, past the photo.
        {"4.3.3", "YES", {"44 image", "44 empty"}},
        {"4.3.3", "NO", {"10 none", "10 none"}},
        {"6.1", "YES", {"10 none", "10 none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.photos);
        set({{"PhotosInContacts", c.photos}});
        EXPECT_EQ(linesOf(host(c.version, "tab:contacts"), "cell: "), c.cells);
    }
}

}  // namespace

TEST_F(KeyRoadTest, TheNumberDisplayCompletesTheTypedNumberAndHoldingCallCallsTheCompletion) {
    set({{"PhoneNumberAutoComplete", "YES"}});
    constexpr std::int64_t kCallDate = 1356000000;
    SampleCall recent;
    recent.address = "5550777";
    recent.date = kCallDate;
    ASSERT_TRUE(DeviceDatabases::writeCallHistory(root.path(), {recent}));
    const std::string callDate =
        NSDateFormatter::localizedStringFromDate(kCallDate, NSDateFormatterMediumStyle, NSDateFormatterShortStyle);
    struct Case {
        const char* keys;
        std::string display;
        std::string name;  // "<none>" for no name line
        Lines urls;
    };
    std::vector<Case> cases = {
        {"wait:1 hold:# 5 5 5 0 1 wait:1", "555-01|01", "Dana Scully (mobile)", {}},
        {"wait:1 hold:# 5 5 5 0 7 wait:1", "555-07|77", " (" + callDate + ")", {}},
        // Held 0.7 s the call button calls the completion, pressed it calls the typed number.
        {"wait:1 hold:# 5 5 5 0 1 wait:1 hold:call", "555-01|01", "Dana Scully (mobile)", {"tel:5550101"}},
        {"wait:1 hold:# 5 5 5 0 1 wait:1 call", "555-01|01", "Dana Scully (mobile)", {"tel:55501"}},
        // Deleting to nothing leaves nothing shown.
        {"wait:1 hold:# 5 5 5 0 1 wait:1 del del del del del", "", "<none>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string output = mobilePhone("6.1", c.keys);
        EXPECT_EQ(lineOf(output, "display: "), c.display);
        EXPECT_EQ(lineOf(output, "name: "), c.name);
        EXPECT_EQ(linesOf(output, "url: "), c.urls);
    }
    std::string json = runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) +
                                  " --keys 'wait:1 hold:# 5 5 5 0 1 wait:1' --json");
    EXPECT_NE(json.find(R"("completion":{"typed":"555-01","rest":"01","name":"Dana Scully","label":"mobile"})"),
              std::string::npos)
        << json;
}

// Group 4's replacements of the number display, each beside the plain case.
TEST_F(KeyRoadTest, TheNumberDisplaysReplacementsLeaveTheCompletionInCharge) {
    set({{"PhoneNumberAutoComplete", "YES"}});
    const std::string typed = "wait:1 hold:# 5 5 5 0 1 wait:1";
    struct Case {
        const char* name;
        const char* version;
        std::string keys;
        std::string options;
        const char* completion;
        const char* nameLine;
        Lines urls;
        // Whether the line 35 high (the name line from 5.0, the number line
        // below) drew itself: 1 yes, 0 never, -1 not looked at.
        int ownDraws;
    };
    const std::vector<Case> cases = {
        {"completed", "6.1", typed, "", "555-01|01", "Dana Scully|mobile", {}, -1},
        {"a contact chosen in the dialer: no look-up", "6.1", typed, "--selected-person 1", "none", "|", {}, -1},
        {"the Phone app's empty name and label, while a completion shows", "6.1", typed, "--name-lookup",
         "555-01|01", "Dana Scully|mobile", {}, -1},
        {"the 6.x name line draws itself", "6.1", typed, "--draw", "555-01|01", "Dana Scully|mobile", {}, 1},
        {"below 5.0, completed", "4.3.3", typed, "", "555-01|01", "Dana Scully|mobile", {}, -1},
        {"below 5.0 the line 35 high gives the typed number back", "4.3.3", typed, "--draw", "none",
         "Dana Scully|mobile", {}, 0},
        {"the call button held calls the completion", "6.1", typed + " hold:call", "", "555-01|01",
         "Dana Scully|mobile", {"tel:5550101"}, -1},
        {"a dialer view built after the first: its call button is not bound", "6.1",
         "wait:1 hold:# 5 tab:favorites wait:1 tap:1 memory tab:keypad " + typed + " hold:call", "", "555-01|01",
         "Dana Scully|mobile", {"tel:55501"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output =
            runCommand(shellQuoted(kHost) + " --root " + shellQuoted(root.path()) + " --system-version " + c.version +
                       " " + c.options + " --keys " + shellQuoted(c.keys));
        EXPECT_EQ(lineOf(output, "completion: "), c.completion);
        EXPECT_EQ(lineOf(output, "name: "), c.nameLine);
        EXPECT_EQ(linesOf(output, "url: "), c.urls);
        if (c.ownDraws >= 0) {
            const bool below5 = std::string(c.version) < "5";
            const std::string draws = lineOf(output, below5 ? "numberlinedraws: " : "namelinedraws: ");
            EXPECT_EQ(draws != "0", c.ownDraws == 1) << draws;
            // Below 5.0 the name line under the number keeps its own drawing.
            if (below5)
                EXPECT_NE(lineOf(output, "namelinedraws: "), "0");
        }
    }
}

// The landscape grid and the Favorites tab's grid in the Phone app (the
// sample device has both switches on).
class PhotoGridTest : public KeyRoadTest {
protected:
    std::string grid(const std::string& version, const std::string& keys, long selectTab = -1) {
        std::string command = shellQuoted(kHost) + " --root " + shellQuoted(root.path()) + " --system-version " +
                              version + " --keys " + shellQuoted(keys);
        if (selectTab >= 0)
            command += " --select-tab " + std::to_string(selectTab);
        return runCommand(command);
    }
};

TEST_F(PhotoGridTest, LandscapeOutsideACallShowsTheGridUntilTheKeypadOrPortraitComes) {
    struct Case {
        const char* name;
        const char* keys;
        long selectTab;
        const char* grid;
        const char* statusBar;
    };
    const std::string overKeypad = "FacesViewController over DialerController";
    const std::string overRecents = "FacesViewController over PhoneNavigationController";
    std::vector<Case> cases = {
        {"landscape on the keypad", "rotate:landscape wait:0.5", -1, overKeypad.c_str(), "2"},
        {"back upright", "rotate:landscape wait:0.5 rotate:portrait", -1, "none", "0"},
        {"face up leaves it", "rotate:landscape wait:0.5 rotate:faceup", -1, overKeypad.c_str(), "2"},
        {"during a call", "call:start rotate:landscape wait:0.5", -1, "none", "0"},
        {"a call, then a turn", "rotate:landscape wait:0.5 call:start rotate:faceup", -1, "none", "0"},
        {"after the call", "call:start call:end rotate:landscape wait:0.5", -1, overKeypad.c_str(), "2"},
        {"over another tab", "tab:recents rotate:landscape wait:0.5", -1, overRecents.c_str(), "2"},
        {"the keypad comes on screen", "tab:recents rotate:landscape wait:0.5", kKeypadTab, "none", "0"},
        {"the app goes to the background", "rotate:landscape wait:0.5 home resume", -1, "none", "0"},
        {"not over the Favorites tab's grid", "tab:favorites rotate:landscape wait:0.5", -1, "none", "0"},
        // Let go at a memory warning while suspended, and not made again.
        {"after a memory warning", "home memory resume rotate:landscape wait:0.5", -1, "none", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = grid("6.1", c.keys, c.selectTab);
        EXPECT_EQ(lineOf(output, "grid: "), c.grid);
        EXPECT_EQ(lineOf(output, "statusbar: "), c.statusBar);
    }
}

TEST_F(PhotoGridTest, TheFavoritesTabBecomesTheGridOnceItIsAskedForItsView) {
    for (const char* version : {"6.1", "4.3.3"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(lineOf(grid(version, ""), "favorites: "), "FavoritesViewController");
        EXPECT_EQ(lineOf(grid(version, "tab:favorites tab:keypad tab:favorites"), "favorites: "),
                  "FacedeckViewController");
    }
    // Without the switch the Phone app keeps its own.
    set({{"FacedeckInFavoritesEnabled", "NO"}});
    EXPECT_EQ(lineOf(grid("6.1", "tab:favorites"), "favorites: "), "FavoritesViewController");
    // The landscape grid then comes over the Favorites tab too.
    EXPECT_EQ(lineOf(grid("6.1", "tab:favorites rotate:landscape wait:0.5"), "grid: "),
              "FacesViewController over PhoneNavigationController");
}
