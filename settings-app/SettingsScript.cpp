/*
 * Drives the app's screens from script words and terminal keys and reads back what they show.
 * perform carries out a script word: quit, share, move and pick act on the objects directly, the
 * others become a window point in pointFor and then a tap. Keys go through pressTargetForKey,
 * which either acts at once or names a target for pointFor. capture copies the visible state into
 * a SettingsScreen, which renders it as text, JSON or terminal lines. The key path and capture
 * share one focus, which keepFocusOnScreen must first match to the screen on show.
 */
#include "SettingsScript.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "Shared.h"
#include "frontend/JsonWriter.h"
#include "frontend/OnScreen.h"
#include "frontend/ScreenPrompts.h"
#include "frontend/TerminalFrontEnd.h"
#include "frontend/WidgetScreen.h"
#include "system/SystemLog.h"
#include "system/SystemNotifications.h"
#include "system/SystemPrivileges.h"
#include "system/SystemProcesses.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIPickerView.h"
#include "uikit/UIProgressHUD.h"
#include "uikit/UISwitch.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

// The handler set in installLog adds lines and loggedLines copies them; both hold the mutex while
// they touch the vector.
struct Log {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Log& appLog() {
    // Never destroyed: an object let go while the process exits may still log.
    static auto* log = new Log;
    return *log;
}

// Turns a word's argument back into row or tab text: "Key_3" becomes "Key 3".
std::string words(const std::string& arg) {
    std::string text = arg;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Cuts at the first colon only, so "row:a:b" gives "row" and "a:b". Without a colon the whole word
// is the head and the argument is empty.
std::pair<std::string, std::string> split(const std::string& word) {
    const size_t colon = word.find(':');
    return {word.substr(0, colon), colon == std::string::npos ? "" : word.substr(colon + 1)};
}

// Reads "1.2" as section 1, row 2. The separator is read as a character and compared, so "1-2"
// gives nullopt. Only the form is checked here; findRow tests the numbers against the table.
std::optional<std::pair<long, long>> place(const std::string& text) {
    long section = 0, row = 0;
    char dot = 0;
    if (std::sscanf(text.c_str(), "%ld%c%ld", &section, &dot, &row) != 3 || dot != '.')
        return std::nullopt;
    return std::make_pair(section, row);
}

// The switch a row shows, on show among the cell's own views.
UISwitch* switchIn(UITableViewCell* cell) {
    for (const Ref<UIView>& child : cell->subviews())
        if (auto* control = dynamic_cast<UISwitch*>(child.get()); control && OnScreen::isOnShow(control))
            return control;
    return nullptr;
}

// Takes the sheets from the last in the list to the first and walks the views of each with an
// explicit stack, returning the first picker met. nullptr means that no visible sheet holds one,
// which perform and the arrow keys use to choose what they act on.
UIPickerView* openPicker() {
    std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        std::vector<Ref<UIView>> pending{*it};
        while (!pending.empty()) {
            Ref<UIView> view = pending.back();
            pending.pop_back();
            if (auto* picker = dynamic_cast<UIPickerView*>(view.get()))
                return picker;
            for (const Ref<UIView>& child : view->subviews())
                pending.push_back(child);
        }
    }
    return nullptr;
}

// Holds plain copies, so rendering it later does not touch the views. Text and JSON include the
// log but not the focus; the terminal lines mark the focus and leave the log out.
class SettingsScreen : public ScreenSnapshot {
public:
    std::string navigationTitle;
    std::vector<std::string> tabs;
    // -1 when no tab is selected; the JSON then gives an empty tab name.
    long selectedTab = -1;
    std::vector<WidgetScreen::Section> sections;
    std::optional<std::string> page;
    std::vector<WidgetScreen::Picker> pickers;
    long badge = 0;
    // The loading panel's text while one is on show.
    std::optional<std::string> hud;
    std::vector<std::string> requests;
    std::vector<std::string> log;
    // Counted over the rows of all sections, from 0. It stays -1 in a snapshot taken without an
    // app, and focusRow then reports none.
    long focus = -1;

