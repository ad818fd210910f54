#pragma once
// Percent-encoding of values that go into URLs.

#include <optional>
#include <string>

namespace URLEncoding {

// Every byte except letters, digits, "-._~" and the characters of `keep` is
// written as %XX, so a value cannot add parts ("?", "#", "&", ";", "/") to the
// URL it goes into.
std::string encodeComponent(const std::string& value, const std::string& keep = "");

// Every %XX turned back into its byte; nullopt when a "%" is not followed by
// two hexadecimal digits. "+" stays as it is.
std::optional<std::string> decodeComponent(const std::string& value);

}  // namespace URLEncoding
