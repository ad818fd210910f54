#include "PhoneScript.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ScreenPrompts.h"
#include "SearchViewParts.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "uikit/TouchScreen.h"

namespace {

const char* const kTabNames[] = {"favorites", "recents", "contacts", "keypad", "voicemail"};

bool isPressTarget(const std::string& word) {
    return (word.size() == 1 && TPPhonePad::indexOfCharacter(word[0]) >= 0) || word == "call" || word == "delete" ||
           word == "add" || word == "up" || word == "down";
}

// "del" is the delete button.
std::string pressTarget(const std::string& word) { return word == "del" ? "delete" : word; }

// The process's threads, the calling one included; 1 when they cannot be counted.

std::optional<double> number(const std::string& text) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && value >= 0)
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

CGPoint centerInWindow(const UIView* view, CGRect rect) {
    return view->convertPointToView(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), nullptr);
}

void tapTopmost(long index) {
    if (!ScreenPrompts::tapTopmost(index))
        NSLog("PhoneScript: no alert or sheet button %ld to tap", index);
}

// Taps the button of the first alert or sheet that comes on screen after
// now, looking every kAlertPoll seconds, kAlertLooks times: a question that
// blocks its caller runs the loop nested, and the look that finds it runs there.
constexpr double kAlertPoll = 0.05;
constexpr int kAlertLooks = 40;

void tapComingAlert(long index, std::size_t questionsBefore, int looksLeft) {
    if (ScreenPrompts::questionCount() > questionsBefore) {
        tapTopmost(index);
        return;
    }
    if (looksLeft <= 0) {
        NSLog("PhoneScript: no alert or sheet came to tap button %ld of", index);
        return;
    }
    RunLoop::main().scheduleTimer(kAlertPoll, 0, nullptr, [=] { tapComingAlert(index, questionsBefore, looksLeft - 1); });
}

}  // namespace

std::optional<std::vector<PhoneScript::Step>> PhoneScript::parse(const std::string& text, std::string* error) {
    std::vector<Step> steps;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        std::string head = word.substr(0, word.find(':'));
        std::string arg = word.find(':') == std::string::npos ? "" : word.substr(word.find(':') + 1);
        using Kind = Step::Kind;
        if (arg.empty() && isPressTarget(pressTarget(word))) {
            steps.push_back({Kind::kPress, pressTarget(word)});
        } else if (head == "hold" && isPressTarget(pressTarget(arg))) {
            steps.push_back({Kind::kHold, pressTarget(arg), kHoldTime});
        } else if (head == "wait" && number(arg)) {
            steps.push_back({Kind::kWait, "", *number(arg)});
        } else if (head == "tab" && std::find(std::begin(kTabNames), std::end(kTabNames), arg) != std::end(kTabNames)) {
            steps.push_back({Kind::kTab, arg});
        } else if ((head == "alert" || head == "tap") && number(arg)) {
            steps.push_back({Kind::kAlert, "", 0, static_cast<long>(*number(arg))});
        } else if (word == "home" || word == "resume" || word == "memory") {
            steps.push_back({word == "home" ? Kind::kHome : word == "resume" ? Kind::kResume : Kind::kMemory, word});
        } else {
            if (error)
                *error = "unknown step \"" + word + "\"";
            return std::nullopt;
        }
    }
    return steps;
}

