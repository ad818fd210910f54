/*
 * Builds small bundles and a global preferences file under a temporary root and checks how a
 * bundle chooses its language, string tables and resource files. The wanted languages come from
 * the preferences and are matched with the .lproj folders; that choice then decides which table or
 * file answers a lookup. When nothing matches, the development region serves, then an English
 * folder, then the first one. Tests that need a language write the preferences before they create
 * the bundle, and the fixture clears the process-wide main bundle at both ends.
 */
#include <gtest/gtest.h>

#include "TempRoot.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLocale.h"
#include "foundation/PropertyList.h"

namespace {

constexpr const char* kApp = "/Applications/VelqoDialer.app";

class BundleTest : public ::testing::Test {
protected:
    BundleTest() { NSBundle::setMainBundle(nullptr); }
    // This body runs before root is destroyed, so the main bundle is let go while root still
    // exists.
    ~BundleTest() override { NSBundle::setMainBundle(nullptr); }

    void setLanguages(const std::vector<std::string>& languages) {
        PlistArray list;
        for (const auto& language : languages)
            list.emplace_back(language);
        // Replaces the whole file, so no other preference survives. A failed ASSERT in a helper
        // leaves only the helper; the calling test runs on.
        ASSERT_TRUE(PropertyList::writeFile(NSLocale::kGlobalPreferencesPath,
                                            PlistValue(PlistDictionary{{"AppleLanguages", PlistValue(list)}}),
                                            PropertyList::Format::Binary));
    }

    // The settings-app bundle: old-style localization names, English first.
    void makeApp() {
        const PlistValue info(PlistDictionary{{"CFBundleIdentifier", PlistValue("com.velqo.dialer")},
                                              {"CFBundleDevelopmentRegion", PlistValue("English")}});
        ASSERT_TRUE(PropertyList::writeFile(std::string(kApp) + "/Info.plist", info,
                                            PropertyList::Format::Binary));
        // The English and Hebrew tables each hold a key of their own, so a test can tell which
        // table gave an answer.
        ASSERT_TRUE(root.write(std::string(kApp) + "/English.lproj/Localizable.strings",
                               "\"Search Contact\" = \"Search Contact\";\n\"English\" = \"en\";\n"));
        ASSERT_TRUE(root.write(std::string(kApp) + "/Hebrew.lproj/Localizable.strings",
                               "/* Hebrew */\n\"Search Contact\" = \"\xd7\x97\xd7\x99\xd7\xa4\xd7\x95\xd7\xa9\";\n"
                               "\"Hebrew\" = \"he\";\n"));
        ASSERT_TRUE(root.write(std::string(kApp) + "/fr.lproj/Localizable.strings",
                               "\"Search Contact\" = \"Chercher\";"));
        // A plain file with the right ending, which must not be listed among the localizations.
        ASSERT_TRUE(root.write(std::string(kApp) + "/NotAFolder.lproj", "file"));
    }

    TempRoot root;
};

TEST_F(BundleTest, OnlyFoldersAreBundles) {
    makeApp();
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Missing.app"));
    EXPECT_FALSE(NSBundle::bundleWithPath(std::string(kApp) + "/Info.plist"));
    EXPECT_FALSE(NSBundle::bundleWithPath(""));

    Ref<NSBundle> app = NSBundle::bundleWithPath(std::string(kApp) + "/");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundlePath(), kApp);
    EXPECT_EQ(app->bundleIdentifier(), "com.velqo.dialer");
    EXPECT_EQ(app->developmentLocalization(), "English");
    EXPECT_EQ(app->infoDictionary().size(), 2u);
    EXPECT_EQ(app->localizations(), (std::vector<std::string>{"English", "Hebrew", "fr"}));

    // Without an Info.plist, or with a broken one, a folder is still a bundle.
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/Info.plist", "broken"));
    Ref<NSBundle> library = NSBundle::bundleWithPath("~/Library/VelqoDialer");
    ASSERT_TRUE(library);
    // The tilde stands for the mobile user's home, and the path is kept in expanded form.
    EXPECT_EQ(library->bundlePath(), "/var/mobile/Library/VelqoDialer");
    EXPECT_EQ(library->bundleIdentifier(), "");
    EXPECT_TRUE(library->infoDictionary().empty());
    EXPECT_TRUE(library->localizations().empty());
    // No folder to choose from gives an empty list, so code that takes the first entry has to
    // check.
    EXPECT_TRUE(library->preferredLocalizations().empty());
}

TEST_F(BundleTest, MainBundleIsWhatTheProgramSets) {
    makeApp();
    EXPECT_EQ(NSBundle::mainBundle(), nullptr);
    Ref<NSBundle> app = NSBundle::bundleWithPath(kApp);
    NSBundle::setMainBundle(app);
    EXPECT_EQ(NSBundle::mainBundle(), app.get());
}

