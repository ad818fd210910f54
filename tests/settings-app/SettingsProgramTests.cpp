// The settings app as a person runs it: a script over the sample device, and
// what the next start of the Phone app reads of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "platform/TempRoot.h"
#include "support/RunCommand.h"
#include "support/SharedPropertyList.h"
#include "support/TerminalSession.h"

namespace {

const std::string kBinary = VELQO_BINARY_DIR;
const std::string kSettingsApp = kBinary + "/settings-app/VelqoDialerHook";
const std::string kMobilePhone = kBinary + "/phone-app/MobilePhone";
const std::string kMakeDevice = kBinary + "/tools/make-device";

class SettingsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        int status = -1;
        runCommand(shellQuoted(kMakeDevice) + " --root " + shellQuoted(root.path()), &status);
        ASSERT_EQ(status, 0);
    }

    nlohmann::json run(const std::string& program, const std::string& keys, int* status = nullptr) {
        const std::string out =
            runCommand(shellQuoted(program) + " --root " + shellQuoted(root.path()) + " --keys " + shellQuoted(keys) +
                           " --json",
                       status);
        return nlohmann::json::parse(out, nullptr, false);
    }

    static std::size_t countOf(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // An interactive shell with nothing of the host's settings: no rc files,
    // a bare environment (a sanitizer build's settings pass).
    std::vector<std::string> shell() const {
        std::vector<std::string> argv = {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "TERM=xterm", "PS1=$ ",
                                         "HOME=" + root.path()};
        for (char** variable = environ; *variable; ++variable)
            for (const char* prefix : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
                if (std::string(*variable).rfind(prefix, 0) == 0)
                    argv.push_back(*variable);
        for (const char* word : {"/bin/bash", "--norc", "--noprofile", "-i"})
            argv.push_back(word);
        return argv;
    }
    // Starts the settings app on the device root as the shell's job, as a
    // person does, and waits for its screen. `program` gets its process
    // number, which a shell in its place says before it makes way for it.
    void startFromShell(TerminalSession& terminal, pid_t& program) {
        ASSERT_TRUE(terminal.waitFor("$ ")) << terminal.drawn();
        terminal.type("/bin/sh -c 'echo \"settings app $$ up\"; exec \"$0\" --root \"$1\"' " +
                      shellQuoted(kSettingsApp) + " " + shellQuoted(root.path()) + "\r");
        ASSERT_TRUE(terminal.waitFor(" Velqo Dialer ")) << terminal.drawn();
        std::smatch up;
        ASSERT_TRUE(std::regex_search(terminal.drawn(), up, std::regex("settings app ([0-9]+) up")))
            << terminal.drawn();
        program = std::stoi(up[1]);
        ASSERT_GT(program, 1);
    }
    // Flips "Facedeck Favorites", the main screen's third row, and waits
    // until it shows; `on` follows the switch.
    static void flipFacedeckFavorites(TerminalSession& terminal, bool& on) {
        terminal.type("\x1b[B\x1b[B ");
        on = !on;
        ASSERT_TRUE(terminal.waitFor(std::string("> Facedeck Favorites  ") + (on ? "[ON]" : "[OFF]")))
            << terminal.drawn();
    }

    static PlistValue pref(const std::string& key) {
        std::optional<PlistValue> file = PropertyList::readFile("~/Library/Preferences/com.velqo.dialer.plist");
        return file ? (*file)[key] : PlistValue();
    }

    TempRoot root;
};

}  // namespace

