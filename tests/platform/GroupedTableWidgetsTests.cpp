// Switches, moving rows between sections, pickers, the web view stand-in
// and the recorded system requests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "TempRoot.h"
#include "system/SystemNotifications.h"
#include "system/SystemPrivileges.h"
#include "system/SystemProcesses.h"
#include "uikit/UIPickerView.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableView.h"
#include "uikit/UIWebView.h"
#include "uikit/ViewRenderer.h"

namespace {

// Sections of named rows; rows move when the table says so.
class Sections : public Object, public UITableViewDataSource {
public:
    // Section 1 starts empty, so that moving into a section without rows and laying one out are
    // both covered.
    std::vector<std::vector<std::string>> rows{{"a", "b"}, {}, {"c"}};
    // Set to false to have the data source forbid moves that the table would otherwise allow.
    bool movable = true;
    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(UITableView*, long s) override { return static_cast<long>(rows[s].size()); }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath* p) override {
        Ref<UITableViewCell> cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "");
        cell->textLabel()->setText(rows[p->section()][p->row()]);
        return cell;
    }
    std::string titleForHeaderInSection(UITableView*, long s) override { return "Header " + std::to_string(s); }
    // Only section 1 has a footer text; the empty strings of the others leave just a bare gap.
    std::string titleForFooterInSection(UITableView*, long s) override { return s == 1 ? "Drag here" : ""; }
    bool canMoveRowAtIndexPath(UITableView*, NSIndexPath*) override { return movable; }
    // The row is taken out before it is put in, so within one section the target index counts the
    // rows without the moved one. With {"a", "c"}, a move from 0 to 1 leaves {"c"} and inserts at
    // 1, giving {"c", "a"}. The target may equal the remaining row count, which appends.
    void moveRowAtIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) override {
        std::string moved = rows[from->section()][from->row()];
        rows[from->section()].erase(rows[from->section()].begin() + from->row());
        rows[to->section()].insert(rows[to->section()].begin() + to->row(), moved);
    }
};

// One column of 300 rows titled from 1, so row 0 reads "1" and row 299 reads "300". Picks are
// logged to tell a person's choice from a selection made in code.
class Numbers : public Object, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    std::vector<long> picked;
    long numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    long numberOfRowsInComponent(UIPickerView*, long) override { return 300; }
    std::string titleForRow(UIPickerView*, long row, long) override { return std::to_string(row + 1); }
    void didSelectRow(UIPickerView*, long row, long) override { picked.push_back(row); }
};

class PageLog : public Object, public UIWebViewDelegate {
public:
    // The delegate calls in the order they arrive, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> heard;
    void webViewDidStartLoad(UIWebView*) override { heard.push_back("start"); }
    void webViewDidFinishLoad(UIWebView*) override { heard.push_back("finish"); }
    void didFailLoadWithError(UIWebView*, const std::string&) override { heard.push_back("fail"); }
};

}  // namespace

TEST(SwitchTest, ATapFlipsAndReportsWhileEnabled) {
    Ref<UISwitch> control = makeView<UISwitch>(CGRectMake(0, 0, 100, 28));
    int changes = 0;
    control->addTarget(nullptr, [&](UIControl&) { ++changes; }, UIControlEventValueChanged);
    // Setting the state in code is silent; only a tap or toggle reports a change. Otherwise a
    // handler that sets the switch would trigger itself.
    control->setOn(true);
    EXPECT_EQ(changes, 0);
    // The event is sent straight to the control, as a finished tap would do: on becomes off, with
    // one value change.
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    control->setEnabled(false);
    // A disabled switch refuses by returning false, keeps its state and reports nothing.
    EXPECT_FALSE(control->toggle());
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
}