    std::vector<std::string> lines(bool withFocus) const {
        std::vector<std::string> out;
        // With the tabs Main and About and selectedTab 0 this becomes "tabs: Main* | About".
        std::string tabLine = "tabs:";
        for (size_t i = 0; i < tabs.size(); ++i)
            tabLine += (i ? " | " : " ") + tabs[i] + (static_cast<long>(i) == selectedTab ? "*" : "");
        out.push_back(tabLine);
        out.push_back("title: " + navigationTitle);
        // Passing -1 leaves the focus mark out, so hostText stays the same wherever the terminal's
        // focus is.
        for (const std::string& line : WidgetScreen::tableLines(sections, withFocus ? focus : -1))
            out.push_back(line);
        if (page)
            out.push_back("page: " + *page);
        for (const WidgetScreen::Picker& picker : pickers)
            out.push_back(WidgetScreen::pickerLine(picker));
        if (hud)
            out.push_back("loading: " + *hud);
        if (badge)
            out.push_back("badge: " + std::to_string(badge));
        for (const std::string& request : requests)
            out.push_back("request: " + request);
        return out;
    }

    std::string hostText() const override {
        std::string text;
        for (const std::string& line : lines(false))
            text += line + "\n";
        for (const std::string& line : log)
            text += "log: " + line + "\n";
        return text;
    }

    void writeHostJSON(JsonWriter& json) const override {
        json.key("title").value(navigationTitle);
        json.key("tab").value(selectedTab >= 0 && selectedTab < static_cast<long>(tabs.size())
                                  ? tabs[static_cast<size_t>(selectedTab)]
                                  : std::string());
        json.key("tabs").beginArray();
        for (const std::string& tab : tabs)
            json.value(tab);
        json.endArray();
        WidgetScreen::writeTableJSON(json, sections);
        // The key is written in both cases: null says there is no page, which differs from a page
        // with empty text.
        json.key("page");
        if (page)
            json.value(*page);
        else
            json.null();
        WidgetScreen::writePickersJSON(json, pickers);
        json.key("badge").value(static_cast<std::int64_t>(badge));
        json.key("loading");
        if (hud)
            json.value(*hud);
        else
            json.null();
        json.key("restartRequests").beginArray();
        for (const std::string& request : requests)
            json.value(request);
        json.endArray();
        json.key("log").beginArray();
        for (const std::string& line : log)
            json.value(line);
        json.endArray();
    }

    TerminalLines hostTerminalLines() const override {
        TerminalLines shown{lines(true), std::nullopt};
        // Titles, rows and pages hold texts from files and servers; the
        // lines have no escapes of their own.
        for (std::string& line : shown.lines)
            line = TerminalFrontEnd::harmless(line);
        // The table's lines mark the focused row alone with "> ".
        for (std::size_t i = 0; i < shown.lines.size() && !shown.focus; ++i)
            if (shown.lines[i].rfind("> ", 0) == 0)
                shown.focus = i;
        return shown;
    }
    std::optional<long> focusRow() const override { return focus >= 0 ? std::optional<long>(focus) : std::nullopt; }
};

}  // namespace

void SettingsScript::installLog() {
    const std::string syslog = DevicePaths::map(SystemLog::kPath);
    setNSLogHandler([](const std::string& line) {
        {
            // The inner block releases the lock before SystemLog::append, so a slow write there
            // does not hold up loggedLines.
            std::lock_guard<std::mutex> lock(appLog().mutex);
            appLog().lines.push_back(line);
        }
        SystemLog::append(line);
    });
    (void)syslog;
}

std::vector<std::string> SettingsScript::loggedLines() {
    // The return value is copied while the lock is held, so the caller's list does not change when
    // more lines are logged.
    std::lock_guard<std::mutex> lock(appLog().mutex);
    return appLog().lines;
}

