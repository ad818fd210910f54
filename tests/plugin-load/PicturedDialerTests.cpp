// The dialer below 5.0 as a picture shows it, with the plug-in on the sample
// device: the number drawn once with the grey rest of its completion, and
// nothing of the add-contact button between the arrow buttons that lie on
// it. Each run is plugin_load_host, a process of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "devicebuilder/PluginInstall.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "support/RunCommand.h"
#include "uikit/UIImage.h"

namespace {

const std::string kHost = std::string(VELQO_BINARY_DIR) + "/tests/plugin_load_host";
const std::string kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";

int brightness(std::uint32_t p) { return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3; }

// Pixels of an area whose brightness lies in [low, high].
int countBetween(const UIImage& image, CGRect area, int low, int high) {
    int count = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x) {
            const int b = brightness(image.pixelAt(x, y));
            count += b >= low && b <= high;
        }
    return count;
}

class PicturedDialerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(buildSampleDevice(root.path()));
        ASSERT_TRUE(installPlugin(root.path(), VELQO_PLUGIN_LIBRARY));
        // Past the first start, search mode off when the dialer shows: the
        // digits go to the number until "#" is held.
        std::optional<PlistDictionary> settings = PropertyList::readDictionaryForUpdate(kPreferences);
        ASSERT_TRUE(settings);
        (*settings)["ActivateBubbleShown"] = PlistValue("YES");
        (*settings)["ActivateOnStartup"] = PlistValue("NO");
        (*settings)["LargeUpDownButtons"] = PlistValue("NO");
        ASSERT_TRUE(PropertyList::writeFile(kPreferences, PlistValue(*settings), PropertyList::Format::Binary));
    }

    // The picture after the keys, with what the host printed.
    Ref<UIImage> picture(const std::string& keys, std::string* printed = nullptr) {
        const std::string png = root.path() + "/screen.png";
        const std::string out = runCommand(shellQuoted(kHost) + " --root " + shellQuoted(root.path()) +
                                           " --system-version 4.3.3 --layout --keys " + shellQuoted(keys) +
                                           " --png " + shellQuoted(png));
        if (printed)
            *printed = out;
        std::ifstream file(png, std::ios::binary);
        return UIImage::imageWithData(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }

    TempRoot root;
};

TEST_F(PicturedDialerTest, TheNumberIsDrawnOnceWithTheGreyRestOfItsCompletion) {
    // Search mode off, 4155 typed: the look-up completes it to a number of
    // the address book, "(415) 5" in white and the rest in grey.
    std::string printed;
    Ref<UIImage> shot = picture("4 1 5 5 wait:1", &printed);
    ASSERT_TRUE(shot) << printed;
    ASSERT_NE(printed.find("display: 4155"), std::string::npos) << printed;
    // The number's band of the display (under the status bar, above the
    // name line), right of the typed part: only the grey rest is there, no
    // white of a second copy of the number.
    const CGRect rest = CGRectMake(170, 24, 145, 44);
    EXPECT_GT(countBetween(*shot, rest, 90, 170), 150);
    EXPECT_EQ(countBetween(*shot, rest, 231, 255), 0);
}

TEST_F(PicturedDialerTest, NothingOfTheAddContactButtonShowsBetweenTheArrowButtons) {
    std::string printed;
    // Search mode on: the arrow buttons show over the add-contact button.
    Ref<UIImage> shot = picture("hold:# 5 3 7 wait:1", &printed);
    ASSERT_TRUE(shot) << printed;
    // The two arrow buttons side by side on the add-contact button.
    std::istringstream lines(printed);
    std::vector<CGRect> arrows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string what;
        CGRect r{};
        if (in >> what && what == "arrow:" && in >> r.origin.x >> r.origin.y >> r.size.width >> r.size.height)
            arrows.push_back(r);
    }
    ASSERT_EQ(arrows.size(), 2u) << printed;
    const CGRect left = arrows[0].origin.x < arrows[1].origin.x ? arrows[0] : arrows[1];
    const CGRect right = arrows[0].origin.x < arrows[1].origin.x ? arrows[1] : arrows[0];
    // Where they meet, and around their rounded faces: the dark ground of
    // their pictures, no white of the "+" under them.
    const CGRect seam = CGRectMake(CGRectGetMaxX(left) - 4, left.origin.y + 2, right.origin.x - CGRectGetMaxX(left) + 8,
                                   left.size.height - 4);
    EXPECT_EQ(countBetween(*shot, seam, 150, 255), 0);
    EXPECT_GT(countBetween(*shot, seam, 0, 60), 0);
}

}  // namespace
