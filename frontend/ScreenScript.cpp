/*
 * Turns a line of words into steps and carries them out through the host and ScreenPrompts, all on
 * the main run loop. parse() makes the steps, run() walks them with performNext(), and perform()
 * acts on one and returns why it could not. When a step blocks in a nested run, the idle handler
 * goes on from the same `next` counter, so a step is not repeated whichever run reaches it.
 * settle() lets the workers finish between steps. The step list is held by pointer, so it must
 * outlive run().
 */
#include "frontend/ScreenScript.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <memory>
#include <sstream>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "frontend/ScreenPrompts.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// A wait is at most an hour: the clock moves through every timer on the way,
// and the address book looks for a change every second.
constexpr double kLongestWait = 3600;

// Takes the whole text or nothing: "1.5" gives 1.5, while "1.5x" stops after 3 of 4 characters and
// is refused. NaN fails the >= 0 test, and an empty or out-of-range text makes stod throw, which
// also ends as nullopt.
std::optional<double> number(const std::string& text) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && value >= 0 && std::isfinite(value))
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

// A button's or row's number; one far past the last stands for any larger.
long indexOf(double value) { return static_cast<long>(std::min(value, 1e18)); }

}  // namespace

std::optional<std::vector<ScreenScript::Step>> ScreenScript::parse(const std::string& text, const FrontEndHost& host,
                                                                   std::string* error) {
    std::vector<Step> steps;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Only the first colon splits, so "type:a:b" keeps "a:b" as its text.
        const std::size_t colon = word.find(':');
        std::string head = word.substr(0, colon);
        std::string arg = colon == std::string::npos ? "" : word.substr(colon + 1);
        using Kind = Step::Kind;
        if (host.isHostWord(word)) {
            // A host's own word goes first: it may give a generic word a
            // meaning of its own screens (a picker's row by its title).
            steps.push_back({Kind::kHost, word});
        } else if (word == "callout") {
            steps.push_back({Kind::kCallout});
        } else if (colon == std::string::npos && !host.pressTarget(word).empty()) {
            steps.push_back({Kind::kPress, host.pressTarget(word)});
        } else if (head == "hold" && !host.pressTarget(arg).empty()) {
            steps.push_back({Kind::kHold, host.pressTarget(arg), kHoldTime});
        } else if (head == "wait" && number(arg) && *number(arg) <= kLongestWait) {
            steps.push_back({Kind::kWait, "", *number(arg)});
        } else if ((head == "alert" || head == "tap") && number(arg)) {
            steps.push_back({Kind::kTap, "", 0, indexOf(*number(arg))});
        } else if (head == "pick" && number(arg)) {
            steps.push_back({Kind::kPick, "", 0, indexOf(*number(arg))});
        } else if (head == "type" && !arg.empty()) {
            steps.push_back({Kind::kType, arg});
        } else {
            // A known word with a bad argument ends here too: wait:4000 is past the limit of 3600,
            // and tap:x has no number.
            if (error)
                *error = "unknown step \"" + word + "\"";
            return std::nullopt;
        }
        steps.back().word = word;
    }
    return steps;
}

// Takes turns running the loop and waiting for the workers. The limit counts real time, since the
// loop's own clock stands still here and would never reach it.
void ScreenScript::settle() {
    constexpr auto kLongestWait = std::chrono::seconds(5);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    RunLoop& loop = RunLoop::main();
    for (;;) {
        // A worker that hands its result over waits for the loop to take it.
        loop.runUntilIdle();
        if (loop.liveThreadCount() == 0)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (now > giveUp) {
            NSLog("ScreenScript: worker threads still running after %lld s; going on",
                  static_cast<long long>(kLongestWait.count()));
            break;
        }
        loop.waitForPostOrThreadsEnd(std::chrono::duration<double>(giveUp - now).count());
    }
    // A worker may post its result and end between the run above and the thread count; what it
    // left is taken here.
    loop.runUntilIdle();
}

void ScreenScript::finishPending(double limit) {
    settle();
    RunLoop& loop = RunLoop::main();
    const double end = loop.now() + limit;
    // Each timer may arm the next; only what falls within the limit runs.
    while (std::optional<double> last = loop.lastOneShotDeadline()) {
        // A last deadline that is not ahead of the clock gives nothing to move to, and going on
        // could repeat forever.
        if (*last <= loop.now() || loop.now() >= end)
            break;
        // With the clock at 10 and a limit of 2, a timer due at 10.5 moves it by 0.5. If that one
        // arms another for 13.5, the next move is cut to 1.5, and the loop ends at 12 with the
        // timer still armed.
        loop.advance(std::min(*last, end) - loop.now());
        settle();
    }
}

void ScreenScript::run(const std::vector<Step>& script, const std::function<void()>& atEnd) {
    RunLoop& loop = RunLoop::main();
    steps = &script;
    next = 0;
    ending = atEnd;
    ended = false;
    failed.reset();
    RunLoop::IdleHandler previous = loop.setIdleHandler([this] { return performFromNestedRun(); });
    settle();
    while (next < script.size())
        performNext();
    loop.runUntilIdle();
    // A nested run may have reached the end already, while a question was open; then `ended` is
    // set and the end call is not made again.
    if (!ended) {
        ended = true;
        if (std::function<void()> end = std::move(ending))
            end();
    }
    loop.setIdleHandler(std::move(previous));
    steps = nullptr;
}