TEST_F(BundleTest, PreferredLocalizationMatchesOldNamesAndCodes) {
    makeApp();
    struct Case {
        std::vector<std::string> languages;  // empty: no global preferences
        std::string first;
    };
    // Codes and old names meet: he, the older code iw and Hebrew all lead to Hebrew.lproj. A
    // region is cut off after either separator, as in en-GB and fr_CA. With several languages the
    // first that has a folder wins, so de, fr, he gives fr.
    const Case cases[] = {
        {{}, "English"},
        {{"he"}, "Hebrew"},
        {{"iw"}, "Hebrew"},
        {{"Hebrew"}, "Hebrew"},
        {{"en"}, "English"},
        {{"en-GB"}, "English"},
        {{"fr_CA"}, "fr"},
        {{"de", "fr", "he"}, "fr"},
        // Nothing asked for: the development region.
        {{"de"}, "English"},
        {{"ar", "ja"}, "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.empty() ? "default" : c.languages.front());
        if (c.languages.empty()) {
            // An unreadable file counts as no preferences, and the default language en then finds
            // English.lproj.
            ASSERT_TRUE(root.write(NSLocale::kGlobalPreferencesPath, "broken"));
        } else {
            setLanguages(c.languages);
        }
        Ref<NSBundle> app = NSBundle::bundleWithPath(kApp);
        ASSERT_TRUE(app);
        const auto preferred = app->preferredLocalizations();
        ASSERT_FALSE(preferred.empty());
        EXPECT_EQ(preferred.front(), c.first);
    }
    // de has no folder and iw names Hebrew a second time, so four wishes leave two entries.
    // English is not added, because something matched.
    setLanguages({"de", "he", "fr", "iw"});
    EXPECT_EQ(NSBundle::bundleWithPath(kApp)->preferredLocalizations(),
              (std::vector<std::string>{"Hebrew", "fr"}));
}

TEST_F(BundleTest, FallbackWithoutDevelopmentRegion) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string first;
    };
    // These bundles have no Info.plist, and none has ja. English is chosen under either name even
    // when another folder sorts before it; only without it does the first folder serve.
    const Case cases[] = {
        {"English by code", {"ar", "en", "he"}, "en"},
        {"English by name", {"Arabic", "English"}, "English"},
        {"no English", {"ar", "de"}, "ar"},
    };
    setLanguages({"ja"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/Bundles/") + c.name;
        for (const auto& folder : c.folders)
            ASSERT_TRUE(root.write(path + "/" + folder + ".lproj/Localizable.strings", ""));
        Ref<NSBundle> bundle = NSBundle::bundleWithPath(path);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->preferredLocalizations(), std::vector<std::string>{c.first});
    }
}