std::optional<std::vector<SettingsScript::Step>> SettingsScript::parse(const std::string& text, std::string* error) {
    // The temporary object has neither app nor delegate. isHostWord therefore has to judge a word
    // by its form alone, without looking at the screen.
    return ScreenScript::parse(text, SettingsScript(), error);
}

// For a tab with a navigation controller this is the controller that one has on show; any other
// tab's controller is returned as it is. nullptr without a delegate, a tab bar controller or a
// selection.
UIViewController* SettingsScript::visibleController() const {
    UITabBarController* tabs = delegate ? delegate->tabbarController() : nullptr;
    UIViewController* shown = tabs ? tabs->selectedViewController() : nullptr;
    if (auto* nav = dynamic_cast<UINavigationController*>(shown))
        return nav->visibleViewController();
    return shown;
}

// Asks only for a view already loaded, so looking at the screen does not make it load. The
// controller's view must itself be the table; one nested deeper is not found.
UITableView* SettingsScript::visibleTable() const {
    UIViewController* controller = visibleController();
    return controller && controller->isViewLoaded() ? dynamic_cast<UITableView*>(controller->viewIfLoaded()) : nullptr;
}

std::optional<std::pair<long, long>> SettingsScript::findRow(const std::string& text) const {
    UITableView* table = visibleTable();
    if (!table)
        return std::nullopt;
    std::vector<WidgetScreen::Section> sections = WidgetScreen::readTable(table);
    // Whole texts before beginnings; a row's title before its detail (a
    // speed-dial key is known by its key, "Key 3", and by what it holds).
    for (int pass = 0; pass < 4; ++pass) {
        // Passes 0 and 1 compare whole titles, then whole details; 2 and 3 compare the beginnings
        // of titles, then of details. With rows "Key 30" and "Key 3", the text "Key 3" thus finds
        // the second row in pass 0, before "Key 30" could match by its beginning.
        const bool whole = pass < 2;
        for (size_t s = 0; s < sections.size(); ++s) {
            for (size_t r = 0; r < sections[s].rows.size(); ++r) {
                const WidgetScreen::Row& shown = sections[s].rows[r];
                const std::string& rowText = pass % 2 == 0 ? shown.text : shown.detail;
                if (!rowText.empty() && (whole ? rowText == text : rowText.rfind(text, 0) == 0))
                    return std::make_pair(static_cast<long>(s), static_cast<long>(r));
            }
        }
    }
    // An empty row has no words at all: its place names it.
    std::optional<std::pair<long, long>> at = place(text);
    // Reached only when no text matched, so a row whose title begins with "0.2" wins over the
    // place 0.2. Both numbers count from 0: in a section of two rows, row 2 is refused.
    if (at && at->first >= 0 && at->first < static_cast<long>(sections.size()) && at->second >= 0 &&
        at->second < static_cast<long>(sections[static_cast<size_t>(at->first)].rows.size()))
        return at;
    return std::nullopt;
}

// Must run before focus or pickedUp is used, since both refer to one screen. Leaving screen A at
// focus 4 for B stores (A, 4) and starts B at 0; on the return to A its entry is found, focus
// becomes 4, and that entry and the later ones are dropped. The members are mutable so that const
// readers such as capture can do this.
void SettingsScript::keepFocusOnScreen() const {
    UIViewController* shown = visibleController();
    if (shown == focusScreen.get())
        return;
    // A picked-up place is a section and row of the old screen's table and would name an unrelated
    // row on the new one.
    pickedUp.reset();
    auto back = std::find_if(leftScreens.begin(), leftScreens.end(),
                             [shown](const auto& left) { return left.first.get() == shown; });
    if (back != leftScreens.end()) {
        // Back to a screen left before: the screens left after it are gone.
        focus = back->second;
        leftScreens.erase(back, leftScreens.end());
    } else {
        // The reference is weak: a screen already released is not remembered.
        if (focusScreen)
            leftScreens.emplace_back(focusScreen, focus);
        focus = 0;
    }
    focusScreen = shown;
}

