/*
 * Builds JSON text in one buffer, which is either kept for text() or emptied into a file as it
 * grows. Two pieces of state place the commas: a stack with one flag per open object or array, and
 * a mark that a key was just written. Keys and values pass through separate() before they append,
 * and strings are checked for well-formed UTF-8 on the way in. The caller keeps begin and end
 * calls balanced and follows a key with one value.
 */
#include "frontend/JsonWriter.h"

#include <cstdio>

namespace {

void appendEscape(std::string& out, unsigned unit) {
    // Room for the backslash, the u, four hex digits and the closing null: 7 bytes for a unit up
    // to 0xFFFF.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// The length of the well-formed UTF-8 sequence at i, 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                        : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    // The shifted mask leaves the lead byte's payload bits: for C2 A9 it is 0x1F, giving 2, and
    // the next byte makes that (2 << 6) | 0x29 = 0xA9.
    unsigned codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must reach.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string JsonWriter::quoted(std::string_view utf8) {
    std::string out;
    appendQuoted(out, utf8);
    return out;
}

bool JsonWriter::flush() {
    if (!sink)
        return true;
    if (!out.empty() && !failed)
        failed = std::fwrite(out.data(), 1, out.size(), sink) != out.size();
    // Emptied after a failed write too, so the buffer stays small; the failure sticks and later
    // pieces are dropped.
    out.clear();
    return !failed;
}

void JsonWriter::appendQuoted(std::string& out, std::string_view utf8) {
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = sequenceLength(utf8, i);
        if (length == 0) {
            // One replacement for each bad byte: a cut-off E2 82 at the end gives two.
            appendEscape(out, 0xFFFD);
            ++i;
            continue;
        }
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // The C1 controls, U+0080-U+009F: escaped like the others, so
            // that the JSON on a terminal does not drive it.
            appendEscape(out, static_cast<unsigned char>(utf8[i + 1]));
            i += length;
            continue;
        }
        if (length > 1) {
            out.append(utf8.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                appendEscape(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void JsonWriter::separate() {
    // The key has already placed the comma for its member, so the value after it takes none.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!filled.empty()) {
        if (filled.back())
            out += ',';
        filled.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out += '{';
    filled.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out += '}';
    wrote();
    if (!filled.empty())
        filled.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out += '[';
    filled.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out += ']';
    wrote();
    if (!filled.empty())
        filled.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendQuoted(out, name);
    out += ':';
    afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    appendQuoted(out, text);
    wrote();
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    out += std::to_string(number);
    wrote();
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out += "null";
    return *this;
}
