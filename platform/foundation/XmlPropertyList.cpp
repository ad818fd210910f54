#include "foundation/XmlPropertyList.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/URLEncoding.h"

namespace XmlPropertyList {

namespace {

// Seconds from 1970 to 2001, where property-list dates count from.
constexpr double kSecondsBefore2001 = 978307200;

// What separates values: the blanks libplist skipped.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool allBlank(const char* s) {
    for (; *s; ++s)
        if (!isBlank(*s))
            return false;
    return true;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int digitValue(char c, bool hex) {
    if (hex)
        return URLEncoding::hexDigitValue(c);
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Appends the character data with its references replaced, each in one
// pass; false at an "&" that starts no reference the reader knows.
bool appendDecoded(const char* s, std::string& out) {
    static const struct {
        const char* name;  // with its ";"
        char c;
    } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    for (;;) {
        const char* amp = std::strchr(s, '&');
        if (!amp) {
            out += s;
            return true;
        }
        out.append(s, amp);
        const char* p = amp + 1;
        if (*p == '#') {
            const bool hex = p[1] == 'x' || p[1] == 'X';
            p += hex ? 2 : 1;
            const char* digits = p;
            uint32_t c = 0;
            for (int d; (d = digitValue(*p, hex)) >= 0; ++p) {
                c = c * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                if (c > 0x10FFFF)
                    return false;
            }
            // A surrogate would make text that is not UTF-8.
            if (p == digits || *p != ';' || c == 0 || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            appendUtf8(out, c);
            s = p + 1;
            continue;
        }
        bool known = false;
        for (const auto& entity : kNamed) {
            const size_t length = std::strlen(entity.name);
            if (std::strncmp(p, entity.name, length) == 0) {
                out += entity.c;
                s = p + length;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
}

// The text of a value: its character data with references replaced and its
// CDATA sections as they stand; false when it holds an element or a
// reference the reader does not know.
bool textOf(pugi::xml_node element, std::string& out) {
    out.clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
            if (!appendDecoded(child.value(), out))
                return false;
            break;
        case pugi::node_cdata:
            out += child.value();
            break;
        default:
            return false;
        }
    }
    return true;
}

// After blanks an optional sign, then what strtoull reads in base 0 (0x
// hex, a leading 0 octal, else decimal); no digits read as 0. Beyond the
// unsigned range it is the largest unsigned integer, below the signed range
// the smallest signed one.
PlistValue readInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits: strtoull would take blanks and a second sign too.
    if (i == text.size() || digitValue(text[i], false) < 0)
        return PlistValue(0);
    const uint64_t magnitude = std::strtoull(text.c_str() + i, nullptr, 0);
    if (!negative)
        return PlistValue::unsignedInteger(magnitude);
    if (magnitude > uint64_t{1} << 63)
        return PlistValue(std::numeric_limits<int64_t>::min());
    return PlistValue(static_cast<int64_t>(0 - magnitude));
}

// As libplist reads a date: after blanks, 11 to 31 characters read by
// strptime as far as they match, fields not reached left at zero; any other
// length is 1970-01-01. No text at all is the reference date, as <date/>.
double readDate(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const size_t length = text.size() - i;
    if (length == 0)
        return 0;
    if (length < 11 || length >= 32)
        return -kSecondsBefore2001;
    std::tm fields{};
    strptime(text.c_str() + i, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return static_cast<double>(timegm(&fields)) - kSecondsBefore2001;
}

// libplist's lenient base64: characters outside the alphabet and "=" are
// skipped, except that "=" takes a place that gives no bits; every four
// places give the bytes whose two places both hold bits, and places left
// over at the end give nothing.
std::string readData(const std::string& text) {
    constexpr int kSkipped = -1;
    constexpr int kPad = -2;
    auto place = [](unsigned char c) {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return c == '=' ? kPad : kSkipped;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    int w[4];
    int n = 0;
    for (char c : text) {
        const int v = place(static_cast<unsigned char>(c));
        if (v == kSkipped)
            continue;
        w[n++] = v;
        if (n < 4)
            continue;
        n = 0;
        if (w[0] >= 0 && w[1] >= 0)
            out += static_cast<char>(w[0] << 2 | w[1] >> 4);
        if (w[1] >= 0 && w[2] >= 0)
            out += static_cast<char>((w[1] & 0x0F) << 4 | w[2] >> 2);
        if (w[2] >= 0 && w[3] >= 0)
            out += static_cast<char>((w[2] & 0x03) << 6 | w[3]);
    }
    return out;
}

// A scalar value; nullopt when the element is none or its text is bad.
std::optional<PlistValue> readScalar(pugi::xml_node element, std::string& text) {
    if (!textOf(element, text))
        return std::nullopt;
    const char* name = element.name();
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "key") == 0)
        return PlistValue(std::move(text));
    if (std::strcmp(name, "integer") == 0)
        return readInteger(text);
    if (std::strcmp(name, "real") == 0)
        return PlistValue(std::strtod(text.c_str(), nullptr));
    if (std::strcmp(name, "true") == 0)
        return PlistValue(true);
    if (std::strcmp(name, "false") == 0)
        return PlistValue(false);
    if (std::strcmp(name, "date") == 0)
        return PlistValue::date(readDate(text));
    if (std::strcmp(name, "data") == 0)
        return PlistValue::data(readData(text));
    return std::nullopt;
}

// The next element among the children from `node` on, skipping blanks;
// false at any other text.
bool nextElement(pugi::xml_node& node) {
    for (; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element)
            return true;
        if (node.type() != pugi::node_pcdata || !allBlank(node.value()))
            return false;
    }
    return true;
}

// The one element among the children, or an empty node.
pugi::xml_node onlyElement(pugi::xml_node parent) {
    pugi::xml_node element = parent.first_child();
    if (!nextElement(element) || !element)
        return {};
    pugi::xml_node rest = element.next_sibling();
    if (!nextElement(rest) || rest)
        return {};
    return element;
}

// An array or a dictionary being read.
struct Container {
    bool dictionary;
    pugi::xml_node next;  // the next child to read
    PlistArray items;
    PlistDictionary entries;
    std::optional<std::string> key;  // read, waiting for its value
};

}  // namespace

std::optional<PlistValue> parse(const std::string& text, uint64_t maxValues, int maxDepth, bool& overBudget) {
    overBudget = false;
    // pugixml would end the text at a NUL.
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    pugi::xml_document document;
    // Blank text is kept, for strings of blanks; as a fragment, so that
    // text beside the top element is seen and refused.
    const unsigned options = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_fragment;
    if (!document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8))
        return std::nullopt;
    pugi::xml_node top = onlyElement(document);
    if (top && std::strcmp(top.name(), "plist") == 0)
        top = onlyElement(top);
    if (!top)
        return std::nullopt;

