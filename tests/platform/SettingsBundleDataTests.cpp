// Checks the settings-app bundle installed with the product
// (data/VelqoDialer.app): its Info.plist and string tables, read directly and
// through NSBundle as the plug-in reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "TempRoot.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLocale.h"
#include "foundation/PropertyList.h"
#include "foundation/StringsFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBundleDir = fs::path(VELQO_DATA_DIR) / "VelqoDialer.app";
const fs::path kPadsDir = fs::path(VELQO_DATA_DIR) / "pads";
constexpr const char* kBundleDevicePath = "/Applications/VelqoDialer.app";

using Table = std::map<std::string, std::string>;

std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Table readTable(const char* lproj) {
    std::optional<Table> table = StringsFile::parse(readHostFile(kBundleDir / lproj / "Localizable.strings"));
    EXPECT_TRUE(table) << lproj << " does not parse";
    return table ? *table : Table();
}

// The names of the pads a user can choose (ending-letters pads are loaded
// with their base pad and never offered).
std::set<std::string> selectablePadNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kPadsDir)) {
        if (entry.path().extension() != ".plist")
            continue;
        std::optional<PlistValue> pad = PropertyList::parse(readHostFile(entry.path()));
        const std::string* name = pad ? (*pad)["Pad"].string() : nullptr;
        if (name && !name->empty() && name->back() != 'E')
            names.insert(*name);
    }
    return names;
}

const char* const kTables[] = {"English.lproj", "he.lproj"};

// Language names the Phone app may report, and the pad each one opens.
const std::pair<const char*, const char*> kLanguageRows[] = {
    {"English", "en"}, {"Hebrew", "he"}, {"Arabic", "ar"},  {"Russian", "ru"}, {"German", "de"},
    {"French", "fr"},  {"Spanish", "es"}, {"Italian", "it"}, {"Greek", "el"},   {"en_GB", "en"},
    {"pt_PT", "pt"},
};

TEST(SettingsBundleData, InfoPlistNamesTheSettingsApp) {
    std::optional<PlistValue> info = PropertyList::parse(readHostFile(kBundleDir / "Info.plist"));
    ASSERT_TRUE(info && info->dictionary());
    EXPECT_EQ(*(*info)["CFBundleIdentifier"].string(), "com.velqo.dialer");
    EXPECT_EQ(*(*info)["CFBundleExecutable"].string(), "VelqoDialerHook");
    EXPECT_EQ(*(*info)["CFBundleDevelopmentRegion"].string(), "English");
}

TEST(SettingsBundleData, LanguageNamesMapToPadsInEveryTable) {
    std::set<std::string> pads = selectablePadNames();
    Table english = readTable("English.lproj");
    for (const char* lproj : kTables) {
        SCOPED_TRACE(lproj);
        Table table = readTable(lproj);
        for (const auto& [language, pad] : kLanguageRows) {
            SCOPED_TRACE(language);
            EXPECT_EQ(table[language], pad);
        }
        // Besides the shown names of the pads, the English table holds only
        // language rows; each leads to a pad, the same in every table.
        for (const auto& [key, value] : english) {
            if (pads.count(key))
                continue;
            SCOPED_TRACE(key);
            EXPECT_TRUE(pads.count(value)) << value << " is no pad";
            EXPECT_EQ(table[key], value);
        }
    }
}

TEST(SettingsBundleData, EveryPadHasOneShownName) {
    std::set<std::string> pads = selectablePadNames();
    ASSERT_FALSE(pads.empty());
    for (const char* lproj : kTables) {
        SCOPED_TRACE(lproj);
        Table table = readTable(lproj);
        std::set<std::string> shown;
        for (const std::string& pad : pads) {
            SCOPED_TRACE(pad);
            ASSERT_TRUE(table.count(pad));
            EXPECT_NE(table[pad], pad);
            // The pad list drops a pad whose shown name is taken already.
            EXPECT_TRUE(shown.insert(table[pad]).second) << "shown name used twice: " << table[pad];
        }
    }
    EXPECT_EQ(readTable("English.lproj")["he"], "Hebrew");
}

TEST(SettingsBundleData, HebrewTableTranslatesTheSearchViewTexts) {
    Table he = readTable("he.lproj");
    for (const char* key : {"Search Contact", "On", "Off", "Send", "Space", "Shrink", "OK", "CANCEL", "%d of %d",
                            "Shake your iPhone\nor Hold # for 2 seconds\nto turn Search Mode\nOn/Off"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(he.count(key));
        EXPECT_NE(he[key], key);
    }
    // The position text keeps its two numbers and nothing else to fill in.
    const std::string& position = he["%d of %d"];
    std::size_t percents = std::count(position.begin(), position.end(), '%');
    EXPECT_EQ(percents, 2u);
    EXPECT_NE(position.find("%d"), position.rfind("%d"));
    // The help bubble keeps its four lines.
    const std::string& bubble = he["Shake your iPhone\nor Hold # for 2 seconds\nto turn Search Mode\nOn/Off"];
    EXPECT_EQ(std::count(bubble.begin(), bubble.end(), '\n'), 3);
}

// The bundle installed in a device root, looked up as the plug-in does.
class InstalledSettingsBundle : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& entry : fs::recursive_directory_iterator(kBundleDir)) {
            if (!entry.is_regular_file())
                continue;
            std::string relative = fs::relative(entry.path(), kBundleDir).string();
            ASSERT_TRUE(root.write(std::string(kBundleDevicePath) + "/" + relative, readHostFile(entry.path())));
        }
    }

    void setPreferredLanguages(const std::vector<std::string>& languages) {
        PlistArray list;
        for (const std::string& l : languages)
            list.push_back(PlistValue(l));
        ASSERT_TRUE(PropertyList::writeFile(NSLocale::kGlobalPreferencesPath,
                                            PlistValue(PlistDictionary{{"AppleLanguages", PlistValue(list)}}),
                                            PropertyList::Format::Binary));
    }

    TempRoot root;
};

TEST_F(InstalledSettingsBundle, LooksUpTextsInThePreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {{"en"}, "English", "en"},
        {{"en"}, "Hebrew", "he"},
        {{"en"}, "he", "Hebrew"},
        {{"en"}, "Search Contact", "Search Contact"},
        {{"he"}, "Hebrew", "he"},
        {{"he"}, "English", "en"},
        {{"he"}, "Off", "כבוי"},
        {{"fr", "en"}, "French", "fr"},
        {{"ja"}, "en", "English"},  // no Japanese table: the development region's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.front() + " / " + c.key);
        setPreferredLanguages(c.languages);
        Ref<NSBundle> bundle = NSBundle::bundleWithPath(kBundleDevicePath);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->bundleIdentifier(), "com.velqo.dialer");
        EXPECT_EQ(bundle->localizedStringForKey(c.key, ""), c.text);
    }
}

TEST_F(InstalledSettingsBundle, HebrewDeviceGetsAHebrewLocalization) {
    // The quick forms lay themselves out right to left by this answer.
    setPreferredLanguages({"he"});
    Ref<NSBundle> bundle = NSBundle::bundleWithPath(kBundleDevicePath);
    ASSERT_TRUE(bundle);
    ASSERT_FALSE(bundle->preferredLocalizations().empty());
    EXPECT_EQ(bundle->preferredLocalizations().front(), "he");

    setPreferredLanguages({"en"});
    bundle = NSBundle::bundleWithPath(kBundleDevicePath);
    ASSERT_FALSE(bundle->preferredLocalizations().empty());
    EXPECT_EQ(bundle->preferredLocalizations().front(), "English");
}

}  // namespace
