// Switches, moving rows between sections, pickers, the web view stand-in
// and the recorded system requests.

#include <gtest/gtest.h>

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

namespace {

// Sections of named rows; rows move when the table says so.
class Sections : public Object, public UITableViewDataSource {
public:
    std::vector<std::vector<std::string>> rows{{"a", "b"}, {}, {"c"}};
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
    std::string titleForFooterInSection(UITableView*, long s) override { return s == 1 ? "Drag here" : ""; }
    bool canMoveRowAtIndexPath(UITableView*, NSIndexPath*) override { return movable; }
    void moveRowAtIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) override {
        std::string moved = rows[from->section()][from->row()];
        rows[from->section()].erase(rows[from->section()].begin() + from->row());
        rows[to->section()].insert(rows[to->section()].begin() + to->row(), moved);
    }
};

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
    control->setOn(true);
    EXPECT_EQ(changes, 0);
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    control->setEnabled(false);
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
    auto at = [](long s, long r) { return NSIndexPath::indexPathForRow(r, s); };

    EXPECT_FALSE(table->moveRow(at(0, 0).get(), at(1, 0).get()));  // not editing
    table->setEditing(true, false);
    struct Case {
        const char* name;
        long fromS, fromR, toS, toR;
        bool moves;
    };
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
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
    data->movable = false;
    EXPECT_FALSE(table->moveRow(at(1, 0).get(), at(0, 0).get()));
}

TEST(PickerTest, SelectionInCodeAndByAPerson) {
    Ref<Numbers> numbers = make<Numbers>();
    Ref<UIPickerView> picker = makeView<UIPickerView>(CGRectZero);
    EXPECT_EQ(picker->frame().size.height, UIPickerView::kHeight);
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);  // no data source yet
    picker->setDataSource(numbers.get());
    picker->setDelegate(numbers.get());
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    picker->selectRow(69, 0, false);
    picker->selectRow(300, 0, false);  // ignored
    picker->selectRow(-1, 0, false);   // ignored
    EXPECT_EQ(picker->selectedRowInComponent(0), 69);
    EXPECT_TRUE(numbers->picked.empty());
    EXPECT_TRUE(picker->pickRow(119, 0));
    EXPECT_FALSE(picker->pickRow(300, 0));
    EXPECT_EQ(picker->selectedRowInComponent(0), 119);
    EXPECT_EQ(numbers->picked, std::vector<long>{119});
    EXPECT_EQ(picker->titleForRow(299, 0), "300");
}

class WebViewTest : public MainLoopTest {};

TEST_F(WebViewTest, LocalPagesLoadOnTheRunLoopAndOthersFail) {
    TempRoot root;
    ASSERT_TRUE(root.write("/Applications/App.app/page one.html", "<p>One&amp;only</p><ul><li>a</li><li>b</li></ul>"));
    struct Case {
        const char* name;
        const char* url;
        std::vector<std::string> heard;
        const char* text;
    };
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
    UIWebView::readHTML("<html><head><title> The  Title </title><script>var a;</script></head>"
                        "<body><h1>Head\nline</h1>text <b>bold</b><br>next<style>p{}</style></body></html>",
                        title, text);
    EXPECT_EQ(title, "The Title");
    EXPECT_EQ(text, "Head line\ntext bold\nnext");
    UIWebView::readHTML("", title, text);
    EXPECT_EQ(text, "");
}

TEST(SystemRequestsTest, RecordedInTheSystemLogAndNeverRun) {
    TempRoot root;
    SystemProcesses::resetRecorded();
    SystemPrivileges::resetRecorded();
    SystemNotifications::resetRecorded();
    SystemProcesses::killAll("MobilePhone");
    EXPECT_EQ(SystemPrivileges::setgid(0), 0);
    SystemPrivileges::setGranted(false);
    EXPECT_EQ(SystemPrivileges::setuid(0), -1);
    EXPECT_EQ(notify_post("com.example.changed"), 0u);
    EXPECT_EQ(SystemProcesses::recordedKills(), std::vector<std::string>{"killall MobilePhone"});
    EXPECT_EQ(SystemPrivileges::recordedRequests(), (std::vector<std::string>{"setgid 0", "setuid 0"}));
    EXPECT_EQ(SystemNotifications::recordedPosts(), std::vector<std::string>{"com.example.changed"});
    const std::string log = root.read("/var/log/syslog");
    for (const char* line : {"killall MobilePhone", "setgid 0", "setuid 0 (refused)", "notify_post com.example.changed"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    SystemProcesses::resetRecorded();
    SystemPrivileges::resetRecorded();
    SystemNotifications::resetRecorded();
}
