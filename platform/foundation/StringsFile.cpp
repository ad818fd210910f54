/*
 * Turns the bytes of a string table into a map, choosing the reader by content. A "bplist" prefix
 * sends the raw bytes straight to the property-list reader. Other input first becomes UTF-8, then
 * goes to the same reader if its first visible character is "<", else to a recursive-descent
 * parser for the text form. That parser walks one position forward through the text and keeps no
 * other state. A failure at any stage gives nullopt for the whole file, so a caller never gets
 * part of a table.
 */
#include "foundation/StringsFile.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

#include "foundation/PropertyList.h"
#include "foundation/URLEncoding.h"

namespace {

using Table = std::map<std::string, std::string>;

// UTF-16 units of the given byte order to UTF-8; nullopt for an odd length or
// an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(const std::string& bytes, size_t offset, bool bigEndian) {
    // The offset leaves out a byte-order mark, so the mark never becomes part of the first key.
    if ((bytes.size() - offset) % 2 != 0)
        return std::nullopt;
    std::vector<UChar> units;
    units.reserve((bytes.size() - offset) / 2);
    for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // The units are put together byte by byte, so the host's own byte order plays no part: 22
        // 00 read as little endian gives 0x0022, a quote.
        units.push_back(static_cast<UChar>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    // A file holding nothing but the mark is valid empty text, which later parses to an empty
    // table.
    if (units.empty())
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // This first call has no buffer and only measures, so ICU reports an overflow for good text.
    // Other failures, such as an unpaired surrogate, mean the input is bad.
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    // The buffer is exactly as long as the text, without room for ICU's closing NUL. ICU reports
    // that as a warning, which U_FAILURE does not count.
    u_strToUTF8(out.data(), length, nullptr, units.data(), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

// Converts without a destination just to have ICU check the bytes. An overflow means that all of
// them were well formed, and empty text succeeds outright.
bool isValidUtf8(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// The file's text as UTF-8, whatever encoding it came in.
std::optional<std::string> decode(const std::string& bytes) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return utf16ToUtf8(bytes, 2, false);
    if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        return utf16ToUtf8(bytes, 2, true);
    // UTF-16 saved without a mark still shows its zero high bytes of ASCII.
    if (bytes.size() >= 2 && byte(0) != 0 && byte(1) == 0)
        return utf16ToUtf8(bytes, 0, false);
    // The big-endian counterpart: 00 22 is a quote with its zero byte first. Both guesses rely on
    // the file opening with an ASCII character.
    if (bytes.size() >= 2 && byte(0) == 0 && byte(1) != 0)
        return utf16ToUtf8(bytes, 0, true);
    std::string text = bytes;
    if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        text.erase(0, 3);
    // ICU takes lengths as int32_t, so the size has to be checked before the validity test narrows
    // it.
    if (text.size() > static_cast<size_t>(INT32_MAX) || !isValidUtf8(text))
        return std::nullopt;
    return text;
}

// Appends nothing for a code point that UTF-8 cannot hold, such as a surrogate, so the output
// stays valid.
void appendUtf8(std::string& out, UChar32 c) {
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
    if (!error)
        out.append(buffer, static_cast<size_t>(length));
}

// The old text form: entries "key" = "value"; with comments between them.
class TextParser {
public:
    explicit TextParser(const std::string& text) : s(text) {}

    // Reads entries until the text or the braces end. Empty text, or text of comments alone, gives
    // an empty table.
    std::optional<Table> parse() {
        Table table;
        if (!skipSpace())
            return std::nullopt;
        // The entries may stand inside the braces of a dictionary.
        bool braced = false;
        if (pos < s.size() && s[pos] == '{') {
            braced = true;
            ++pos;
        }
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            if (pos == s.size())
                break;
            // Only blanks and comments may follow the closing brace. Without an opening brace a
            // "}" falls through to readString, which refuses it.
            if (braced && s[pos] == '}') {
                ++pos;
                if (!skipSpace() || pos != s.size())
                    return std::nullopt;
                return table;
            }
            auto key = readString();
            if (!key || !skipSpace() || pos == s.size())
                return std::nullopt;
            // An entry without "=" stands for itself: "OK"; maps OK to OK. The key is copied here
            // because it is moved into the table below.
            std::string value = *key;
            if (s[pos] == '=') {
                ++pos;
                if (!skipSpace())
                    return std::nullopt;
                auto v = readString();
                if (!v || !skipSpace())
                    return std::nullopt;
                value = std::move(*v);
            }
            if (pos == s.size() || s[pos] != ';')
                return std::nullopt;
            ++pos;
            // When a key occurs twice, the later entry wins.
            table.insert_or_assign(std::move(*key), std::move(value));
        }
        // The text ended before the closing brace.
        if (braced)
            return std::nullopt;
        return table;
    }

private:
    // Skips whitespace and comments; false for a comment left open.
    bool skipSpace() {
        while (pos < s.size()) {
            const char c = s[pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos;
            } else if (s.compare(pos, 2, "//") == 0) {
                // Stops on the newline itself, which the next pass skips as a blank. A comment on
                // the last line may end with the text instead.
                pos = s.find('\n', pos);
                if (pos == std::string::npos)
                    pos = s.size();
            } else if (s.compare(pos, 2, "/*") == 0) {
                const size_t end = s.find("*/", pos + 2);
                if (end == std::string::npos)
                    return false;
                pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isBareChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // Reads a quoted string or a bare word. An empty bare word is an error, while the quoted "" is
    // a valid empty string.
    std::optional<std::string> readString() {
        if (pos < s.size() && s[pos] == '"')
            return readQuoted();
        const size_t start = pos;
        while (pos < s.size() && isBareChar(s[pos])) {
            // "//" and "/*" start comments, not words.
            if (s[pos] == '/' && pos + 1 < s.size() && (s[pos + 1] == '/' || s[pos + 1] == '*'))
                break;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        return s.substr(start, pos - start);
    }

    // \Uxxxx: one UTF-16 unit; nullopt when fewer than four hex digits follow.
    std::optional<UChar> readUnit() {
        if (pos + 4 > s.size())
            return std::nullopt;
        // For 05D0 the value grows 0, 5, 93, 1488, which is U+05D0.
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = URLEncoding::hexDigitValue(s[pos + i]);
            if (h < 0)
                return std::nullopt;
            unit = unit * 16 + h;
        }
        pos += 4;
        return static_cast<UChar>(unit);
    }

    std::optional<std::string> readQuoted() {
        ++pos;  // opening quote
        std::string out;
        while (pos < s.size()) {
            const char c = s[pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                // Bytes are copied unchanged, line breaks included. Multi-byte UTF-8 passes
                // through intact, since none of its bytes can equal a quote or a backslash.
                out.push_back(c);
                continue;
            }
            if (pos == s.size())
                return std::nullopt;
            const char e = s[pos++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'U':
            case 'u': {
                auto unit = readUnit();
                if (!unit)
                    return std::nullopt;
                UChar32 c32 = *unit;
                if (U16_IS_LEAD(*unit)) {
                    // The low half must follow as an escape of its own.
                    if (s.compare(pos, 2, "\\U") != 0 && s.compare(pos, 2, "\\u") != 0)
                        return std::nullopt;
                    pos += 2;
                    auto trail = readUnit();
                    if (!trail || !U16_IS_TRAIL(*trail))
                        return std::nullopt;
                    // Joins the two halves: \UD83D\UDE00 gives U+1F600. Encoding each half alone
                    // would not be valid UTF-8.
                    c32 = U16_GET_SUPPLEMENTARY(*unit, *trail);
                } else if (U16_IS_TRAIL(*unit)) {
                    return std::nullopt;
                }
                appendUtf8(out, c32);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Up to three octal digits.
                    int code = e - '0';
                    for (int i = 0; i < 2 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++i)
                        code = code * 8 + (s[pos++] - '0');
                    // The octal number is a code point, not a raw byte: \351 is 233, U+00E9, and
                    // becomes two bytes of UTF-8.
                    appendUtf8(out, code);
                } else {
                    // \" \\ \' and any other character stand for themselves.
                    out.push_back(e);
                }
            }
        }
        return std::nullopt;  // string left open
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& s;
    size_t pos = 0;
};

// Accepts only a dictionary at the root, and a single value that is not a string rejects the whole
// table.
std::optional<Table> fromPropertyList(const std::string& bytes) {
    auto root = PropertyList::parse(bytes);
    if (!root || !root->dictionary())
        return std::nullopt;
    Table table;
    for (const auto& [key, value] : *root->dictionary()) {
        const std::string* text = value.string();
        if (!text)
            return std::nullopt;
        table.emplace(key, *text);
    }
    return table;
}

bool looksLikeXml(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    return i != std::string::npos && text.compare(i, 1, "<") == 0;
}

}  // namespace

std::optional<std::map<std::string, std::string>> StringsFile::parse(const std::string& bytes) {
    // Must come before decoding, because a binary property list is not text and could be refused
    // there.
    if (bytes.compare(0, 6, "bplist") == 0)
        return fromPropertyList(bytes);
    auto text = decode(bytes);
    if (!text)
        return std::nullopt;
    // Tested on the decoded text, so XML saved as UTF-16 is recognised and handed on as UTF-8. No
    // text table can start with "<", which is neither a quote nor a bare character.
    if (looksLikeXml(*text))
        return fromPropertyList(*text);
    return TextParser(*text).parse();
}
