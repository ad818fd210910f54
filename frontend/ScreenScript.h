#pragma once
// Scripted use of a host app, a person's presses in words. The words every
// host has:
//   TARGET                press and release a key or button the host names
//   hold:TARGET           hold it for 1 second
//   wait:S                let S seconds pass (at most an hour)
//   tap:N (alert:N)       tap button N of the top-most alert, action sheet or
//                         modal controller that the step before it shows (or
//                         that is on screen)
//   pick:N                tap row N of the top-most modal controller's list
//   type:TEXT             type TEXT into the top-most alert's text field
//   callout               tap the button of the callout on screen
// and the host's own words (FrontEndHost::isHostWord).
//
// A step that finds nothing to act on (no such key, button, row or field on
// screen) ends the script: the steps after it do not run, and failure()
// says which step it was and why.
//
// Presses are touches on the app's window; after each press or tap the run
// loop's clock advances 0.3 seconds. Run it on the manual clock. Before the
// first step and after each one, the worker threads the app started are let
// finish and hand over their results, so a script sees the same screen on
// every run.
//
// A step that asks a blocking question waits in a nested run of the loop;
// the steps after it run there (the loop's idle handler), as the keys typed
// after it do in the terminal, until one answers it. A script's end answers
// nothing: a question still waiting then has its run stopped, and the step
// that asked gets no answer, as when q is typed in the terminal.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/FrontEndHost.h"

class ScreenScript {
public:
    static constexpr double kPressGap = 0.3;
    static constexpr double kHoldTime = 1.0;
    using Step = ScriptStep;

    // The steps of a script; nullopt with the error text for a word neither
    // the front end nor the host knows.
    static std::optional<std::vector<Step>> parse(const std::string& text, const FrontEndHost& host,
                                                  std::string* error);

    explicit ScreenScript(FrontEndHost& host) : host(host) {}

    // Runs the steps, then `atEnd` once: while a question the steps left
    // waiting in its nested run is still open, so that what it does (print
    // the screen) sees it. After it, every nested run still going stops
    // when it goes idle; open questions stay as they are.
    void run(const std::vector<Step>& steps, const std::function<void()>& atEnd = {});
    // Why the step did nothing; nullopt when it acted.
    [[nodiscard]] std::optional<std::string> perform(const Step& step);
    // The step that ended the script, as "step N (word): why"; nullopt
    // while every step has acted.
    const std::optional<std::string>& failure() const { return failed; }

    // Runs the loop, without moving its clock, until no worker thread is
    // left (or a few seconds of real time have passed).
    static void settle();
    // Moves the clock on through the one-shot timers and delayed calls now
    // armed, at most `limit` seconds, and settles: what the app armed at
    // launch, or what the last key armed (a search that starts a moment
    // after the key), has run.
    static void finishPending(double limit);

private:
    [[nodiscard]] std::optional<std::string> touch(const std::string& target, double holdSeconds);
    // The idle handler: the next step, or the end, when a run that a step
    // started (a question's) has gone idle.
    bool performFromNestedRun();
    void performNext();

    FrontEndHost& host;
    const std::vector<Step>* steps = nullptr;
    std::size_t next = 0;
    std::function<void()> ending;
    bool ended = false;
    std::optional<std::string> failed;
    // The loop's run depth at each step under way, innermost last.
    std::vector<std::size_t> underWay;
};
