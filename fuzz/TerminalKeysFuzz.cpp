// The terminal's key reader: any bytes, arriving in reads of any length,
// give keys that each host maps to a step or to nothing; every key comes
// from a byte of its own. Names padded for the screen are never cut.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PhoneScript.h"
#include "SettingsScript.h"
#include "frontend/TerminalFrontEnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const TerminalFrontEnd::Mode mode =
        flags & 1 ? TerminalFrontEnd::Mode::kTyping : TerminalFrontEnd::Mode::kKeys;
    static const PhoneScript phone;
    static const SettingsScript settings;

    bool holdNext = false;
    while (!input.empty()) {
        // Each piece is one read of the terminal.
        const std::string read = input.piece();
        const std::vector<TerminalKey> keys = TerminalFrontEnd::decode(read, holdNext, mode);
        if (keys.size() > read.size())
            Fuzz::fail("more keys than bytes");
        for (const TerminalKey& key : keys) {
            (void)phone.stepForKey(key);
            (void)settings.stepForKey(key);
        }
        const std::string padded = TerminalFrontEnd::pad(read, flags >> 1);
        if (padded.compare(0, read.size(), read) != 0)
            Fuzz::fail("a padded text is not the text it pads");
    }
    return 0;
}
