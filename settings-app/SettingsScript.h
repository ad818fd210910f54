#pragma once
// The settings app's part of the front end (frontend/FrontEndHost.h): its
// words, keys and screen. A blank in a row's text is written "_" in a word;
// a row is found by its whole text, else by the first text beginning so.
//   row:TEXT        tap the row (a row without a title by its detail)
//   row:S.R         tap the row at section.row (counted from 0)
//   toggle:TEXT     flip the row's switch
//   back            the navigation bar's back button
//   share           the navigation bar's Share button (Main and About)
//   tab:N|NAME      tap a tab (0 Main, 1 About, 2 More Apps)
//   move:S.R-S.R    drag a row to another place (section.row, counted from 0)
//   pick:N          spin the open sheet's picker to the row titled with N
//   type:TEXT       type into the text field of the alert on show (%20 a
//                   space, %XX any byte)
//   quit            leave the app: every screen saved, restarts requested
// In the terminal: the arrow keys move the focus (or spin an open picker),
// Enter taps the focused row, or flips its switch when it has one (as a
// finger on the switch would: a disabled switch does not move), and so does
// space; b back, s Share, t the next tab, m picks up the focused row and,
// pressed again, drops it where the focus is.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelqoDialerHookAppDelegate.h"
#include "frontend/FrontEndHost.h"
#include "frontend/ScreenScript.h"

class UITableView;
class UIViewController;

class SettingsScript : public FrontEndHost {
public:
    using Step = ScreenScript::Step;

    // Keeps every line the app logs, for the screen's "log", and writes it to
    // the device's system log.
    static void installLog();
    static std::vector<std::string> loggedLines();

    // The steps of a script; nullopt with the error text for a word it does not know.
    static std::optional<std::vector<Step>> parse(const std::string& text, std::string* error);

    // Without an app: for reading words only.
    SettingsScript() = default;
    SettingsScript(UIApplication& app, VelqoDialerHookAppDelegate& delegate) : app(&app), delegate(&delegate) {}

    std::string title() const override { return "Velqo Dialer"; }
    UIWindow* window() const override { return delegate ? delegate->window() : nullptr; }
    std::string pressTarget(const std::string& word) const override;
    std::optional<CGPoint> pointFor(const std::string& target) const override;
    bool isHostWord(const std::string& word) const override;
    StepOutcome perform(const Step& step) override;
    std::string scriptWords() const override;
    std::optional<Step> stepForKey(const TerminalKey& key) const override;
    std::string keysHelp() const override;
    std::unique_ptr<ScreenSnapshot> capture(long first, long limit) const override;

    // The press target a terminal key stands for; nullopt for none (the
    // arrows and the drag act at once).
    std::optional<std::string> pressTargetForKey(const TerminalKey& key) const;

    // The app leaves the foreground, once.
    void quit();

private:
    UIViewController* visibleController() const;
    UITableView* visibleTable() const;
    // The section and row of the row with the text; nullopt when none.
    std::optional<std::pair<long, long>> findRow(const std::string& text) const;
    std::optional<std::pair<long, long>> focusedRow() const;
    bool focusedRowHasSwitch() const;
    void keepFocusOnScreen() const;

    Ref<UIApplication> app;
    Ref<VelqoDialerHookAppDelegate> delegate;
    // The terminal's focus, over all rows of the screen on show.
    mutable long focus = 0;
    mutable WeakRef<UIViewController> focusScreen;
    // The screens left for another (pushed, presented, another tab), each
    // with its focus, oldest first: going back to one puts the focus back
    // on the row it was left from.
    mutable std::vector<std::pair<WeakRef<UIViewController>, long>> leftScreens;
    mutable std::optional<std::pair<long, long>> pickedUp;
};
