/*
 * Formats a phone number by stripping its separators and choosing a layout from the digit count
 * and a leading plus.
 */
#include "uikit/UIPhoneNumberFormatting.h"

#include <cctype>

std::string UIFormattedPhoneNumberFromString(const std::string& number) {
    std::string digits;
    bool plus = false;
    for (size_t i = 0; i < number.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(number[i]);
        // A plus counts only as the very first character, so "(+1" comes back as it was given.
        if (std::isdigit(c))
            digits += static_cast<char>(c);
        else if (c == '+' && i == 0)
            plus = true;
        else if (c != ' ' && c != '(' && c != ')' && c != '-' && c != '.')
            return number;
    }
    auto local = [](const std::string& d) { return d.substr(0, 3) + "-" + d.substr(3); };
    auto national = [&](const std::string& d) { return "(" + d.substr(0, 3) + ") " + local(d.substr(3)); };
    if (!plus && digits.size() == 7)
        return local(digits);
    if (!plus && digits.size() == 10)
        return national(digits);
    // "1-555-010-0000" leaves eleven digits; the 1 is cut off and written in front of "(555)
    // 010-0000".
    if (digits.size() == 11 && digits[0] == '1')
        return (plus ? "+1 " : "1 ") + national(digits.substr(1));
    return number;
}
