// The stand-in of the device's package tool: what it knows, what it
// answers for a file that is not a package, and installs that end halfway.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/TempRoot.h"
#include "support/RunCommand.h"
#include "system/SystemProcesses.h"

TEST(PackageTool, OnlyAnInstallOfOneFileIsKnownAndEveryRunIsRecorded) {
    TempRoot root;
    SystemProcesses::resetRecorded();
    ASSERT_TRUE(root.write("/tmp/not-a-package.deb", "plain text"));
    struct Case {
        std::vector<std::string> arguments;
        bool known;
    } cases[] = {
        {{"--force-all", "-i", "/tmp/not-a-package.deb"}, true},
        {{"-i", "/tmp/not-a-package.deb"}, true},
        {{"-r", "com.velqo.dialer"}, false},
        {{"-i", "relative.deb"}, false},
        {{"--force-all", "-i", "/a.deb", "/b.deb"}, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::string request = "dpkg";
        for (const std::string& argument : c.arguments)
            request += " " + argument;
        SCOPED_TRACE(request);
        const int status = SystemProcesses::runPackageTool(c.arguments);
        // Not a package: the tool fails either way, never with 0.
        EXPECT_NE(status, 0);
        if (!c.known)
            EXPECT_EQ(status, 2);
        expected.push_back(request);
    }
    EXPECT_EQ(SystemProcesses::recordedKills(), expected);
    EXPECT_EQ(SystemProcesses::packageField("/tmp/not-a-package.deb", "Package"), std::nullopt);
    EXPECT_EQ(SystemProcesses::packageField("/tmp/missing.deb", "Package"), std::nullopt);
    SystemProcesses::resetRecorded();
}

namespace {

// A real .deb, uncompressed so that a cut lands where the test chooses: the
// files (device path -> text) and symbolic links (device path -> target).
std::string buildPackage(const std::map<std::string, std::string>& files,
                         const std::map<std::string, std::string>& links = {}) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velqo-deb-XXXXXX";
    const std::string folder = ::mkdtemp(pattern.data());
    const std::filesystem::path tree = folder + "/tree";
    std::filesystem::create_directories(tree / "DEBIAN");
    std::ofstream(tree / "DEBIAN" / "control") << "Package: com.velqo.dialer\nVersion: 6.12\nArchitecture: all\n"
                                                  "Maintainer: Velqo <dev@example.invalid>\nDescription: test\n";
    for (const auto& [path, text] : files) {
        const std::filesystem::path file = tree / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    for (const auto& [path, target] : links) {
        const std::filesystem::path link = tree / path.substr(1);
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink(target, link);
    }
    const std::string deb = folder + "/package.deb";
    int status = -1;
    runCommand("dpkg-deb -Znone --root-owner-group --build " + shellQuoted(tree.string()) + " " + shellQuoted(deb),
               &status);
    std::ifstream in(deb, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status == 0 ? bytes : std::string();
}

constexpr const char* kPackage = "/tmp/velqo_6.12.deb";
constexpr const char* kFirst = "/var/mobile/Library/VelqoDialer/a.txt";
constexpr const char* kSecond = "/var/mobile/Library/VelqoDialer/b.txt";

int install(TempRoot& root, const std::string& package) {
    if (!root.write(kPackage, package))
        return -1;
    return SystemProcesses::runPackageTool({"--force-all", "-i", kPackage});
}

}  // namespace

TEST(PackageTool, UnpacksFoldersFilesAndLinksIntoPlace) {
    TempRoot root;
    ASSERT_TRUE(root.write(kFirst, "old first"));
    const std::string package = buildPackage(
        {{kFirst, "new first"}, {"/var/mobile/Library/VelqoDialer/new/deep/c.txt", "third"}},
        {{"/var/mobile/Library/VelqoDialer/new/link", "deep/c.txt"}});
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(install(root, package), 0);
    EXPECT_EQ(root.read(kFirst), "new first");
    EXPECT_EQ(root.read("/var/mobile/Library/VelqoDialer/new/link"), "third");
    EXPECT_EQ(std::filesystem::read_symlink(root.host("/var/mobile/Library/VelqoDialer/new/link")), "deep/c.txt");
    EXPECT_FALSE(std::filesystem::exists(root.host(SystemProcesses::kStagingPath)));
}

// A run killed while it unpacks stops as a package cut short does: the
// archive read so far, the rest never written. Every file stays the old one
// until the whole package has been unpacked beside them.
TEST(PackageTool, AnInstallThatStopsInTheMiddleOfAFileLeavesEveryFileOld) {
    TempRoot root;
    ASSERT_TRUE(root.write(kFirst, "old first"));
    ASSERT_TRUE(root.write(kSecond, "old second"));
    const std::string second = "NEW SECOND" + std::string(100000, 'n');
    const std::string package = buildPackage({{kFirst, "new first"}, {kSecond, second}});
    ASSERT_FALSE(package.empty());
    const size_t secondAt = package.find("NEW SECOND");
    ASSERT_NE(secondAt, std::string::npos);
    EXPECT_NE(install(root, package.substr(0, secondAt + second.size() / 2)), 0);
    // Compared whole, shown by their lengths: the new text is long.
    EXPECT_EQ(root.read(kFirst), "old first");
    EXPECT_TRUE(root.read(kSecond) == "old second") << root.read(kSecond).size() << " bytes";
    EXPECT_FALSE(std::filesystem::exists(root.host(SystemProcesses::kStagingPath)));

    EXPECT_EQ(install(root, package), 0);
    EXPECT_EQ(root.read(kFirst), "new first");
    EXPECT_TRUE(root.read(kSecond) == second) << root.read(kSecond).size() << " bytes";
}

TEST(PackageTool, TheNextRunRemovesTheStagingFolderAKilledRunLeftUnused) {
    TempRoot root;
    // What a run killed while it unpacked leaves: part of a file.
    const std::string left = std::string(SystemProcesses::kStagingPath) + kSecond;
    ASSERT_TRUE(root.write(left, "half of a"));
    ASSERT_TRUE(root.write(kSecond, "old second"));
    const std::string package = buildPackage({{kFirst, "new first"}});
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(install(root, package), 0);
    EXPECT_EQ(root.read(kFirst), "new first");
    EXPECT_EQ(root.read(kSecond), "old second");
    EXPECT_FALSE(std::filesystem::exists(root.host(SystemProcesses::kStagingPath)));
}
