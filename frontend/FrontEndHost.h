#pragma once
// What a host program (the Phone app, the settings app) adds to the shared
// front end: the keys and buttons a person presses, its own script words,
// what its terminal keys stand for, and its part of the screen. Everything
// else (questions on screen, opened URLs, the generic words, the terminal,
// JSON and PNG) the front end does alike for every host.

#include <memory>
#include <optional>
#include <string>

#include "frontend/ScreenSnapshot.h"
#include "frontend/TerminalKey.h"
#include "uikit/CGGeometry.h"

class UIWindow;

struct ScriptStep {
    enum class Kind { kPress, kHold, kWait, kTap, kPick, kType, kCallout, kHost };
    Kind kind = Kind::kPress;
    // kPress, kHold: the press target; kType: the text; kHost: the word as written.
    std::string target{};
    double seconds = 0;
    long index = 0;
    // The word as the script wrote it (empty for a terminal key's step).
    std::string word{};
};

// What a host's word did: the seconds a script lets pass after it, or, when
// it found nothing to act on (no such row, no grid on screen), why.
struct StepOutcome {
    double gap = 0;
    std::string failure;

    static StepOutcome done(double gap = 0) { return {gap, ""}; }
    static StepOutcome failed(std::string why) { return {0, std::move(why)}; }
    bool isFailure() const { return !failure.empty(); }
};

class FrontEndHost {
public:
    virtual ~FrontEndHost() = default;

    // The app's name, on the terminal's title line.
    virtual std::string title() const = 0;
    // What is touched, read and drawn; null while the app has none.
    virtual UIWindow* window() const = 0;
    // Whether the app's first screen is up, so that keys may reach it.
    virtual bool isReady() const { return window() != nullptr; }

    // The press target a word names (its own name, or the one an alias
    // stands for); empty when the word names none.
    virtual std::string pressTarget(const std::string& word) const = 0;
    // Where the target is, in window coordinates; nullopt when it is not on show now.
    virtual std::optional<CGPoint> pointFor(const std::string& target) const = 0;

    // The host's own script words: true when the word is one (a kHost step
    // carrying it is run by perform).
    virtual bool isHostWord(const std::string& word) const { return false; }
    // Runs a kHost step.
    [[nodiscard]] virtual StepOutcome perform(const ScriptStep& step) { return StepOutcome::done(); }
    // The host's script words for the usage: "0-9 * # call ... tab:NAME";
    // and lines that say more of them (the tab names).
    virtual std::string scriptWords() const = 0;
    virtual std::string scriptWordsMore() const { return ""; }

    // What a terminal key does: a press or hold of a target (kPress, kHold)
    // or one of the host's words (kHost); nullopt for none.
    virtual std::optional<ScriptStep> stepForKey(const TerminalKey& key) const = 0;
    // Typing: while a text field or view of the app edits, the terminal's
    // bytes are text for it. The host takes the text and the editing keys
    // ('\t' the next field, '\x7f' delete), and names what Enter and
    // Escape press (nullopt: nothing).
    virtual bool takesTyping() const { return false; }
    virtual void type(const std::string& text) {}
    virtual void typingKey(char key) {}
    virtual std::optional<std::string> pressTargetWhileTyping(bool enter) const { return std::nullopt; }

    // The host's keys for the terminal's help line.
    virtual std::string keysHelp() const = 0;

    // The screen now, the host's part and the shared part; of a long list,
    // `limit` rows from row `first` are read.
    virtual std::unique_ptr<ScreenSnapshot> capture(long first, long limit) const = 0;
};
