// The settings app's keys in the terminal, typed into the front end in the
// test's process: space and Enter on a row with a switch work the switch.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "SettingsAppFixture.h"
#include "SettingsScript.h"
#include "UISMSOptionsView.h"
#include "frontend/TerminalFrontEnd.h"
#include "frontend/WidgetScreen.h"

namespace {

class SettingsTerminalTest : public SettingsAppTest {
protected:
    // The switch of the main screen's first section's row, as shown.
    std::optional<bool> mainSwitch(long row) {
        std::vector<WidgetScreen::Section> sections = WidgetScreen::readTable(mainScreen()->tableView());
        return sections.at(0).rows.at(static_cast<std::size_t>(row)).switchOn;
    }
};

TEST_F(SettingsTerminalTest, SpaceAndEnterWorkTheFocusedRowsSwitchAndADisabledOneStays) {
    installPlugin();
    // The large arrow keys take the quick e-mail's place: its switch is disabled.
    writePrefs({{"LargeUpDownButtons", PlistValue("YES")}, {"QuickMailDialog", PlistValue("YES")}});
    ASSERT_TRUE(launch());
    SettingsScript host(*app, *delegate);
    TerminalFrontEnd terminal(host, "");
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    terminal.setOutput(drawing);
    UITableView* table = mainScreen()->tableView();
    const std::string down = "\x1b[B";

    struct Case {
        const char* name;
        std::string keys;
        long row;  // of the switch looked at
        bool on;
    };
    // Row 2 is "Facedeck Favorites", on by default; row 6 "Send Quick Email".
    const Case cases[] = {
        {"space flips it", down + down + " ", 2, false},
        {"Enter flips it back", "\r", 2, true},
        {"a disabled switch does not move, by space", down + down + down + down + " ", 6, true},
        {"nor by Enter", "\r", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.feed(c.keys);
        loop().runUntil([&] { return !terminal.hasPendingInput(); });
        EXPECT_EQ(mainSwitch(c.row), c.on);
        // A switch, not a row tap: no row is selected.
        EXPECT_FALSE(table->indexPathForSelectedRow());
        EXPECT_EQ(delegate->nav()->topViewController(), mainScreen());
    }

    // Row 8, "SMS Characters", has no switch: space does nothing, Enter taps it.
    terminal.feed(down + down + " ");
    loop().runUntil([&] { return !terminal.hasPendingInput(); });
    EXPECT_FALSE(table->indexPathForSelectedRow());
    terminal.feed("\r");
    loop().runUntil([&] { return !terminal.hasPendingInput(); });
    EXPECT_TRUE(table->indexPathForSelectedRow());
    loop().advance(1);
    EXPECT_TRUE(top<UISMSOptionsView>());
    std::fclose(drawing);
}

TEST_F(SettingsTerminalTest, GoingBackPutsTheFocusOnTheRowTheScreenWasOpenedFrom) {
    installPlugin();
    ASSERT_TRUE(launch());
    SettingsScript host(*app, *delegate);
    TerminalFrontEnd terminal(host, "");
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    terminal.setOutput(drawing);
    const auto down = [](int times) {
        std::string keys;
        for (int i = 0; i < times; ++i)
            keys += "\x1b[B";
        return keys;
    };
    struct Case {
        const char* name;
        std::string keys;
        const char* title;  // of the screen on show afterwards
        long focus;
    };
    // The main screen's rows 9 and 12 are "Search Options" and "Speed Dial";
    // the Speed Dial screen's row 4 is key 3.
    const Case cases[] = {
        {"into an option screen", down(9) + "\r", "Search Options", 0},
        {"back from it", "b", "Velqo Dialer", 9},
        {"into the Speed Dial screen", down(3) + "\r", "Speed Dial", 0},
        {"key 3's sheet, then the people picker", down(4) + "\r2", "Speed Dial", 0},
        {"the picker cancelled", "0", "Speed Dial", 4},
        {"back from the Speed Dial screen", "b", "Velqo Dialer", 12},
        // A screen opened anew starts at its top.
        {"into the Speed Dial screen again", "\r", "Speed Dial", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.feed(c.keys);
        loop().runUntil([&] { return !terminal.hasPendingInput(); });
        loop().advance(1);
        std::unique_ptr<ScreenSnapshot> shot = host.capture(0, 0);
        EXPECT_EQ(delegate->nav()->topViewController()->title(), c.title);
        EXPECT_EQ(shot->focusRow(), c.focus);
    }
    std::fclose(drawing);
}

// Standard input made a pipe that the test writes into, as keys typed on a
// terminal; put back at the end.
class Keyboard {
public:
    Keyboard() {
        if (::pipe(ends) == 0)
            ::dup2(ends[0], STDIN_FILENO);
    }
    ~Keyboard() {
        ::dup2(saved, STDIN_FILENO);
        for (int fd : {saved, ends[0], ends[1]})
            ::close(fd);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool type(const std::string& bytes) {
        return ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

private:
    int saved = ::dup(STDIN_FILENO);
    int ends[2] = {-1, -1};
};

TEST_F(SettingsTerminalTest, AnArrowKeySplitBetweenTwoLooksAtTheKeyboardIsOneArrowKey) {
    installPlugin();
    ASSERT_TRUE(launch());
    loop().advance(TerminalFrontEnd::kLaunchLimit);
    SettingsScript host(*app, *delegate);
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    struct Case {
        const char* name;
        std::string first, rest;
    };
    const Case cases[] = {
        {"after Escape", "\x1b", "[B"},
        {"after Escape [", "\x1b[", "B"},
        {"after Escape O", "\x1bO", "B"},
    };
    long focus = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keyboard keyboard;
        TerminalFrontEnd terminal(host, "");
        terminal.setOutput(drawing);
        // The front end looks at the keyboard every kPollInterval from the
        // start of its run: the first part comes before one look, the rest
        // before the next, then q.
        const double look = TerminalFrontEnd::kPollInterval;
        loop().post([&] {
            loop().scheduleTimer(0.5 * look, 0, nullptr, [&] { EXPECT_TRUE(keyboard.type(c.first)); });
            loop().scheduleTimer(1.5 * look, 0, nullptr, [&] { EXPECT_TRUE(keyboard.type(c.rest)); });
            loop().scheduleTimer(2.5 * look, 0, nullptr, [&] { EXPECT_TRUE(keyboard.type("q")); });
            // The manual clock moves only while a one-shot timer waits.
            loop().scheduleTimer(10 * look, 0, nullptr, [] {});
        });
        EXPECT_EQ(terminal.run(), 0);
        EXPECT_TRUE(terminal.hasQuit());
        // The last timer runs out: keys wait for the one-shot timers a run
        // starts with, and the next case's must not.
        loop().advance(10 * look);
        // One row down, and nothing else: no stray key went back or flipped a switch.
        EXPECT_EQ(host.capture(0, 0)->focusRow(), ++focus);
        EXPECT_EQ(delegate->nav()->topViewController(), mainScreen());
        EXPECT_EQ(mainSwitch(2), true);
    }
    std::fclose(drawing);
}

TEST(SettingsHelpTest, TheTerminalsHelpListsTheSettingsAppsOwnKeys) {
    SettingsScript host;
    const std::string help = TerminalFrontEnd::helpLineFor(host);
    for (const char* words : {"b back", "an open picker: arrows spin it, 0 OK", "0-9 taps its button", "q quit"})
        EXPECT_NE(help.find(words), std::string::npos) << words;
    // The Phone app's holds and callout are no keys of this app.
    for (const char* words : {"hold 1 s", "callout"})
        EXPECT_EQ(help.find(words), std::string::npos) << words;
}

}  // namespace