TEST(GroupedTableTest, RowsMoveBetweenSectionsOnlyWhileEditingAndWithinRange) {
    Ref<Sections> data = make<Sections>();
    Ref<UITableView> table = make<UITableView>();
    table->initWithFrame(CGRectMake(0, 0, 320, 480), UITableViewStyleGrouped);
    table->setDataSource(data.get());
    table->reloadData();
    EXPECT_EQ(table->headerTitleForSection(2), "Header 2");
    EXPECT_EQ(table->footerTitleForSection(1), "Drag here");
    // Takes the section first, while indexPathForRow takes the row first. The returned Ref lives
    // until the end of the calling statement, so the pointer from get() is valid during the call
    // but must not be kept.
    auto at = [](long s, long r) { return NSIndexPath::indexPathForRow(r, s); };

    // The same move is the first to succeed below, so editing alone makes the difference.
    EXPECT_FALSE(table->moveRow(at(0, 0).get(), at(1, 0).get()));  // not editing
    table->setEditing(true, false);
    struct Case {
        const char* name;
        long fromS, fromR, toS, toR;
        bool moves;
    };
    // The cases build on each other, so their order matters. From {a, b} {} {c} the first gives
    // {b} {a} {c}, the next three are refused and change nothing, then c is appended for {b} {a,
    // c} {}, and the last swaps section 1 to {c, a}. A target row may equal the section's row
    // count but not exceed it: with one row in section 2, row 2 is refused.
    const Case cases[] = {
        {"into the empty section", 0, 0, 1, 0, true},
        {"past the end of the section", 0, 0, 2, 2, false},
        {"no such row", 0, 5, 1, 0, false},
        {"no such section", 0, 0, 3, 0, false},
        {"to the end of another section", 2, 0, 1, 1, true},
        {"within the section", 1, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table->moveRow(at(c.fromS, c.fromR).get(), at(c.toS, c.toR).get()), c.moves);
    }
    EXPECT_EQ(data->rows, (std::vector<std::vector<std::string>>{{"b"}, {"c", "a"}, {}}));
    // The table's own counts must follow the move without another reloadData.
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
    data->movable = false;
    // Both positions are valid and the table is still editing; the data source's refusal is enough
    // to stop the move.
    EXPECT_FALSE(table->moveRow(at(1, 0).get(), at(0, 0).get()));
}

