// The settings app as a person runs it, with its servers on a loopback
// server: the update found at launch, downloaded, checked and installed into
// the device root, then the More Apps list.

#include <nlohmann/json.hpp>

#include <fstream>

#include "NetworkFixture.h"
#include "support/TerminalSession.h"

namespace {

const std::string kProgram = VELQO_SETTINGS_TEST_PROGRAM;
constexpr const char* kInstalledFile = "/var/mobile/Library/VelqoDialer/installed-by-update.txt";

std::string signWithBuildKey(const std::string& bytes) {
    std::ifstream in(VELQO_UPDATE_TEST_SECRET, std::ios::binary);
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (secret.size() != crypto_sign_SECRETKEYBYTES)
        return "";
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         reinterpret_cast<const unsigned char*>(secret.data()));
    return signature;
}

class UpdateProgramTest : public ::testing::Test {
protected:
    TempRoot root;
    CountingServer server;

    void SetUp() override {
        // The app's bundle and the plug-in's file are all it needs of a
        // device, in a device root (which holds the mobile user's home).
        std::error_code ec;
        std::filesystem::create_directories(root.host("~"), ec);
        std::filesystem::create_directories(root.host("/Applications"), ec);
        std::filesystem::copy(std::string(VELQO_DATA_DIR) + "/VelqoDialer.app",
                              root.host("/Applications/VelqoDialer.app"), std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_TRUE(root.write(VelqoDialerHookAppDelegate::kPluginPath, "plug-in"));
        ASSERT_TRUE(setNetworkReachable(root));
        const std::string info = "/Applications/VelqoDialer.app/Info.plist";
        std::optional<PlistValue> plist = PropertyList::readFile(info);
        ASSERT_TRUE(plist && plist->dictionary());
        PlistDictionary values = *plist->dictionary();
        values[MainController::kUpdateServerKey] = PlistValue(server.url());
        values[MGTableTabViewController::kFeedServerKey] = PlistValue(server.url() + "/");
        ASSERT_TRUE(PropertyList::writeFile(info, PlistValue(values), PropertyList::Format::Xml));
    }

    nlohmann::json run(const std::string& keys) {
        const std::string out = runCommand("timeout 120 " + shellQuoted(kProgram) + " --root " + shellQuoted(root.path()) +
                                           " --keys " + shellQuoted(keys) + " --json");
        return nlohmann::json::parse(out, nullptr, false);
    }
};

TEST_F(UpdateProgramTest, FindsInstallsAndListsMoreApps) {
    const std::string package = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.12"}});
    ASSERT_FALSE(package.empty());
    const std::string signature = signWithBuildKey(package);
    ASSERT_FALSE(signature.empty());
    server.route("/version.txt", {200, "6.12\n" + server.url() + "/debs/velqo_6.12.deb\n"});
    server.route("/debs/velqo_6.12.deb", {200, package});
    server.route("/debs/velqo_6.12.deb.sig", {200, signature});
    Ref<UIImage> banner = UIImage::imageWithPixels(320, 103, std::vector<std::uint32_t>(320 * 103, 0xff2040c0u));
    server.route("/img/a.png", {200, UIImagePNGRepresentation(banner.get())});
    server.route("/MoreGames/velqodialer.xml",
                 {200, "<TABLEENTRIES><ENTRY><IMAGEURL>" + server.url() +
                           "/img/a.png</IMAGEURL><LINKURL>[Get it]http://127.0.0.1/a</LINKURL>"
                           "<LINKYOUTUBEURL>none</LINKYOUTUBEURL><NAME>Alpha</NAME></ENTRY></TABLEENTRIES>"});

    // At launch: the offer. Its answer starts the download; the install ends with its alert.
    nlohmann::json screen = run("wait:1");
    ASSERT_TRUE(screen.is_object());
    EXPECT_EQ(screen["badge"], 1);
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["title"], "New Version");

    screen = run("tap:1 wait:7");
    ASSERT_TRUE(screen.is_object());
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["title"], "Update Finished");
    EXPECT_EQ(screen["badge"], 0);
    std::ifstream installed(root.host(kInstalledFile));
    std::string text((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "6.12");
    const nlohmann::json& requests = screen["restartRequests"];
    EXPECT_NE(std::find(requests.begin(), requests.end(),
                        "dpkg --force-all -i /Applications/VelqoDialer.app/velqo_6.12.deb"),
              requests.end());

    screen = run("tap:0 tab:More_Apps");
    ASSERT_TRUE(screen.is_object());
    EXPECT_EQ(screen["tab"], "More Apps");
    ASSERT_EQ(screen["sections"].size(), 1u);
    ASSERT_EQ(screen["sections"][0]["rows"].size(), 1u);
    EXPECT_EQ(screen["sections"][0]["rows"][0]["text"], "entry 0, picture 320x103");
    EXPECT_TRUE(screen["loading"].is_null());

    screen = run("tap:0 tab:More_Apps row:entry_0");
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["message"], "Alpha");
    EXPECT_EQ(screen["alerts"][0]["buttons"], nlohmann::json::array({"Cancel", "Get it"}));
    EXPECT_GE(server.hits("/version.txt"), 4);
}

TEST_F(UpdateProgramTest, TextsFromTheServersDriveNothingInTheTerminal) {
    // The version text over plain HTTP and a feed entry's name (an escape
    // written as a character reference, another raw in CDATA) would set the
    // window's title, clear the screen and write the clipboard; C1 CSI too.
    server.route("/version.txt", {200, "9.0\x1b]2;owned\x07\x1b[2J\xC2\x9B" "31m\n" + server.url() + "/x.deb\n"});
    server.route("/MoreGames/velqodialer.xml",
                 {200, "<TABLEENTRIES><ENTRY><IMAGEURL>none</IMAGEURL><LINKURL>[Get it]http://127.0.0.1/a</LINKURL>"
                       "<LINKYOUTUBEURL>none</LINKYOUTUBEURL><NAME>Alpha&#27;]52;c;b3duZWQ=&#7;"
                       "<![CDATA[\x1b[2J\x1b[7mBeta]]></NAME></ENTRY></TABLEENTRIES>"});
    const std::string mark = "\xEF\xBF\xBD";  // what a control shows as, U+FFFD
    TerminalSession settings({kProgram, "--root", root.path()}, 80, 24);
    ASSERT_TRUE(settings.started());
    // The offer at launch names the version, its controls shown as marks.
    EXPECT_FALSE(settings.waitForScreenWith("Version 9.0" + mark + "]2;owned" + mark + mark + "[2J" + mark + "31m").empty())
        << settings.drawn();
    // Cancel; the More Apps tab; its entry tapped names it.
    settings.type("0tt");
    ASSERT_TRUE(settings.waitFor("title: More Apps")) << settings.drawn();
    ASSERT_TRUE(settings.waitFor("> entry 0")) << settings.drawn();
    settings.type("\r");
    EXPECT_FALSE(settings.waitForScreenWith("Alpha" + mark + "]52;c;b3duZWQ=" + mark + mark + "[2J" + mark + "[7mBeta")
                     .empty())
        << settings.drawn();
    settings.type("0q");
    EXPECT_EQ(settings.waitForExit(), 0);
    EXPECT_EQ(TerminalSession::foreignControl(settings.drawn()), "");
}

}  // namespace
