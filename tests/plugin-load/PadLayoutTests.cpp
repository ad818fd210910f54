// The dialer screen's geometry against the plug-in's decorations: on every
// screen the plug-in knows (3.5-inch below 5.0 and on 6.x, 4-inch on 6.x)
// and with every installed keypad language, each letter overlay, label and
// icon draws inside the key it belongs to; the arrow buttons lie on the *
// key and the add-contact button; the button bar fills the room between the
// keypad and the tab bar; the results table draws nothing outside itself.
// Each configuration runs in plugin_load_host, a process of its own, which
// reports where things draw (the pixels that change when each is shown).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "devicebuilder/PluginInstall.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "support/RunCommand.h"
#include "uikit/CGGeometry.h"

namespace {

const std::string kHost = std::string(VELQO_BINARY_DIR) + "/tests/plugin_load_host";
const std::string kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";

struct Screen {
    const char* name;
    const char* version;
    const char* screen;  // empty: 320x480
    CGFloat height;
};
const Screen kScreens[] = {
    {"below 5.0, 3.5-inch", "4.3.3", "", 480},
    {"6.x, 3.5-inch", "6.1", "", 480},
    {"6.x, 4-inch", "6.1", "320x568", 568},
};

// The keypad's decorations in the order the plug-in lays them on, and the
// key each belongs to: the icons of #, 1 and *, their labels, "Space" and
// "+" on 0, then the letters of keys 2 to 9.
constexpr char kDecorationKeys[] = "#1*#1*00" "23456789";
constexpr std::size_t kDecorations = sizeof kDecorationKeys - 1;

std::optional<CGRect> parseRect(std::istringstream& in) {
    std::string first;
    in >> first;
    if (first == "none" || first.empty())
        return std::nullopt;
    CGRect r{};
    r.origin.x = std::stod(first);
    in >> r.origin.y >> r.size.width >> r.size.height;
    return r;
}

std::string show(const std::optional<CGRect>& r) {
    if (!r)
        return "none";
    std::ostringstream out;
    out << "(" << r->origin.x << ", " << r->origin.y << ", " << r->size.width << ", " << r->size.height << ")";
    return out.str();
}

bool inside(CGRect inner, CGRect outer) {
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

CGPoint middle(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

// What the host reports of the screen.
struct Layout {
    std::map<char, CGRect> keys;
    std::map<std::string, CGRect> bar;
    std::optional<CGRect> tabBar;
    std::vector<CGRect> arrows;
    struct Decoration {
        std::string kind;
        std::optional<CGRect> ink;
        std::string text;
    };
    std::vector<Decoration> decorations;
    std::optional<CGRect> results;
    std::optional<CGRect> resultsInk;

    static Layout read(const std::string& output) {
        Layout layout;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string what;
            in >> what;
            if (what == "key:") {
                char key = 0;
                in >> key;
                if (std::optional<CGRect> r = parseRect(in))
                    layout.keys[key] = *r;
            } else if (what == "bar:") {
                std::string name;
                in >> name;
                if (std::optional<CGRect> r = parseRect(in))
                    layout.bar[name] = *r;
            } else if (what == "tabbar:") {
                layout.tabBar = parseRect(in);
            } else if (what == "arrow:") {
                if (std::optional<CGRect> r = parseRect(in))
                    layout.arrows.push_back(*r);
            } else if (what == "decoration:") {
                std::size_t index = 0;
                Decoration d;
                in >> index >> d.kind;
                d.ink = parseRect(in);
                std::getline(in >> std::ws, d.text);
                layout.decorations.push_back(d);
            } else if (what == "results:") {
                layout.results = parseRect(in);
                layout.resultsInk = parseRect(in);
            }
        }
        return layout;
    }
};

// The sample device with the plug-in, its help bubble already seen, so that
// search mode is on at start and nothing covers the keys.
class PadLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(buildSampleDevice(root.path()));
        ASSERT_TRUE(installPlugin(root.path(), VELQO_PLUGIN_LIBRARY));
    }

    void setPads(const std::string& defaultPad, const std::string& secondaryPad, bool largeArrows = false) {
        std::optional<PlistDictionary> settings = PropertyList::readDictionaryForUpdate(kPreferences);
        ASSERT_TRUE(settings);
        (*settings)["DefaultPad"] = PlistValue(defaultPad);
        (*settings)["SecondaryPad"] = PlistValue(secondaryPad);
        (*settings)["IncludeSubPadOnKeys"] = PlistValue("YES");
        (*settings)["ShowIconsOnPad"] = PlistValue("YES");
        (*settings)["ShowLettersOnPad"] = PlistValue("YES");
        (*settings)["ActivateBubbleShown"] = PlistValue("YES");
        (*settings)["LargeUpDownButtons"] = PlistValue(largeArrows ? "YES" : "NO");
        ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(*settings), PropertyList::Format::Binary));
    }

    Layout run(const Screen& screen, const std::string& keys = "") {
        std::string command = shellQuoted(kHost) + " --root " + shellQuoted(root.path()) + " --system-version " +
                              screen.version + " --keys " + shellQuoted(keys) + " --layout";
        if (*screen.screen)
            command += std::string(" --screen ") + screen.screen;
        return Layout::read(runCommand(command));
    }

    // The installed keypad languages, without their ending-letter tables.
    static std::vector<std::string> installedPads() {
        std::vector<std::string> pads;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VELQO_DATA_DIR) + "/pads")) {
            std::string name = entry.path().stem().string();
            bool endings = name.size() == 3 && name.back() == 'E';
            if (entry.path().extension() == ".plist" && !endings)
                pads.push_back(name);
        }
        std::sort(pads.begin(), pads.end());
        return pads;
    }

    TempRoot root;
};

