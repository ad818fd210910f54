// The theme: image files, button rectangles and colours by system version
// and screen, and the shipped artwork that the tables name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VelqoTheme.h"
#include "platform/TempRoot.h"
#include "platform/TestPng.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

namespace {

// Checks what one shared theme object answers for a system version and a screen: which image file
// a number stands for, where a button lies and which colour it has. A test puts a layout in place
// with use() and then asks the theme, in that order, because the answers depend on it. Which file
// was taken is read back from the picture's width. Theme, device and main screen are shared by the
// whole process, so the fixture puts them back after each test.
constexpr const char* kLibrary = "/var/mobile/Library/VelqoDialer";

struct Layout {
    const char* name;
    const char* systemVersion;
    CGFloat screenHeight;
};

// Before 6.0 the screen plays no part, so both heights are tried there.
const Layout kClassic{"5.1.1 on 3.5 inch", "5.1.1", 480};
const Layout kClassicTall{"5.1 on 4 inch", "5.1", 568};
const Layout kIOS6{"6.1 on 3.5 inch", "6.1", 480};
const Layout kLargeScreen{"6.0 on 4 inch", "6.0", 568};

// Image names by number, columns as the layouts above.
struct NameRow {
    int number;
    const char* classic;
    const char* ios6;
    const char* largeScreen;
};

// Several names stand in more than one column, such as i5Down.png for number 2 on both later
// layouts, so the 15 rows name only 29 different files.
const std::vector<NameRow> kNames = {
    {0, "keypad.png", "keypad-ios6.png", "keypad-568h.png"},
    {1, "keypad_pressed.png", "keypad_presssed-ios6.png", "keypad_pressed-568h.png"},
    {2, "downarrow.png", "i5Down.png", "i5Down.png"},
    {3, "downarrow_high.png", "i5DownPressed.png", "i5DownPressed.png"},
    {4, "uparrow.png", "i5Up.png", "i5Up.png"},
    {5, "uparrow_high.png", "i5UpPressed.png", "i5UpPressed.png"},
    {6, "darrow.png", "i5UpRight.png", "i5UpRight.png"},
    {7, "darrow_high.png", "i5UpRightPressed.png", "i5UpRightPressed.png"},
    {8, "uarrow.png", "i5DownLeft.png", "i5DownLeft.png"},
    {9, "uarrow_high.png", "i5DownLeftPressed.png", "i5DownLeftPressed.png"},
    {10, "sms.png", "sms-568h.png", "sms-568h.png"},
    {11, "mail.png", "mail-568h.png", "mail-568h.png"},
    {12, "magnifyglass.png", "magnifyglass.png", "magnifyglass.png"},
    {13, "magnifyglass_green.png", "magnifyglass_green.png", "magnifyglass_green.png"},
    {14, "magnifyglass_red.png", "magnifyglass_red.png", "magnifyglass_red.png"},
};

class ThemeTest : public ::testing::Test {
protected:
    TempRoot root;
    VelqoTheme* theme = defaultTheme();
    // Initialised from theme, which must therefore stay declared above it.
    std::string savedPath = theme->imagesPath();

    // The shared theme outlives the fixture and would otherwise still point into the folder of a
    // finished test.
    void TearDown() override {
        theme->setImagesPath(savedPath);
        UIScreen::resetMainScreen();
        UIDevice::currentDevice()->resetToDefaults();
    }

    // Puts in a new screen with a scale of 2.0, so a test that wants another scale has to set it
    // after this call.
    static void use(const Layout& layout) {
        UIDevice::currentDevice()->setSystemVersion(layout.systemVersion);
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, layout.screenHeight), 2.0));
    }

    // Every name of the table as its own file in the folder, told apart by
    // its width: the name's position in `order` plus one.
    void writeNamedImages(const std::string& folder, std::vector<std::string>& order) {
        // Takes a name only at its first sight, row by row, which fixes the widths: keypad.png
        // gets 1, keypad-ios6.png 2, keypad-568h.png 3, and so on to i5Down.png with 8. A name
        // listed twice would be written twice and end up with the later width.
        for (const NameRow& row : kNames)
            for (const char* name : {row.classic, row.ios6, row.largeScreen})
                if (std::find(order.begin(), order.end(), name) == order.end())
                    order.push_back(name);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        for (std::size_t i = 0; i < order.size(); ++i)
            ASSERT_TRUE(root.write(folder + "/" + order[i], testpng::solid(static_cast<int>(i) + 1, 1, {10, 20, 30, 255})));
    }

    // Channels are given from 0 to 255 and compared as fractions. The tolerance covers rounding
    // only: one step of a channel is about 0.0039, far more than 1e-9.
    static void expectColor(const Ref<UIColor>& color, double red, double green, double blue) {
        ASSERT_TRUE(color);
        EXPECT_NEAR(color->red(), red / 255.0, 1e-9);
        EXPECT_NEAR(color->green(), green / 255.0, 1e-9);
        EXPECT_NEAR(color->blue(), blue / 255.0, 1e-9);
        EXPECT_EQ(color->alpha(), 1.0);
    }
};