void PhoneScript::settle() {
    constexpr auto kLongestWait = std::chrono::seconds(5);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    RunLoop& loop = RunLoop::main();
    for (;;) {
        // A worker that hands its result over waits for the loop to take it.
        loop.runUntilIdle();
        if (loop.liveThreadCount() == 0)
            break;
        if (std::chrono::steady_clock::now() > giveUp) {
            NSLog("PhoneScript: worker threads still running after %lld s; going on",
                  static_cast<long long>(kLongestWait.count()));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loop.runUntilIdle();
}

void PhoneScript::run(const std::vector<Step>& steps) {
    settle();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A step that asks a question waits in a nested run of the loop
        // until it is answered; the answer is armed before the step so that
        // the nested run gives it.
        if (steps[i].kind != Step::Kind::kAlert && i + 1 < steps.size() && steps[i + 1].kind == Step::Kind::kAlert) {
            tapComingAlert(steps[i + 1].index, ScreenPrompts::questionCount(), kAlertLooks);
            perform(steps[i]);
            RunLoop::main().runUntilIdle();
            settle();
            ++i;
            continue;
        }
        perform(steps[i]);
        settle();
    }
    RunLoop::main().runUntilIdle();
}

void PhoneScript::perform(const Step& step) {
    RunLoop& loop = RunLoop::main();
    switch (step.kind) {
    case Step::Kind::kPress:
        touch(step.target, 0);
        loop.advance(kPressGap);
        break;
    case Step::Kind::kHold:
        touch(step.target, step.seconds);
        loop.advance(kPressGap);
        break;
    case Step::Kind::kWait:
        loop.advance(step.seconds);
        break;
    case Step::Kind::kTab:
        tapTab(step.target);
        loop.advance(kPressGap);
        break;
    case Step::Kind::kAlert:
        tapTopmost(step.index);
        loop.runUntilIdle();
        break;
    case Step::Kind::kHome:
        app->applicationSuspend();
        loop.runUntilIdle();
        break;
    case Step::Kind::kResume:
        app->applicationResume();
        loop.runUntilIdle();
        break;
    case Step::Kind::kMemory:
        app->applicationDidReceiveMemoryWarning();
        loop.runUntilIdle();
        break;
    }
}

std::optional<CGPoint> PhoneScript::pointFor(const std::string& target) const {
    DialerController* dialer = app->dialerController();
    if (!dialer)
        return std::nullopt;
    if (target.size() == 1) {
        DialerPhonePad* pad = dialer->phonePad();
        int key = TPPhonePad::indexOfCharacter(target[0]);
        if (!pad || key < 0)
            return std::nullopt;
        return centerInWindow(pad, pad->keyRect(key));
    }
    if (target == "up" || target == "down") {
        SearchViewParts parts = SearchViewParts::find(app->window(), dialer);
        UIButton* arrow = target == "up" ? parts.upButton.get() : parts.downButton.get();
        if (!SearchViewParts::isOnShow(arrow))
            return std::nullopt;
        return centerInWindow(arrow, arrow->bounds());
    }
    UIButton* button = target == "call" ? dialer->callButton() : target == "delete" ? dialer->deleteButton()
                                                                                     : dialer->addButton();
    if (!button)
        return std::nullopt;
    return centerInWindow(button, button->bounds());
}

void PhoneScript::touch(const std::string& target, double holdSeconds) {
    UIWindow* window = app->window();
    std::optional<CGPoint> point = pointFor(target);
    if (!window || !point) {
        NSLog("PhoneScript: no %s on screen", target.c_str());
        return;
    }
    RunLoop& loop = RunLoop::main();
    TouchScreen screen(window);
    Ref<UITouch> finger = screen.touchDown(*point);
    loop.runUntilIdle();
    if (holdSeconds > 0)
        loop.advance(holdSeconds);
    screen.touchUp(finger.get());
    loop.runUntilIdle();
}

void PhoneScript::tapTab(const std::string& name) {
    UITabBarController* tabs = app->tabBarController();
    auto it = std::find(std::begin(kTabNames), std::end(kTabNames), name);
    std::size_t index = static_cast<std::size_t>(it - std::begin(kTabNames));
    UIView* bar = tabs ? tabs->tabBar() : nullptr;
    if (!bar || index >= bar->subviews().size() || !app->window()) {
        NSLog("PhoneScript: no tab %s", name.c_str());
        return;
    }
    UIView* item = bar->subviews()[index].get();
    TouchScreen(app->window()).tap(centerInWindow(item, item->bounds()));
    RunLoop::main().runUntilIdle();
}
