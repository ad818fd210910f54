// The Phone app run in a terminal, as a person runs it: keys typed into a
// pseudo-terminal, the drawing read back.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "db/SQLiteDatabase.h"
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
    // on by itself when the dialer shows), in place of the bare home.
    void makeSampleDevice() { makeSampleDeviceIn(root.path()); }
    static void makeSampleDeviceIn(const std::string& folder) {
        ASSERT_TRUE(std::filesystem::exists(kMakeDevice)) << kMakeDevice;
        int status = 0;
        runCommand(shellQuoted(kMakeDevice) + " --reset --root " + shellQuoted(folder), &status);
        ASSERT_EQ(status, 0);
        runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(folder) + " --keys ''", &status);
        ASSERT_EQ(status, 0);
    }
    TempRoot root;
};

// The reverse video, the marks and the dim text the drawing uses.
const std::string kReverse = "\x1b[7m";
const std::string kReverseOff = "\x1b[27m";
// What a control character of a text shows as, U+FFFD.
const std::string kControlMark = "\xEF\xBF\xBD";

// The sample device's first Kestrel (found by 5 3 7) takes a family name
// that would set the terminal's title, clear its screen, write its
// clipboard and turn on reverse video, with a C1 CSI and a lone 0x9B.
const std::string kHostileName = "\x1b]2;owned\x07\x1b[2J\x1b[7m\xC2\x9B" "31m\x1b]52;c;b3duZWQ=\x07\x9B" "1mVane";

void giveKestrelAHostileName(const std::string& folder) {
    SQLiteDatabase book;
    ASSERT_TRUE(book.open(folder + "/var/mobile/Library/AddressBook/AddressBook.sqlitedb",
                          SQLiteDatabase::OpenMode::ReadWrite));
    std::optional<SQLiteStatement> rename = book.prepare(
        "UPDATE ABPerson SET Last = ? WHERE ROWID = (SELECT MIN(ROWID) FROM ABPerson WHERE First = 'Kestrel')");
    ASSERT_TRUE(rename);
    ASSERT_TRUE(rename->bindText(1, kHostileName));
    ASSERT_TRUE(rename->execute());
    ASSERT_EQ(book.changes(), 1);
}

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

TEST_F(InteractivePhoneTest, ASmallTerminalShowsTheSelectedRowAndTheImportQuestion) {
    struct Case {
        const char* name;
        unsigned short columns, rows;
    };
    for (const Case& c : {Case{"80x24", 80, 24}, Case{"40x12", 40, 12}}) {
        SCOPED_TRACE(c.name);
        // A phone of its own: the import question is asked once.
        TempRoot device;
        ASSERT_NO_FATAL_FAILURE(makeSampleDeviceIn(device.path()));
        // The row selected after six steps down, as a script prints it.
        const std::string out = runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(device.path()) +
                                           " --keys '5 6 down down down down down down'");
        const std::size_t at = out.find("result: > ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string row = out.substr(at, out.find('\n', at) - at);
        const std::string number = row.substr(row.rfind(" | ") + 3);

        TerminalSession phone({kMobilePhone, "--root", device.path()}, c.columns, c.rows);
        ASSERT_TRUE(phone.started());
        ASSERT_TRUE(phone.waitFor(" Phone "));
        phone.type("56");
        ASSERT_TRUE(phone.waitFor("  > \x1b[7m")) << phone.drawn();  // the results, the first selected
        const std::string down = "\x1b[B";
        phone.type(down + down + down + down + down + down);
        // The selected row is drawn reversed to the end of its number.
        const std::string selected = phone.waitForScreenWith(number + "\x1b[27m");
        EXPECT_FALSE(selected.empty()) << phone.drawn();
        // The grid's question a second after the tab shows, under the grid.
        phone.type("f");
        const std::string asked = phone.waitForScreenWith("Would you like to import");
        EXPECT_FALSE(asked.empty()) << phone.drawn();
        for (const std::string& screen : {selected, asked}) {
            const std::vector<std::string> lines = TerminalSession::linesOf(screen);
            EXPECT_LT(lines.size(), c.rows) << screen;
            for (const std::string& line : lines)
                EXPECT_LE(TerminalSession::shownWidth(line), c.columns) << line;
        }
        // No: the grid stays as it is.
        phone.type("1q");
        EXPECT_EQ(phone.waitForExit(), 0);
    }
}

TEST_F(InteractivePhoneTest, AContactsNameHoldingEscapesDrivesNothingInTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    ASSERT_NO_FATAL_FAILURE(giveKestrelAHostileName(root.path()));
    TerminalSession phone({kMobilePhone, "--root", root.path()}, 80, 24);
    ASSERT_TRUE(phone.started());
    ASSERT_TRUE(phone.waitFor(" Phone "));
    phone.type("537");
    // The name shows with its controls as marks, its words as they are
    // (after "Kes", the letters typed, marked).
    const std::string shown = "trel " + kControlMark + "]2;owned" + kControlMark + kControlMark + "[2J" + kControlMark +
                              "[7m" + kControlMark + "31m";
    EXPECT_FALSE(phone.waitForScreenWith(shown).empty()) << phone.drawn();
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
    EXPECT_EQ(TerminalSession::foreignControl(phone.drawn()), "");

    // A script prints the same screen as text lines, harmless too; its
    // JSON keeps the name exact.
    const std::string keys = " --keys 'wait:1 5 del 5 3 7 wait:1'";
    const std::string text = runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + keys);
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    EXPECT_EQ(TerminalSession::foreignControl(text), "");
    const nlohmann::json screen = nlohmann::json::parse(
        runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + keys + " --json"), nullptr, false);
    ASSERT_TRUE(screen.is_object());
    // The lone byte is no UTF-8: the address book reads it as U+FFFD.
    std::string name = "Kestrel " + kHostileName;
    name.replace(name.rfind('\x9B'), 1, kControlMark);
    bool found = false;
    for (const nlohmann::json& row : screen["results"])
        found = found || row["name"] == name;
    EXPECT_TRUE(found) << screen["results"].dump();
}

