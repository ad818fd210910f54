#pragma once
// Percent-encoding of values that go into URLs.

#include <string>

namespace URLEncoding {

// Every byte except letters, digits, "-._~" and the characters of `keep` is
// written as %XX, so a value cannot add parts ("?", "#", "&", ";", "/") to the
// URL it goes into.
std::string encodeComponent(const std::string& value, const std::string& keep = "");

enum class PlusSign { kLiteral, kSpace };
// Every well-formed %XX turned back into its byte (a malformed one stays as
// it is); "+" becomes a blank where a form's encoding says so.
std::string decodeComponent(const std::string& text, PlusSign plus = PlusSign::kLiteral);

}  // namespace URLEncoding
