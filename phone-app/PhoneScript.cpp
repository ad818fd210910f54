/*
 * Translates script words and terminal keys into touches and calls on the Phone app. stepForKey
 * turns a key into a step; pressTarget and isHostWord say which words exist, and pointFor finds
 * where in the window a button word is to be touched. Host words are carried out by perform, which
 * taps tabs, passes turns, calls and grid words to performGridWord and makes the application calls
 * itself. The app pointer may be null, as parsing needs no app; tapTab and performGridWord use it
 * unchecked and rely on perform having tested it.
 */
#include "PhoneScript.h"

#include "QuickFormOnScreen.h"

#include <algorithm>

#include "GridOnScreen.h"
#include "PhoneScreen.h"
#include "SBTelephonyManager.h"
#include "SearchViewParts.h"
#include "foundation/RunLoop.h"
#include "frontend/OnScreen.h"
#include "frontend/ScreenPrompts.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIDevice.h"
#include "uikit/UIWindow.h"

namespace {

// The order matters: a name's index is both the tab controller's selectedIndex, in tabName, and
// the item's place in the tab bar, in tapTab. The first letters must stay distinct, as stepForKey
// picks a tab by its letter.
const char* const kTabNames[] = {"favorites", "recents", "contacts", "keypad", "voicemail"};

bool isTabName(const std::string& name) {
    return std::find(std::begin(kTabNames), std::end(kTabNames), name) != std::end(kTabNames);
}

struct Turn {
    const char* name;
    UIDeviceOrientation orientation;
};
// Plain "landscape" is the left turn; the right one has a word of its own.
const Turn kTurns[] = {{"portrait", UIDeviceOrientationPortrait},
                       {"landscape", UIDeviceOrientationLandscapeLeft},
                       {"landscaperight", UIDeviceOrientationLandscapeRight},
                       {"faceup", UIDeviceOrientationFaceUp}};

std::optional<UIDeviceOrientation> turnNamed(const std::string& name) {
    for (const Turn& turn : kTurns)
        if (name == turn.name)
            return turn.orientation;
    return std::nullopt;
}

// A long press of the photo grid is longer than 1.5 seconds.
constexpr double kTileHoldTime = 2.0;
// Tiles run from 0 to 11, one for each key of the keypad.
constexpr long kTileCount = 12;

// The tile a word names ("tile:3", "holdtile:11"); nullopt for another word.
std::optional<long> tileIndex(const std::string& word, const std::string& head) {
    // The word must begin with the head, so "holdtile:3" is no match for "tile:".
    if (word.rfind(head, 0) != 0)
        return std::nullopt;
    const std::string number = word.substr(head.size());
    // Two digits at most, and digits only, so std::stol below can neither throw nor overflow.
    // "tile:7" and "tile:07" both give 7; "tile:", "tile:-1" and "tile:007" are refused here, and
    // "tile:12" by the range check after it.
    if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long index = std::stol(number);
    return index < kTileCount ? std::optional<long>(index) : std::nullopt;
}

// What a terminal key stands for on the grid: 0-9, * and # tiles 0 to 11.
std::optional<long> tileForCharacter(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == '*')
        return 10;
    if (c == '#')
        return 11;
    return std::nullopt;
}

}  // namespace

PhoneScript::PhoneScript(PhoneApplication& app) : app(&app) {
    ScreenPrompts::setScreenClasses({GridOnScreen::kGridClass});
}

// An index past the last tab gives an empty name, so a selectedIndex that stands for no tab does
// not read beyond the table.
std::string PhoneScript::tabName(std::size_t index) {
    return index < std::size(kTabNames) ? kTabNames[index] : "";
}

// Parses with a PhoneScript that has no app. pressTarget and isHostWord therefore must not touch
// app, and a script can be checked before an app runs.
std::optional<std::vector<PhoneScript::Step>> PhoneScript::parse(const std::string& text, std::string* error) {
    return ScreenScript::parse(text, PhoneScript(), error);
}

// Ready means that the dialer has appeared, not merely that it exists.
bool PhoneScript::isReady() const {
    DialerController* dialer = app ? app->dialerController() : nullptr;
    return dialer && dialer->isAppeared();
}

