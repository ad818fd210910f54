// Options and the shared operations: stored forms, reading rules, trimming,
// colours and text lookup.

#include "Option.h"
#include "SettingsAppFixture.h"
#include "Shared.h"
#include "foundation/NSLog.h"
#include "systemconfiguration/SCNetworkReachability.h"

using SharedTest = SettingsAppTest;

TEST_F(SharedTest, OptionHoldsDefaultUntilSavedAndFileChangesOnlyAtSynchronize) {
    Ref<Option> option = Option::make("Auto Off", "AutoOffWhenNoMatches", "NO");
    // Nothing is stored under the key yet, so the value is the default passed as the third
    // argument.
    EXPECT_EQ(option->value(), "NO");
    option->setValue("YES");
    option->save();
    // After save the new value is visible to readers inside the app at once, while the next check
    // finds the file still without the key. Only synchronize brings the two together.
    EXPECT_EQ(Shared::readValue("AutoOffWhenNoMatches", PlistValue()), PlistValue("YES"));
    EXPECT_TRUE(pref("AutoOffWhenNoMatches").isNone());
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
    EXPECT_EQ(pref("AutoOffWhenNoMatches"), PlistValue("YES"));
}

TEST_F(SharedTest, StoredValuesOfEveryTypeReadByThePlugInsRules) {
    // One stored value and the three ways of reading it: as an option's text, as a switch and as
    // an integer. The defaults, DEF and 7, match no usable stored value, so seeing them means the
    // stored one was refused.
    struct Case {
        const char* name;
        PlistValue stored;
        const char* optionValue;  // default "DEF"
        bool asSwitch;
        long asInteger;           // default 7
    };
    // Numbers and booleans are turned into text for an option, so 3 gives "3" and true gives
    // "YES". As an integer, zero falls back to the default whether stored as text or number, while
    // "160" reads as 160 and true as 1. Containers and raw data are refused by all three readings.
    const Case cases[] = {
        {"absent", PlistValue(), "DEF", false, 7},
        {"YES", PlistValue("YES"), "YES", true, 7},
        {"NO", PlistValue("NO"), "NO", false, 7},
        {"string 0", PlistValue("0"), "0", false, 7},
        {"number 0", PlistValue(0), "0", false, 7},
        {"number 3", PlistValue(3), "3", true, 3},
        {"boolean", PlistValue(true), "YES", true, 1},
        {"decimal string", PlistValue("160"), "160", true, 160},
        {"garbage", PlistValue("abc"), "abc", false, 7},
        {"dictionary", PlistValue(PlistDictionary{{"a", PlistValue(1)}}), "DEF", false, 7},
        {"array", PlistValue(PlistArray{PlistValue("YES")}), "DEF", false, 7},
        {"data", PlistValue::data("YES"), "DEF", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlistDictionary values;
        // The absent case leaves the key out altogether instead of storing an empty value under
        // it.
        if (!c.stored.isNone())
            values["Key"] = c.stored;
        writePrefs(values);
        // Made anew for each case after the preferences are written, so no value carries over from
        // the case before.
        Ref<Option> option = Option::make("Title", "Key", "DEF");
        EXPECT_EQ(option->value(), c.optionValue);
        EXPECT_EQ(option->boolValue(), c.asSwitch);
        EXPECT_EQ(Shared::readInteger("Key", 7), c.asInteger);
    }
}

TEST_F(SharedTest, WriteIntegerStoresANumber) {
    Shared::writeInteger("SubPadCount", 0);
    // Unlike an option's save, this write is found in the preferences without a call to
    // synchronize.
    EXPECT_EQ(pref("SubPadCount"), PlistValue(0));
    // The fallback is a text, so a result of 0 can only come from the stored number; zero is a
    // real value here, not a sign of absence.
    EXPECT_EQ(Shared::readValue("SubPadCount", PlistValue("x")).integer(), std::optional<int64_t>(0));
    // The general write keeps the type it is given: "3" stays text and isn't turned into a number.
    Shared::writeValue("NumberOfVisibleRows", PlistValue("3"));
    EXPECT_EQ(pref("NumberOfVisibleRows"), PlistValue("3"));
}

TEST_F(SharedTest, TrimmingColoursLookupAndFormats) {
    // Spaces, brackets, hyphens and commas go; the plus sign, digits, letters and the dot stay,
    // which is why "ext.5" survives.
    EXPECT_EQ(Shared::trimPhoneNumber("+1 (555) 010-0000, ext.5"), "+15550100000ext.5");
    // White space is removed everywhere, not only at the ends, so separate words run together.
    EXPECT_EQ(Shared::trim("  two  words\tand more\n"), "twowordsandmore");
    EXPECT_EQ(Shared::trimByCharacterSet("", icu::UnicodeSet()), "");

    struct ColourCase {
        const char* text;
        double r, g, b, a;
    };
    // Short texts are filled with zeros on the right: "f" reads as f00000, giving red 0xf0. A pair
    // that isn't hexadecimal counts as zero, so in "zz1" red is 0 and the lone 1 becomes 10 for
    // green. The named transparent colour is the only case with alpha 0.
    const ColourCase colours[] = {
        {"TransParent", 0, 0, 0, 0}, {"ff0000", 1, 0, 0, 1}, {"444444", 0x44 / 255.0, 0x44 / 255.0, 0x44 / 255.0, 1},
        {"f", 0xf0 / 255.0, 0, 0, 1}, {"zz1", 0, 0x10 / 255.0, 0, 1},
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.text);
        Ref<UIColor> colour = Shared::getColor(c.text);
        ASSERT_TRUE(colour);
        EXPECT_NEAR(colour->red(), c.r, 1e-9);
        EXPECT_NEAR(colour->green(), c.g, 1e-9);
        EXPECT_NEAR(colour->blue(), c.b, 1e-9);
        EXPECT_NEAR(colour->alpha(), c.a, 1e-9);
    }

    // A text missing from the tables comes back unchanged, so the key itself is what the user
    // sees.
    EXPECT_EQ(Shared::localizeString("A text no table has"), "A text no table has");
    // Placeholders are filled in order; anything printf would read stays text.
    EXPECT_EQ(Shared::format("%@: %d %s %n%%", {"Visible Rows", "2"}), "Visible Rows: 2 %s %n%");
    // A placeholder with no argument left is replaced by nothing, and the space after it stays.
    EXPECT_EQ(Shared::format("%d Chars", {}), " Chars");
}

