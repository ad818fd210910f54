// The README's examples, run as a person runs them from the project folder.
//
// Every command line of the README's indented blocks that starts MobilePhone,
// VelqoDialerHook or make-device is taken from README.md itself (read when
// the tests are listed; the build lists them again whenever README.md
// changes) and becomes a test of its own. It runs in a folder of its own,
// beside a new sample device (`sample-device`) and a link `build/default` to
// the programs under test, and is checked against what the README says it
// does by the check kept for its exact text below: an example without a
// check fails, and so does a check whose example the README no longer has.
// Lines that run the programs from build/bench/ belong to the benchmarks'
// Release build and a device of 100,000 contacts; they are not run here.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = VELQO_BINARY_DIR;
const std::string kReadme = VELQO_README;
constexpr const char* kBuildFolder = "build/default/";
constexpr const char* kBenchFolder = "build/bench/";
constexpr const char* kSpeedDial = "/var/mobile/Library/VelqoDialer/speeddial.plist";
constexpr const char* kPreferences = "~/Library/Preferences/com.velqo.dialer.plist";

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The command lines of the README's indented blocks, a line ending in a
// backslash joined to the next with one space.
std::vector<std::string> indentedCommands(const std::string& text) {
    std::vector<std::string> commands;
    std::istringstream lines(text);
    std::string line;
    std::string pending;
    while (std::getline(lines, line)) {
        const bool indented = line.rfind("    ", 0) == 0 || line.rfind('\t', 0) == 0;
        if (pending.empty() && !indented)
            continue;
        std::string part = trimmed(line);
        const bool continues = !part.empty() && part.back() == '\\';
        if (continues)
            part = trimmed(part.substr(0, part.size() - 1));
        pending += (pending.empty() || part.empty() ? "" : " ") + part;
        if (!continues) {
            if (!pending.empty())
                commands.push_back(pending);
            pending.clear();
        }
    }
    return commands;
}

// The word of a command that runs one of the programs by its path; empty
// when it runs none (a bare name, as a build target, is no run).
std::string programPath(const std::string& command) {
    std::istringstream words(command);
    std::string word;
    while (words >> word) {
        const size_t slash = word.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string name = word.substr(slash + 1);
        if (name == "MobilePhone" || name == "VelqoDialerHook" || name == "make-device")
            return word;
    }
    return "";
}

bool isMakeDevice(const std::string& command) {
    const std::string path = programPath(command);
    return path.size() >= 12 && path.compare(path.size() - 12, 12, "/make-device") == 0;
}

std::string fileBytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One example run in its folder: what it printed and how it ended, and the
// files it left.
struct Outcome {
    std::string folder;
    std::string out;
    int status = -1;

    bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    bool printed(const std::string& text) const { return out.find(text) != std::string::npos; }
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }

    // Another command in the same folder, as the person would type next.
    Outcome then(const std::string& command) const {
        Outcome next{folder, "", -1};
        next.out = runCommand("cd " + shellQuoted(folder) + " && " + command, &next.status);
        return next;
    }

    // The host path of a device path in one of the folder's device roots.
    std::string host(const std::string& devicePath, const std::string& device = "sample-device") const {
        return folder + "/" + device + DevicePaths::expandTilde(devicePath);
    }
    std::optional<PlistValue> plist(const std::string& devicePath, const std::string& device = "sample-device") const {
        return PropertyList::parse(fileBytes(host(devicePath, device)));
    }
    // A text value of a property-list dictionary; nullopt when absent.
    std::optional<std::string> text(const std::string& devicePath, const std::string& key,
                                    const std::string& device = "sample-device") const {
        std::optional<PlistValue> file = plist(devicePath, device);
        const std::string* value = file ? (*file)[key].string() : nullptr;
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    // Width and height of a PNG the example wrote; {0, 0} when it is none.
    std::pair<int, int> pngSize(const std::string& name) const {
        const std::string bytes = fileBytes(folder + "/" + name);
        if (bytes.size() < 24 || bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0)
            return {0, 0};
        auto big32 = [&](size_t at) {
            int value = 0;
            for (size_t i = 0; i < 4; ++i)
                value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
            return value;
        };
        return {big32(16), big32(20)};
    }
};