// The rectangles are checked as a chain, each starting where the one before ends, so a gap or an
// overlap shows up at the place where it occurs.
TEST(GroupedTableTest, EachSectionLiesUnderItsHeaderAndAboveItsFooter) {
    Ref<Sections> data = make<Sections>();
    auto at = [](long s, long r) { return NSIndexPath::indexPathForRow(r, s); };
    Ref<UITableView> table = make<UITableView>();
    table->initWithFrame(CGRectMake(0, 0, 320, 480), UITableViewStyleGrouped);
    table->setDataSource(data.get());
    table->reloadData();
    const CGRect header0 = table->rectForHeaderInSection(0);
    const CGRect a = table->rectForRowAtIndexPath(at(0, 0).get());
    const CGRect b = table->rectForRowAtIndexPath(at(0, 1).get());
    const CGRect footer0 = table->rectForFooterInSection(0);
    const CGRect header1 = table->rectForHeaderInSection(1);
    const CGRect footer1 = table->rectForFooterInSection(1);
    const CGRect header2 = table->rectForHeaderInSection(2);
    const CGRect c = table->rectForRowAtIndexPath(at(2, 0).get());
    const CGRect footer2 = table->rectForFooterInSection(2);
    // A header with a text is taller than the bare gap of a footer without.
    EXPECT_EQ(header0.origin.y, 0);
    EXPECT_GT(header0.size.height, 30);
    // Row rectangles span the full 320 points of the table. The card behind them, given by
    // rectForSection, is inset by 10 on each side: 300 wide, and 88 high for two rows of 44.
    EXPECT_EQ(a, CGRectMake(0, CGRectGetMaxY(header0), 320, 44));
    EXPECT_EQ(b.origin.y, CGRectGetMaxY(a));
    EXPECT_EQ(footer0.origin.y, CGRectGetMaxY(b));
    EXPECT_EQ(footer0.size.height, 10);
    EXPECT_EQ(header1.origin.y, CGRectGetMaxY(footer0));
    // The empty section keeps its header and its footer's text.
    EXPECT_EQ(footer1.origin.y, CGRectGetMaxY(header1));
    EXPECT_GT(footer1.size.height, 20);
    EXPECT_EQ(header2.origin.y, CGRectGetMaxY(footer1));
    EXPECT_EQ(c.origin.y, CGRectGetMaxY(header2));
    EXPECT_EQ(footer2.origin.y, CGRectGetMaxY(c));
    // The scrollable height ends with the last footer, with nothing added below it.
    EXPECT_EQ(table->contentSize().height, CGRectGetMaxY(footer2));
    EXPECT_EQ(table->rectForSection(0), CGRectMake(10, a.origin.y, 300, 88));
    // A point in a header is on no row; one in a row is on it.
    EXPECT_FALSE(table->indexPathForRowAtPoint(CGPointMake(100, CGRectGetMidY(header2))));
    Ref<NSIndexPath> onC = table->indexPathForRowAtPoint(CGPointMake(100, CGRectGetMidY(c)));
    ASSERT_TRUE(onC);
    EXPECT_TRUE(onC->isEqual(*at(2, 0)));
    // A row moved to another section moves the sections after it.
    table->setEditing(true, false);
    ASSERT_TRUE(table->moveRow(at(0, 0).get(), at(1, 0).get()));
    // Section 0 had two rows and keeps one, so its footer now starts 44 below the header instead
    // of 88.
    EXPECT_EQ(table->rectForFooterInSection(0).origin.y, CGRectGetMaxY(table->rectForHeaderInSection(0)) + 44);

    // A plain table has no such places: its rows follow each other.
    Ref<UITableView> plain = make<UITableView>();
    plain->initWithFrame(CGRectMake(0, 0, 320, 480), UITableViewStylePlain);
    plain->setDataSource(data.get());
    plain->reloadData();
    EXPECT_EQ(plain->rectForHeaderInSection(0), CGRectZero);
    // The data is shared with the table above and already holds the move: {b} {a} {c}. Row c is
    // third, so two rows of 44 lie above it, although the data source still offers header titles.
    EXPECT_EQ(plain->rectForRowAtIndexPath(at(2, 0).get()).origin.y, 2 * 44);
}

namespace {

// Cuts one 8-bit channel out of a pixel: shift 16 is red, 8 green and 0 blue. The top byte is left
// out of the brightness below.
int channelOf(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
// The plain mean of the three channels, rounded down: 255, 0 and 0 give 85.
int brightnessOf(std::uint32_t p) { return (channelOf(p, 16) + channelOf(p, 8) + channelOf(p, 0)) / 3; }

// The pixels of an area darker than the value, and their mean column.
struct Ink {
    int count = 0;
    // A column of the whole image, not counted from the area's left edge. It stays 0 when no pixel
    // was dark enough, so check count first.
    double meanX = 0;
};
// Visits the pixels from the area's origin up to, but not including, its far edges, with fractions
// cut off. The columns are summed first and divided at the end: dark pixels in columns 10 and 14
// give 24 / 2 = 12. The area must lie within the image.
Ink inkIn(const UIImage& image, CGRect area, int darkerThan) {
    Ink ink;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(CGRectGetMaxY(area)); ++y)
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(CGRectGetMaxX(area)); ++x)
            if (brightnessOf(image.pixelAt(x, y)) < darkerThan) {
                ++ink.count;
                ink.meanX += x;
            }
    if (ink.count > 0)
        ink.meanX /= ink.count;
    return ink;
}

}  // namespace

