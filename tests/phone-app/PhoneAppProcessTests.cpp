// The host programs in processes of their own: each run loads the plug-ins
// of its device root afresh, for the system version it is given.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/NSBundle.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "runtime/PluginLoader.h"
#include "support/RunCommand.h"

namespace {

// Starts MobilePhone and SpringBoard as child processes on a temporary device root and checks
// their printed text, exit status and the files they leave. The fixture creates the mobile user's
// home first, and a test adds its plug-in files before it starts a program, because the plug-ins a
// run reports are those it finds in the root. Printed text is mostly compared whole, so the order
// of the lines counts as well as their wording.
const std::string kBinary = VELQO_BINARY_DIR;
const std::string kMobilePhone = kBinary + "/phone-app/MobilePhone";
const std::string kSpringBoard = kBinary + "/phone-app/SpringBoard";
const std::string kTestPlugin = kBinary + "/tests/PhoneTestPlugin.dylib";
// A path as the device sees it. The programs print it in this form, while std::filesystem calls
// need it passed through root.host().
const std::string kFolder = PluginLoader::kLibraryFolder;


// GoogleTest builds a new fixture for each test, so a plug-in installed by one test is not in the
// root of the next.
class HostProcessTest : public ::testing::Test {
protected:
    // A device root holds the mobile user's home.
    void SetUp() override { std::filesystem::create_directories(root.host("~")); }

    // The key script is quoted to reach the program as one argument, even when it is empty. The
    // version goes in as it stands, so it has to be a plain word such as 6.1.
    std::string mobilePhone(const std::string& version, const std::string& keys) {
        return runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + " --system-version " + version +
                   " --keys " + shellQuoted(keys));
    }
    // The filter plist has the library's base name and lists the bundle identifiers of both
    // programs, so one install serves the tests of either.
    void installTestPlugin() {
        ASSERT_TRUE(std::filesystem::exists(kTestPlugin)) << kTestPlugin;
        std::filesystem::create_directories(root.host(kFolder));
        std::filesystem::copy_file(kTestPlugin, root.host(kFolder + "/PhoneTestPlugin.dylib"));
        PlistArray bundles{PlistValue("com.apple.mobilephone"), PlistValue("com.apple.springboard")};
        PlistDictionary filter{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(bundles)}})}};
        ASSERT_TRUE(PropertyList::writeFile(kFolder + "/PhoneTestPlugin.plist", PlistValue(filter),
                                            PropertyList::Format::Xml));
    }
    TempRoot root;
};

TEST_F(HostProcessTest, MobilePhoneShowsTheNumberAndCallsIt) {
    for (const char* version : {"4.3.3", "6.1"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(mobilePhone(version, "5 6 # call"), "display: 56#\nurl: tel:56%23\n");
        // 1 2 gives 12, delete leaves 1, and 3 makes 13, which is called. Two deletes empty the
        // display, so the second call only brings 13 back and no second url line is printed.
        EXPECT_EQ(mobilePhone(version, "1 2 delete 3 call delete delete call"), "display: 13\nurl: tel:13\n");
    }
    // It installed its bundle into the device root.
    Ref<NSBundle> bundle = NSBundle::bundleWithPath("/Applications/MobilePhone.app");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.apple.mobilephone");
}

TEST_F(HostProcessTest, LoadTimeReplacementsTakeEffectInEitherPhoneApp) {
    installTestPlugin();
    struct Case {
        const char* version;
        const char* numberClass;  // the class the plug-in found for the number display
    };
    // The two versions name the number display's class differently, and the plug-in has to hook
    // the one that exists.
    std::vector<Case> cases = {{"4.3.3", "DialerLCDField"}, {"6.1", "DialerLCDView"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The plug-in reports its hooks while it is being loaded, so its lines stand before the
        // "loaded" line.
        std::string expected = "test plugin: hooked DialerController yes\n"
                               "test plugin: hooked " + std::string(c.numberClass) + " yes\n"
                               "plugin: loaded " + kFolder + "/PhoneTestPlugin.dylib\n"
                               "display: 5566\n"
                               "url: tel:5566\n";
        // Every key is doubled by the replacement, and "#" is kept out of the display.
        EXPECT_EQ(mobilePhone(c.version, "5 # 6 call"), expected);
    }
}

// The filter lets the library into SpringBoard too. Finding no PhoneApplication class there is no
// load failure: the plug-in says so and still counts as loaded.
TEST_F(HostProcessTest, SpringBoardLoadsThePluginButHasNoPhoneApp) {
    installTestPlugin();
    EXPECT_EQ(runCommand(shellQuoted(kSpringBoard) + " --root " + shellQuoted(root.path())),
              "test plugin: no PhoneApplication in com.apple.springboard\n"
              "plugin: loaded " + kFolder + "/PhoneTestPlugin.dylib\n"
              "springboard: up\n");
}

TEST_F(HostProcessTest, APlugInsFileNameIsPrintedHarmless) {
    // A library that is none, named to set the terminal's title and clear its screen.
    const std::string name = "Evil\x1b]2;owned\x07\x1b[2J";
    std::filesystem::create_directories(root.host(kFolder));
    // The text is no loadable library, so the load fails and the name is printed in the failure
    // line.
    ASSERT_TRUE(root.write(kFolder + "/" + name + ".dylib", "no library"));
    PlistArray bundles{PlistValue("com.apple.mobilephone"), PlistValue("com.apple.springboard")};
    PlistDictionary filter{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(bundles)}})}};
    ASSERT_TRUE(PropertyList::writeFile(kFolder + "/" + name + ".plist", PlistValue(filter), PropertyList::Format::Xml));
    // Each control character becomes one U+FFFD: the escape, the bell and the second escape give
    // three marks. The printable rest, such as "]2;owned", stays.
    const std::string shown = "Evil\xEF\xBF\xBD]2;owned\xEF\xBF\xBD\xEF\xBF\xBD[2J.dylib";
    for (const std::string& out : {mobilePhone("6.1", ""), runCommand(shellQuoted(kSpringBoard) + " --root " +
                                                                      shellQuoted(root.path()))}) {
        EXPECT_NE(out.find("plugin: failed " + kFolder + "/" + shown + ": "), std::string::npos) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
        EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
    }
}

TEST_F(HostProcessTest, BadCommandLinesAreRefused) {
    // In order: no arguments, an option without its value, keys without a root, a word that is no
    // script step, and an unknown option.
    for (const std::string& arguments : {std::string(""), std::string("--root"), std::string("--keys 5"),
                                         std::string("--root /tmp --keys dial"), std::string("--colour red")}) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(std::system((shellQuoted(kMobilePhone) + " " + arguments + " >/dev/null 2>&1").c_str()), 0);
    }
    // SpringBoard too refuses a folder that is no device root, and writes nothing there.
    const std::string empty = root.path() + "/empty";
    std::filesystem::create_directories(empty);
    EXPECT_NE(std::system((shellQuoted(kSpringBoard) + " --root " + shellQuoted(empty) + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    // And one where make-device's build of a new root was cut short.
    const std::string cutShort = root.path() + "/cut-short";
    std::filesystem::create_directories(cutShort + "/var/mobile");
    // The home alone would make this folder look like a device root; the leftover build folder is
    // what has to make SpringBoard refuse it.
    std::filesystem::create_directories(cutShort + "/.make-device-new");
    EXPECT_NE(std::system((shellQuoted(kSpringBoard) + " --root " + shellQuoted(cutShort) + " >/dev/null 2>&1").c_str()),
              0);
    EXPECT_TRUE(std::filesystem::is_empty(cutShort + "/var/mobile"));
}

}  // namespace
