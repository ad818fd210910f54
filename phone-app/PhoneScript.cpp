#include "PhoneScript.h"

#include <algorithm>

#include "PhoneScreen.h"
#include "SearchViewParts.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "frontend/OnScreen.h"
#include "uikit/TouchScreen.h"

namespace {

const char* const kTabNames[] = {"favorites", "recents", "contacts", "keypad", "voicemail"};

bool isTabName(const std::string& name) {
    return std::find(std::begin(kTabNames), std::end(kTabNames), name) != std::end(kTabNames);
}

}  // namespace

std::string PhoneScript::tabName(std::size_t index) {
    return index < std::size(kTabNames) ? kTabNames[index] : "";
}

std::optional<std::vector<PhoneScript::Step>> PhoneScript::parse(const std::string& text, std::string* error) {
    return ScreenScript::parse(text, PhoneScript(), error);
}

bool PhoneScript::isReady() const {
    DialerController* dialer = app ? app->dialerController() : nullptr;
    return dialer && dialer->isAppeared();
}

std::string PhoneScript::pressTarget(const std::string& word) const {
    // "del" is the delete button.
    std::string target = word == "del" ? "delete" : word;
    if ((target.size() == 1 && TPPhonePad::indexOfCharacter(target[0]) >= 0) || target == "call" ||
        target == "delete" || target == "add" || target == "up" || target == "down")
        return target;
    return "";
}

bool PhoneScript::isHostWord(const std::string& word) const {
    return word == "home" || word == "resume" || word == "memory" ||
           (word.rfind("tab:", 0) == 0 && isTabName(word.substr(4)));
}

double PhoneScript::perform(const Step& step) {
    if (!app)
        return 0;
    if (step.target.rfind("tab:", 0) == 0) {
        tapTab(step.target.substr(4));
        return ScreenScript::kPressGap;
    }
    if (step.target == "home")
        app->applicationSuspend();
    else if (step.target == "resume")
        app->applicationResume();
    else if (step.target == "memory")
        app->applicationDidReceiveMemoryWarning();
    return 0;
}

std::string PhoneScript::scriptWords() const {
    return "0-9 * # call del add up down   tab:NAME home resume memory";
}

std::string PhoneScript::scriptWordsMore() const {
    return "  0-9 * #    press a key of the keypad; call, del (delete), add: the dialer's buttons\n"
           "  up, down   the keypad search's arrow buttons\n"
           "  tab:NAME   tap a tab: favorites, recents, contacts, keypad, voicemail\n"
           "  home, resume, memory   to the background, back, a memory warning";
}

std::optional<ScreenScript::Step> PhoneScript::stepForKey(const TerminalKey& key) const {
    using Kind = TerminalKey::Kind;
    const auto press = [&key](std::string target) {
        return Step{key.held ? Step::Kind::kHold : Step::Kind::kPress, std::move(target), key.held ? ScreenScript::kHoldTime : 0};
    };
    switch (key.kind) {
    case Kind::kCharacter:
        if (TPPhonePad::indexOfCharacter(key.character) >= 0)
            return press(std::string(1, key.character));
        // The tabs, by the first letter of their names.
        for (const char* tab : kTabNames)
            if (key.character == tab[0])
                return Step{Step::Kind::kHost, std::string("tab:") + tab};
        return std::nullopt;
    case Kind::kEnter: return press("call");
    case Kind::kBackspace: return press("delete");
    case Kind::kUp: return press("up");
    case Kind::kDown: return press("down");
    default: return std::nullopt;
    }
}

std::string PhoneScript::keysHelp() const {
    return "0-9 * # press | Enter call | Backspace delete | arrows up/down | f r c k v tabs";
}

std::unique_ptr<ScreenSnapshot> PhoneScript::capture(long first, long limit) const {
    if (!app)
        return std::make_unique<PhoneScreen>();
    return std::make_unique<PhoneScreen>(PhoneScreen::capture(*app, first, limit));
}

std::optional<CGPoint> PhoneScript::pointFor(const std::string& target) const {
    DialerController* dialer = app ? app->dialerController() : nullptr;
    if (!dialer)
        return std::nullopt;
    if (target.size() == 1) {
        DialerPhonePad* pad = dialer->phonePad();
        int key = TPPhonePad::indexOfCharacter(target[0]);
        if (!pad || key < 0)
            return std::nullopt;
        return OnScreen::centerInWindow(pad, pad->keyRect(key));
    }
    if (target == "up" || target == "down") {
        SearchViewParts parts = SearchViewParts::find(app->window(), dialer);
        UIButton* arrow = target == "up" ? parts.upButton.get() : parts.downButton.get();
        if (!OnScreen::isOnShow(arrow))
            return std::nullopt;
        return OnScreen::centerInWindow(arrow);
    }
    UIButton* button = target == "call" ? dialer->callButton() : target == "delete" ? dialer->deleteButton()
                                                                                     : dialer->addButton();
    if (!button)
        return std::nullopt;
    return OnScreen::centerInWindow(button);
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
    TouchScreen(app->window()).tap(OnScreen::centerInWindow(item));
    RunLoop::main().runUntilIdle();
}