TEST_F(SettingsProgramTest, TheScreenAsOneObject) {
    nlohmann::json screen = run(kSettingsApp, "row:Keypad_Options");
    ASSERT_TRUE(screen.is_object());
    EXPECT_EQ(screen["title"], "Keypad Options");
    EXPECT_EQ(screen["tab"], "Main");
    EXPECT_EQ(screen["tabs"], nlohmann::json::array({"Main", "About", "More Apps"}));
    ASSERT_EQ(screen["sections"].size(), 1u);
    const nlohmann::json& section = screen["sections"][0];
    EXPECT_EQ(section["header"], "Options");
    ASSERT_EQ(section["rows"].size(), 5u);
    EXPECT_EQ(section["rows"][3]["text"], "Show Letters On Pad");
    EXPECT_EQ(section["rows"][3]["switch"], true);
    EXPECT_EQ(screen["restartRequests"], nlohmann::json::array({"killall MobilePhone"}));

    screen = run(kSettingsApp, "tab:About");
    EXPECT_EQ(screen["tab"], "About");
    ASSERT_TRUE(screen["page"].is_string());
    EXPECT_EQ(screen["page"].get<std::string>().rfind("Velqo Dialer\n", 0), 0u);

    screen = run(kSettingsApp, "row:SMS_Characters row:Unicode pick:120");
    ASSERT_EQ(screen["pickers"].size(), 1u);
    EXPECT_EQ(screen["pickers"][0]["selectedTitle"], "120 Chars");
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["kind"], "sheet");
}

TEST_F(SettingsProgramTest, AChangeInTheSettingsAppIsWhatTheNextPhoneAppStartReads) {
    const std::string phoneKeys = "wait:2 5 5 5";
    nlohmann::json before = run(kMobilePhone, phoneKeys);
    ASSERT_TRUE(before.is_object());

    int status = -1;
    nlohmann::json settings = run(kSettingsApp,
                                  "row:Search_Options toggle:One_Click_Search row:Visible_Rows row:3_Rows back back quit",
                                  &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["title"], "Velqo Dialer");
    EXPECT_EQ(settings["restartRequests"],
              nlohmann::json::array({"killall MobilePhone", "killall MobilePhone"}));
    EXPECT_EQ(pref("SmartSearch"), PlistValue("NO"));
    EXPECT_EQ(pref("NumberOfVisibleRows"), PlistValue("3"));

    nlohmann::json after = run(kMobilePhone, phoneKeys);
    ASSERT_TRUE(after.is_object());
    // Multi-tap makes the three quick presses of 5 one letter.
    EXPECT_NE(before["searchText"], "l");
    EXPECT_EQ(after["searchMode"], true);
    EXPECT_EQ(after["searchText"], "l");
    // Three results to the rows' area instead of two.
    EXPECT_EQ(before["resultRowHeight"], 25);
    EXPECT_EQ(after["resultRowHeight"], 17);
}

TEST_F(SettingsProgramTest, PreferencesOfSharedObjectsStaySmallAndReadableByBothPrograms) {
    // The sample's preferences as another writer may store them, with one key
    // more whose value is 4,096 references to one text.
    const std::string path = "~/Library/Preferences/com.velqo.dialer.plist";
    const std::optional<PlistValue> sample = PropertyList::readFile(path);
    ASSERT_TRUE(sample && sample->dictionary());
    SharedPropertyList file;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const auto& [key, value] : *sample->dictionary()) {
        const uint32_t name = file.text(key);
        if (const std::string* text = value.string()) {
            entries.emplace_back(name, file.text(*text));
        } else {
            ASSERT_TRUE(value.integer());
            entries.emplace_back(name, file.integer(static_cast<uint32_t>(*value.integer())));
        }
    }
    entries.emplace_back(file.text("Shared"), file.doubling(file.text(std::string(100, 'x')), 12));
    const std::string bytes = file.file(file.dictionary(entries));
    ASSERT_TRUE(root.write(path, bytes));
    const PlistValue shared = pref("Shared");
    ASSERT_NE(shared.array(), nullptr);
    EXPECT_EQ(pref("SmartSearch"), PlistValue("YES"));

    int status = -1;
    nlohmann::json settings = run(kSettingsApp, "row:Search_Options toggle:One_Click_Search back quit", &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(pref("SmartSearch"), PlistValue("NO"));
    EXPECT_EQ(pref("Shared"), shared);
    EXPECT_LE(std::filesystem::file_size(root.host(path)), 2 * bytes.size());

    // Multi-tap makes the three quick presses of 5 one letter.
    nlohmann::json phone = run(kMobilePhone, "wait:2 5 5 5");
    ASSERT_TRUE(phone.is_object());
    EXPECT_EQ(phone["searchText"], "l");
    EXPECT_EQ(pref("SmartSearch"), PlistValue("NO"));
    EXPECT_EQ(pref("Shared"), shared);
    EXPECT_LE(std::filesystem::file_size(root.host(path)), 2 * bytes.size());
}