struct Check {
    // The test's name.
    std::string name;
    // The example exactly as the README has it, continuation lines joined.
    std::string command;
    // Examples that run before it in the same folder, in order.
    std::vector<std::string> after;
    std::function<void(const Outcome&)> expect;
};

const std::string kLandscapeGrid =
    R"(build/default/phone-app/MobilePhone --root sample-device --keys "rotate:landscape wait:1" --png grid.png)";
const std::string kNewPhoneMade = "build/default/tools/make-device --root new-phone --first-start";
const std::string kSampleDeviceMade = "build/default/tools/make-device --root sample-device";
const std::string kSettingsChanged =
    R"(build/default/settings-app/VelqoDialerHook --root sample-device --keys "row:Search_Options toggle:One_Click_Search row:Visible_Rows row:3_Rows back back quit" --json)";

const std::vector<Check>& checks() {
    static const std::vector<Check> kChecks = {
        {"MakeDeviceResetsAUsedPhone", "build/default/tools/make-device --root sample-device --reset",
         {kSampleDeviceMade, kSettingsChanged},
         [](const Outcome& o) {
             // The settings are the sample's again.
             EXPECT_EQ(o.text(kPreferences, "SmartSearch"), "YES");
             EXPECT_EQ(o.text(kPreferences, "NumberOfVisibleRows"), "2");
             // Without --reset the used phone is left as it is.
             ASSERT_TRUE(o.then(kSettingsChanged).exitedCleanly());
             EXPECT_FALSE(o.then(kSampleDeviceMade).exitedCleanly());
             EXPECT_EQ(o.text(kPreferences, "SmartSearch"), "NO");
             EXPECT_EQ(o.text(kPreferences, "NumberOfVisibleRows"), "3");
             // One person's phone, past the add-on's first start: search mode
             // is on when the dialer shows, and no bubble.
             Outcome phone = o.then(R"(build/default/phone-app/MobilePhone --root sample-device --keys "wait:1")");
             EXPECT_TRUE(phone.printed("plugin: loaded ")) << phone.out;
             EXPECT_TRUE(phone.printed("search: On\n")) << phone.out;
             EXPECT_FALSE(phone.printed("bubble:")) << phone.out;
         }},
        {"MakeDeviceBuildsANewPhone", kNewPhoneMade, {},
         [](const Outcome& o) {
             EXPECT_TRUE(o.printed("device root ready in new-phone")) << o.out;
             EXPECT_EQ(o.text(kPreferences, "ActivateBubbleShown", "new-phone"), std::nullopt);
             EXPECT_EQ(o.text(kPreferences, "LastLanguage", "new-phone"), std::nullopt);
         }},
        {"TheNewPhoneShowsTheBubbleOnce", R"(build/default/phone-app/MobilePhone --root new-phone --keys "wait:1")", {kNewPhoneMade},
         [](const Outcome& o) {
             EXPECT_TRUE(o.printed("bubble: Shake your iPhone or Hold # for 2 seconds to turn Search Mode On/Off"))
                 << o.out;
             EXPECT_TRUE(o.printed("search: Off\n")) << o.out;
             // From the next start on, search mode comes on by itself.
             Outcome next = o.then(R"(build/default/phone-app/MobilePhone --root new-phone --keys "wait:1")");
             EXPECT_FALSE(next.printed("bubble:")) << next.out;
             EXPECT_TRUE(next.printed("search: On\n")) << next.out;
         }},
        {"SearchListsRankedResults", R"(build/default/phone-app/MobilePhone --root sample-device --keys "5 6" --json)", {},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             EXPECT_TRUE(screen["alerts"].empty());
             EXPECT_EQ(screen["searchMode"], true);
             const nlohmann::json& results = screen["results"];
             ASSERT_GE(results.size(), 3u);
             // Called recently, first; then the names that start with the
             // letters of 5 and 6; then those that hold them inside.
             EXPECT_EQ(results[0]["name"], "Nolwen Lorimont");
             size_t inside = 1;
             while (inside < results.size() && results[inside].at("highlights").at(0).at(0) == 0)
                 ++inside;
             EXPECT_GE(inside, 2u);
             for (size_t i = 0; i < results.size(); ++i) {
                 SCOPED_TRACE(results[i]["name"].get<std::string>());
                 const nlohmann::json& marked = results[i].at("highlights").at(0);
                 EXPECT_EQ(marked[1].get<int>() - marked[0].get<int>(), 2);
                 if (i >= inside) {
                     EXPECT_GT(marked[0].get<int>(), 0);
                 }
             }
         }},
        {"SpeedDialByTypedNumber", R"(build/default/phone-app/MobilePhone --root sample-device --keys "hold:4 tap:0 type:5551234 tap:1")", {},
         [](const Outcome& o) {
             EXPECT_TRUE(o.printed("alert: Successfully saved number for key number 4")) << o.out;
             EXPECT_EQ(o.text(kSpeedDial, "4"), "5551234");
         }},
        {"SpeedDialByPickedContact", R"(build/default/phone-app/MobilePhone --root sample-device --keys "hold:6 tap:1 pick:3 pick:0")", {},
         [](const Outcome& o) {
             // The picker's fourth entry is Bluefen Labs, whose first number
             // is (415) 555-0525.
             std::optional<std::string> entry = o.text(kSpeedDial, "6");
             ASSERT_TRUE(entry);
             EXPECT_EQ(entry->rfind("4155550525;", 0), 0u) << *entry;
         }},
        {"TallScreenPicture", R"(build/default/phone-app/MobilePhone --root sample-device --screen 320x568 --keys "5 6" --png tall.png)", {},
         [](const Outcome& o) {
             EXPECT_EQ(o.pngSize("tall.png"), std::make_pair(320, 568));
             EXPECT_TRUE(o.printed("result: > Nolwen [Lo]rimont")) << o.out;
         }},
        {"FavouriteTileCalls", R"(build/default/phone-app/MobilePhone --root sample-device --keys "tab:favorites tile:0 wait:1" --json)", {},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             EXPECT_EQ(screen["tab"], "favorites");
             EXPECT_EQ(screen["grid"]["shown"], true);
             EXPECT_EQ(screen["grid"]["slots"][0]["name"], "Arlen, Ashvale");
             // Tile 0 called its contact's first number, (212) 555-0000.
             EXPECT_EQ(screen["openedURLs"], nlohmann::json::array({"tel:212%205550000"}));
             // The import question came a second after the tab showed and is
             // still open: the end answered nothing, and the offer is not made again.
             ASSERT_EQ(screen["alerts"].size(), 1u);
             EXPECT_EQ(screen["alerts"][0]["title"], "Would you like to import your Favorites to Facedeck ?");
             EXPECT_EQ(o.text(kPreferences, "FacedeckAppeared"), "NO");
             // The README's next example draws the sample's three favourites.
             Outcome grid = o.then(kLandscapeGrid);
             for (const char* slot : {"| 0 Arlen, Ashvale (", "| 1 אלמור, אבנרי (", "| 2 - (", "| 3 - (", "| 4 نادر, الحداد ("})
                 EXPECT_TRUE(grid.printed(slot)) << slot << "\n" << grid.out;
         }},
        {"LandscapeGridPicture", kLandscapeGrid, {},
         [](const Outcome& o) {
             EXPECT_TRUE(o.printed("\ngrid: landscape")) << o.out;
             // Upright as a person holding the phone sideways sees it.
             EXPECT_EQ(o.pngSize("grid.png"), std::make_pair(480, 320));
         }},
        {"CompletionIsCalled", R"(build/default/phone-app/MobilePhone --root sample-device --keys "wait:1 hold:# 4 1 5 5 wait:1 hold:call")", {},
         [](const Outcome& o) {
             EXPECT_TRUE(o.printed("display: (415) 5|55-0045\n")) << o.out;
             EXPECT_TRUE(o.printed("search: Off\n")) << o.out;
             EXPECT_TRUE(o.printed("url: tel:4155550045\n")) << o.out;
         }},
        {"QuickSmsIsSent",
         R"(build/default/phone-app/MobilePhone --root sample-device --json --keys "5 3 7 wait:1 1 wait:1 type:See%20you send wait:2")",
         {},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             EXPECT_TRUE(screen["quickForm"].is_null());
             ASSERT_EQ(screen["sentMessages"].size(), 1u);
             const nlohmann::json& sent = screen["sentMessages"][0];
             EXPECT_EQ(sent["text"], "See you");
             EXPECT_EQ(sent["sent"], true);
             SQLiteDatabase sms;
             ASSERT_TRUE(sms.open(o.host("/var/mobile/Library/SMS/sms.db"), SQLiteDatabase::OpenMode::ReadOnly));
             std::optional<SQLiteStatement> rows = sms.prepare("SELECT address, text FROM message");
             ASSERT_TRUE(rows);
             ASSERT_EQ(rows->step(), SQLiteStatement::Step::Row);
             EXPECT_EQ(rows->columnText(0), sent["address"].get<std::string>());
             EXPECT_EQ(rows->columnText(1), "See you");
             EXPECT_EQ(rows->step(), SQLiteStatement::Step::Done);
         }},
        {"QuickSmsIsRefusedWithoutACellularService",
         R"(build/default/phone-app/MobilePhone --root sample-device --json --keys "wait:1 5 del 5 3 7 wait:1 1 wait:1 type:See%20you send wait:2")",
         {"mkdir -p sample-device/var/wireless/Library/Preferences",
          R"(printf '<plist version="1.0"><dict><key>InService</key><false/></dict></plist>\n' > sample-device/var/wireless/Library/Preferences/CellularService.plist)"},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             ASSERT_EQ(screen["alerts"].size(), 1u);
             EXPECT_EQ(screen["alerts"][0]["title"], "Error occured while trying to send SMS !");
             ASSERT_EQ(screen["sentMessages"].size(), 1u);
             EXPECT_EQ(screen["sentMessages"][0]["sent"], false);
             EXPECT_EQ(screen["sentMessages"][0]["text"], "See you");
             SQLiteDatabase sms;
             ASSERT_TRUE(sms.open(o.host("/var/mobile/Library/SMS/sms.db"), SQLiteDatabase::OpenMode::ReadOnly));
             std::optional<SQLiteStatement> rows = sms.prepare("SELECT text FROM message WHERE text = 'See you'");
             ASSERT_TRUE(rows);
             EXPECT_EQ(rows->step(), SQLiteStatement::Step::Done);
         }},
        {"SettingsAreSaved", kSettingsChanged, {},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             EXPECT_NE(std::find(screen["restartRequests"].begin(), screen["restartRequests"].end(),
                                 "killall MobilePhone"),
                       screen["restartRequests"].end());
             EXPECT_EQ(o.text(kPreferences, "SmartSearch"), "NO");
             EXPECT_EQ(o.text(kPreferences, "NumberOfVisibleRows"), "3");
         }},
        {"MultiTapAfterTheSettings", R"(build/default/phone-app/MobilePhone --root sample-device --keys "wait:2 5 5 5" --json)", {kSettingsChanged},
         [](const Outcome& o) {
             nlohmann::json screen = o.json();
             ASSERT_TRUE(screen.is_object()) << o.out;
             // Three presses of 5 are one letter in multi-tap mode.
             EXPECT_EQ(screen["searchMode"], true);
             EXPECT_EQ(screen["searchText"], "l");
             EXPECT_FALSE(screen["results"].empty());
         }},
        {"CheckForUpdateWithoutANetwork", R"(build/default/settings-app/VelqoDialerHook --root sample-device --keys "row:Check_For_Update")", {},
         [](const Outcome& o) { EXPECT_TRUE(o.printed("alert: No update available | [0] OK")) << o.out; }},
        {"TweetSheetIsSent", R"(build/default/settings-app/VelqoDialerHook --root sample-device --keys "share tap:0 tap:1" --json)", {},
         [](const Outcome& o) {
             // Without the last tap, the tweet sheet is open.
             nlohmann::json open = o.then(R"(build/default/settings-app/VelqoDialerHook --root sample-device --keys "share tap:0" --json)")
                                       .json();
             ASSERT_TRUE(open.is_object());
             ASSERT_EQ(open["alerts"].size(), 1u);
             EXPECT_EQ(open["alerts"][0]["title"], "Tweet");
             EXPECT_EQ(open["alerts"][0]["buttons"], nlohmann::json::array({"Cancel", "Send"}));
             // Send took it away, sending nothing from this machine.
             nlohmann::json sent = o.json();
             ASSERT_TRUE(sent.is_object()) << o.out;
             EXPECT_TRUE(sent["alerts"].empty());
             EXPECT_TRUE(sent["openedURLs"].empty());
             EXPECT_NE(std::find(sent["log"].begin(), sent["log"].end(), "Analytics event: Twitter Button Clicked"),
                       sent["log"].end());
         }},
    };
    return kChecks;
}

