// The Phone app's script words: any text is a list of steps or an error,
// and each step read is one the app can run: a target it presses, a wait
// within an hour, a button or row number that is not negative.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PhoneScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto steps = PhoneScript::parse(text, &error);
    if (!steps) {
        if (error.empty())
            Fuzz::fail("a script refused without a reason");
        return 0;
    }
    static const PhoneScript host;
    for (const PhoneScript::Step& step : *steps) {
        using Kind = PhoneScript::Step::Kind;
        switch (step.kind) {
        case Kind::kPress:
        case Kind::kHold:
            if (host.pressTarget(step.target) != step.target)
                Fuzz::fail("a press of a target the app does not have: " + step.target);
            break;
        case Kind::kWait:
            if (!(step.seconds >= 0 && step.seconds <= 3600))
                Fuzz::fail("a wait outside an hour");
            break;
        case Kind::kTap:
        case Kind::kPick:
            if (step.index < 0)
                Fuzz::fail("a negative button or row number");
            break;
        case Kind::kHost:
            if (!host.isHostWord(step.target))
                Fuzz::fail("a host step of a word the app does not know: " + step.target);
            break;
        case Kind::kType:
            break;
        }
    }
    return 0;
}