// The default folder is checked on a theme made for this test, because setImagesPath changes the
// shared one.
TEST_F(ThemeTest, SharedThemeIsOneObjectReadingTheLibraryFolder) {
    EXPECT_EQ(VelqoTheme::sharedInstance(), defaultTheme());
    Ref<VelqoTheme> fresh = make<VelqoTheme>();
    fresh->init();
    EXPECT_EQ(fresh->imagesPath(), kLibrary);
}

TEST_F(ThemeTest, ImageNumbersNameTheFileOfTheLayout) {
    std::vector<std::string> order;
    writeNamedImages("/var/mobile/images", order);
    theme->setImagesPath("/var/mobile/images");

    struct Case {
        Layout layout;
        // Points to the member of NameRow that holds this layout's names, so that one loop serves
        // all three columns.
        const char* NameRow::*column;
    };
    const Case cases[] = {{kClassic, &NameRow::classic},
                          {kClassicTall, &NameRow::classic},
                          {kIOS6, &NameRow::ios6},
                          {kLargeScreen, &NameRow::largeScreen}};
    for (const Case& c : cases) {
        use(c.layout);
        for (const NameRow& row : kNames) {
            SCOPED_TRACE(std::string(c.layout.name) + ", image " + std::to_string(row.number));
            Ref<UIImage> image = theme->image(row.number);
            ASSERT_TRUE(image);
            std::string expected = row.*c.column;
            auto at = std::find(order.begin(), order.end(), expected);
            // Turns the position back into the width: number 2 on the 6.1 layout expects
            // i5Down.png at index 7, so 8 pixels. A name missing from order would ask for width
            // 30, which no file has, and so fail.
            EXPECT_EQ(image->pixelWidth(), at - order.begin() + 1) << "expected " << expected;
        }
    }
}

TEST_F(ThemeTest, NumbersOutsideTheTableAndMissingFilesGiveNoImage) {
    std::vector<std::string> order;
    writeNamedImages("/var/mobile/images", order);
    theme->setImagesPath("/var/mobile/images/");  // a trailing slash joins as well
    use(kIOS6);
    EXPECT_TRUE(theme->image(12));
    EXPECT_FALSE(theme->image(15));
    EXPECT_FALSE(theme->image(-1));

    theme->setImagesPath("/var/mobile/nowhere");
    EXPECT_FALSE(theme->image(0));

    // The file exists under the right name but cannot be decoded. Number 12 has the same name in
    // every layout.
    ASSERT_TRUE(root.write("/var/mobile/broken/magnifyglass.png", "not a picture"));
    theme->setImagesPath("/var/mobile/broken");
    EXPECT_FALSE(theme->image(12));
}