// Turns the flat focus into a section and row by taking off the rows of the sections passed. With
// sections of 2 and 3 rows, focus 3 is not below 2, becomes 1, and gives section 1, row 1. A focus
// beyond the last row, as after the table has shrunk, gives nullopt.
std::optional<std::pair<long, long>> SettingsScript::focusedRow() const {
    keepFocusOnScreen();
    UITableView* table = visibleTable();
    if (!table)
        return std::nullopt;
    long index = focus;
    for (long s = 0; s < table->numberOfSections(); ++s) {
        if (index < table->numberOfRowsInSection(s))
            return std::make_pair(s, index);
        index -= table->numberOfRowsInSection(s);
    }
    return std::nullopt;
}

// Empty for every word; words such as row:TEXT reach pointFor through perform instead.
std::string SettingsScript::pressTarget(const std::string&) const {
    return "";
}

std::optional<CGPoint> SettingsScript::pointFor(const std::string& target) const {
    // A window can only come from the delegate, so past this check the delegate is known to be
    // set.
    UIWindow* win = window();
    if (!win)
        return std::nullopt;
    const auto [head, arg] = split(target);
    if (target == "back") {
        UINavigationController* nav = dynamic_cast<UINavigationController*>(
            delegate->tabbarController() ? delegate->tabbarController()->selectedViewController() : nullptr);
        // The button is looked up by its tag, and must also be on show, so a screen with nothing
        // to go back to yields no point.
        Ref<UIView> button = nav && nav->navigationBar() ? nav->navigationBar()->viewWithTag(
                                                               UINavigationController::kBackButtonTag)
                                                         : nullptr;
        return button && OnScreen::isOnShow(button.get()) ? std::optional<CGPoint>(OnScreen::centerInWindow(button.get()))
                                                           : std::nullopt;
    }
    if (head == "tab" || target == "next-tab") {
        UITabBarController* tabs = delegate->tabbarController();
        if (!tabs || !tabs->tabBar())
            return std::nullopt;
        const auto& buttons = tabs->tabBar()->subviews();
        long index = -1;
        if (target == "next-tab") {
            // Wraps round: with three tabs and the last selected, (2 + 1) % 3 is 0. The lower
            // bound of 1 avoids a division by zero when the bar has no buttons; the range check
            // below then refuses the index.
            index = (static_cast<long>(tabs->selectedIndex()) + 1) % std::max<long>(1, static_cast<long>(buttons.size()));
        } else {
            // A tab answers to its title or its number, so tab:1 and tab:About find the same one.
            // The number found among the controllers then picks the bar's subview at that index,
            // which relies on both being in the same order.
            for (size_t i = 0; i < tabs->viewControllers().size(); ++i) {
                const std::string name = tabs->viewControllers()[i]->tabBarItem()->title();
                if (name == words(arg) || std::to_string(i) == arg)
                    index = static_cast<long>(i);
            }
        }
        if (index < 0 || index >= static_cast<long>(buttons.size()))
            return std::nullopt;
        return OnScreen::centerInWindow(buttons[static_cast<size_t>(index)].get());
    }
    std::optional<std::pair<long, long>> row;
    bool wantSwitch = false;
    if (head == "row" || head == "toggle") {
        row = findRow(words(arg));
        wantSwitch = head == "toggle";
    } else if (target == "focus-row" || target == "focus-switch") {
        row = focusedRow();
        wantSwitch = target == "focus-switch";
    }
    UITableView* table = visibleTable();
    if (!row || !table)
        return std::nullopt;
    // The pair holds the section first, while indexPathForRow takes the row first, hence the
    // swapped order.
    Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row->second, row->first);
    // The row may be outside the visible part, where the table need not have a cell for it.
    // Scrolling without animation puts it in place before the cell is fetched and its point
    // measured.
    table->scrollToRowAtIndexPath(path.get(), UITableViewScrollPositionMiddle, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(path.get());
    if (!cell)
        return std::nullopt;
    // A row without a visible switch gives no point rather than a tap on the row, and perform
    // reports it as "with a switch" missing.
    if (wantSwitch) {
        UISwitch* control = switchIn(cell);
        return control ? std::optional<CGPoint>(OnScreen::centerInWindow(control)) : std::nullopt;
    }
    // The middle of this strip is 70 points from the cell's left edge (10 + 120 / 2), so a wide
    // cell is tapped towards its left and not at its centre.
    return OnScreen::centerInWindow(cell, CGRectMake(10, 0, 120, cell->bounds().size.height));
}