TEST_F(InteractivePhoneTest, AtEightyByTwentyFourTheNewestCallStaysOnScreen) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()}, 80, 24);
    ASSERT_TRUE(phone.started());
    ASSERT_TRUE(phone.waitFor(" Phone "));
    phone.type("537");
    ASSERT_TRUE(phone.waitFor("  > " + kReverse)) << phone.drawn();
    // Fourteen calls of the selected row, then the speed dial of key 9.
    phone.type(std::string(14, '\r') + "h9");
    const std::string screen = phone.waitForScreenWith("Opened   tel:+14155550199");
    EXPECT_FALSE(screen.empty()) << phone.drawn();
    const std::vector<std::string> lines = TerminalSession::linesOf(screen);
    EXPECT_LT(lines.size(), 24u) << screen;
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    // The calls before it that no longer fit are counted.
    EXPECT_NE(joined.find(" earlier not shown"), std::string::npos) << joined;
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
}

TEST_F(InteractivePhoneTest, TheMailFormsHighlightIsOnTheFieldThatTakesTheTyping) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()}, 80, 24);
    ASSERT_TRUE(phone.started());
    ASSERT_TRUE(phone.waitFor(" Phone "));
    phone.type("537");
    ASSERT_TRUE(phone.waitFor("  > " + kReverse)) << phone.drawn();
    // The form opens on its Subject: the Subject is drawn reversed, and
    // what is typed goes there.
    phone.type("*");
    std::string screen = phone.waitForScreenWith("Subject:" + kReverse);
    EXPECT_FALSE(screen.empty()) << phone.drawn();
    phone.type("Hi");
    screen = phone.waitForScreenWith("Subject:" + kReverse + " Hi " + kReverseOff);
    EXPECT_FALSE(screen.empty()) << phone.drawn();
    // Tab: the message takes the typing and the highlight.
    phone.type("\tSee");
    screen = phone.waitForScreenWith(kReverse + " See " + kReverseOff);
    EXPECT_FALSE(screen.empty()) << phone.drawn();
    EXPECT_NE(screen.find("Subject: Hi "), std::string::npos) << screen;
    std::size_t reversed = 0;
    for (const std::string& line : TerminalSession::linesOf(screen))
        reversed += line.find(kReverse) != std::string::npos;
    EXPECT_EQ(reversed, 2u) << screen;  // the message, and the title bar
    phone.type("\x1b");
    EXPECT_TRUE(phone.waitFor("Search   On")) << phone.drawn();
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
}

TEST_F(InteractivePhoneTest, ALongPasteEndsAndAKeyInItAnswersTheVoicemailQuestion) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    TerminalSession phone({kMobilePhone, "--root", root.path()});
    ASSERT_TRUE(phone.started());
    // Pasted once the app is up (before, the terminal itself keeps only a line).
    ASSERT_TRUE(phone.waitFor(" Phone "));
    // Thirty thousand keys (a number typed and deleted, the arrows), then
    // the voicemail tab, whose question waits in a nested run, and its "Yes"
    // in the same paste.
    std::string paste;
    for (int i = 0; i < 1000; ++i)
        paste += "5\x7f";
    for (int i = 0; i < 14000; ++i)
        paste += "\x1b[A\x1b[B";
    phone.type(paste + "v0");
    EXPECT_TRUE(phone.waitFor("Tab      voicemail", std::chrono::seconds(120)));
    phone.type("q");
    EXPECT_EQ(phone.waitForExit(), 0);
}

TEST_F(InteractivePhoneTest, RandomBytesOnTheTerminalNeverHurtTheApp) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    struct Case {
        const char* name;
        bool quitKeys;  // with q, Q and Ctrl-D among them, it ends at the first
        unsigned seed;
    };
    for (const Case& c : {Case{"as they come", true, 1}, Case{"all of them, then q", false, 20260917}}) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        std::string bytes;
        while (bytes.size() < 2000) {
            const char byte = static_cast<char>(random() & 0xFF);
            // Ctrl-C, Ctrl-Z and Ctrl-\ are the terminal's signals, not keys.
            if (byte == '\x03' || byte == '\x1a' || byte == '\x1c')
                continue;
            if (!c.quitKeys && (byte == 'q' || byte == 'Q' || byte == '\x04'))
                continue;
            bytes += byte;
        }
        TerminalSession phone({kMobilePhone, "--root", root.path()});
        ASSERT_TRUE(phone.started());
        ASSERT_TRUE(phone.waitFor(" Phone "));
        phone.type(bytes);
        phone.type("q");
        EXPECT_EQ(phone.waitForExit(std::chrono::seconds(120)), 0);
        EXPECT_NE(phone.drawn().find(" Phone "), std::string::npos);
    }
}

}  // namespace
