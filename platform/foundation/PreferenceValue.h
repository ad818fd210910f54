#pragma once
// Reading rules for values of the preferences dictionary and keypad tables.
// A value of a type the reader does not take counts as absent.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/PropertyList.h"
#include "uikit/UIColor.h"

namespace PreferenceValue {

// Switches: a text is true when, after leading whitespace, an optional sign
// and leading zeros, it begins with Y, y, T, t or a digit 1-9; a number or
// boolean is true when not zero.
std::optional<bool> readBool(const PlistValue& value);

// Numbers: the leading decimal integer of a text (0 when none), or a number's
// integer value.
std::optional<int64_t> readInteger(const PlistValue& value);

// The most sub-pads either program reads or rewrites under "SubPad0",
// "SubPad1", ...: far above any real list of languages, low enough that a
// damaged "SubPadCount" cannot keep a reader or a save busy for ever.
constexpr int64_t kMaxSubPadCount = 64;

// Texts are taken as they stand.
std::optional<std::string> readString(const PlistValue& value);

// "RRGGBB" hexadecimal, opaque; "transparent" in any letter case is clear.
// Anything else is malformed.
Ref<UIColor> parseColor(const std::string& text);

}  // namespace PreferenceValue
