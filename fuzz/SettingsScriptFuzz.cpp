// The settings app's script words: any text is a list of steps or an error;
// each step read is one the app can run, and the app's own words take
// their arguments (row places, moves, picks, tab names) apart safely even
// with nothing on screen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SettingsScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    static SettingsScript host;
    std::string error;
    auto steps = ScreenScript::parse(text, host, &error);
    if (!steps) {
        if (error.empty())
            Fuzz::fail("a script refused without a reason");
        return 0;
    }
    for (const SettingsScript::Step& step : *steps) {
        using Kind = SettingsScript::Step::Kind;
        if (step.kind == Kind::kWait && !(step.seconds >= 0 && step.seconds <= 3600))
            Fuzz::fail("a wait outside an hour");
        if ((step.kind == Kind::kTap || step.kind == Kind::kPick) && step.index < 0)
            Fuzz::fail("a negative button or row number");
        if (step.kind == Kind::kHost) {
            if (!host.isHostWord(step.target))
                Fuzz::fail("a host step of a word the app does not know: " + step.target);
            (void)host.perform(step);
        }
    }
    return 0;
}
