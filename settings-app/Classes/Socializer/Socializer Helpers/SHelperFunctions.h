#pragma once
// The value functions every JSON lookup of the social library goes through.
//
// An element is a parsed JSON value (member order kept) or nothing (null
// pointer). Looking a key up in anything but an object yields nothing, and a
// JSON null counts as nothing, so a value of the wrong kind fills no field.
// The text form of a value: a string as it is, an integer in full decimal
// (19-digit ids stay whole), other numbers as JSON writes them, true and
// false as "1" and "0", objects and arrays as their JSON text.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

using SJSON = nlohmann::ordered_json;

std::string aStr(const std::optional<std::string>& text);
std::string aInt(int32_t value);
// The text parsed with a date pattern (en_US names, numeric zone offsets):
// seconds since 1970, or nothing when the text does not match.
std::optional<double> aDateTimeFromString(const std::optional<std::string>& text, const std::string& pattern);
// A URL only for a text that, after leading spaces, begins with "http://" or
// "https://".
std::optional<std::string> aURL(const std::optional<std::string>& text);

std::optional<std::string> aStrValue(const SJSON* element, const std::string& key);
int32_t aIntValue(const SJSON* element, const std::string& key);
bool aBoolValue(const SJSON* element, const std::string& key);
const SJSON* aVariantValue(const SJSON* element, const std::string& key);

// The text form of a value; nothing for null.
std::optional<std::string> textForm(const SJSON& value);
// A text read as a 32-bit integer (leading blanks, sign, digits; clamped).
int32_t intValueOfText(const std::string& text);
// A text read as a flag (Y, y, T, t or a digit 1-9 after blanks, sign, zeros).
bool boolValueOfText(const std::string& text);
// "object of 3 members", "array of 20 items", "text of 5 bytes": what a log
// line may say about an answer without repeating it.
std::string describeKindAndSize(const SJSON& value);
