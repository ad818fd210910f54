#include "PhoneScript.h"

#include <sstream>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIAlertView.h"

namespace {

const char* const kTabNames[] = {"favorites", "recents", "contacts", "keypad", "voicemail"};

bool isPressTarget(const std::string& word) {
    return (word.size() == 1 && TPPhonePad::indexOfCharacter(word[0]) >= 0) || word == "call" || word == "delete" ||
           word == "add";
}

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

void tapNewestAlert(long index) {
    std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
    if (alerts.empty() || !alerts.back()->tapButton(index))
        NSLog("PhoneScript: no alert button %ld to tap", index);
}

// Taps the button of the first alert that comes on screen after now, looking
// every kAlertPoll seconds, kAlertLooks times: an alert that
// blocks its caller runs the loop nested, and the look that finds it runs there.
constexpr double kAlertPoll = 0.05;
constexpr int kAlertLooks = 40;

void tapComingAlert(long index, std::size_t alertsBefore, int looksLeft) {
    if (UIAlertView::visibleAlerts().size() > alertsBefore) {
        tapNewestAlert(index);
        return;
    }
    if (looksLeft <= 0) {
        NSLog("PhoneScript: no alert came to tap button %ld of", index);
        return;
    }
    RunLoop::main().scheduleTimer(kAlertPoll, 0, nullptr, [=] { tapComingAlert(index, alertsBefore, looksLeft - 1); });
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
        if (arg.empty() && isPressTarget(word)) {
            steps.push_back({Kind::kPress, word});
        } else if (head == "hold" && isPressTarget(arg)) {
            steps.push_back({Kind::kHold, arg, kHoldTime});
        } else if (head == "wait" && number(arg)) {
            steps.push_back({Kind::kWait, "", *number(arg)});
        } else if (head == "tab" && std::find(std::begin(kTabNames), std::end(kTabNames), arg) != std::end(kTabNames)) {
            steps.push_back({Kind::kTab, arg});
        } else if (head == "alert" && number(arg)) {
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

void PhoneScript::run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A step that asks a question waits in a nested run of the loop
        // until it is answered; the answer is armed before the step so that
        // the nested run gives it.
        if (steps[i].kind != Step::Kind::kAlert && i + 1 < steps.size() && steps[i + 1].kind == Step::Kind::kAlert) {
            tapComingAlert(steps[i + 1].index, UIAlertView::visibleAlerts().size(), kAlertLooks);
            perform(steps[i]);
            RunLoop::main().runUntilIdle();
            ++i;
            continue;
        }
        perform(steps[i]);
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
        tapNewestAlert(step.index);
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
