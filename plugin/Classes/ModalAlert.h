#pragma once
// A question with two buttons that does not return until one is tapped: the
// main run loop runs nested under the call meanwhile, so timers, queued
// messages and touches go on. Main thread only.

#include <cstdint>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class ModalAlert : public Object {
    OBJECT_CLASS(ModalAlert, Object)
public:
    // What queryWith answers when its run ended without a tap.
    static constexpr std::uint32_t kNoAnswer = UINT32_MAX;

    // The tapped button's index: 0 for button1 (the alert's cancel button),
    // 1 for button2; kNoAnswer when the nested run ended without a tap or
    // the call came off the main thread.
    static std::uint32_t queryWith(const std::string& question, const std::string& button1, const std::string& button2);
    // YES only when the yes button was tapped; a question left without a tap
    // answers NO.
    static bool ask(const std::string& question, const std::string& yesString, const std::string& noString);
    // With the main bundle's texts for "Yes" and "No" ...
    static bool ask(const std::string& question);
    // ... and for "OK" and "Cancel".
    static bool confirm(const std::string& question);
};
