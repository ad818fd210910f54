/*
 * Converts between raw bytes and their %XX form one byte at a time, keeping no state between calls
 * and checking no character encoding.
 */
#include "foundation/URLEncoding.h"

#include <cctype>

namespace URLEncoding {

std::string encodeComponent(const std::string& value, const std::string& keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned, because isalnum is undefined for negative values and the shift below must give an
    // index from 0 to 15: "/" is 0x2F and becomes %2F.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (c != '\0' && keep.find(static_cast<char>(c)) != std::string::npos)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace URLEncoding

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string URLEncoding::decodeComponent(const std::string& text, PlusSign plus) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && plus == PlusSign::kSpace) {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            // Steps over both digits, so decoded output is not read again: "%2541" gives "%41",
            // not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
