#pragma once
// The system's phone-number formatter, as far as the settings app uses it:
// North American numbers of ten digits (or eleven with a leading 1, or
// "+1") are written "(555) 010-0000", "1 (555) 010-0000", "+1 (555)
// 010-0000"; seven digits "010-0000". Any other text comes back unchanged.

#include <string>

std::string UIFormattedPhoneNumberFromString(const std::string& number);