    // Depth first with a stack of the containers open, each value handed
    // to the one it stands in.
    std::vector<Container> open;
    std::optional<PlistValue> result;
    uint64_t values = 0;
    std::string scratch;
    auto hand = [&](PlistValue value) {
        if (open.empty()) {
            result = std::move(value);
            return true;
        }
        Container& into = open.back();
        if (!into.dictionary) {
            into.items.push_back(std::move(value));
            return true;
        }
        if (!into.key)
            return false;
        into.entries.insert_or_assign(std::move(*into.key), std::move(value));
        into.key.reset();
        return true;
    };
    for (pugi::xml_node element = top;;) {
        if (element) {
            if (++values > maxValues) {
                overBudget = true;
                return std::nullopt;
            }
            const char* name = element.name();
            const bool dictionary = std::strcmp(name, "dict") == 0;
            if (dictionary || std::strcmp(name, "array") == 0) {
                if (static_cast<int>(open.size()) >= maxDepth) {
                    overBudget = true;
                    return std::nullopt;
                }
                open.push_back({dictionary, element.first_child(), {}, {}, {}});
            } else if (std::strcmp(name, "key") == 0 && !open.empty() && open.back().dictionary) {
                if (open.back().key || !textOf(element, scratch))
                    return std::nullopt;
                open.back().key = std::move(scratch);
            } else {
                std::optional<PlistValue> value = readScalar(element, scratch);
                if (!value || !hand(std::move(*value)))
                    return std::nullopt;
            }
        }
        if (open.empty())
            return result;
        Container& current = open.back();
        if (!nextElement(current.next))
            return std::nullopt;
        element = current.next;
        if (element) {
            current.next = element.next_sibling();
            continue;
        }
        // The container ends.
        if (current.key)
            return std::nullopt;
        PlistValue done = current.dictionary ? PlistValue(std::move(current.entries))
                                             : PlistValue(std::move(current.items));
        open.pop_back();
        if (!hand(std::move(done)))
            return std::nullopt;
    }
}

}  // namespace XmlPropertyList
