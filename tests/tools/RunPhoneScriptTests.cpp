// tools/run-phone.sh as a person runs it, in a copy of the project's layout
// where cmake, the package installer and the Phone app are stand-ins and
// make-device is the one built: the build's progress on one line and its
// output only when it fails; the device root made once and then used as it is.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(VELQO_DATA_DIR) + "/../tools/run-phone.sh";
const std::string kMakeDevice = std::string(VELQO_BINARY_DIR) + "/tools/make-device";

// The build prints what make prints and ends as FAKE_BUILD_STATUS says.
constexpr const char* kFakeCmake = R"(#!/bin/sh
if [ "$1" = "--build" ]; then
  echo "[ 10%] Building CXX object platform/a.o"
  echo "[ 55%] Building CXX object phone-app/b.o"
  echo "[100%] Built target run-phone"
  exit "${FAKE_BUILD_STATUS:-0}"
fi
echo "-- Configuring done"
)";
// The arguments are echoed so that a test can read from the output how the app was started. "$*"
// joins them with spaces: --keys '5 6' shows as --keys 5 6.
constexpr const char* kFakePhone = "#!/bin/sh\necho \"MobilePhone $*\"\n";

struct ScriptRun {
    std::string out;  // both streams
    // Stays -1 for a script that did not exit by itself, such as one ended by a signal.
    int exitStatus = -1;

    bool printed(const std::string& text) const { return out.find(text) != std::string::npos; }
};

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the bytes are written out before the permissions change.
void writeFile(const fs::path& path, const std::string& bytes, bool executable = false) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable)
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

class RunPhoneScriptTest : public ::testing::Test {
protected:
    // The fake cmake builds nothing, so what a build would leave in build/default is put there
    // beforehand.
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X characters, so it needs a buffer it can
        // change, and pattern holds a usable path only after the call.
        std::string pattern = (fs::temp_directory_path() / "run-phone-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        project = work / "project";
        ASSERT_TRUE(fs::exists(kScript)) << kScript;
        ASSERT_TRUE(fs::exists(kMakeDevice)) << kMakeDevice;
        // No execute bit is needed, as run() hands the script to bash.
        writeFile(project / "tools/run-phone.sh", fileBytes(kScript));
        writeFile(project / "tools/install-deps.sh", "exit 0\n");
        fs::create_directories(project / "build/default/tools");
        fs::create_symlink(kMakeDevice, project / "build/default/tools/make-device");
        writeFile(project / "build/default/phone-app/MobilePhone", kFakePhone, true);
        writeFile(work / "bin/cmake", kFakeCmake, true);
    }
    // remove_all deletes the make-device link without following it, so the built tool stays.
    void TearDown() override { fs::remove_all(work); }

