// The string-table reader: any bytes give a table or nothing, and a table
// read from the text form (UTF-8 or UTF-16) holds only well-formed UTF-8,
// whatever escapes the file used.

#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/StringsFile.h"

namespace {

bool wellFormed(const std::string& s) {
    std::string again;
    icu::UnicodeString::fromUTF8(s).toUTF8String(again);
    return again == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto table = StringsFile::parse(bytes);
    if (!table)
        return 0;
    // Property lists keep what their own reader gives; only the text form is
    // decoded here. A '<' byte anywhere may be a property list in UTF-16.
    if (bytes.rfind("bplist", 0) == 0 || bytes.find('<') != std::string::npos)
        return 0;
    for (const auto& [key, value] : *table) {
        if (!wellFormed(key))
            Fuzz::fail("a key of the text form is not UTF-8");
        if (!wellFormed(value))
            Fuzz::fail("the value of \"" + key + "\" is not UTF-8");
    }
    return 0;
}