TEST_F(SettingsProgramTest, ASpeedDialKeyIsAssignedByTypingAndByPicking) {
    struct Case {
        const char* name;
        const char* keys;
        const char* key;
        std::optional<std::string> stored;
        const char* refusal = nullptr;  // the message of the alert left open, if any
    };
    const Case cases[] = {
        {"typed", "row:Speed_Dial row:2.3 tap:1 type:555%201234 tap:1 back quit", "4", "555 1234"},
        // A key's row is named by its key as well as by its place.
        {"typed on the row named by its key", "row:Speed_Dial row:Key_4 tap:1 type:5551234 tap:1 back quit", "4",
         "5551234"},
        {"a typed ; is refused", "row:Speed_Dial row:2.3 tap:1 type:555%3B1234 tap:1 back quit", "4", std::nullopt,
         "A phone number cannot contain \";\". Key 4 keeps its number."},
        // The people picker's first person, then the second of its phones.
        {"picked", "row:Speed_Dial row:2.2 tap:2 pick:0 pick:1 back quit", "3", "+1 415-555-0001;1;1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot fresh;
        int status = -1;
        runCommand(shellQuoted(kMakeDevice) + " --root " + shellQuoted(fresh.path()), &status);
        ASSERT_EQ(status, 0);
        const std::string out = runCommand(shellQuoted(kSettingsApp) + " --root " + shellQuoted(fresh.path()) +
                                               " --keys " + shellQuoted(c.keys) + " --json",
                                           &status);
        EXPECT_EQ(status, 0);
        nlohmann::json screen = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(screen.is_object());
        if (c.refusal) {
            ASSERT_EQ(screen["alerts"].size(), 1u);
            EXPECT_EQ(screen["alerts"][0]["title"], "Speed Dial");
            EXPECT_EQ(screen["alerts"][0]["message"], c.refusal);
        } else {
            EXPECT_TRUE(screen["alerts"].empty());
        }
        std::optional<PlistValue> file = PropertyList::readFile("~/Library/VelqoDialer/speeddial.plist");
        ASSERT_TRUE(file);
        const PlistValue& value = (*file)[c.key];
        if (c.stored)
            EXPECT_EQ(value, PlistValue(*c.stored));
        else
            EXPECT_TRUE(value.isNone());
    }
}

TEST_F(SettingsProgramTest, TheSpeedDialRowsNameTheirKeysAndWhatTheyHold) {
    int status = -1;
    nlohmann::json screen = run(kSettingsApp, "row:Speed_Dial", &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(screen.is_object());
    const nlohmann::json& keys = screen["sections"][2]["rows"];
    ASSERT_EQ(keys.size(), 9u);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i]["text"], "Key " + std::to_string(i + 1));
    // The sample device: key 1 holds a contact's number, key 3 nothing.
    EXPECT_EQ(keys[0]["detail"], "Brisa Dunmere / (617) 555-0015");
    EXPECT_EQ(keys[2]["detail"], "");
}

