/*
 * Two one-pass filters over the bytes of a text, each building a new string: one drops both kinds
 * of quotation mark, the other writes entities that the loop never reads again.
 */
#include "HTMLUtils.h"

std::string HTMLUtils::makeHTMLSafe(const std::string& text) {
    std::string safe;
    for (char c : text) {
        if (c != '"' && c != '\'')
            safe += c;
    }
    return safe;
}

std::string HTMLUtils::htmlEncode(const std::string& text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': encoded += "&amp;"; break;
        case '"': encoded += "&quot;"; break;
        case '\'': encoded += "&#39;"; break;
        case '>': encoded += "&gt;"; break;
        case '<': encoded += "&lt;"; break;
        default: encoded += c;
        }
    }
    return encoded;
}