TEST(GroupedTableTest, AGroupedTableIsDrawnAsTheSettingsScreensAre) {
    Ref<Sections> data = make<Sections>();
    Ref<UITableView> table = make<UITableView>();
    table->initWithFrame(CGRectMake(0, 0, 320, 480), UITableViewStyleGrouped);
    table->setDataSource(data.get());
    table->reloadData();
    // The picture is read with the table's own coordinates, which takes one pixel for each point.
    Ref<UIImage> shot = renderViewToImage(table.get());
    ASSERT_TRUE(shot);
    const CGRect a = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0).get());
    // The blue-grey ground beside the card, the card white inside its grey rim.
    const std::uint32_t ground = shot->pixelAt(4, static_cast<int>(CGRectGetMidY(a)));
    EXPECT_GT(channelOf(ground, 0), channelOf(ground, 16));
    EXPECT_LT(brightnessOf(ground), 225);
    EXPECT_EQ(shot->pixelAt(300, static_cast<int>(CGRectGetMidY(a))), 0xFFFFFFFFu);
    EXPECT_LT(brightnessOf(shot->pixelAt(10, static_cast<int>(CGRectGetMidY(a)))), 200);
    // The header's text at the left above the card; the footer's centred under it.
    const CGRect header = table->rectForHeaderInSection(0);
    // The box covers only columns 15 to 134, so a title drawn further right would not be counted.
    EXPECT_GT(inkIn(*shot, CGRectMake(15, header.origin.y, 120, header.size.height), 150).count, 50);
    const CGRect footer = table->rectForFooterInSection(1);
    const Ink footerInk = inkIn(*shot, footer, 150);
    EXPECT_GT(footerInk.count, 30);
    // 160 is the middle of the 320 wide table. The tolerance leaves room for letters of uneven
    // weight, but not for text set at the left.
    EXPECT_NEAR(footerInk.meanX, 160, 12);
}