bool ScreenScript::performFromNestedRun() {
    // Only in a run that the step under way started, never beside it.
    const std::size_t depth = RunLoop::main().runDepth();
    // If a step began at depth 0, a question's run at depth 1 passes. The step performed there
    // records 1 in turn, so a further call at depth 1 is turned away until that step is done.
    if (!steps || (!underWay.empty() && depth <= underWay.back()))
        return false;
    if (next < steps->size()) {
        performNext();
        return true;
    }
    if (!ended) {
        // Set before the call, so a deeper run that goes idle inside it cannot start it a second
        // time.
        ended = true;
        if (std::function<void()> end = std::move(ending)) {
            // While end() works, calls at this depth return false; without the entry they would
            // fall through to the stop below and close the question being shown.
            underWay.push_back(depth);
            end();
            underWay.pop_back();
        }
        return true;
    }
    // Past the end: the question this run waits for gets no answer.
    if (depth > 0) {
        RunLoop::main().stop();
        return true;
    }
    return false;
}

// The depth entry is popped by a destructor, after the closing settle(), so that settling still
// counts as part of the step.
void ScreenScript::performNext() {
    struct UnderWay {
        std::vector<std::size_t>& depths;
        UnderWay(std::vector<std::size_t>& d, std::size_t depth) : depths(d) { depths.push_back(depth); }
        ~UnderWay() { depths.pop_back(); }
    } underWayHere(underWay, RunLoop::main().runDepth());
    // The counter moves on before the step acts, because a nested run inside perform() takes its
    // next step from it.
    const Step& step = (*steps)[next++];
    if (std::optional<std::string> why = perform(step)) {
        failed = "step " + std::to_string(next) + " (" + step.word + "): " + *why;
        // Putting the counter past the last step ends both the loop in run() and the stepping from
        // nested runs.
        next = steps->size();
    }
    settle();
}

std::optional<std::string> ScreenScript::perform(const Step& step) {
    RunLoop& loop = RunLoop::main();
    std::optional<std::string> why;
    switch (step.kind) {
    case Step::Kind::kPress:
    case Step::Kind::kHold:
        why = touch(step.target, step.kind == Step::Kind::kHold ? step.seconds : 0);
        if (!why)
            loop.advance(kPressGap);
        break;
    case Step::Kind::kWait:
        loop.advance(step.seconds);
        break;
    case Step::Kind::kTap:
        // Asked first only to tell the two failures apart: nothing to tap, or a question without
        // that button.
        if (ScreenPrompts::questionCount(host.window()) == 0)
            why = "no alert, sheet or modal screen to tap";
        else if (!ScreenPrompts::tapTopmost(step.index, host.window()))
            why = "the alert, sheet or modal screen on top has no button " + std::to_string(step.index);
        loop.runUntilIdle();
        break;
    case Step::Kind::kPick:
        if (!ScreenPrompts::pickRow(step.index, host.window()))
            why = "no row " + std::to_string(step.index) + " to pick";
        loop.runUntilIdle();
        if (!why)
            loop.advance(kPressGap);
        break;
    case Step::Kind::kType: {
        // %XX stands for a byte, so a word can carry spaces ("%20").
        std::string text;
        // "a%20b" becomes "a b". A percent sign without two hex digits after it, as in "100%", is
        // kept as it stands.
        for (std::size_t i = 0; i < step.target.size(); ++i) {
            const std::string& word = step.target;
            if (word[i] == '%' && i + 2 < word.size() && std::isxdigit(static_cast<unsigned char>(word[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(word[i + 2]))) {
                text += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                text += word[i];
            }
        }
        // An app's own form takes typing first; else an alert's text field.
        if (!ScreenPrompts::topmostField() && host.takesTyping())
            host.type(text);
        else if (!ScreenPrompts::typeText(text))
            why = "no text field to type into";
        loop.runUntilIdle();
        break;
    }
    case Step::Kind::kCallout:
        if (!ScreenPrompts::tapCallout(host.window()))
            why = "no callout on screen";
        loop.runUntilIdle();
        break;
    case Step::Kind::kHost: {
        const StepOutcome outcome = host.perform(step);
        // Whatever the host queued runs before the gap moves the clock; a failed step gets no gap.
        loop.runUntilIdle();
        if (outcome.isFailure())
            why = outcome.failure;
        else if (outcome.gap > 0)
            loop.advance(outcome.gap);
        break;
    }
    }
    return why;
}

// The place is looked up when the step runs, so the target must be on screen by then. The loop
// runs between down and up so that the app handles the press before the release, and a hold moves
// the clock with the finger still down.
std::optional<std::string> ScreenScript::touch(const std::string& target, double holdSeconds) {
    UIWindow* window = host.window();
    std::optional<CGPoint> point = host.pointFor(target);
    if (!window || !point)
        return "no " + target + " on screen";
    RunLoop& loop = RunLoop::main();
    TouchScreen screen(window);
    Ref<UITouch> finger = screen.touchDown(*point);
    loop.runUntilIdle();
    if (holdSeconds > 0)
        loop.advance(holdSeconds);
    screen.touchUp(finger.get());
    loop.runUntilIdle();
    return std::nullopt;
}