TEST_F(SettingsProgramTest, AStepThatFindsNothingToActOnEndsTheScriptWithOneErrorLine) {
    struct Case {
        const char* name;
        const char* keys;
        const char* error;
    };
    const Case cases[] = {
        {"no such row", "row:No_Such_Row quit", "step 1 (row:No_Such_Row): no row \"No Such Row\" on screen"},
        {"no such picker row", "pick:300", "step 1 (pick:300): no picker or list with a row 300"},
        {"no question open", "tap:3", "step 1 (tap:3): no alert, sheet or modal screen to tap"},
        {"no switch on the row", "toggle:Search_Options",
         "step 1 (toggle:Search_Options): no row \"Search Options\" with a switch on screen"},
        {"no back button on the main screen", "back", "step 1 (back): no back button on screen"},
        // A row number too long for a long is no row of the people picker:
        // the steps after it do not run, so key 3 stays free.
        {"a pick past every row", "row:Speed_Dial row:2.2 tap:2 pick:99999999999999999999 pick:0 pick:1 back quit",
         "step 4 (pick:99999999999999999999): no picker or list with a row 99999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string command = shellQuoted(kSettingsApp) + " --root " + shellQuoted(root.path()) +
                                    " --json --keys " + shellQuoted(c.keys);
        const std::string error = runCommand("(" + command + " 2>&1 >/dev/null)", &status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // (A sanitizer build may add its own report below the line.)
        EXPECT_EQ(error.substr(0, error.find('\n') + 1), "VelqoDialerHook: " + std::string(c.error) + "\n");
        EXPECT_EQ(runCommand(command), "");  // no screen
    }
    std::optional<PlistValue> file = PropertyList::readFile("~/Library/VelqoDialer/speeddial.plist");
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["3"], PlistValue(""));
}

TEST_F(SettingsProgramTest, TheRecommendSheetOpensTheTweetSheetWhichThePersonSends) {
    // The sample device has no Twitter account: the tweet sheet, not the system compose sheet.
    nlohmann::json screen = run(kSettingsApp, "share");
    ASSERT_TRUE(screen.is_object());
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["kind"], "sheet");
    EXPECT_EQ(screen["alerts"][0]["title"], "Select Social Network");
    EXPECT_EQ(screen["alerts"][0]["buttons"], nlohmann::json::array({"Twitter", "Weibo", "Later"}));

    screen = run(kSettingsApp, "share tap:0");
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["kind"], "modal");
    EXPECT_EQ(screen["alerts"][0]["title"], "Tweet");
    EXPECT_EQ(screen["alerts"][0]["buttons"], nlohmann::json::array({"Cancel", "Send"}));
    EXPECT_EQ(screen["alerts"][0]["rows"],
              nlohmann::json::array({"I Like Velqo Dialer for iPhone (from Cydia !)", "http://www.velqo.com/dialer"}));

    screen = run(kSettingsApp, "share tap:0 tap:1");
    EXPECT_TRUE(screen["alerts"].empty());
    const nlohmann::json& log = screen["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "Analytics event: Twitter Button Clicked"), log.end()) << log;
}

