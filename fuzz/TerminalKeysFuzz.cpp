// The terminal's key reader: any bytes, arriving in reads of any length,
// give keys that each host maps to a step or to nothing; every key comes
// from a byte of its own. Names padded for the screen are never cut. Any
// bytes made harmless for the screen are UTF-8 without a control character
// but the line break, as long as ICU reads the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include <unicode/unistr.h>
#include <unicode/utf8.h>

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
        const std::string shown = TerminalFrontEnd::harmless(read);
        if (icu::UnicodeString::fromUTF8(shown).length() != icu::UnicodeString::fromUTF8(read).length())
            Fuzz::fail("a harmless text is not as long as the text");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(shown.data());
        for (std::size_t i = 0; i < shown.size();) {
            UChar32 c = 0;
            U8_NEXT(bytes, i, shown.size(), c);
            if (c < 0 || (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
                Fuzz::fail("a harmless text holds a control character or no UTF-8");
        }
    }
    return 0;
}