// The dialer's parts one under the other, as the device has them.
void expectDeviceGeometry(const Layout& layout, const Screen& screen, bool largeArrows) {
    ASSERT_EQ(layout.keys.size(), 12u);
    const CGRect one = layout.keys.at('1'), star = layout.keys.at('*'), hash = layout.keys.at('#');
    for (char row : std::string("147*")) {
        CGFloat height = layout.keys.at(row).size.height;
        EXPECT_GE(height, screen.height > 480 ? 76 : 67) << "row of " << row;
        EXPECT_LE(height, screen.height > 480 ? 77 : 69) << "row of " << row;
    }
    EXPECT_EQ(one.origin.x, 0);
    EXPECT_EQ(CGRectGetMaxX(hash), 320);
    ASSERT_EQ(layout.bar.size(), 3u);
    ASSERT_TRUE(layout.tabBar);
    for (const auto& [name, button] : layout.bar) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button.origin.y, CGRectGetMaxY(star));
        EXPECT_EQ(CGRectGetMaxY(button), layout.tabBar->origin.y);
    }
    EXPECT_EQ(CGRectGetMaxY(*layout.tabBar), screen.height);
    // The small arrow buttons split the add-contact button; of the large
    // ones the up button lies on the * key, the down one on that button.
    ASSERT_EQ(layout.arrows.size(), 2u);
    EXPECT_TRUE(CGRectContainsPoint(largeArrows ? star : layout.bar.at("add"), middle(layout.arrows[0])))
        << show(layout.arrows[0]);
    EXPECT_TRUE(CGRectContainsPoint(layout.bar.at("add"), middle(layout.arrows[1]))) << show(layout.arrows[1]);
}

TEST_F(PadLayoutTest, EveryDecorationDrawsInsideItsKeyOnEveryScreenInEveryLanguage) {
    const std::vector<std::string> pads = installedPads();
    ASSERT_GE(pads.size(), 10u);
    for (const std::string& pad : pads) {
        // A right-to-left second line is drawn larger, so it is the one that
        // needs the room; a Hebrew first line gets an Arabic second.
        const std::string secondary = pad == "he" ? "ar" : "he";
        setPads(pad, secondary);
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(pad + " over " + secondary + ", " + screen.name);
            Layout layout = run(screen);
            expectDeviceGeometry(layout, screen, false);
            ASSERT_EQ(layout.decorations.size(), kDecorations);
            for (std::size_t i = 0; i < kDecorations; ++i) {
                const Layout::Decoration& d = layout.decorations[i];
                const char key = kDecorationKeys[i];
                SCOPED_TRACE("decoration " + std::to_string(i) + " \"" + d.text + "\" on key " + key);
                // Nothing drawn: hidden under a neighbour, or no picture.
                if (!d.ink) {
                    ADD_FAILURE() << "draws nothing";
                    continue;
                }
                EXPECT_TRUE(inside(*d.ink, layout.keys.at(key)))
                    << show(d.ink) << " outside " << show(layout.keys.at(key));
                // Keys 2 to 9 show both languages.
                if (i >= 8)
                    EXPECT_NE(d.text.find('|'), std::string::npos);
            }
        }
    }
}

TEST_F(PadLayoutTest, TheResultsTableDrawsNothingOutsideItselfAndTheLargeArrowsCoverTheirKeys) {
    setPads("en", "he", true);
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        // A search, once the contacts are loaded, with more results than the
        // table shows. Search mode is on at start from the second start in a
        // language on.
        (void)run(screen);
        Layout layout = run(screen, "wait:1 5 6 wait:1");
        expectDeviceGeometry(layout, screen, true);
        ASSERT_TRUE(layout.results);
        ASSERT_TRUE(layout.resultsInk) << "no rows drawn";
        EXPECT_TRUE(inside(*layout.resultsInk, *layout.results))
            << show(layout.resultsInk) << " outside " << show(layout.results);
        // It lies over the number display, not over the keys.
        EXPECT_LE(CGRectGetMaxY(*layout.results), layout.keys.at('1').origin.y);
    }
}

}  // namespace