TEST_F(SettingsProgramTest, AnErrorIsOneLineThatPointsToItsOwnHelp) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string error;
    };
    const std::string empty = root.path() + "/empty";
    std::filesystem::create_directories(empty);
    // make-device killed as the new device root took the old one's place.
    const std::string cutShort = root.path() + "/cut-short";
    std::filesystem::create_directories(cutShort + "/var/mobile");
    std::filesystem::create_directories(cutShort + "/.make-device-placing/Applications");
    std::filesystem::create_directories(cutShort + "/.make-device-old/Applications");
    const std::vector<Case> cases = {
        {"a word of the Phone app's", "--root " + shellQuoted(root.path()) + " --keys 'hold:5'",
         "VelqoDialerHook: unknown step \"hold:5\" (see --help)"},
        {"an empty folder", "--root " + shellQuoted(empty) + " --keys quit",
         "VelqoDialerHook: no device root at " + empty + "; make one with build/default/tools/make-device --root " +
             empty + " (see --help)"},
        {"a build cut short", "--root " + shellQuoted(cutShort) + " --keys quit",
         "VelqoDialerHook: a build of the device root at " + cutShort +
             " was cut short; finish it with build/default/tools/make-device --root " + cutShort + " (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string out =
            runCommand("(" + shellQuoted(kSettingsApp) + " " + c.arguments + " 2>&1 >/dev/null)", &status);
        EXPECT_NE(status, 0);
        EXPECT_EQ(out, c.error + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    EXPECT_TRUE(std::filesystem::is_empty(cutShort + "/var/mobile"));
    // Its help lists its own words and keys.
    const std::string help = runCommand(shellQuoted(kSettingsApp) + " --help");
    for (const char* word : {"row:TEXT", "toggle:TEXT", "space", "Enter"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(help.find("hold:"), std::string::npos);
}

TEST_F(SettingsProgramTest, ALongPasteIntoTheTerminalEnds) {
    TerminalSession settings({kSettingsApp, "--root", root.path()});
    ASSERT_TRUE(settings.started());
    // Pasted once the app is up (before, the terminal itself keeps only a line).
    ASSERT_TRUE(settings.waitFor(" Velqo Dialer "));
    // Thirty thousand keys: the focus down and up, then a switch flipped an
    // even number of times.
    std::string paste;
    for (int i = 0; i < 14000; ++i)
        paste += "\x1b[B\x1b[A";
    paste += "\x1b[B\x1b[B";
    for (int i = 0; i < 2000; ++i)
        paste += " ";
    settings.type(paste + "q");
    EXPECT_EQ(settings.waitForExit(std::chrono::seconds(120)), 0);
    // The last screen drawn, after the last key.
    const std::string& drawn = settings.drawn();
    const std::string last = drawn.substr(drawn.rfind("\x1b[H"));
    EXPECT_NE(last.find("> Facedeck Favorites  [ON]"), std::string::npos) << last;
}

TEST_F(SettingsProgramTest, AResizedTerminalIsDrawnAnewWithinItsWidth) {
    TerminalSession settings({kSettingsApp, "--root", root.path()});
    ASSERT_TRUE(settings.started());
    settings.type("t");  // the About tab: a page of long lines
    ASSERT_TRUE(settings.waitFor("title: About"));
    settings.resize(40, 30);
    // Without a key: the screen cleared and drawn again, no line wider than 40.
    ASSERT_TRUE(settings.waitFor("\x1b[2J"));
    const std::string& drawn = settings.drawn();
    const std::size_t cleared = drawn.rfind("\x1b[2J");
    while (drawn.find("\x1b[J", cleared) == std::string::npos)
        ASSERT_TRUE(settings.waitFor("\x1b[J"));
    const std::string frame = drawn.substr(cleared, drawn.find("\x1b[J", cleared) - cleared);
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = frame.find("\x1b[K", at)) != std::string::npos; at = end + 3, ++lines) {
        std::string line = frame.substr(at, end - at);
        line.erase(0, line.find_last_of('\n') + 1);
        std::size_t shown = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && !(line[i] >= '@' && line[i] <= '~' && line[i] != '['))
                    ++i;
                continue;
            }
            shown += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        }
        EXPECT_LE(shown, 40u) << line;
    }
    EXPECT_GT(lines, 10u);
    EXPECT_LT(lines, 30u);
    settings.type("q");
    EXPECT_EQ(settings.waitForExit(), 0);
}

TEST_F(SettingsProgramTest, AScriptsEndAnswersNoQuestion) {
    // The SMS Characters sheet's only button, OK, takes the length picked.
    nlohmann::json open = run(kSettingsApp, "row:SMS_Characters row:0.0 pick:100");
    ASSERT_TRUE(open.is_object());
    ASSERT_EQ(open["alerts"].size(), 1u);
    EXPECT_EQ(open["alerts"][0]["kind"], "sheet");
    EXPECT_NE(pref("SMSCharsUnicode"), PlistValue("100"));
    // Tapped, it does.
    nlohmann::json answered = run(kSettingsApp, "row:SMS_Characters row:0.0 pick:100 tap:0");
    ASSERT_TRUE(answered.is_object());
    EXPECT_TRUE(answered["alerts"].empty());
    EXPECT_EQ(pref("SMSCharsUnicode"), PlistValue("100"));
}