// One README example: its command and the check kept for it, if any.
struct Example {
    std::string command;
    const Check* check = nullptr;
    std::string testName;
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.command; }

// The README's examples, in its order.
std::vector<Example> readmeExamples() {
    std::vector<Example> examples;
    std::set<std::string> names;
    for (const std::string& command : indentedCommands(fileBytes(kReadme))) {
        const std::string program = programPath(command);
        if (program.empty() || program.rfind(kBenchFolder, 0) == 0)
            continue;
        Example example{command, nullptr, ""};
        for (const Check& check : checks())
            if (check.command == command)
                example.check = &check;
        example.testName = example.check ? example.check->name : "Unchecked";
        if (!names.insert(example.testName).second)
            example.testName += std::to_string(examples.size());
        examples.push_back(example);
    }
    return examples;
}

class ReadmeExampleTest : public ::testing::TestWithParam<Example> {
protected:
    // A folder of its own, with the link to the programs and, unless the
    // example makes its own device roots, a new sample device.
    std::string prepareFolder(bool withSampleDevice) {
        const std::string folder = work.path() + "/example";
        fs::create_directories(folder + "/build");
        fs::create_directory_symlink(kBinary, folder + "/build/default");
        if (withSampleDevice) {
            int status = -1;
            runCommand(shellQuoted(kBinary + "/tools/make-device") + " --root " + shellQuoted(folder + "/sample-device"),
                       &status);
            EXPECT_EQ(status, 0);
        }
        return folder;
    }