TEST_F(SharedTest, ReachabilityFromTheDeviceSetting) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        bool connected;
        bool printed;
    };
    auto plist = [](const PlistDictionary& d) { return PropertyList::serialize(PlistValue(d), PropertyList::Format::Xml); };
    // The serialized texts are named locals because the cases keep only pointers into them; a
    // temporary would be gone before the loop reads it.
    const std::string wifi = plist({{"Reachable", PlistValue(true)}});
    const std::string needsConnection = plist({{"Reachable", PlistValue(true)}, {"ConnectionRequired", PlistValue(true)}});
    const std::string cellularToBringUp =
        plist({{"Reachable", PlistValue(true)}, {"ConnectionRequired", PlistValue(true)}, {"IsWWAN", PlistValue(true)}});
    // Reachable alone is enough, and a required connection cancels it unless the link is cellular,
    // which counts as connected because it can be brought up. A file that can't be parsed counts
    // as not connected and is the one case that prints the error.
    const Case cases[] = {
        {"no setting", nullptr, false, false},
        {"wifi", wifi.c_str(), true, false},
        {"connection required", needsConnection.c_str(), false, false},
        {"cellular to bring up", cellularToBringUp.c_str(), true, false},
        {"unreadable", "not a property list", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, so a case without one really runs without one.
        std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath));
        if (c.file) {
            ASSERT_TRUE(root.write(SCNetworkReachability::kSettingsPath, c.file));
        }
        // The capture surrounds just the one call, so other output can't mix with the text
        // compared below.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Shared::isConnectedToNetwork(), c.connected);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out == "Error. Could not recover network reachability flags\n", c.printed) << out;
    }
}
