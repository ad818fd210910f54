/*
 * Turns loosely typed preference values and colour texts into typed results, answering nullopt or
 * a null colour for what it cannot read, which keeps an absent switch distinct from one that is
 * off.
 */
#include "foundation/PreferenceValue.h"

#include <algorithm>
#include <cctype>

namespace PreferenceValue {

namespace {
// Switches and numbers are read from scalars only; containers, dates and data
// count as absent.
bool isScalar(const PlistValue& value) {
    // Each optional is tested for presence, not value, so a stored false or 0 is still a scalar.
    return value.boolean() || value.integer() || value.real() || value.string();
}
}  // namespace

std::optional<bool> readBool(const PlistValue& value) {
    return isScalar(value) ? std::optional<bool>(value.boolValue()) : std::nullopt;
}

std::optional<int64_t> readInteger(const PlistValue& value) {
    return isScalar(value) ? std::optional<int64_t>(value.integerValue()) : std::nullopt;
}

std::optional<std::string> readString(const PlistValue& value) {
    if (const std::string* s = value.string())
        return *s;
    return std::nullopt;
}

Ref<UIColor> parseColor(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "transparent")
        return UIColor::clearColor();
    // Has to precede the channel reads, because std::stoi throws when it finds no hex digit.
    if (text.size() < 6 || !std::all_of(text.begin(), text.begin() + 6, [](unsigned char c) { return std::isxdigit(c); }))
        return nullptr;
    // Two hex digits scale to 0..1: "80" is 128, which gives about 0.502.
    auto channel = [&](size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0; };
    return UIColor::colorWithRed(channel(0), channel(2), channel(4), 1.0);
}

}  // namespace PreferenceValue