    TempRoot work;
};

TEST_P(ReadmeExampleTest, DoesWhatTheReadmeSays) {
    const Example& example = GetParam();
    SCOPED_TRACE(example.command);
    ASSERT_EQ(programPath(example.command).rfind(kBuildFolder, 0), 0u)
        << "an example runs the programs from " << kBuildFolder;
    ASSERT_NE(example.check, nullptr)
        << "no check for this README example: add one to checks() with what the README says it does";
    const Check& check = *example.check;
    bool makesDevices = isMakeDevice(example.command);
    for (const std::string& before : check.after)
        makesDevices = makesDevices || isMakeDevice(before);
    Outcome outcome{prepareFolder(!makesDevices), "", -1};
    for (const std::string& before : check.after) {
        Outcome earlier = outcome.then(before);
        ASSERT_TRUE(earlier.exitedCleanly()) << before << "\n" << earlier.out;
    }
    outcome = outcome.then(example.command);
    EXPECT_TRUE(outcome.exitedCleanly()) << outcome.status << "\n" << outcome.out;
    check.expect(outcome);
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExampleTest, ::testing::ValuesIn(readmeExamples()),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.testName; });

TEST(ReadmeChecksTest, EveryCheckHasItsExampleInTheReadme) {
    const std::vector<Example> examples = readmeExamples();
    ASSERT_FALSE(examples.empty()) << kReadme;
    for (const Check& check : checks()) {
        const bool present = std::any_of(examples.begin(), examples.end(),
                                         [&](const Example& e) { return e.command == check.command; });
        EXPECT_TRUE(present) << "a check for an example the README no longer has: " << check.command;
    }
}

TEST(ReadmeCommandsTest, IndentedLinesJoinedAtTheirBackslashes) {
    const std::string text = "Some text build/default/phone-app/MobilePhone --keys 5\n"
                             "\n"
                             "    build/default/phone-app/MobilePhone --root r --json \\\n"
                             "        --keys \"1 2\"\n"
                             "    cmake --build --preset bench --target MobilePhone make-device\n"
                             "\ttools/x \\\n"
                             "\n"
                             "More text\n";
    EXPECT_EQ(indentedCommands(text),
              (std::vector<std::string>{"build/default/phone-app/MobilePhone --root r --json --keys \"1 2\"",
                                        "cmake --build --preset bench --target MobilePhone make-device", "tools/x"}));
    EXPECT_EQ(programPath("build/default/phone-app/MobilePhone --root r --json --keys \"1 2\""),
              "build/default/phone-app/MobilePhone");
    EXPECT_EQ(programPath("/usr/bin/time -v build/bench/phone-app/MobilePhone --root /tmp/d"),
              "build/bench/phone-app/MobilePhone");
    EXPECT_EQ(programPath("cmake --build --preset bench --target MobilePhone make-device"), "");
}

}  // namespace