// Asking is not free of effects: the focused row is scrolled to the middle so that its cell exists
// and the switch counts as on show.
bool SettingsScript::focusedRowHasSwitch() const {
    std::optional<std::pair<long, long>> row = focusedRow();
    UITableView* table = visibleTable();
    if (!row || !table)
        return false;
    Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row->second, row->first);
    table->scrollToRowAtIndexPath(path.get(), UITableViewScrollPositionMiddle, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(path.get());
    return cell && switchIn(cell);
}

// Checks the form only; whether the row, tab or picker exists is found out in perform. A head
// without an argument, such as "row:", is refused.
bool SettingsScript::isHostWord(const std::string& word) const {
    if (word == "back" || word == "quit" || word == "share")
        return true;
    const auto [head, arg] = split(word);
    if (arg.empty())
        return false;
    if (head == "move") {
        // Both halves must read as places: "0.1-1.0" passes and "0.1-" does not. perform uses the
        // two results without testing them again.
        const size_t dash = arg.find('-');
        return dash != std::string::npos && place(arg.substr(0, dash)) && place(arg.substr(dash + 1));
    }
    return head == "row" || head == "toggle" || head == "tab" || head == "pick";
}

// Expects a word that isHostWord has accepted. A target missing from the screen comes back as a
// failed outcome with a text for the user.
StepOutcome SettingsScript::perform(const Step& step) {
    const std::string& word = step.target;
    const auto [head, arg] = split(word);
    if (word == "quit") {
        quit();
        return StepOutcome::done();
    }
    if (word == "share") {
        UIViewController* shown = visibleController();
        // The left button is taken for Share only if its title equals the localized "Share", the
        // text WebController gives its own. The local reference keeps the button alive while its
        // action runs.
        Ref<UIBarButtonItem> button(shown ? shown->navigationItem()->leftBarButtonItem() : nullptr);
        if (!button || button->title() != Shared::localizeString("Share") || !button->sendAction())
            return StepOutcome::failed("no Share button on screen");
        return StepOutcome::done(ScreenScript::kPressGap);
    }
    if (head == "move") {
        const size_t dash = arg.find('-');
        // These can be dereferenced below because isHostWord lets a move through only when both
        // places parse.
        auto from = place(arg.substr(0, dash));
        auto to = place(arg.substr(dash + 1));
        UITableView* table = visibleTable();
        Ref<NSIndexPath> a = NSIndexPath::indexPathForRow(from->second, from->first);
        Ref<NSIndexPath> b = NSIndexPath::indexPathForRow(to->second, to->first);
        if (!table || !table->moveRow(a.get(), b.get()))
            return StepOutcome::failed("cannot move " + arg);
        return StepOutcome::done(ScreenScript::kPressGap);
    }
    if (head == "pick") {
        UIPickerView* picker = openPicker();
        bool picked = false;
        // The title must equal the argument or continue with a blank: pick:3 takes "3" or "3 x"
        // but not "30". The search ends at the first row the picker accepts.
        for (long r = 0; picker && !picked && r < picker->numberOfRowsInComponent(0); ++r) {
            const std::string title = picker->titleForRow(r, 0);
            if (title == arg || title.rfind(arg + " ", 0) == 0)
                picked = picker->pickRow(r, 0);
        }
        // Without a picker open, a number picks a row of the modal list on top
        // (the people picker); one too long for a long is no row.
        long row = -1;
        // from_chars alone would accept a minus sign and stop quietly at the first other
        // character; the digit test makes "12a" fail instead of counting as 12.
        if (!picker && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos &&
            std::from_chars(arg.data(), arg.data() + arg.size(), row).ec == std::errc())
            picked = ScreenPrompts::pickRow(row, window());
        if (!picked)
            return StepOutcome::failed(picker ? "the picker has no row " + arg : "no picker or list with a row " + arg);
        return StepOutcome::done(ScreenScript::kPressGap);
    }
    // What is left is back, row, toggle and tab, which are all carried out as a tap at a point.
    std::optional<CGPoint> point = pointFor(word);
    if (!point) {
        if (head == "row" || head == "toggle")
            return StepOutcome::failed("no row \"" + words(arg) + "\"" + (head == "toggle" ? " with a switch" : "") +
                                       " on screen");
        return StepOutcome::failed("no " + (head == "tab" ? "tab " + words(arg) : word + " button") + " on screen");
    }
    TouchScreen(window()).tap(*point);
    return StepOutcome::done(ScreenScript::kPressGap);
}