    // Both strings go into the shell command as they are: environment holds assignments such as
    // FAKE_BUILD_STATUS=2, and the caller quotes whatever has spaces or special characters.
    ScriptRun run(const std::string& environment = "", const std::string& arguments = "") {
        int status = -1;
        ScriptRun result;
        // The fake bin folder comes first on PATH, so its cmake hides a real one while bash and
        // the other tools are still found. 2>&1 stands inside the subshell and merges the script's
        // two streams in the order they were written.
        result.out = runCommand("(cd " + shellQuoted(project.string()) + " && PATH=" + shellQuoted((work / "bin").string()) +
                                ":\"$PATH\" " + environment + " bash tools/run-phone.sh " + arguments + " 2>&1)",
                                &status);
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path work;
    fs::path project;
};

TEST_F(RunPhoneScriptTest, TheBuildShowsItsProgressOnOneLineAndItsOutputOnlyWhenItFails) {
    const ScriptRun built = run();
    EXPECT_EQ(built.exitStatus, 0) << built.out;
    EXPECT_FALSE(built.printed("Building CXX object")) << built.out;
    // The line after the first is rewritten in place: every text on it is a
    // percentage and the time taken, the last one complete.
    std::vector<std::string> lines;
    std::istringstream in(built.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << built.out;
    EXPECT_EQ(lines[0], "Building the Phone app, the plug-in and the sample-device tool (log: build/run-phone.log)...");
    // rfind with position 0 can match at the start only, so this asks whether the line begins with
    // a carriage return. That first one is cut off below, or the split would yield an empty first
    // text.
    ASSERT_EQ(lines[1].rfind('\r', 0), 0u) << lines[1];
    std::istringstream shown(lines[1].substr(1));
    std::string text;
    // A rest of " 10% built, 0:00\r100% built, 0:01" splits into two texts. Reading the second
    // reaches the end of the stream, so the call that ends the loop fails before it touches text,
    // which still holds the last one for the check after the loop.
    while (std::getline(shown, text, '\r'))
        EXPECT_TRUE(std::regex_match(text, std::regex(" *[0-9]+% built, [0-9]+:[0-5][0-9]"))) << text;
    EXPECT_TRUE(std::regex_match(text, std::regex("100% built, [0-9]+:[0-9]{2}"))) << text;
    EXPECT_EQ(lines.back(), "MobilePhone --root sample-device");
    EXPECT_NE(fileBytes(project / "build/run-phone.log").find("[ 55%] Building CXX object phone-app/b.o"),
              std::string::npos);

    // This runs in the same project as the first. The build ends with 2, but the script is
    // expected to end with 1.
    const ScriptRun failed = run("FAKE_BUILD_STATUS=2");
    EXPECT_EQ(failed.exitStatus, 1);
    // The leading newline requires the build's output to start on a line of its own, not behind
    // the progress text.
    EXPECT_TRUE(failed.printed("\n[ 55%] Building CXX object phone-app/b.o\n")) << failed.out;
    EXPECT_TRUE(failed.printed("The build failed; the output is above and in build/run-phone.log.\n")) << failed.out;
    EXPECT_FALSE(failed.printed("MobilePhone --root")) << failed.out;
}

TEST_F(RunPhoneScriptTest, TheSampleDeviceIsMadeOnFirstUseAndThenUsedAsItIs) {
    const fs::path preferences = project / "sample-device/var/mobile/Library/Preferences/com.velqo.dialer.plist";
    const ScriptRun first = run("", "--keys '5 6'");
    EXPECT_EQ(first.exitStatus, 0) << first.out;
    EXPECT_TRUE(first.printed("\nMobilePhone --root sample-device --keys 5 6\n")) << first.out;
    ASSERT_TRUE(fs::is_regular_file(preferences));

    // The person's changes stay.
    writeFile(preferences, "changed by the settings app");
    // One file is altered and one added, since a root made anew could restore the first or drop
    // the second.
    writeFile(project / "sample-device/var/mobile/Media/Screenshots/screen-1.png", "picture");
    const ScriptRun next = run();
    EXPECT_EQ(next.exitStatus, 0) << next.out;
    EXPECT_TRUE(next.printed("\nMobilePhone --root sample-device\n")) << next.out;
    EXPECT_EQ(fileBytes(preferences), "changed by the settings app");
    EXPECT_TRUE(fs::exists(project / "sample-device/var/mobile/Media/Screenshots/screen-1.png"));

    // A build of it anew killed before the new root was complete: make-device
    // undoes it, and the Phone app starts on the root as it was.
    writeFile(project / "sample-device/.make-device-new/var/mobile/half", "half");
    const ScriptRun afterAKill = run();
    EXPECT_EQ(afterAKill.exitStatus, 0) << afterAKill.out;
    EXPECT_TRUE(afterAKill.printed("\nMobilePhone --root sample-device\n")) << afterAKill.out;
    EXPECT_FALSE(fs::exists(project / "sample-device/.make-device-new"));
    EXPECT_EQ(fileBytes(preferences), "changed by the settings app");
    EXPECT_NE(fileBytes(project / "build/run-phone.log").find("make-device: undid the build cut short in sample-device"),
              std::string::npos);
}

TEST_F(RunPhoneScriptTest, AnotherRootIsMadeOnlyInANewOrEmptyFolder) {
    struct Case {
        const char* name;
        // Null means the folder is not made at all, an empty string that it is made and left
        // empty.
        const char* notes;  // a file of someone's in the folder beforehand, or none
        bool madeAndStarted;
    };
    const std::vector<Case> cases = {
        {"a new folder", nullptr, true},
        {"an empty folder", "", true},
        {"a folder of someone's files", "notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = work / "phone";
        // Each case starts without the folder; the root made by the first would otherwise still be
        // there for the second.
        fs::remove_all(folder);
        if (c.notes)
            fs::create_directories(folder);
        if (c.notes && *c.notes)
            writeFile(folder / c.notes, "mine");
        const ScriptRun result = run("VELQO_ROOT=" + shellQuoted(folder.string()));
        EXPECT_EQ(result.exitStatus, c.madeAndStarted ? 0 : 1) << result.out;
        EXPECT_EQ(result.printed("MobilePhone --root " + folder.string()), c.madeAndStarted) << result.out;
        EXPECT_EQ(fs::is_directory(folder / "var/mobile"), c.madeAndStarted);
        if (!c.madeAndStarted) {
            // make-device's one line says why.
            EXPECT_TRUE(result.printed("make-device: " + folder.string() + " is not empty and holds no device root"))
                << result.out;
            // notes is not null here, as the one refused case names a file.
            EXPECT_EQ(fileBytes(folder / c.notes), "mine");
        }
    }
}

}  // namespace