// Answers the button's own name for a word, or an empty string when the word names no button. A
// single character counts if it is on the keypad; the others must match one of the fixed names.
std::string PhoneScript::pressTarget(const std::string& word) const {
    // "del" is the delete button.
    std::string target = word == "del" ? "delete" : word;
    if ((target.size() == 1 && TPPhonePad::indexOfCharacter(target[0]) >= 0) || target == "call" ||
        target == "delete" || target == "add" || target == "up" || target == "down" || target == "send" ||
        target == "cancel")
        return target;
    return "";
}

// Accepts a word with an argument only if the argument is valid too: "tab:recents" passes and
// "tab:other" does not, so perform normally meets arguments it can carry out.
bool PhoneScript::isHostWord(const std::string& word) const {
    return word == "home" || word == "resume" || word == "memory" ||
           (word.rfind("tab:", 0) == 0 && isTabName(word.substr(4))) ||
           (word.rfind("rotate:", 0) == 0 && turnNamed(word.substr(7))) || word == "call:start" ||
           word == "call:end" || tileIndex(word, "tile:") || tileIndex(word, "holdtile:") || word == "lock" ||
           word == "clear";
}

// Tries the kinds of word in turn: a tab, then performGridWord, whose nullopt means the word is
// not one of its own, then the application calls. A word that fits none of them ends as done, so
// unknown words must be refused earlier, by isHostWord.
StepOutcome PhoneScript::perform(const Step& step) {
    if (!app)
        return StepOutcome::failed("no app");
    if (step.target.rfind("tab:", 0) == 0) {
        if (!tapTab(step.target.substr(4)))
            return StepOutcome::failed("no tab " + step.target.substr(4) + " on screen");
        return StepOutcome::done(ScreenScript::kPressGap);
    }
    if (std::optional<StepOutcome> grid = performGridWord(step.target))
        return grid->isFailure() ? *grid : StepOutcome::done(ScreenScript::kPressGap);
    if (step.target == "home")
        app->applicationSuspend();
    else if (step.target == "resume")
        app->applicationResume();
    else if (step.target == "memory")
        app->applicationDidReceiveMemoryWarning();
    return StepOutcome::done();
}

std::string PhoneScript::scriptWords() const {
    return "0-9 * # call del add up down send cancel   tab:NAME home resume memory rotate:WAY call:start call:end "
           "tile:N holdtile:N lock clear";
}

std::string PhoneScript::scriptWordsMore() const {
    return "  0-9 * #    press a key of the keypad; call, del (delete), add: the dialer's buttons\n"
           "  up, down   the keypad search's arrow buttons; send, cancel: the open quick form's buttons\n"
           "  tab:NAME   tap a tab: favorites, recents, contacts, keypad, voicemail\n"
           "  home, resume, memory   to the background, back, a memory warning\n"
           "  rotate:WAY turn the phone: portrait, landscape, landscaperight, faceup (the photo grid\n"
           "             comes over the app 0.2 s after a turn to landscape, outside a call)\n"
           "  call:start, call:end   a call begins or ends\n"
           "  tile:N, holdtile:N     tap or hold (2 s) tile N (0-11) of the photo grid on screen\n"
           "             (tab:favorites or rotate:landscape shows it); lock, clear: its lock\n"
           "             button and the Favorites tab's clear button";
}

