// The settings app's keys in the terminal, typed into the front end in the
// test's process: space and Enter on a row with a switch work the switch.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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

}  // namespace