TEST_F(SettingsProgramTest, ASmallTerminalShowsTheFocusedRowAndTheQuestion) {
    struct Case {
        const char* name;
        unsigned short columns, rows;
    };
    for (const Case& c : {Case{"80x24", 80, 24}, Case{"40x12", 40, 12}}) {
        SCOPED_TRACE(c.name);
        TerminalSession settings({kSettingsApp, "--root", root.path()}, c.columns, c.rows);
        ASSERT_TRUE(settings.started());
        ASSERT_TRUE(settings.waitFor(" Velqo Dialer "));
        // Down past the main screen's last row, "Check For Update"; Enter
        // asks the update server, which a phone without a network cannot reach.
        std::string keys;
        for (int i = 0; i < 20; ++i)
            keys += "\x1b[B";
        settings.type(keys);
        const std::string focused = settings.waitForScreenWith("> Check For Update");
        EXPECT_FALSE(focused.empty()) << settings.drawn();
        settings.type("\r");
        const std::string asked = settings.waitForScreenWith("No update available");
        EXPECT_NE(asked.find("> Check For Update"), std::string::npos) << settings.drawn();
        for (const std::string& screen : {focused, asked}) {
            const std::vector<std::string> lines = TerminalSession::linesOf(screen);
            EXPECT_LT(lines.size(), c.rows) << screen;
            for (const std::string& line : lines)
                EXPECT_LE(TerminalSession::shownWidth(line), c.columns) << line;
        }
        settings.type("0q");
        EXPECT_EQ(settings.waitForExit(), 0);
    }
}

TEST_F(SettingsProgramTest, CtrlCAndTheOtherSignalsToLeaveSaveAsQDoesEvenRepeated) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::function<void(TerminalSession&)> send;
        int signal;  // the first, which the exit status names
    };
    const auto twice = [](int first, milliseconds apart, int second) {
        return [=](TerminalSession& t) {
            t.signal(first);
            std::this_thread::sleep_for(apart);
            t.signal(second);
        };
    };
    const Case cases[] = {
        {"Ctrl-C typed", [](TerminalSession& t) { t.type("\x03"); }, SIGINT},
        {"SIGINT from outside", [](TerminalSession& t) { t.signal(SIGINT); }, SIGINT},
        {"SIGTERM", [](TerminalSession& t) { t.signal(SIGTERM); }, SIGTERM},
        {"SIGHUP, the terminal closed", [](TerminalSession& t) { t.signal(SIGHUP); }, SIGHUP},
        // A closed terminal's shell passes its SIGHUP on, and the kernel
        // sends another when the shell ends; a kill is often repeated.
        {"two SIGHUPs 2 ms apart", twice(SIGHUP, milliseconds(2), SIGHUP), SIGHUP},
        {"two SIGTERMs 20 ms apart", twice(SIGTERM, milliseconds(20), SIGTERM), SIGTERM},
        {"SIGTERM, then SIGHUP", twice(SIGTERM, milliseconds(2), SIGHUP), SIGTERM},
    };
    // "Facedeck Favorites", on at first, flipped once by each case.
    bool on = true;
    std::size_t leaves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession settings({kSettingsApp, "--root", root.path()});
        ASSERT_TRUE(settings.started());
        ASSERT_TRUE(settings.waitFor(" Velqo Dialer "));
        ASSERT_NO_FATAL_FAILURE(flipFacedeckFavorites(settings, on));
        c.send(settings);
        EXPECT_EQ(settings.waitForExit(), 128 + c.signal);
        // It left by itself, at the end of its way out: the change saved,
        // and SpringBoard asked to restart, the last thing it does, once.
        EXPECT_FALSE(settings.killedBySignal());
        EXPECT_EQ(pref("FacedeckInFavoritesEnabled"), PlistValue(on ? "YES" : "NO"));
        EXPECT_EQ(countOf(root.read("/var/log/syslog"), "killall SpringBoard"), ++leaves);
        // The terminal is put back: the cursor shown after the last screen.
        const std::string& drawn = settings.drawn();
        EXPECT_NE(drawn.find("\x1b[?25h", drawn.rfind("\x1b[J")), std::string::npos);
    }
}