// type, wait and tap are listed for the user too, though isHostWord does not take them as words of
// this host.
std::string SettingsScript::scriptWords() const {
    return "row:TEXT|S.R toggle:TEXT back share tab:N move:S.R-S.R pick:N type:TEXT wait:S tap:N quit";
}

std::optional<std::string> SettingsScript::pressTargetForKey(const TerminalKey& key) const {
    using Kind = TerminalKey::Kind;
    // Comes before the arrows, so that they step from the focus of the screen now on show and not
    // from that of the one just left.
    keepFocusOnScreen();
    if (key.kind == Kind::kUp || key.kind == Kind::kDown) {
        const long step = key.kind == Kind::kUp ? -1 : 1;
        if (UIPickerView* picker = openPicker()) {
            // Stops at the ends instead of wrapping: on the last of 5 rows, down gives 5, held to
            // 4. The inner max keeps the upper bound at 0 for an empty picker, as clamp needs
            // bounds in order.
            const long row = std::clamp(picker->selectedRowInComponent(0) + step, 0L,
                                        std::max(0L, picker->numberOfRowsInComponent(0) - 1));
            (void)picker->pickRow(row, 0);
            return std::nullopt;
        }
        long rows = 0;
        if (UITableView* table = visibleTable())
            for (long s = 0; s < table->numberOfSections(); ++s)
                rows += table->numberOfRowsInSection(s);
        // Also brings a focus left beyond the end of a shrunken table back to the last row; with
        // no table or no rows it becomes 0.
        focus = std::clamp(focus + step, 0L, std::max(0L, rows - 1));
        return std::nullopt;
    }
    // On a row with a switch, Enter and space work the switch, as a finger
    // on it would (a disabled one does not move); elsewhere Enter taps the row.
    if (key.kind == Kind::kEnter)
        return std::string(focusedRowHasSwitch() ? "focus-switch" : "focus-row");
    if (key.kind != Kind::kCharacter)
        return std::nullopt;
    switch (key.character) {
    case ' ':
        if (focusedRowHasSwitch())
            return std::string("focus-switch");
        return std::nullopt;
    case 'b': return std::string("back");
    case 's': return std::string("share");
    case 't': return std::string("next-tab");
    case 'm': {
        // The drag: picked up at the first m, dropped at the focus with the second.
        std::optional<std::pair<long, long>> here = focusedRow();
        // focusedRow has already dropped a pick-up made on another screen, so both places belong
        // to the same table. Without a focused row nothing is picked up, and a pending pick-up is
        // kept.
        if (!pickedUp) {
            pickedUp = here;
        } else if (here) {
            UITableView* table = visibleTable();
            Ref<NSIndexPath> a = NSIndexPath::indexPathForRow(pickedUp->second, pickedUp->first);
            Ref<NSIndexPath> b = NSIndexPath::indexPathForRow(here->second, here->first);
            if (table)
                (void)table->moveRow(a.get(), b.get());
            // The drag is over even if the table refused the move; the next m picks up afresh.
            pickedUp.reset();
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

std::optional<ScreenScript::Step> SettingsScript::stepForKey(const TerminalKey& key) const {
    std::optional<std::string> target = pressTargetForKey(key);
    if (!target)
        return std::nullopt;
    // pointFor has no target "share", so this key must go to perform as a host step. The other
    // targets are ones pointFor can resolve.
    if (*target == "share")
        return Step{Step::Kind::kHost, *target};
    return Step{Step::Kind::kPress, *target};
}

std::string SettingsScript::keysHelp() const {
    return "arrows focus  Enter tap (a switch: flip)  space flip switch  b back  s share  t tab  m move | "
           "an open picker: arrows spin it, 0 OK";
}

// Ignores both arguments: the table is read whole, whatever range is asked for.
std::unique_ptr<ScreenSnapshot> SettingsScript::capture(long, long) const {
    auto shot = std::make_unique<SettingsScreen>();
    UIWindow* win = window();
    // Done before the check for an app, so a snapshot without one still has the shared part and
    // keeps the defaults for the rest.
    shot->captureShared(win);
    if (!delegate || !app)
        return shot;
    keepFocusOnScreen();
    if (UITabBarController* tabs = delegate->tabbarController()) {
        for (const Ref<UIViewController>& tab : tabs->viewControllers())
            shot->tabs.push_back(tab->tabBarItem()->title().empty() ? tab->title() : tab->tabBarItem()->title());
        // kNoSelection is turned into -1 explicitly, the value the snapshot uses for no tab.
        shot->selectedTab = tabs->selectedIndex() == UITabBarController::kNoSelection
                                ? -1
                                : static_cast<long>(tabs->selectedIndex());
    }
    if (UIViewController* shown = visibleController()) {
        shot->navigationTitle = shown->title();
        if (UITableView* table = visibleTable())
            shot->sections = WidgetScreen::readTable(table);
        if (shown->isViewLoaded())
            shot->page = WidgetScreen::webPageText(shown->viewIfLoaded());
    }
    shot->pickers = WidgetScreen::visiblePickers();
    shot->badge = app->applicationIconBadgeNumber();
    // Only direct children of the window are looked at, and the loop runs on, so with several
    // panels showing the last one's text is kept.
    if (win)
        for (const Ref<UIView>& view : win->subviews())
            if (auto* panel = dynamic_cast<UIProgressHUD*>(view.get()); panel && panel->isShowing())
                shot->hud = panel->text();
    // Three records are joined in a fixed order: kills, privilege requests, then posted
    // notifications, which get the prefix "notify_post ". The order is by kind and does not tell
    // which happened first.
    shot->requests = SystemProcesses::recordedKills();
    for (const std::string& request : SystemPrivileges::recordedRequests())
        shot->requests.push_back(request);
    for (const std::string& post : SystemNotifications::recordedPosts())
        shot->requests.push_back("notify_post " + post);
    shot->log = loggedLines();
    shot->focus = focus;
    return shot;
}

void SettingsScript::quit() {
    // The constructor sets app and delegate together, so testing app covers both. Once the app
    // counts as terminated, another quit does nothing and the screens are not saved twice.
    if (app && !app->isTerminated())
        delegate->applicationDidEnterBackground(app.get());
}