// The two layouts before 6.0 take the even and the odd number of each pair, 2 on one and 3 on the
// other, and expect the same rectangle. There 8 and 6 split the width of 2 between them: 8 runs
// from x 0 to 54, and 6 from 54 to 107.
TEST_F(ThemeTest, ButtonRectanglesFollowTheLayout) {
    struct Case {
        Layout layout;
        std::map<int, CGRect> rects;
    };
    const Case cases[] = {
        {kClassic,
         {{2, CGRectMake(0, 347, 107, 67)},
          {4, CGRectMake(0, 279, 106, 67)},
          {6, CGRectMake(54, 347, 53, 64)},
          {8, CGRectMake(0, 347, 54, 64)}}},
        {kClassicTall,
         {{3, CGRectMake(0, 347, 107, 67)},
          {5, CGRectMake(0, 279, 106, 67)},
          {7, CGRectMake(54, 347, 53, 64)},
          {9, CGRectMake(0, 347, 54, 64)}}},
        {kIOS6,
         {{2, CGRectMake(1, 344, 105.5, 66)},
          {5, CGRectMake(1, 277, 105.5, 66)},
          {6, CGRectMake(54, 344, 53, 66)},
          {9, CGRectMake(1, 344, 54, 66)}}},
        {kLargeScreen,
         {{3, CGRectMake(0, 423, 106, 76)},
          {4, CGRectMake(0, 346, 106, 75)},
          {7, CGRectMake(54, 423, 53, 76)},
          {8, CGRectMake(1, 423, 54, 76)}}},
    };
    for (const Case& c : cases) {
        use(c.layout);
        for (const auto& [number, rect] : c.rects) {
            SCOPED_TRACE(std::string(c.layout.name) + ", rectangle " + std::to_string(number));
            EXPECT_EQ(theme->rectForImage(number), rect);
        }
        for (int number : {-1, 0, 1, 10, 11, 12, 13, 14, 15}) {
            SCOPED_TRACE(std::string(c.layout.name) + ", no rectangle " + std::to_string(number));
            EXPECT_EQ(theme->rectForImage(number), CGRectZero);
        }
    }
}

// The two 568-point layouts come first: their height is equal, so the different colours come from
// the version. Number 14 and the numbers that give black are the same on either side of 6.0.
TEST_F(ThemeTest, ColoursByVersion) {
    use(kLargeScreen);
    for (int number : {10, 11, 13}) {
        SCOPED_TRACE(number);
        expectColor(theme->color(number), 0x50, 0xB3, 0x07);
    }
    use(kClassicTall);
    for (int number : {10, 11, 13}) {
        SCOPED_TRACE(number);
        expectColor(theme->color(number), 55, 200, 85);
    }
    for (const Layout& layout : {kClassic, kIOS6}) {
        use(layout);
        SCOPED_TRACE(layout.name);
        EXPECT_TRUE(theme->color(14)->isEqual(*UIColor::redColor()));
        for (int number : {-1, 0, 9, 12, 15})
            EXPECT_TRUE(theme->color(number)->isEqual(*UIColor::blackColor())) << number;
    }
}

// Six hex digits in either case are read in pairs as red, green and blue, and text after the sixth
// is ignored. A shorter string, or one with any other character among the first six, a space
// included, gives black and not a null colour.
TEST_F(ThemeTest, ColourStrings) {
    expectColor(theme->getColor("314F73"), 0x31, 0x4F, 0x73);
    expectColor(theme->getColor("50b307"), 0x50, 0xB3, 0x07);
    expectColor(theme->getColor("FFFFFFextra"), 255, 255, 255);
    for (const char* malformed : {"", "12345", "zz0000", "12 456"}) {
        SCOPED_TRACE(malformed);
        EXPECT_TRUE(theme->getColor(malformed)->isEqual(*UIColor::blackColor()));
    }
}

// The method and the free function must agree. The answer is yes from 6.0 upwards, with or without
// a minor number, while an empty or unreadable version counts as older.
TEST_F(ThemeTest, SystemVersionTest) {
    struct Case {
        const char* version;
        bool ios6;
    };
    const Case cases[] = {{"6.0", true},   {"6", true},     {"6.1.3", true}, {"7.0", true}, {"5.1.1", false},
                          {"4.3", false},  {"5.9", false},  {"", false},     {"beta", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        UIDevice::currentDevice()->setSystemVersion(c.version);
        EXPECT_EQ(theme->isiOS6(), c.ios6);
        EXPECT_EQ(isiOS6(), c.ios6);
    }
}

// Large means a phone screen taller than 480 points: 480 itself fails and 481 passes. The pad
// fails in spite of its 1024 points, and a null main screen answers no.
TEST_F(ThemeTest, LargeScreenIsATallPhoneScreen) {
    struct Case {
        const char* name;
        bool hasScreen;
        CGFloat height;
        UIUserInterfaceIdiom idiom;
        bool large;
    };
    const Case cases[] = {
        {"4-inch phone", true, 568, UIUserInterfaceIdiomPhone, true},
        {"3.5-inch phone", true, 480, UIUserInterfaceIdiomPhone, false},
        {"one point taller", true, 481, UIUserInterfaceIdiomPhone, true},
        {"tablet", true, 1024, UIUserInterfaceIdiomPad, false},
        {"no screen", false, 0, UIUserInterfaceIdiomPhone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        UIScreen::setMainScreen(c.hasScreen ? make<UIScreen>(CGRectMake(0, 0, 320, c.height), 2.0) : nullptr);
        EXPECT_EQ(theme->isiPhone5(), c.large);
        EXPECT_EQ(isiPhoneLargeScreen(), c.large);
    }
}

TEST_F(ThemeTest, RetinaIsScaleTwo) {
    UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 480), 2.0));
    EXPECT_TRUE(theme->isRetina());
    UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 480), 1.0));
    EXPECT_FALSE(theme->isRetina());
    UIScreen::setMainScreen(nullptr);
    EXPECT_FALSE(theme->isRetina());
}