// What a key means depends on the screen. With the photo grid up, digits, * and # are tiles and l
// and e its buttons; without it the same digits press the keypad. Keys with no meaning give
// nullopt.
std::optional<ScreenScript::Step> PhoneScript::stepForKey(const TerminalKey& key) const {
    using Kind = TerminalKey::Kind;
    // A key held down becomes a hold with its time, a short one a press with time 0; this goes for
    // Enter, Backspace and the arrows as well as for the digits.
    const auto press = [&key](std::string target) {
        return Step{key.held ? Step::Kind::kHold : Step::Kind::kPress, std::move(target), key.held ? ScreenScript::kHoldTime : 0};
    };
    const bool gridOnScreen = app && GridOnScreen::controller(*app);
    switch (key.kind) {
    case Kind::kCharacter:
        // Must come before the keypad check below, or a digit would press a key of the keypad
        // while the grid is showing. Other characters fall through, so o, g and the tab letters
        // still work on the grid.
        if (gridOnScreen) {
            if (std::optional<long> tile = tileForCharacter(key.character))
                return Step{Step::Kind::kHost, (key.held ? "holdtile:" : "tile:") + std::to_string(*tile)};
            if (key.character == 'l')
                return Step{Step::Kind::kHost, "lock"};
            if (key.character == 'e')
                return Step{Step::Kind::kHost, "clear"};
        }
        if (key.character == 'o') {
            // Round: portrait, landscape, face up.
            UIDeviceOrientation now = UIDevice::currentDevice()->orientation();
            // Either landscape leads to face up, and an orientation outside the three goes back to
            // portrait, so the round can be entered from anywhere.
            const char* next = now == UIDeviceOrientationPortrait                  ? "landscape"
                               : now == UIDeviceOrientationLandscapeLeft ||
                                         now == UIDeviceOrientationLandscapeRight ? "faceup"
                                                                                  : "portrait";
            return Step{Step::Kind::kHost, std::string("rotate:") + next};
        }
        // One key for both words: the present call state picks the one that changes it.
        if (key.character == 'g')
            return Step{Step::Kind::kHost,
                        SBTelephonyManager::sharedTelephonyManager()->activeCallExists() ? "call:end" : "call:start"};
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

bool PhoneScript::takesTyping() const { return app && QuickFormOnScreen::isTyping(); }

// A tab or a backspace in the text does what the key does in the terminal.
void PhoneScript::type(const std::string& text) {
    // Collects plain characters and sends them as one run. "ab", a tab and "c" become: type "ab",
    // move to the next field, type "c".
    std::string run;
    for (char c : text) {
        if (c != '\t' && c != '\x7f') {
            run += c;
            continue;
        }
        // What was collected has to go in before the key acts, or a tab would carry it into the
        // next field and a backspace would delete the wrong character.
        if (!run.empty())
            (void)QuickFormOnScreen::type(run);
        run.clear();
        typingKey(c);
    }
    if (!run.empty())
        (void)QuickFormOnScreen::type(run);
}

void PhoneScript::typingKey(char key) {
    if (key == '\x7f')
        (void)QuickFormOnScreen::deleteBackward();
    else if (key == '\t' && app)
        QuickFormOnScreen::focusNext(app->window());
}

// While a form is open, Enter means its Send button and the other key its Cancel button; nullopt
// leaves the key its usual meaning.
std::optional<std::string> PhoneScript::pressTargetWhileTyping(bool enter) const {
    if (!app || !QuickFormOnScreen::find(app->window()))
        return std::nullopt;
    return std::string(enter ? "send" : "cancel");
}

std::string PhoneScript::keysHelp() const {
    return "0-9 * # press | Alt+key or h key: hold 1 s | Enter call (held: hold call) | Backspace delete | "
           "arrows up/down | x callout | f r c k v tabs (f: the photo grid) | o turn the phone | g call on/off | "
           "on the grid: 0-9 * # tiles, l lock, e clear | in a form: type, Tab next field, Enter Send, "
           "Esc Cancel, Ctrl-P PNG, Ctrl-D quit";
}

// Without an app the answer is an empty screen, never null, so callers need no check.
std::unique_ptr<ScreenSnapshot> PhoneScript::capture(long first, long limit) const {
    if (!app)
        return std::make_unique<PhoneScreen>();
    return std::make_unique<PhoneScreen>(PhoneScreen::capture(*app, first, limit));
}

// Gives the centre of a button in window coordinates, or nullopt when it cannot be touched now.
// All targets need the dialer, even the form's buttons.
std::optional<CGPoint> PhoneScript::pointFor(const std::string& target) const {
    DialerController* dialer = app ? app->dialerController() : nullptr;
    if (!dialer)
        return std::nullopt;
    // The open quick form's (or the mail composer's) buttons.
    if (target == "send" || target == "cancel") {
        Ref<UIButton> button = QuickFormOnScreen::button(app->window(), target);
        if (!button)
            return std::nullopt;
        return OnScreen::centerInWindow(button.get());
    }
    // One character is a key of the pad. The keys are areas of one view, so the point comes from
    // the key's rectangle and not from a view of its own.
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
        // The arrows are asked whether they show, since they can exist in the search view without
        // being visible.
        if (!OnScreen::isOnShow(arrow))
            return std::nullopt;
        return OnScreen::centerInWindow(arrow);
    }
    // What is left is call, delete or add; a word that is neither of the first two gets the add
    // button, so targets should have come through pressTarget.
    UIButton* button = target == "call" ? dialer->callButton() : target == "delete" ? dialer->deleteButton()
                                                                                     : dialer->addButton();
    if (!button)
        return std::nullopt;
    return OnScreen::centerInWindow(button);
}

bool PhoneScript::tapTab(const std::string& name) {
    UITabBarController* tabs = app->tabBarController();
    auto it = std::find(std::begin(kTabNames), std::end(kTabNames), name);
    // An unknown name gives 5, one past the last tab; the bounds check then refuses it on a bar of
    // five items.
    std::size_t index = static_cast<std::size_t>(it - std::begin(kTabNames));
    UIView* bar = tabs ? tabs->tabBar() : nullptr;
    if (!bar || index >= bar->subviews().size() || !app->window())
        return false;
    UIView* item = bar->subviews()[index].get();
    TouchScreen(app->window()).tap(OnScreen::centerInWindow(item));
    // Lets the app finish what the tap started, so the next step finds the new tab in place.
    RunLoop::main().runUntilIdle();
    return true;
}

// Returns nullopt only for a word that is not handled here, which perform takes as leave to go on;
// a known word that cannot be carried out gives a failure.
std::optional<StepOutcome> PhoneScript::performGridWord(const std::string& word) {
    if (word.rfind("rotate:", 0) == 0) {
        if (std::optional<UIDeviceOrientation> turn = turnNamed(word.substr(7)))
            UIDevice::currentDevice()->setOrientation(*turn);
        return StepOutcome::done();
    }
    if (word == "call:start" || word == "call:end") {
        SBTelephonyManager::sharedTelephonyManager()->setActiveCallExists(word == "call:start");
        return StepOutcome::done();
    }
    if (word == "lock") {
        Ref<UIButton> button = GridOnScreen::lockButton(*app);
        if (!button || !app->window())
            return StepOutcome::failed("no photo grid with a lock button on screen");
        TouchScreen(app->window()).tap(OnScreen::centerInWindow(button.get()));
        return StepOutcome::done();
    }
    if (word == "clear") {
        UIBarButtonItem* button = GridOnScreen::clearButton(*app);
        // The bar button's action is sent directly, without a touch, and a button that sends
        // nothing counts as a failure.
        if (!button || !button->sendAction())
            return StepOutcome::failed("no clear button on screen");
        return StepOutcome::done();
    }
    // At most one of the two is set, as a word cannot begin with both heads; the lines below use
    // whichever it is.
    std::optional<long> tap = tileIndex(word, "tile:");
    std::optional<long> hold = tileIndex(word, "holdtile:");
    if (!tap && !hold)
        return std::nullopt;
    std::optional<CGPoint> point = GridOnScreen::tilePoint(*app, tap ? *tap : *hold);
    if (!point || !app->window())
        return StepOutcome::failed("no photo grid with tile " + std::to_string(tap ? *tap : *hold) + " on screen");
    RunLoop& loop = RunLoop::main();
    TouchScreen screen(app->window());
    Ref<UITouch> finger = screen.touchDown(*point);
    // The touch must reach the grid before time passes or the finger lifts, so that a hold is
    // timed from here.
    loop.runUntilIdle();
    // With a real clock, waiting here would block the app, so a timer lifts the finger after 2
    // seconds and the step is done at once. The timer holds the window weakly, and does nothing if
    // it has gone by then, but keeps the touch itself alive.
    if (hold && !loop.usesManualClock()) {
        // In the terminal the finger lifts while the app runs on.
        WeakRef<UIWindow> window(app->window());
        loop.scheduleTimer(kTileHoldTime, 0, nullptr, [window, finger] {
            if (UIWindow* shown = window.get())
                TouchScreen(shown).touchUp(finger.get());
        });
        return StepOutcome::done();
    }
    // With a manual clock, time moves only when told to: 2.0 seconds go by with the finger down,
    // past the grid's 1.5. A plain tap skips this and lifts at once.
    if (hold)
        loop.advance(kTileHoldTime);
    screen.touchUp(finger.get());
    return StepOutcome::done();
}
