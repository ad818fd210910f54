// The Phone app run in a terminal, as a person runs it: keys typed into a
// pseudo-terminal, the drawing read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/TempRoot.h"
#include "support/RunCommand.h"
#include "support/TerminalSession.h"

namespace {

const std::string kBinary = VELQO_BINARY_DIR;
const std::string kMobilePhone = kBinary + "/phone-app/MobilePhone";
const std::string kMakeDevice = kBinary + "/tools/make-device";

class InteractivePhoneTest : public ::testing::Test {
protected:
    // A device root holds the mobile user's home.
    void SetUp() override { std::filesystem::create_directories(root.host("~")); }

    // The sample device, past its first start (after which search mode comes
    // on by itself when the dialer shows).
    void makeSampleDevice() {
        ASSERT_TRUE(std::filesystem::exists(kMakeDevice)) << kMakeDevice;
        int status = 0;
        runCommand(shellQuoted(kMakeDevice) + " --root " + shellQuoted(root.path()), &status);
        ASSERT_EQ(status, 0);
        runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + " --keys ''", &status);
        ASSERT_EQ(status, 0);
    }
    TempRoot root;
};

TEST_F(InteractivePhoneTest, KeysTypedWhileTheAppStartsReachTheSearchOnceTheDialerIsUp) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    // Typed at once, before the app has drawn anything.
    phone.type("56");
    EXPECT_TRUE(phone.waitFor(" of ")) << phone.drawn();  // the results' count line: the keys were searched
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
}

TEST_F(InteractivePhoneTest, KeysTypedAtOnceReachThePlainDialerInOrder) {
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    phone.type("5*6#q");
    EXPECT_EQ(phone.waitForExit(), 0);
    EXPECT_NE(phone.drawn().find("Number   5*6#"), std::string::npos) << phone.drawn();
}

TEST_F(InteractivePhoneTest, ASpeedDialNumberIsTypedIntoTheAlertsTextField) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    // Hold 4 (no number yet), then "Custom number".
    phone.type("h40");
    ASSERT_TRUE(phone.waitFor("Phone Number")) << phone.drawn();
    // Digits go to the field now, not to the alert's buttons; Enter saves.
    phone.type("5551234");
    ASSERT_TRUE(phone.waitFor("[5551234_]")) << phone.drawn();
    phone.type("\r");
    ASSERT_TRUE(phone.waitFor("Successfully saved")) << phone.drawn();
    phone.type("0q");
    EXPECT_EQ(phone.waitForExit(), 0);
    std::ifstream file(root.path() + "/var/mobile/Library/VelqoDialer/speeddial.plist", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("5551234"), std::string::npos);
}

TEST_F(InteractivePhoneTest, ScreenshotsAreNumberedUnderTheDeviceRootAndNoPlugInIsSaid) {
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    EXPECT_TRUE(phone.waitFor("no plug-in installed")) << phone.drawn();
    const std::string folder = root.path() + "/var/mobile/Media/Screenshots";
    phone.type("p");
    EXPECT_TRUE(phone.waitFor(folder + "/screen-001.png")) << phone.drawn();
    phone.type("p");
    EXPECT_TRUE(phone.waitFor(folder + "/screen-002.png")) << phone.drawn();
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/screen-001.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/screen-002.png"));
}

TEST_F(InteractivePhoneTest, ThePhotoGridIsReachedByItsTabAndByTurningThePhone) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    phone.type("f");
    EXPECT_TRUE(phone.waitFor("Grid     portrait")) << phone.drawn();
    // The import question a second later; 1 answers No.
    EXPECT_TRUE(phone.waitFor("Would you like to import")) << phone.drawn();
    phone.type("1");
    // Over the keypad, turned to landscape; a key taps a tile, which calls.
    phone.type("ko");
    EXPECT_TRUE(phone.waitFor("Grid     landscape")) << phone.drawn();
    phone.type("0");
    EXPECT_TRUE(phone.waitFor("tel:")) << phone.drawn();
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
}

}  // namespace
