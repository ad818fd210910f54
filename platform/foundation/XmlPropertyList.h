#pragma once
// Reads the XML property-list format, in time linear in its size.
//
// The document is read as XML (pugixml), then as a property list by the
// rules libplist's reader kept: an optional <plist> around one value, or the
// value alone; dictionaries of <key> and value in turn, the last of equal
// keys winning; a <key> outside a dictionary is a string; <integer> as C's
// strtoull reads it after an optional sign (so 0x hex and 0 octal), <real>
// as strtod, <date> as "%Y-%m-%dT%H:%M:%SZ" read by strptime, <data> in
// libplist's lenient base64; what <true/> and <false/> hold is not read.
// Text keeps every character as it stands ("\r" and control characters
// too); references are the five named entities and character references
// (&#...; and &#x...;) of a character other than NUL or a surrogate, in
// every text; CDATA sections are text.
//
// Where libplist's answer was an accident, the sound one: refused are a NUL
// byte, any other "&", a document that is not well-formed XML, a key
// without its value (after a key, at a dictionary's end), anything but
// comments and processing instructions beside the top value, a <plist>
// below the top; read are a byte-order mark, a processing instruction
// inside text, <key/> (the empty key) and character references with leading
// zeros. An integer below the signed range is the smallest signed integer
// (libplist wrapped it around), an empty date the reference date (as
// <date/>), and a date is kept whole beyond 32 bits of seconds.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/PropertyList.h"

namespace XmlPropertyList {

// The document's value; nullopt when it is no property list, and also, with
// overBudget set, when it holds more than maxValues values (keys included)
// or nests arrays and dictionaries deeper than maxDepth. Reads without
// recursion.
std::optional<PlistValue> parse(const std::string& text, uint64_t maxValues, int maxDepth, bool& overBudget);

}  // namespace XmlPropertyList
