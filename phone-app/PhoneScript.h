#pragma once
// The Phone app's part of the front end (FrontEndHost.h): its keys, buttons,
// words and screen. Press targets, as script words:
//   "0".."9", "*", "#"   the keypad's keys
//   call, delete (del), add  the dialer's buttons
//   up, down              the keypad search's arrow buttons (the two buttons
//                         the plug-in adds to the dialer)
// and its own words:
//   tab:NAME              tap a tab: favorites, recents, contacts, keypad, voicemail
//   home, resume          send the app to the background and bring it back
//   memory                a memory warning
//   rotate:WAY            turn the phone: portrait, landscape (left),
//                         landscaperight, faceup
//   call:start, call:end  a call begins or ends (the telephony state)
//   tile:N, holdtile:N    tap or hold (2 s) tile N (0-11) of the photo grid
//                         on screen; lock, clear: its lock button and the
//                         Favorites tab's clear button
// In the terminal: 0-9 * # the keys, Enter call (held: Alt+Enter, or h then
// Enter), Backspace delete, the
// arrow keys up and down, f r c k v the tabs by their first letter, o turns
// the phone (portrait, landscape, face up), g starts or ends a call; with
// the photo grid on screen 0-9 * # tap tiles 0-11 (h first holds), l its
// lock and e its clear button.

#include <optional>
#include <string>
#include <vector>

#include "PhoneApplication.h"
#include "frontend/FrontEndHost.h"
#include "frontend/ScreenScript.h"

class PhoneScript : public FrontEndHost {
public:
    using Step = ScreenScript::Step;

    // The steps of a script; nullopt with the error text for a word it does not know.
    static std::optional<std::vector<Step>> parse(const std::string& text, std::string* error);

    // Without an app: for reading words only.
    PhoneScript() = default;
    // The photo grid shown over the app is one of its screens, not a question.
    explicit PhoneScript(PhoneApplication& app);

    // A tab's name in script words; empty past the last tab.
    static std::string tabName(std::size_t index);

    // Runs the steps on the app (ScreenScript.h).
    // Why a step ended the script early (ScreenScript::failure); nullopt when none did.
    std::optional<std::string> run(const std::vector<Step>& steps) {
        ScreenScript script(*this);
        script.run(steps);
        return script.failure();
    }

    std::string title() const override { return "Phone"; }
    UIWindow* window() const override { return app ? app->window() : nullptr; }
    // The dialer is on screen.
    bool isReady() const override;
    std::string pressTarget(const std::string& word) const override;
    // The point in window coordinates of a key or button; nullopt when the
    // dialer has no such thing on show now.
    std::optional<CGPoint> pointFor(const std::string& target) const override;
    bool isHostWord(const std::string& word) const override;
    StepOutcome perform(const Step& step) override;
    std::string scriptWords() const override;
    std::string scriptWordsMore() const override;
    std::optional<Step> stepForKey(const TerminalKey& key) const override;
    // Typing goes to the field or text view that edits; Tab moves to the
    // next one of the open form, Enter presses its Send and Escape its Cancel.
    bool takesTyping() const override;
    void type(const std::string& text) override;
    void typingKey(char key) override;
    std::optional<std::string> pressTargetWhileTyping(bool enter) const override;
    std::string keysHelp() const override;
    std::unique_ptr<ScreenSnapshot> capture(long first, long limit) const override;

private:
    // False when there is no such tab to tap.
    bool tapTab(const std::string& name);
    // The photo grid's words; nullopt for a word that is not one.
    std::optional<StepOutcome> performGridWord(const std::string& word);

    Ref<PhoneApplication> app;
};