TEST(TableCellTest, TheLabelEndsBeforeTheSwitchTheAccessoryOrTheReorderControl) {
    struct Case {
        const char* name;
        UITableViewStyle style;
        bool withSwitch;
        UITableViewCellAccessoryType accessory;
        bool editing;
        CGFloat labelEnd;  // in the cell's coordinates
        CGFloat fontSize;
    };
    // The label stops 10 points before what follows it: the cell's edge at 320 gives 310, and a
    // switch starting at 205 gives 195, in both table styles. The style also decides the font
    // size, 20 in a plain table and 17 in a grouped one.
    const Case cases[] = {
        {"plain, nothing at the end", UITableViewStylePlain, false, UITableViewCellAccessoryNone, false, 310, 20},
        {"plain, a switch", UITableViewStylePlain, true, UITableViewCellAccessoryNone, false, 195, 20},
        {"grouped, a switch", UITableViewStyleGrouped, true, UITableViewCellAccessoryNone, false, 195, 17},
        {"grouped, a disclosure", UITableViewStyleGrouped, false, UITableViewCellAccessoryDisclosureIndicator, false,
         270, 17},
        {"grouped, reordering", UITableViewStyleGrouped, false, UITableViewCellAccessoryNone, true, 262, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UITableView> table = make<UITableView>();
        table->initWithFrame(CGRectMake(0, 0, 320, 100), c.style);
        table->setEditing(c.editing, false);
        Ref<UITableViewCell> cell = make<UITableViewCell>();
        cell->initWithFrame(CGRectMake(0, 0, 320, 44), "row");
        cell->setBackgroundColor(UIColor::whiteColor());
        // Set in every case, but it takes up room only while the table is editing; the first case
        // still gets the full 310.
        cell->setShowsReorderControl(true);
        cell->setAccessoryType(c.accessory);
        // Long enough to overrun the label in the switch cases, so the drawing has to cut it.
        cell->textLabel()->setText("Facedeck (On Rotate) and a good deal more");
        if (c.withSwitch)
            cell->addSubview(makeView<UISwitch>(CGRectMake(205, 10, 100, 28)));
        // The cell is never told the style or the editing state itself; it has to find them
        // through the table it lies in. So it must be added before it is laid out.
        table->addSubview(cell);
        cell->layoutIfNeeded();
        UILabel* label = cell->textLabel();
        // The label's frame is relative to the content view, so that view's origin is added to
        // compare in the cell's coordinates.
        EXPECT_EQ(cell->contentView()->frame().origin.x + CGRectGetMaxX(label->frame()), c.labelEnd);
        EXPECT_EQ(label->font()->pointSize(), c.fontSize);
        if (!c.withSwitch)
            continue;
        // Drawn, the text stops before the switch, cut with an ellipsis: no
        // letter in the gap before it.
        Ref<UIImage> shot = renderViewToImage(cell.get());
        // With the label ending at 195 this looks at columns 196 to 204, between the text and the
        // switch.
        EXPECT_EQ(inkIn(*shot, CGRectMake(c.labelEnd + 1, 0, 205 - c.labelEnd - 1, 44), 120).count, 0);
        // The last 20 columns of the label must hold some ink, or the empty gap would prove
        // nothing: a label without any text would pass as well.
        EXPECT_GT(inkIn(*shot, CGRectMake(c.labelEnd - 20, 0, 20, 44), 120).count, 3);
    }
}

TEST(PickerTest, SelectionInCodeAndByAPerson) {
    Ref<Numbers> numbers = make<Numbers>();
    Ref<UIPickerView> picker = makeView<UIPickerView>(CGRectZero);
    // The picker sets its own height, even when made with an empty frame.
    EXPECT_EQ(picker->frame().size.height, UIPickerView::kHeight);
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);  // no data source yet
    picker->setDataSource(numbers.get());
    picker->setDelegate(numbers.get());
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Selecting in code moves the wheel without telling the delegate. Rows outside 0 to 299 are
    // ignored and the selection stays at 69.
    picker->selectRow(69, 0, false);
    picker->selectRow(300, 0, false);  // ignored
    picker->selectRow(-1, 0, false);   // ignored
    EXPECT_EQ(picker->selectedRowInComponent(0), 69);
    EXPECT_TRUE(numbers->picked.empty());
    // pickRow acts for a person: it selects and tells the delegate. An out of range row returns
    // false, changes nothing and is not logged, so picked ends up with 119 alone.
    EXPECT_TRUE(picker->pickRow(119, 0));
    EXPECT_FALSE(picker->pickRow(300, 0));
    EXPECT_EQ(picker->selectedRowInComponent(0), 119);
    EXPECT_EQ(numbers->picked, std::vector<long>{119});
    EXPECT_EQ(picker->titleForRow(299, 0), "300");
}

class WebViewTest : public MainLoopTest {};

