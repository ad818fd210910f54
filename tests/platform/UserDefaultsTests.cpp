/*
 * Runs NSUserDefaults against a temporary device root, covering values in memory, the property
 * list file behind them and the merge between the two. A typical test prepares a file, changes
 * values through a defaults object, calls synchronize, and reads the file back through stored or
 * root.read, which bypass that object. Defaults objects are shared per domain, and the main bundle
 * is shared as well, so the fixture resets both around each test. The domain is the main bundle's
 * identifier, a name given to forDomain, or the program's name when there is no bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "TempRoot.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/PropertyList.h"
#include "support/SharedPropertyList.h"

namespace {

// The file name is the identifier that runAsSettingsApp puts into Info.plist, followed by
// ".plist"; the two have to change together.
constexpr const char* kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";

class UserDefaultsTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so root is already in place when the state of
    // an earlier test is dropped.
    UserDefaultsTest() {
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::setMainBundle(nullptr);
    }
    // The body runs before root is destroyed, so the shared objects are forgotten while the
    // directory they belong to is still there.
    ~UserDefaultsTest() override {
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::setMainBundle(nullptr);
    }

    // Makes the settings app the running program.
    void runAsSettingsApp() {
        const PlistValue info(PlistDictionary{{"CFBundleIdentifier", PlistValue("com.velqo.dialer")}});
        // The file is written first so that the identifier can be found once the bundle is asked
        // for it. A failing ASSERT in this helper leaves the helper but not the test that called
        // it.
        ASSERT_TRUE(PropertyList::writeFile("/Applications/VelqoDialer.app/Info.plist", info,
                                            PropertyList::Format::Xml));
        NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/VelqoDialer.app"));
        ASSERT_NE(NSBundle::mainBundle(), nullptr);
    }

    // Reads the disk afresh and never the values in memory. A missing file, an unreadable one and
    // one without a dictionary at the top all come back as an empty dictionary.
    PlistDictionary stored(const std::string& path = kPreferences) {
        auto value = PropertyList::readFile(path);
        return value && value->dictionary() ? *value->dictionary() : PlistDictionary{};
    }

    TempRoot root;
};

TEST_F(UserDefaultsTest, StandardDefaultsAreTheMainBundlesPreferencesFile) {
    runAsSettingsApp();
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.domain(), "com.velqo.dialer");
    // Both ways of asking must give the same object; two objects for one domain would each hold
    // their own unsaved changes.
    EXPECT_EQ(&defaults, &NSUserDefaults::standardUserDefaults());
    EXPECT_EQ(&defaults, NSUserDefaults::forDomain("com.velqo.dialer").get());

    defaults.setObject(PlistValue("YES"), "ActivateOnStartup");
    defaults.setObject(PlistValue(int64_t{3}), "SubPadCount");
    defaults.setObject(PlistValue(true), "Flag");
    // Nothing reaches the file before synchronize.
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(kPreferences));
    // Unsaved values are readable straight away, although the check above found no file.
    EXPECT_EQ(defaults.objectForKey("ActivateOnStartup"), PlistValue("YES"));

    ASSERT_TRUE(defaults.synchronize());
    // "bplist00" is the signature of a binary property list, so synchronize writes the binary
    // format. compare returns 0 for a match.
    EXPECT_EQ(root.read(kPreferences).compare(0, 8, "bplist00"), 0);
    // The types must survive as well as the values: text, integer and boolean come back as what
    // they were.
    const PlistDictionary file = stored();
    EXPECT_EQ(file.size(), 3u);
    EXPECT_EQ(*file.at("ActivateOnStartup").string(), "YES");
    EXPECT_EQ(file.at("SubPadCount").integer(), 3);
    EXPECT_EQ(file.at("Flag").boolean(), true);
    // The temporary file of the atomic write is gone.
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/Preferences"),
              std::vector<std::string>{"com.velqo.dialer.plist"});
}

TEST_F(UserDefaultsTest, ReadsWhatIsStoredWhenFirstUsed) {
    const PlistValue prefs(PlistDictionary{{"NumberOfVisibleRows", PlistValue("3")},
                                           {"DefaultPad", PlistValue("Hebrew")}});
    // Stored as XML although synchronize writes binary, which shows that reading accepts either
    // format. The file must exist before the defaults object is first asked for.
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, prefs, PropertyList::Format::Xml));
    runAsSettingsApp();
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // The stored value is the text "3"; integerForKey converts it.
    EXPECT_EQ(defaults.integerForKey("NumberOfVisibleRows"), 3);
    EXPECT_EQ(defaults.stringForKey("DefaultPad"), "Hebrew");
    EXPECT_TRUE(defaults.dictionaryRepresentation() == *prefs.dictionary());
    // A missing key gives an empty value as an object and "" as a string, so the two readers
    // together tell it from a stored empty text.
    EXPECT_TRUE(defaults.objectForKey("Missing").isNone());
    EXPECT_EQ(defaults.stringForKey("Missing"), "");
}

TEST_F(UserDefaultsTest, ReadingRules) {
    struct Case {
        const char* name;
        PlistValue value;
        bool boolean;
        int64_t integer;
        const char* string;
    };
    // Conversions are made on reading. Text is true for "YES", "true" or a number other than 0, so
    // "-2" is true; its integer is the decimal number or 0. The real 2.75 is cut to 2, not rounded
    // to 3. Dates, data and dictionaries give false, 0 and "", even when the data holds the bytes
    // of "YES".
    const Case cases[] = {
        {"YES", PlistValue("YES"), true, 0, "YES"},
        {"NO", PlistValue("NO"), false, 0, "NO"},
        {"true", PlistValue("true"), true, 0, "true"},
        {"decimal 15", PlistValue("15"), true, 15, "15"},
        {"decimal 0", PlistValue("0"), false, 0, "0"},
        {"negative text", PlistValue("-2"), true, -2, "-2"},
        {"text", PlistValue("abc"), false, 0, "abc"},
        {"integer 0", PlistValue(0), false, 0, "0"},
        {"integer 70", PlistValue(70), true, 70, "70"},
        {"real 2.75", PlistValue(2.75), true, 2, "2.75"},
        {"boolean", PlistValue(true), true, 1, "1"},
        {"date", PlistValue::date(10), false, 0, ""},
        {"data", PlistValue::data("YES"), false, 0, ""},
        {"dictionary", PlistValue(PlistDictionary{}), false, 0, ""},
    };
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same key is overwritten in each round, and nothing is synchronized, so the
        // conversions are tested on values in memory.
        defaults.setObject(c.value, "Key");
        EXPECT_EQ(defaults.boolForKey("Key"), c.boolean);
        EXPECT_EQ(defaults.integerForKey("Key"), c.integer);
        EXPECT_EQ(defaults.stringForKey("Key"), c.string);
    }
    EXPECT_FALSE(defaults.boolForKey("Absent"));
    EXPECT_EQ(defaults.integerForKey("Absent"), 0);
}

TEST_F(UserDefaultsTest, SynchronizeMergesWithWhatAnotherProcessWrote) {
    runAsSettingsApp();
    ASSERT_TRUE(PropertyList::writeFile(
        kPreferences,
        PlistValue(PlistDictionary{{"SmartSearch", PlistValue("YES")}, {"Old", PlistValue("x")}}),
        PropertyList::Format::Binary));
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // Two kinds of pending change, a replaced value and a removal, are left unsaved while the file
    // changes underneath.
    defaults.setObject(PlistValue("NO"), "SmartSearch");
    defaults.removeObjectForKey("Old");
    EXPECT_TRUE(defaults.objectForKey("Old").isNone());

    // The plug-in, in the Phone app, rewrites the file with a key of its own.
    PlistDictionary plugin = stored();
    plugin["LastLanguage"] = PlistValue("he");
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(plugin), PropertyList::Format::Binary));

    // The file is read again and the pending changes are laid over it. SmartSearch "YES", Old and
    // LastLanguage turn into SmartSearch "NO" and LastLanguage "he". Writing the whole dictionary
    // from memory would have lost LastLanguage.
    ASSERT_TRUE(defaults.synchronize());
    const PlistDictionary file = stored();
    EXPECT_EQ(file.size(), 2u);
    EXPECT_EQ(*file.at("SmartSearch").string(), "NO");
    EXPECT_EQ(*file.at("LastLanguage").string(), "he");
    EXPECT_EQ(file.count("Old"), 0u);
    // The merge works in both directions: the key written by the other side is now in memory too.
    EXPECT_EQ(defaults.stringForKey("LastLanguage"), "he");

    // With nothing to write, synchronize takes in the file as it is now.
    plugin = stored();
    plugin["ActivateBubbleShown"] = PlistValue("YES");
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(plugin), PropertyList::Format::Binary));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(defaults.boolForKey("ActivateBubbleShown"));
    // Memory now equals the file exactly, so no earlier change was applied a second time.
    EXPECT_TRUE(defaults.dictionaryRepresentation() == plugin);
}

TEST_F(UserDefaultsTest, AFileThatDoesNotParseIsNeverOverwritten) {
    // A valid file to cut short below: losing its last 5 bytes gives input that starts correctly
    // and fails further on.
    const std::string good = PropertyList::serialize(
        PlistValue(PlistDictionary{{"VelqoDialerEnabled", PlistValue("YES")}}), PropertyList::Format::Binary);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The array case is a well-formed property list, but with no dictionary at the top it cannot
    // hold keys and is treated like a damaged file.
    const Case cases[] = {
        {"garbage", "this is not a property list"},
        {"truncated", good.substr(0, good.size() - 5)},
        {"array at the top", PropertyList::serialize(PlistValue(PlistArray{PlistValue("YES")}),
                                                     PropertyList::Format::Xml)},
        {"binary zeros", std::string(100, '\0')},
    };
    runAsSettingsApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the object from the previous round would be returned with its values,
        // and the new bytes would not be read on first use.
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_TRUE(root.write(kPreferences, c.bytes));
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        // An unreadable file looks like an empty domain to a reader; the failure shows up when
        // synchronize is called.
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        defaults.setObject(PlistValue("NO"), "VelqoDialerEnabled");
        EXPECT_FALSE(defaults.synchronize());
        // Compared byte by byte, since the old settings might still be recovered from the file.
        EXPECT_EQ(root.read(kPreferences), c.bytes);
        // The change stays in memory and goes out once the file is usable.
        EXPECT_EQ(defaults.stringForKey("VelqoDialerEnabled"), "NO");
        // With the file out of the way there is nothing left to protect, so the change kept from
        // the failed attempt can be written.
        ASSERT_TRUE(NSFileManager::removeItemAtPath(kPreferences));
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(*stored().at("VelqoDialerEnabled").string(), "NO");
    }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsSetAsideForAChangeWhenAsked) {
    // 1,024 references to 16 KB of "&": 16 MB read, but 80 MB in XML, where
    // every "&" takes five bytes.
    SharedPropertyList shared;
    const uint32_t sharedKey = shared.text("Shared");
    // Doubling ten times gives 2^10 = 1,024 references to the one text.
    const uint32_t copies = shared.doubling(shared.text(std::string(16 * 1024, '&')), 10);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "this is not a property list"},
        {"array at the top", PropertyList::serialize(PlistValue(PlistArray{PlistValue("YES")}),
                                                     PropertyList::Format::Xml)},
        {"shared objects over the XML budget", shared.file(shared.dictionary({{sharedKey, copies}}))},
    };
    runAsSettingsApp();
    // Each case sets its file aside under the next free name: none set
    // aside before is replaced.
    std::vector<std::string> setAside;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes this round read its own bytes. The file written below replaces the good one left
        // by the previous round, while the files set aside stay.
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_TRUE(root.write(kPreferences, c.bytes));
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        // Nothing to write: the file stays, even when asked.
        EXPECT_FALSE(defaults.synchronize(NSUserDefaults::UnreadableFile::kSetAside));
        EXPECT_EQ(root.read(kPreferences), c.bytes);

        defaults.setObject(PlistValue("NO"), "VelqoDialerEnabled");
        // kKeep refuses the write as before, and the change stays pending for the call that
        // follows.
        EXPECT_FALSE(defaults.synchronize(NSUserDefaults::UnreadableFile::kKeep));
        EXPECT_EQ(root.read(kPreferences), c.bytes);
        // Starts just before the call whose message is checked, so that messages from the refused
        // attempts are not in it.
        NSLogCapture log;
        ASSERT_TRUE(defaults.synchronize(NSUserDefaults::UnreadableFile::kSetAside));
        // The first file gets ".unreadable" after the full name; later ones get a number in front
        // of it, so the second ends in ".plist.1.unreadable" and the third in
        // ".plist.2.unreadable".
        const std::string aside = std::string(kPreferences) +
                                  (setAside.empty() ? "" : "." + std::to_string(setAside.size())) + ".unreadable";
        EXPECT_TRUE(log.contains("kept as " + aside));
        EXPECT_EQ(root.read(aside), c.bytes);
        setAside.push_back(aside);
        // Goes back over the files from earlier rounds too: file i must still hold the bytes of
        // case i.
        for (size_t i = 0; i < setAside.size(); ++i)
            EXPECT_EQ(root.read(setAside[i]), cases[i].bytes);
        // The new file holds the pending change and nothing taken from the file that was set
        // aside.
        EXPECT_TRUE(stored() == (PlistDictionary{{"VelqoDialerEnabled", PlistValue("NO")}}));
        EXPECT_TRUE(defaults.dictionaryRepresentation() == stored());
        // The new file is an ordinary one from now on.
        defaults.setObject(PlistValue("YES"), "ShakeToSearch");
        ASSERT_TRUE(defaults.synchronize(NSUserDefaults::UnreadableFile::kSetAside));
        EXPECT_EQ(stored().size(), 2u);
        // One preferences file plus those set aside, so 4 entries in the third round. A further
        // entry would mean that a temporary file was left behind or that the good file was set
        // aside as well.
        EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/Preferences").size(), 1 + setAside.size());
    }
}

TEST_F(UserDefaultsTest, AFolderInThePlaceOfTheFileIsLeftAlone) {
    // Writing a file below the preferences path turns that path into a folder.
    ASSERT_TRUE(root.write(std::string(kPreferences) + "/inside", "keep"));
    // The Ref returned here ends with the statement, so the reference depends on the domain's
    // object being kept alive elsewhere until the reset.
    NSUserDefaults& defaults = *NSUserDefaults::forDomain("com.velqo.dialer");
    defaults.setObject(PlistValue("x"), "k");
    EXPECT_FALSE(defaults.synchronize());
    // Setting aside applies to files; a folder is not moved, even when a change is waiting.
    EXPECT_FALSE(defaults.synchronize(NSUserDefaults::UnreadableFile::kSetAside));
    EXPECT_EQ(root.read(std::string(kPreferences) + "/inside"), "keep");
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/Preferences"),
              std::vector<std::string>{"com.velqo.dialer.plist"});
}

TEST_F(UserDefaultsTest, AnEmptyFileHoldsNothingAndMayBeReplaced) {
    // Zero bytes are a case apart from garbage: there is nothing to lose, so a plain synchronize
    // may write over the file.
    ASSERT_TRUE(root.write(kPreferences, ""));
    NSUserDefaults& defaults = *NSUserDefaults::forDomain("com.velqo.dialer");
    defaults.setObject(PlistValue("YES"), "ShakeToSearch");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(*stored().at("ShakeToSearch").string(), "YES");
}

TEST_F(UserDefaultsTest, DomainsAreSeparateFilesAndNamesAreChecked) {
    Ref<NSUserDefaults> phone = NSUserDefaults::forDomain("com.apple.mobilephone");
    ASSERT_TRUE(phone);
    // Asking twice for a name gives the same object, as for the standard defaults.
    EXPECT_EQ(phone, NSUserDefaults::forDomain("com.apple.mobilephone"));
    phone->setObject(PlistValue(true), "FacedeckLocked");
    ASSERT_TRUE(phone->synchronize());
    EXPECT_EQ(stored("~/Library/Preferences/com.apple.mobilephone.plist").at("FacedeckLocked").boolean(),
              true);
    // Saving one domain must not create the file of another.
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(kPreferences));

    // The name becomes part of a file path. A slash would lead into another folder, "../escape"
    // even out of Preferences, and the remaining ones name no file of their own.
    for (const char* bad : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NSUserDefaults::forDomain(bad));
        EXPECT_EQ(NSUserDefaults::persistentDomainForName(bad), std::nullopt);
    }
}

TEST_F(UserDefaultsTest, PersistentDomainShowsTheStoreOrTheLiveDomain) {
    // No file and no object in use: the answer is nullopt, which differs from a domain that exists
    // but is empty.
    EXPECT_EQ(NSUserDefaults::persistentDomainForName("com.velqo.dialer"), std::nullopt);
    ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(PlistDictionary{{"a", PlistValue("1")}}),
                                        PropertyList::Format::Binary));
    auto domain = NSUserDefaults::persistentDomainForName("com.velqo.dialer");
    ASSERT_TRUE(domain.has_value());
    EXPECT_EQ(domain->size(), 1u);

    // A domain in use here shows its changes before they are synchronized.
    NSUserDefaults::forDomain("com.velqo.dialer")->setObject(PlistValue("2"), "b");
    // The answer now combines "a" from the file with the unsaved "b", hence two keys.
    domain = NSUserDefaults::persistentDomainForName("com.velqo.dialer");
    ASSERT_TRUE(domain.has_value());
    EXPECT_EQ(domain->size(), 2u);

    // A file that does not parse is reported like a missing one.
    ASSERT_TRUE(root.write("~/Library/Preferences/broken.plist", "broken"));
    EXPECT_EQ(NSUserDefaults::persistentDomainForName("broken"), std::nullopt);
}

TEST_F(UserDefaultsTest, ResetForgetsUnsavedChangesAndFollowsTheRoot) {
    NSUserDefaults& before = *NSUserDefaults::forDomain("com.velqo.dialer");
    before.setObject(PlistValue("unsaved"), "k");
    // The change was never synchronized, so the object made after the reset finds no trace of it
    // on disk.
    NSUserDefaults::resetStandardUserDefaults();
    NSUserDefaults& after = *NSUserDefaults::forDomain("com.velqo.dialer");
    EXPECT_NE(&before, &after);
    EXPECT_TRUE(after.objectForKey("k").isNone());
    // The old object is still safe to use.
    EXPECT_EQ(before.stringForKey("k"), "unsaved");

    // Another device root is another store.
    after.setObject(PlistValue("first root"), "k");
    // Saved on purpose: k is now in the first root's file, so finding it absent below proves that
    // another file was consulted.
    ASSERT_TRUE(after.synchronize());
    {
        // A second root takes over while it is in scope. There is no reset in between, so
        // forDomain itself has to notice the change and not hand out the object of the first root.
        TempRoot other;
        Ref<NSUserDefaults> there = NSUserDefaults::forDomain("com.velqo.dialer");
        EXPECT_NE(there.get(), &after);
        EXPECT_TRUE(there->objectForKey("k").isNone());
    }
}

TEST_F(UserDefaultsTest, WithoutMainBundleTheProgramNameIsTheDomain) {
    // The fixture has cleared the main bundle, so there is no identifier to use. The glibc
    // variable holds the program's name without its directory.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().domain(), program_invocation_short_name);
}

}  // namespace