// The artwork installed into the library folder has every file the tables
// name, at both scales, and the help bubble.
TEST_F(ThemeTest, ShippedArtworkCoversEveryLayout) {
    const std::filesystem::path source = std::filesystem::path(VELQO_DATA_DIR) / "library";
    ASSERT_TRUE(std::filesystem::is_directory(source));
    const std::string target = root.host(kLibrary);
    std::filesystem::create_directories(target);
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), std::filesystem::path(target) / entry.path().filename());
    theme->setImagesPath(kLibrary);

    for (const Layout& layout : {kClassic, kIOS6, kLargeScreen}) {
        for (CGFloat scale : {1.0, 2.0}) {
            // use() sets the scale to 2.0, so the scale under test has to follow it.
            use(layout);
            UIScreen::mainScreen()->setScale(scale);
            for (int number = 0; number <= 14; ++number) {
                SCOPED_TRACE(std::string(layout.name) + " at scale " + std::to_string(scale) + ", image " +
                             std::to_string(number));
                Ref<UIImage> image = theme->image(number);
                ASSERT_TRUE(image);
                // The picture's own scale tells which of the two files was taken: 1 for the plain
                // one, 2 for the @2x one.
                EXPECT_EQ(image->scale(), scale);
                // Sizes are in points, so one bound serves both scales. It leaves a point of room,
                // as a plain picture cannot be 105.5 pixels wide.
                if (number >= 2 && number <= 9) {
                    // An arrow button's picture is as wide as its button.
                    EXPECT_NEAR(image->size().width, theme->rectForImage(number).size.width, 1.0);
                }
                if (number <= 1) {
                    EXPECT_EQ(image->size().width, 320);
                }
            }
        }
    }
    Ref<UIImage> bubble = UIImage::imageWithContentsOfFile(std::string(kLibrary) + "/helpbubble.png");
    ASSERT_TRUE(bubble);
    EXPECT_GT(bubble->size().width, bubble->size().height);
}

// Before 6.0 the arrow buttons lie over the Phone app's add-contact button:
// their pictures are opaque to the edges, so that nothing of that button
// shows between or around them.
TEST_F(ThemeTest, TheArrowButtonsBeforeSixCoverTheirWholeRectangle) {
    const std::filesystem::path source = std::filesystem::path(VELQO_DATA_DIR) / "library";
    const std::string target = root.host(kLibrary);
    std::filesystem::create_directories(target);
    for (const char* name : {"uarrow", "darrow", "uparrow", "downarrow"})
        for (const char* state : {"", "_high"})
            for (const char* scale : {"", "@2x"}) {
                const std::string file = std::string(name) + state + scale + ".png";
                SCOPED_TRACE(file);
                std::filesystem::copy_file(source / file, std::filesystem::path(target) / file);
                Ref<UIImage> image = UIImage::imageWithContentsOfFile(std::string(kLibrary) + "/" + file);
                ASSERT_TRUE(image);
                const std::vector<std::uint32_t>& pixels = image->pixels();
                // The top byte of a pixel is its alpha; a single pixel below 0xFF is enough to
                // fail.
                EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; }),
                          0);
            }
}

}  // namespace