TEST_F(SettingsProgramTest, ClosingTheTerminalOfTheShellThatStartedItSavesTheChange) {
    // Closing the window hangs the terminal up: the shell passes its SIGHUP
    // on to the program, the kernel sends another when the shell ends, and
    // the terminal reads its end, all while the program saves. Orphaned by
    // the shell, the program comes to this process, which learns how it ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct NoLongerReaper {
        ~NoLongerReaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } reaper;
    bool on = true;
    for (std::size_t run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TerminalSession terminal(shell());
        ASSERT_TRUE(terminal.started());
        pid_t program = 0;
        ASSERT_NO_FATAL_FAILURE(startFromShell(terminal, program));
        ASSERT_NO_FATAL_FAILURE(flipFacedeckFavorites(terminal, on));
        terminal.hangUp();
        EXPECT_NE(terminal.waitForExit(), -1);  // the shell's

        int status = 0;
        bool ended = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(ended = ::waitpid(program, &status, WNOHANG) == program) &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended)
            ::kill(program, SIGKILL);
        ASSERT_TRUE(ended) << "still running";
        // It left by itself: as q does (the terminal read its end) or at the
        // first SIGHUP's request.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGHUP) << WEXITSTATUS(status);
        EXPECT_EQ(pref("FacedeckInFavoritesEnabled"), PlistValue(on ? "YES" : "NO"));
        EXPECT_EQ(countOf(root.read("/var/log/syslog"), "killall SpringBoard"), run);
    }
}

TEST_F(SettingsProgramTest, AJobKilledInTheBackgroundPutsTheTerminalBackAndSaves) {
    TerminalSession terminal(shell());
    ASSERT_TRUE(terminal.started());
    // The shell tells of a job's end at once, not at its next prompt.
    terminal.type("set -b\r");
    pid_t program = 0;
    ASSERT_NO_FATAL_FAILURE(startFromShell(terminal, program));
    bool on = true;
    ASSERT_NO_FATAL_FAILURE(flipFacedeckFavorites(terminal, on));
    // Ctrl-Z, then bg: the program runs on, but no longer owns the terminal.
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.waitFor("Stopped")) << terminal.drawn();
    terminal.type("bg\r");
    ASSERT_TRUE(terminal.waitFor(" &\r\n")) << terminal.drawn();
    ::kill(program, SIGTERM);
    // Putting the terminal back from the background does not stop it: it
    // ends by itself, with the status of the signal that asked it to.
    EXPECT_TRUE(terminal.waitFor("Exit 143")) << terminal.drawn();
    EXPECT_EQ(pref("FacedeckInFavoritesEnabled"), PlistValue("NO"));
    EXPECT_EQ(countOf(root.read("/var/log/syslog"), "killall SpringBoard"), 1u);
    terminal.type("exit\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
}

namespace {

constexpr const char* kPrefs = "~/Library/Preferences/com.velqo.dialer.plist";

}  // namespace

