#pragma once
// Scripted use of the Phone app, a person's presses in words:
//   "0".."9", "*", "#"   press and release a keypad key
//   call, delete (del), add  press and release the dialer's buttons
//   up, down              press and release the keypad search's arrow buttons
//                         (the two buttons the plug-in adds to the dialer)
//   hold:K                hold key or button K for 1 second
//   wait:S                let S seconds pass
//   tab:NAME              tap a tab: favorites, recents, contacts, keypad, voicemail
//   tap:N (alert:N)       tap button N of the top-most alert or action sheet
//                         that the step before it shows (or that is on screen)
//   home, resume          send the app to the background and bring it back
//   memory                a memory warning
// Presses are touches on the app's window; after each press or tap the run
// loop's clock advances 0.3 seconds. Run it on the manual clock. Before the
// first step and after each one, the worker threads the app started (the
// contact index, look-ups) are let finish and hand over their results, so a
// script sees the same screen on every run.

#include <optional>
#include <string>
#include <vector>

#include "PhoneApplication.h"

class PhoneScript {
public:
    static constexpr double kPressGap = 0.3;
    static constexpr double kHoldTime = 1.0;

    struct Step {
        enum class Kind { kPress, kHold, kWait, kTab, kAlert, kHome, kResume, kMemory };
        Kind kind;
        std::string target;  // key, button or tab name
        double seconds = 0;
        long index = 0;
    };

    // The steps of a script; nullopt with the error text for a word it does not know.
    static std::optional<std::vector<Step>> parse(const std::string& text, std::string* error);

    explicit PhoneScript(PhoneApplication& app) : app(&app) {}

    void run(const std::vector<Step>& steps);
    void perform(const Step& step);

    // Runs the loop, without moving its clock, until no worker thread is
    // left (or a few seconds of real time have passed).
    static void settle();

    // The point in window coordinates of a key or button (a press target
    // above); nullopt when the dialer has no such thing on show now.
    std::optional<CGPoint> pointFor(const std::string& target) const;

private:
    void touch(const std::string& target, double holdSeconds);
    void tapTab(const std::string& name);

    Ref<PhoneApplication> app;
};