TEST_F(WebViewTest, LocalPagesLoadOnTheRunLoopAndOthersFail) {
    TempRoot root;
    // The file name has a space while the URL writes it as %20, so the page loads only if the URL
    // is decoded before the path is mapped below the root.
    ASSERT_TRUE(root.write("/Applications/App.app/page one.html", "<p>One&amp;only</p><ul><li>a</li><li>b</li></ul>"));
    struct Case {
        const char* name;
        const char* url;
        std::vector<std::string> heard;
        const char* text;
    };
    // Failures are reported after a start as well, so a delegate that shows a busy sign on start
    // gets a matching end in each case.
    const Case cases[] = {
        {"local file", "file:///Applications/App.app/page%20one.html", {"start", "finish"}, "One&only\na\nb"},
        {"missing file", "file:///Applications/App.app/none.html", {"start", "fail"}, ""},
        {"network", "http://127.0.0.1/", {"start", "fail"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<PageLog> log = make<PageLog>();
        Ref<UIWebView> web = makeView<UIWebView>(CGRectMake(0, 0, 320, 460));
        web->setDelegate(log.get());
        // The request only queues the load. The delegate hears nothing until the loop runs, so the
        // caller can finish its setup first, and isLoading is already true.
        web->loadRequest(c.url);
        EXPECT_TRUE(log->heard.empty());
        EXPECT_TRUE(web->isLoading());
        loop().runUntilIdle();
        EXPECT_EQ(log->heard, c.heard);
        EXPECT_EQ(web->pageText(), c.text);
        EXPECT_FALSE(web->isLoading());
    }
}

TEST_F(WebViewTest, HtmlTextSkipsScriptsStylesAndTheHead) {
    std::string title, text;
    // Runs of white space, including the line break inside the heading, shrink to one space, and
    // the title is trimmed at both ends. Block elements and <br> start a new line, while <b> does
    // not. The contents of script, style and head stay out of the text.
    UIWebView::readHTML("<html><head><title> The  Title </title><script>var a;</script></head>"
                        "<body><h1>Head\nline</h1>text <b>bold</b><br>next<style>p{}</style></body></html>",
                        title, text);
    EXPECT_EQ(title, "The Title");
    EXPECT_EQ(text, "Head line\ntext bold\nnext");
    // The same strings are passed again: the earlier text must be cleared, not added to.
    UIWebView::readHTML("", title, text);
    EXPECT_EQ(text, "");
}

TEST_F(WebViewTest, EachLineOfTheTextKnowsItsHeadingLevel) {
    std::string title, text;
    std::vector<int> levels;
    UIWebView::readHTML("<body><h1>Velqo</h1>intro<h2>Getting <i>started</i><br>now</h2><ul><li>one</li></ul>"
                        "<h3>Small</h3>end</body>",
                        title, text, levels);
    EXPECT_EQ(text, "Velqo\nintro\nGetting started\nnow\none\nSmall\nend");
    // One entry for each line of the text, with 0 for ordinary lines. The <br> splits the second
    // heading into two lines, and both carry level 2; the <i> inside it splits nothing.
    EXPECT_EQ(levels, (std::vector<int>{1, 0, 2, 2, 0, 3, 0}));
    // The levels are cleared together with the text, so the two never differ in length after
    // reuse.
    UIWebView::readHTML("", title, text, levels);
    EXPECT_TRUE(levels.empty());
}

TEST(SystemRequestsTest, RecordedInTheSystemLogAndNeverRun) {
    TempRoot root;
    // The records are shared by the whole process, so they are emptied before the test and again
    // at its end, for the tests that run in between others.
    SystemProcesses::resetRecorded();
    SystemPrivileges::resetRecorded();
    SystemNotifications::resetRecorded();
    SystemProcesses::killAll("MobilePhone");
    EXPECT_EQ(SystemPrivileges::setgid(0), 0);
    // From here on requests are refused: setuid returns -1 where setgid returned 0. The refused
    // one is recorded all the same, and only the log marks it with "(refused)".
    SystemPrivileges::setGranted(false);
    EXPECT_EQ(SystemPrivileges::setuid(0), -1);
    EXPECT_EQ(notify_post("com.example.changed"), 0u);
    EXPECT_EQ(SystemProcesses::recordedKills(), std::vector<std::string>{"killall MobilePhone"});
    EXPECT_EQ(SystemPrivileges::recordedRequests(), (std::vector<std::string>{"setgid 0", "setuid 0"}));
    EXPECT_EQ(SystemNotifications::recordedPosts(), std::vector<std::string>{"com.example.changed"});
    // The log goes through the device path mapping, so it lands below the TempRoot and not in the
    // host's own log folder.
    const std::string log = root.read("/var/log/syslog");
    for (const char* line : {"killall MobilePhone", "setgid 0", "setuid 0 (refused)", "notify_post com.example.changed"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    SystemProcesses::resetRecorded();
    SystemPrivileges::resetRecorded();
    SystemNotifications::resetRecorded();
}