TEST_F(BundleTest, LocalizedStringsComeFromThePreferredTable) {
    makeApp();
    setLanguages({"he"});
    Ref<NSBundle> app = NSBundle::bundleWithPath(kApp);
    ASSERT_TRUE(app);
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // The key English is en in the English table, yet the answer is the key itself: fallback works
    // per table, and Hebrew.lproj has a Localizable of its own.
    const Case cases[] = {
        {"Search Contact", "", "Localizable", "\xd7\x97\xd7\x99\xd7\xa4\xd7\x95\xd7\xa9"},
        {"Hebrew", "", "Localizable", "he"},
        // A key the table lacks: the value, or the key itself.
        {"Send", "", "Localizable", "Send"},
        {"Send", "Fallback", "Localizable", "Fallback"},
        // Only the preferred table counts, not the English one.
        {"English", "", "Localizable", "English"},
        // A missing table.
        {"Search Contact", "", "Missing", "Search Contact"},
        {"Search Contact", "", "../English.lproj/Localizable", "Search Contact"},
        {"Search Contact", "", "", "\xd7\x97\xd7\x99\xd7\xa4\xd7\x95\xd7\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.table);
        EXPECT_EQ(app->localizedStringForKey(c.key, c.value, c.table), c.expected);
    }
}

TEST_F(BundleTest, TablesInOtherEncodingsAndPlaces) {
    makeApp();
    // A UTF-16 table with a byte-order mark, as the device ships them.
    std::string utf16 = "\xff\xfe";
    // Writes each character as its low byte and a zero, the little-endian order that the mark FF
    // FE announces; Y becomes 59 00. This works for ASCII only.
    for (char c : std::string("\"Yes\" = \"Oui\";"))
        utf16 += std::string{c, '\0'};
    ASSERT_TRUE(root.write(std::string(kApp) + "/fr.lproj/Alerts.strings", utf16));
    // An unlocalized table in the bundle folder itself.
    ASSERT_TRUE(root.write(std::string(kApp) + "/Plain.strings", "\"Key\" = \"Plain\";"));
    // A broken table counts as missing.
    ASSERT_TRUE(root.write(std::string(kApp) + "/fr.lproj/Broken.strings", "\"Key\" = "));
    // The same name one level up, intact: the lookup goes on past the unreadable French table and
    // finds this one.
    ASSERT_TRUE(root.write(std::string(kApp) + "/Broken.strings", "\"Key\" = \"Unlocalized\";"));

    setLanguages({"fr"});
    Ref<NSBundle> app = NSBundle::bundleWithPath(kApp);
    EXPECT_EQ(app->localizedStringForKey("Yes", "", "Alerts"), "Oui");
    EXPECT_EQ(app->localizedStringForKey("Search Contact", ""), "Chercher");
    EXPECT_EQ(app->localizedStringForKey("Key", "", "Plain"), "Plain");
    EXPECT_EQ(app->localizedStringForKey("Key", "", "Broken"), "Unlocalized");

    // Where the preferred localization lacks a table, the development
    // region's serves.
    ASSERT_TRUE(root.write(std::string(kApp) + "/English.lproj/Only.strings", "\"k\" = \"english\";"));
    // This table was written after the bundle had already answered lookups, so tables cannot all
    // be loaded when the bundle is made; a new name is still looked for on disk.
    EXPECT_EQ(app->localizedStringForKey("k", "", "Only"), "english");
}

TEST_F(BundleTest, ResourcesAreFoundInTheBundleThenItsLocalizations) {
    makeApp();
    setLanguages({"he"});
    ASSERT_TRUE(root.write(std::string(kApp) + "/about.html", "<html/>"));
    ASSERT_TRUE(root.write(std::string(kApp) + "/Hebrew.lproj/about.html", "<html dir=rtl/>"));
    ASSERT_TRUE(root.write(std::string(kApp) + "/Hebrew.lproj/help.png", "png"));
    ASSERT_TRUE(root.write(std::string(kApp) + "/English.lproj/english-only.png", "png"));
    ASSERT_TRUE(root.write(std::string(kApp) + "/fr.lproj/french-only.png", "png"));
    Ref<NSBundle> app = NSBundle::bundleWithPath(kApp);
    struct Case {
        const char* name;
        const char* type;
        std::string expected;
    };
    // The bundle folder is searched first, so about.html there hides the Hebrew one. Then come the
    // preferred localization and the development region; French is neither, so its file is not
    // found. The last name leads back to an existing file through the parent folder and is still
    // refused.
    const Case cases[] = {
        {"about", "html", std::string(kApp) + "/about.html"},
        {"about", ".html", std::string(kApp) + "/about.html"},
        {"about.html", "", std::string(kApp) + "/about.html"},
        {"help", "png", std::string(kApp) + "/Hebrew.lproj/help.png"},
        {"english-only", "png", std::string(kApp) + "/English.lproj/english-only.png"},
        {"french-only", "png", ""},
        {"missing", "png", ""},
        {"", "png", ""},
        {"../VelqoDialer.app/about", "html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.type);
        EXPECT_EQ(app->pathForResource(c.name, c.type), c.expected);
    }
}

TEST(Locale, ReadsTheGlobalPreferences) {
    TempRoot root;
    EXPECT_EQ(NSLocale::preferredLanguages(), std::vector<std::string>{"en"});
    EXPECT_EQ(NSLocale::currentLocaleIdentifier(), "en_US");

    ASSERT_TRUE(PropertyList::writeFile(
        NSLocale::kGlobalPreferencesPath,
        PlistValue(PlistDictionary{
            {"AppleLanguages", PlistValue(PlistArray{PlistValue("he"), PlistValue(3), PlistValue("en")})},
            {"AppleLocale", PlistValue("he_IL")}}),
        PropertyList::Format::Binary));
    // The number in the list is skipped and the strings around it keep their order. The new values
    // show without any reset, so the earlier defaults must not be cached.
    EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"he", "en"}));
    EXPECT_EQ(NSLocale::currentLocaleIdentifier(), "he_IL");

    // Wrong types read as unset.
    ASSERT_TRUE(PropertyList::writeFile(
        NSLocale::kGlobalPreferencesPath,
        PlistValue(PlistDictionary{{"AppleLanguages", PlistValue("he")}, {"AppleLocale", PlistValue(1)}}),
        PropertyList::Format::Xml));
    // A single string is not taken as a list of one: he is ignored and the default returns.
    EXPECT_EQ(NSLocale::preferredLanguages(), std::vector<std::string>{"en"});
    EXPECT_EQ(NSLocale::currentLocaleIdentifier(), "en_US");
}

}  // namespace