TEST_F(SettingsProgramTest, AnUnreadablePreferencesFileIsKeptBesideTheNewOneThePhoneAppReads) {
    std::mt19937 random(7);
    std::string noise(2048, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xff);
    // 1,024 references to 16 KB of "&": 16 MB read, but 80 MB in XML, where
    // every "&" takes five bytes. Refused, since what is read must be
    // writable in either format.
    SharedPropertyList shared;
    const uint32_t smartSearch = shared.text("SmartSearch");
    const uint32_t yes = shared.text("YES");
    const uint32_t key = shared.text("Shared");
    const uint32_t copies = shared.doubling(shared.text(std::string(16 * 1024, '&')), 10);
    const std::string overXml = shared.file(shared.dictionary({{smartSearch, yes}, {key, copies}}));
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;  // logged by the settings app
    };
    const Case cases[] = {
        {"random bytes", noise, ""},
        {"shared text over the XML budget", overXml, "Property list refused: its XML form is too large"},
    };
    const std::string aside = std::string(kPrefs) + ".unreadable";
    const std::string log = "/var/log/syslog";

    // Looked at, nothing changed: the file stays as it is.
    ASSERT_TRUE(root.write(kPrefs, noise));
    int status = -1;
    ASSERT_TRUE(run(kSettingsApp, "tab:About", &status).is_object());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(root.read(kPrefs) == noise);
    EXPECT_FALSE(std::filesystem::exists(root.host(aside)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root.host(aside));
        std::filesystem::remove(root.host(log));
        ASSERT_TRUE(root.write(kPrefs, c.bytes));

        // A change: the bytes kept beside the new file, which holds it and
        // the switches as the app showed them.
        ASSERT_TRUE(run(kSettingsApp, "row:Search_Options toggle:One_Click_Search back quit", &status).is_object());
        EXPECT_EQ(status, 0);
        EXPECT_NE(root.read(log).find(c.refusal), std::string::npos);
        EXPECT_TRUE(root.read(aside) == c.bytes);
        EXPECT_EQ(pref("SmartSearch"), PlistValue("NO"));
        EXPECT_EQ(pref("VelqoDialerEnabled"), PlistValue("YES"));

        // The plug-in reads the new file (on: the search view is there) and
        // adds its own key to it.
        nlohmann::json phone = run(kMobilePhone, "wait:1");
        ASSERT_TRUE(phone.is_object());
        EXPECT_EQ(phone["searchView"], true);
        EXPECT_EQ(pref("SmartSearch"), PlistValue("NO"));
        EXPECT_EQ(pref("LastLanguage"), PlistValue("English"));
        EXPECT_TRUE(root.read(aside) == c.bytes);
        EXPECT_FALSE(std::filesystem::exists(root.host(std::string(kPrefs) + ".1.unreadable")));
    }
}

TEST_F(SettingsProgramTest, AChangeThatCannotBeSavedIsSaidOnLeaving) {
    // A preferences file that cannot be read, and no name free to set it
    // aside under: the change cannot be written.
    const std::string bytes = "not a property list";
    ASSERT_TRUE(root.write(kPrefs, bytes));
    for (int n = 0; n < NSFileManager::kMaxSetAside; ++n)
        ASSERT_TRUE(root.write(std::string(kPrefs) + (n == 0 ? "" : "." + std::to_string(n)) + ".unreadable",
                               "earlier"));
    const std::string error = "VelqoDialerHook: the changes were not saved: cannot write " +
                              root.host("/var/mobile/Library/Preferences/com.velqo.dialer.plist") + " (" +
                              root.host("/var/log/syslog") + " says why)";

    // A script: its screen on stdout, the one error line on stderr, exit
    // status 1.
    int status = 0;
    const std::string errors = root.path() + "/errors";
    const std::string screen = runCommand("(" + shellQuoted(kSettingsApp) + " --root " + shellQuoted(root.path()) +
                                              " --json --keys " + shellQuoted("toggle:Shake_To_Search quit") +
                                              " 2>" + shellQuoted(errors) + ")",
                                          &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(nlohmann::json::parse(screen, nullptr, false).is_object());
    const std::string out = root.read("/errors");
    // (A sanitizer build may add its own report below the line.)
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), error + "\n");
    EXPECT_EQ(root.read(kPrefs), bytes);

    // The terminal: the line comes once the screen is gone.
    TerminalSession settings({kSettingsApp, "--root", root.path()});
    ASSERT_TRUE(settings.started());
    ASSERT_TRUE(settings.waitFor(" Velqo Dialer "));
    settings.type("\x1b[B\x1b[B\x1b[B\x1b[B ");
    ASSERT_TRUE(settings.waitFor("> Shake To Search  [OFF]")) << settings.drawn();
    settings.type("q");
    EXPECT_EQ(settings.waitForExit(), 1);
    const std::string& drawn = settings.drawn();
    const size_t restored = drawn.rfind("\x1b[?25h");
    ASSERT_NE(restored, std::string::npos);
    EXPECT_NE(drawn.find(error, restored), std::string::npos) << drawn.substr(restored);
    EXPECT_EQ(root.read(kPrefs), bytes);
    // A run that changes nothing has nothing to say.
    EXPECT_TRUE(run(kSettingsApp, "tab:About", &status).is_object());
    EXPECT_EQ(status, 0);
}
