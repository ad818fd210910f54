#pragma once
// Scripted use of the Phone app, a person's presses in words:
//   "0".."9", "*", "#"   press and release a keypad key
//   call, delete, add     press and release the dialer's buttons
//   hold:K                hold key or button K for 1 second
//   wait:S                let S seconds pass
//   tab:NAME              tap a tab: favorites, recents, contacts, keypad, voicemail
//   alert:N               tap button N of the alert the step before it shows
//                         (or of the newest alert on screen)
//   home, resume          send the app to the background and bring it back
//   memory                a memory warning
// Presses are touches on the app's window; after each press or tap the run
// loop's clock advances 0.3 seconds. Run it on the manual clock.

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

private:
    // The point in window coordinates of a key or button; nullopt when the
    // dialer has no such thing now.
    std::optional<CGPoint> pointFor(const std::string& target) const;
    void touch(const std::string& target, double holdSeconds);
    void tapTab(const std::string& name);

    Ref<PhoneApplication> app;
};
