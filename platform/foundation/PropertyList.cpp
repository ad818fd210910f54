#include "foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BinaryPropertyList.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/XmlPropertyList.h"

// ---- PlistValue ------------------------------------------------------------

PlistValue::PlistValue(std::string s) : value(std::in_place_type<std::string>, std::move(s)) {}
PlistValue::PlistValue(const char* s) : value(std::in_place_type<std::string>, s ? s : "") {}
PlistValue::PlistValue(int i) : value(std::in_place_type<int64_t>, i) {}
PlistValue::PlistValue(int64_t i) : value(std::in_place_type<int64_t>, i) {}
PlistValue::PlistValue(long long i) : value(std::in_place_type<int64_t>, static_cast<int64_t>(i)) {}
PlistValue::PlistValue(double d) : value(std::in_place_type<double>, d) {}
PlistValue::PlistValue(bool b) : value(std::in_place_type<bool>, b) {}
PlistValue::PlistValue(PlistDictionary d)
    : value(std::make_shared<const PlistDictionary>(std::move(d))) {}
PlistValue::PlistValue(PlistArray a) : value(std::make_shared<const PlistArray>(std::move(a))) {}

PlistValue PlistValue::date(double secondsSince2001) {
    PlistValue v;
    v.value = DateValue{secondsSince2001};
    return v;
}

PlistValue PlistValue::data(std::string bytes) {
    PlistValue v;
    v.value = DataValue{std::move(bytes)};
    return v;
}

PlistValue PlistValue::unsignedInteger(uint64_t i) {
    PlistValue v;
    if (i <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        v.value = static_cast<int64_t>(i);
    else
        v.value = UnsignedValue{i};
    return v;
}

PlistValue PlistValue::uid(uint32_t i) {
    PlistValue v;
    v.value = UidValue{i};
    return v;
}

PlistValue::Type PlistValue::type() const {
    switch (value.index()) {
    case 1: return Type::Dictionary;
    case 2: return Type::Array;
    case 3: return Type::String;
    case 4: return Type::Integer;
    case 5: return Type::Real;
    case 6: return Type::Boolean;
    case 7: return Type::Date;
    case 8: return Type::Data;
    case 9: return Type::Integer;
    case 10: return Type::Uid;
    default: return Type::None;
    }
}

const std::string* PlistValue::string() const& { return std::get_if<std::string>(&value); }

std::optional<int64_t> PlistValue::integer() const {
    if (auto* i = std::get_if<int64_t>(&value))
        return *i;
    return std::nullopt;
}

std::optional<uint64_t> PlistValue::unsignedInteger() const {
    if (auto* i = std::get_if<int64_t>(&value)) {
        if (*i >= 0)
            return static_cast<uint64_t>(*i);
    }
    if (auto* u = std::get_if<UnsignedValue>(&value))
        return u->value;
    return std::nullopt;
}

std::optional<uint32_t> PlistValue::uid() const {
    if (auto* u = std::get_if<UidValue>(&value))
        return u->value;
    return std::nullopt;
}

std::optional<double> PlistValue::real() const {
    if (auto* d = std::get_if<double>(&value))
        return *d;
    return std::nullopt;
}

std::optional<bool> PlistValue::boolean() const {
    if (auto* b = std::get_if<bool>(&value))
        return *b;
    return std::nullopt;
}

const PlistDictionary* PlistValue::dictionary() const& {
    auto* d = std::get_if<std::shared_ptr<const PlistDictionary>>(&value);
    return d ? d->get() : nullptr;
}

const PlistArray* PlistValue::array() const& {
    auto* a = std::get_if<std::shared_ptr<const PlistArray>>(&value);
    return a ? a->get() : nullptr;
}

std::optional<double> PlistValue::date() const {
    if (auto* d = std::get_if<DateValue>(&value))
        return d->seconds;
    return std::nullopt;
}

const std::string* PlistValue::data() const& {
    auto* d = std::get_if<DataValue>(&value);
    return d ? &d->bytes : nullptr;
}

const PlistValue& PlistValue::operator[](const std::string& key) const& {
    static const PlistValue none;
    const PlistDictionary* dict = dictionary();
    if (!dict)
        return none;
    auto it = dict->find(key);
    return it == dict->end() ? none : it->second;
}

PlistValue PlistValue::operator[](const std::string& key) const&& {
    const PlistValue& self = *this;
    return self[key];
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Skips leading whitespace and an optional sign; answers whether it was "-".
bool skipSpaceAndSign(const std::string& s, size_t& i) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    return negative;
}

bool stringBoolValue(const std::string& s) {
    size_t i = 0;
    skipSpaceAndSign(s, i);
    while (i < s.size() && s[i] == '0')
        ++i;
    if (i == s.size())
        return false;
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t stringIntegerValue(const std::string& s) {
    size_t i = 0;
    const bool negative = skipSpaceAndSign(s, i);
    // Accumulate as a negative number so that the most negative value fits.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int digit = s[i] - '0';
        if (n < (kMin + digit) / 10) {
            n = kMin;
            break;
        }
        n = n * 10 - digit;
    }
    if (negative)
        return n;
    return n == kMin ? std::numeric_limits<int64_t>::max() : -n;
}

int64_t truncateReal(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

}  // namespace

bool PlistValue::boolValue() const {
    if (auto b = boolean())
        return *b;
    if (auto i = integer())
        return *i != 0;
    if (unsignedInteger())
        return true;  // above the signed range
    if (auto d = real())
        return *d != 0.0;
    if (auto* s = string())
        return stringBoolValue(*s);
    return false;
}

int64_t PlistValue::integerValue() const {
    if (auto i = integer())
        return *i;
    if (unsignedInteger())
        return std::numeric_limits<int64_t>::max();
    if (auto d = real())
        return truncateReal(*d);
    if (auto b = boolean())
        return *b ? 1 : 0;
    if (auto* s = string())
        return stringIntegerValue(*s);
    return 0;
}

bool PlistValue::operator==(const PlistValue& other) const {
    if (const PlistDictionary* d = dictionary()) {
        const PlistDictionary* o = other.dictionary();
        return o && *d == *o;
    }
    if (const PlistArray* a = array()) {
        const PlistArray* o = other.array();
        return o && *a == *o;
    }
    return value == other.value;
}

// ---- libplist conversion ---------------------------------------------------

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

double readDate(plist_t node) {
    int32_t sec = 0;
    int32_t usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // libplist answers the microseconds without sign; they share the sign of
    // the seconds.
    const double fraction = std::abs(usec) / 1e6;
    return sec < 0 ? sec - fraction : sec + fraction;
}

// libplist keeps an integer above the signed range apart from a negative one
// with the same 64 bits, but answers both alike; its XML form tells them apart.
bool heldAsUnsigned(plist_t node) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const bool negative = xml && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return !negative;
}

// A node holding an integer above the signed range; libplist makes one only
// when it reads one.
plist_t newUnsignedNode(uint64_t u) {
    const std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(u) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

std::optional<PlistValue> fromNode(plist_t node, int depth) {
    if (!node || depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) && heldAsUnsigned(node))
            return PlistValue::unsignedInteger(u);
        // Otherwise the 64 bits are the signed integer the file means.
        return PlistValue(static_cast<int64_t>(u));
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        if (u > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        return PlistValue::uid(static_cast<uint32_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return PlistValue(std::string(s ? s : "", s ? length : 0));
    }
    case PLIST_DATE:
        return PlistValue::date(readDate(node));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* d = plist_get_data_ptr(node, &length);
        return PlistValue::data(std::string(d ? d : "", d ? length : 0));
    }
    case PLIST_ARRAY: {
        PlistArray array;
        array.reserve(plist_array_get_size(node));
        // By iterator: libplist finds an item of an array it read by
        // counting from the first, which for every item is quadratic.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter)
            return std::nullopt;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            auto v = fromNode(item, depth + 1);
            if (!v) {
                free(iter);
                return std::nullopt;
            }
            array.push_back(std::move(*v));
        }
        free(iter);
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistDictionary dict;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return std::nullopt;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!item) {
                free(key);
                break;
            }
            std::string name = key ? key : "";
            free(key);
            auto v = fromNode(item, depth + 1);
            if (!v) {
                ok = false;
                break;
            }
            dict.insert_or_assign(std::move(name), std::move(*v));
        }
        free(iter);
        if (!ok)
            return std::nullopt;
        return PlistValue(std::move(dict));
    }
    default:
        // Keys outside dictionaries are not values of their own.
        return std::nullopt;
    }
}

plist_t toNode(const PlistValue& v, int depth, bool& failed) {
    if (depth > kMaxDepth) {
        failed = true;
        return nullptr;
    }
    switch (v.type()) {
    case PlistValue::Type::None:
        return nullptr;
    case PlistValue::Type::String:
        if (v.string()->find('\0') != std::string::npos) {
            failed = true;  // XML cannot carry it; the binary form is written by our own writer
            return nullptr;
        }
        return plist_new_string(v.string()->c_str());
    case PlistValue::Type::Integer:
        if (auto i = v.integer())
            return plist_new_uint(static_cast<uint64_t>(*i));
        return newUnsignedNode(*v.unsignedInteger());
    case PlistValue::Type::Uid:
        return plist_new_uid(*v.uid());
    case PlistValue::Type::Real:
        return plist_new_real(*v.real());
    case PlistValue::Type::Boolean:
        return plist_new_bool(*v.boolean() ? 1 : 0);
    case PlistValue::Type::Date: {
        double seconds = *v.date();
        if (!std::isfinite(seconds))
            seconds = 0;
        const double limit = std::numeric_limits<int32_t>::max();
        seconds = std::clamp(seconds, -limit, limit);
        const auto sec = static_cast<int32_t>(seconds);
        auto usec = static_cast<int32_t>(std::llround((seconds - sec) * 1e6));
        usec = std::clamp(usec, -999999, 999999);
        return plist_new_date(sec, usec);
    }
    case PlistValue::Type::Data: {
        const std::string* bytes = v.data();
        return plist_new_data(bytes->data(), bytes->size());
    }
    case PlistValue::Type::Array: {
        plist_t node = plist_new_array();
        for (const PlistValue& item : *v.array()) {
            if (plist_t child = toNode(item, depth + 1, failed))
                plist_array_append_item(node, child);
        }
        return node;
    }
    case PlistValue::Type::Dictionary: {
        plist_t node = plist_new_dict();
        for (const auto& [key, item] : *v.dictionary()) {
            if (plist_t child = toNode(item, depth + 1, failed))
                plist_dict_set_item(node, key.c_str(), child);
        }
        return node;
    }
    }
    return nullptr;
}

// libplist parses nesting by recursion, so a deep enough binary file would
// exhaust the stack. These scans measure the nesting first, without
// recursion; the XML one spares the parser a document past the budget.

uint64_t readBigEndian(const std::string& bytes, size_t offset, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}

enum class Check { kWithin, kMalformed, kOverBudget };

// Also bounds what the file expands to: an object referred to twice is read
// twice, so a few hundred bytes that share objects level by level would
// otherwise become millions of values.
Check checkBinary(const std::string& bytes, int limit) {
    constexpr size_t kHeader = 8;
    constexpr size_t kTrailer = 32;
    if (bytes.size() < kHeader + kTrailer)
        return Check::kWithin;  // too short to nest; libplist refuses it
    const size_t trailer = bytes.size() - kTrailer;
    const size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const size_t refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    const uint64_t count = readBigEndian(bytes, trailer + 8, 8);
    const uint64_t top = readBigEndian(bytes, trailer + 16, 8);
    const uint64_t table = readBigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= count ||
        table > trailer || count > (trailer - table) / offsetSize)
        return Check::kMalformed;
    // More objects than a file may expand to (which also bounds the tables
    // below).
    if (count > PropertyList::kMaxObjects)
        return Check::kOverBudget;

    // An object's kind (the marker's high half), its count (bytes, units or
    // references) and where its contents start; nullopt when the header runs
    // past the objects. Only counted kinds may extend the count.
    struct Head {
        int kind;
        uint64_t n;
        size_t pos;
    };
    auto head = [&](uint64_t object) -> std::optional<Head> {
        const uint64_t at = readBigEndian(bytes, table + object * offsetSize, offsetSize);
        if (at >= trailer)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at]);
        Head h{marker >> 4, uint64_t{marker & 0x0Fu}, at + 1};
        const bool counted = h.kind == 0x4 || h.kind == 0x5 || h.kind == 0x6 || h.kind == 0xA || h.kind == 0xC ||
                             h.kind == 0xD;
        if (counted && h.n == 0x0F) {
            if (h.pos >= trailer)
                return std::nullopt;
            const size_t size = size_t{1} << (static_cast<unsigned char>(bytes[h.pos]) & 0x03);
            if (h.pos + 1 + size > trailer)
                return std::nullopt;
            h.n = readBigEndian(bytes, h.pos + 1, size);
            h.pos += 1 + size;
        }
        return h;
    };

    // Whether the object is a two-byte string holding U+0000: libplist
    // aborts on one as a dictionary key (its one-byte strings end at a NUL).
    auto stringHoldsNul = [&](uint64_t object) -> bool {
        const std::optional<Head> h = head(object);
        if (!h || h->kind != 0x6 || h->n > (trailer - h->pos) / 2)
            return false;
        for (uint64_t i = 0; i < h->n; ++i) {
            if (bytes[h->pos + 2 * i] == '\0' && bytes[h->pos + 2 * i + 1] == '\0')
                return true;
        }
        return false;
    };

    // Children of a container object; empty for any other object. `size` is
    // the bytes of a string or data object, 0 for any other.
    auto children = [&](uint64_t object, std::vector<uint64_t>& out, uint64_t& size) -> bool {
        out.clear();
        size = 0;
        const std::optional<Head> h = head(object);
        if (!h)
            return false;
        const int kind = h->kind;
        uint64_t n = h->n;
        const size_t pos = h->pos;
        const bool sized = kind == 0x4 || kind == 0x5 || kind == 0x6;
        if (kind != 0xA && kind != 0xC && kind != 0xD && !sized)
            return true;
        if (n > trailer)
            return false;
        if (sized) {
            size = kind == 0x6 ? 2 * n : n;
            // One-byte text is ASCII; libplist would hand on any other byte
            // as it stands, text no writer could give back.
            if (kind == 0x5 && n <= trailer - pos &&
                std::any_of(bytes.begin() + pos, bytes.begin() + pos + n, [](char c) { return c & 0x80; }))
                return false;
            return true;
        }
        if (kind == 0xD)
            n *= 2;  // keys, then values
        if (n > (trailer - pos) / refSize)
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t ref = readBigEndian(bytes, pos + i * refSize, refSize);
            if (ref >= count || (kind == 0xD && i < n / 2 && stringHoldsNul(ref)))
                return false;
            out.push_back(ref);
        }
        return true;
    };

    // Depth first with an explicit stack; each object is walked once, and
    // remembers what it expands to.
    constexpr int kUnseen = -1;
    constexpr int kOnPath = -2;
    struct Expansion {
        uint64_t objects = 0;
        uint64_t bytes = 0;
        // Both stay at most just over the budget, so the sums cannot overflow.
        bool add(const Expansion& other) {
            objects = std::min(objects + other.objects, PropertyList::kMaxObjects + 1);
            bytes = std::min(bytes + other.bytes, PropertyList::kMaxBytes + 1);
            return objects <= PropertyList::kMaxObjects && bytes <= PropertyList::kMaxBytes;
        }
    };
    std::vector<int> height(count, kUnseen);
    std::vector<Expansion> expansion(count);
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> kids;
        size_t next = 0;
        int height = 0;
        Expansion expansion;
    };
    auto enter = [&](uint64_t object, Frame& frame) {
        frame.object = object;
        uint64_t size = 0;
        if (!children(object, frame.kids, size))
            return false;
        frame.expansion = {1, std::min(size, PropertyList::kMaxBytes + 1)};
        height[object] = kOnPath;
        return true;
    };
    std::vector<Frame> stack(1);
    if (!enter(top, stack.back()))
        return Check::kMalformed;
    if (stack.back().expansion.bytes > PropertyList::kMaxBytes)
        return Check::kOverBudget;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.kids.size()) {
            height[frame.object] = frame.height;
            expansion[frame.object] = frame.expansion;
            const int h = frame.height;
            const Expansion e = frame.expansion;
            stack.pop_back();
            if (h > limit)
                return Check::kOverBudget;
            if (!stack.empty()) {
                stack.back().height = std::max(stack.back().height, h + 1);
                if (!stack.back().expansion.add(e))
                    return Check::kOverBudget;
            }
            continue;
        }
        const uint64_t kid = frame.kids[frame.next++];
        if (height[kid] == kOnPath)
            return Check::kMalformed;  // a loop
        if (height[kid] != kUnseen) {
            frame.height = std::max(frame.height, height[kid] + 1);
            if (frame.height > limit || !frame.expansion.add(expansion[kid]))
                return Check::kOverBudget;
            continue;
        }
        if (static_cast<int>(stack.size()) > limit)
            return Check::kOverBudget;
        Frame next;
        if (!enter(kid, next))
            return Check::kMalformed;
        if (next.expansion.bytes > PropertyList::kMaxBytes)
            return Check::kOverBudget;
        stack.push_back(std::move(next));
    }
    return Check::kWithin;
}

// Values are counted by their opening tags (keys too, as the binary form
// counts them), so the XML form keeps the same budget; its bytes are bounded
// by the file's size. A quick look before the document is parsed, which
// markup inside attribute values can mislead: the reader counts again.
Check checkXml(const std::string& text, int limit) {
    auto isTag = [&](size_t at, const char* name) {
        const size_t length = std::char_traits<char>::length(name);
        if (text.compare(at, length, name) != 0)
            return false;
        const size_t after = at + length;
        return after < text.size() &&
               (text[after] == '>' || text[after] == '/' || text[after] == ' ' ||
                text[after] == '\t' || text[after] == '\r' || text[after] == '\n');
    };
    int depth = 0;
    uint64_t values = 0;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        const size_t name = pos + 1;
        size_t end;
        if (text.compare(name, 3, "!--") == 0) {
            end = text.find("-->", name);
        } else if (text.compare(name, 8, "![CDATA[") == 0) {
            end = text.find("]]>", name);
        } else {
            end = text.find('>', name);
            if (end == std::string::npos)
                break;
            const bool closing = name < text.size() && text[name] == '/';
            const size_t tag = closing ? name + 1 : name;
            const bool declaration = name < text.size() && (text[name] == '?' || text[name] == '!');
            if (!closing && !declaration && !isTag(tag, "plist") && ++values > PropertyList::kMaxObjects)
                return Check::kOverBudget;
            if (isTag(tag, "array") || isTag(tag, "dict")) {
                if (closing)
                    --depth;
                else if (text[end - 1] != '/' && ++depth > limit)
                    return Check::kOverBudget;
            }
        }
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return Check::kWithin;
}

// ---- What a value comes to when written -------------------------------------

// libplist's XML: a line per value, per key and per tag of a container that
// holds anything, indented a tab a level; data in base64 lines of 76
// characters less 8 a level of indent (at most 8 levels); a reference as
// the dictionary {"CF$UID": n}. Counted here as it writes it, so that a
// value can be measured without being written.
struct XmlMeasure {
    uint64_t bytes = 0;
    uint64_t tags = 0;  // opening tags, which its reader counts as values
    int nesting = 0;    // arrays and dictionaries open at once
};

// The longest text libplist gives a real ("-1.2345678901234567e-308"); a
// real counts as that long.
constexpr uint64_t kLongestReal = 24;
constexpr uint64_t kDateText = 20;  // "2001-01-01T00:00:00Z"

uint64_t line(uint64_t depth, uint64_t text) { return depth + text + 1; }

uint64_t escaped(std::string_view s) {
    uint64_t n = s.size();
    for (char c : s)
        n += c == '&' ? 4 : (c == '<' || c == '>') ? 3 : 0;
    return n;
}

uint64_t base64Lines(uint64_t n, uint64_t depth) {
    const uint64_t indent = std::min<uint64_t>(depth, 8);
    const uint64_t width = 76 - 8 * indent;
    const uint64_t perLine = width / 4 * 3;
    const uint64_t rest = n % perLine;
    return n / perLine * line(indent, width) + (rest ? line(indent, (rest + 2) / 3 * 4) : 0);
}

// Adds the value at this depth; false when XML cannot hold it (a NUL in a
// string) or it nests deeper than toNode writes.
bool addXml(const PlistValue& v, uint64_t depth, XmlMeasure& m, int& nesting) {
    nesting = 0;
    if (depth > kMaxDepth)
        return false;
    if (v.isNone())
        return true;  // left out
    ++m.tags;
    switch (v.type()) {
    case PlistValue::Type::None:
        return true;
    case PlistValue::Type::Boolean:
        m.bytes += line(depth, *v.boolean() ? 7 : 8);
        return true;
    case PlistValue::Type::Integer: {
        const std::string digits = v.integer() ? std::to_string(*v.integer()) : std::to_string(*v.unsignedInteger());
        m.bytes += line(depth, 9 + digits.size() + 10);
        return true;
    }
    case PlistValue::Type::Real:
        m.bytes += line(depth, 6 + kLongestReal + 7);
        return true;
    case PlistValue::Type::Date:
        m.bytes += line(depth, 6 + kDateText + 7);
        return true;
    case PlistValue::Type::Data:
        m.bytes += line(depth, 6) + base64Lines(v.data()->size(), depth) + line(depth, 7);
        return true;
    case PlistValue::Type::String:
        if (v.string()->find('\0') != std::string::npos)
            return false;
        m.bytes += line(depth, 8 + escaped(*v.string()) + 9);
        return true;
    case PlistValue::Type::Uid:
        m.tags += 2;
        nesting = 1;
        m.bytes += line(depth, 6) + line(depth + 1, 5 + 6 + 6) +
                   line(depth + 1, 9 + std::to_string(*v.uid()).size() + 10) + line(depth, 7);
        return true;
    case PlistValue::Type::Array: {
        int inner = -1;
        for (const PlistValue& item : *v.array()) {
            if (item.isNone())
                continue;
            int n = 0;
            if (!addXml(item, depth + 1, m, n))
                return false;
            inner = std::max(inner, n);
        }
        m.bytes += inner < 0 ? line(depth, 8) : line(depth, 7) + line(depth, 8);
        nesting = inner + 1;
        return true;
    }
    case PlistValue::Type::Dictionary: {
        int inner = -1;
        for (const auto& [key, item] : *v.dictionary()) {
            if (item.isNone())
                continue;
            ++m.tags;
            // toNode hands libplist the key as a C string.
            m.bytes += line(depth + 1, 5 + escaped(std::string_view(key.c_str())) + 6);
            int n = 0;
            if (!addXml(item, depth + 1, m, n))
                return false;
            inner = std::max(inner, n);
        }
        m.bytes += inner < 0 ? line(depth, 7) : line(depth, 6) + line(depth, 7);
        nesting = inner + 1;
        return true;
    }
    }
    return true;
}

std::string toXml(const PlistValue& value) {
    bool failed = false;
    Node root(toNode(value, 0, failed));
    if (!root || failed)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    std::string bytes;
    plist_to_xml(root.get(), &out, &length);
    if (out)
        bytes.assign(out, length);
    plist_to_xml_free(out);
    return bytes;
}

// What libplist writes around the top value.
uint64_t xmlFrame() {
    static const uint64_t frame = toXml(PlistValue(true)).size() - line(0, 7);
    return frame;
}

std::optional<XmlMeasure> measureXml(const PlistValue& value) {
    if (value.isNone())
        return std::nullopt;
    XmlMeasure m;
    if (!addXml(value, 0, m, m.nesting))
        return std::nullopt;
    m.bytes += xmlFrame();
    return m;
}

// Whatever the reader accepts must be written again, in either format, as a
// file the reader accepts: no larger than kMaxBytes, of no more than
// kMaxObjects values (counted with every shared object expanded, as the
// reader counts) and no more than kMaxBytes of strings and data so counted.
// The binary writer keeps shared objects shared, so that form stays about
// as large as the file read; the XML form expands them, so a file of shared
// objects is accepted only as far as its expansion fits. Answers why the
// value fails, or nullptr.
const char* overBudget(const PlistValue& value) {
    const std::optional<BinaryPropertyList::Measure> binary = BinaryPropertyList::measure(value, kMaxDepth);
    if (!binary)
        return "it nests too deep";
    if (binary->objects > PropertyList::kMaxObjects || binary->values > PropertyList::kMaxObjects)
        return "it holds too many values";
    if (binary->bytes > PropertyList::kMaxBytes || binary->expandedBytes > PropertyList::kMaxBytes)
        return "its binary form is too large";
    // A value that XML cannot hold is never written in XML.
    if (const std::optional<XmlMeasure> xml = measureXml(value)) {
        if (xml->tags > PropertyList::kMaxObjects || xml->nesting > kMaxDepth)
            return "its XML form holds too many values";
        if (xml->bytes > PropertyList::kMaxBytes)
            return "its XML form is too large";
    }
    return nullptr;
}

}  // namespace

// ---- PropertyList ----------------------------------------------------------

namespace PropertyList {

namespace {

void logOverBudget() {
    NSLog("Property list refused: it holds more than %llu values, %llu bytes or %d levels",
          static_cast<unsigned long long>(kMaxObjects), static_cast<unsigned long long>(kMaxBytes), kMaxDepth);
}

}  // namespace

std::optional<PlistValue> parse(const std::string& bytes) {
    if (bytes.empty())
        return std::nullopt;
    const auto length = static_cast<uint32_t>(std::min<size_t>(bytes.size(), kMaxBytes));
    const bool binary = plist_is_binary(bytes.data(), length);
    const Check check = bytes.size() > kMaxBytes ? Check::kOverBudget
                        : binary                 ? checkBinary(bytes, kMaxDepth)
                                                 : checkXml(bytes, kMaxDepth);
    if (check == Check::kOverBudget)
        logOverBudget();
    if (check != Check::kWithin)
        return std::nullopt;
    std::optional<PlistValue> value;
    if (binary) {
        plist_t raw = nullptr;
        plist_from_bin(bytes.data(), length, &raw);
        Node root(raw);
        if (!root)
            return std::nullopt;
        value = fromNode(root.get(), 0);
    } else {
        // Not libplist's XML reader: it takes time quadratic in the
        // entities of a text.
        bool pastBudget = false;
        value = XmlPropertyList::parse(bytes, kMaxObjects, kMaxDepth, pastBudget);
        if (pastBudget)
            logOverBudget();
    }
    if (!value)
        return std::nullopt;
    if (const char* problem = overBudget(*value)) {
        NSLog("Property list refused: %s to be written again", problem);
        return std::nullopt;
    }
    return value;
}

namespace {

// The file's bytes, or nullopt when it is missing, unreadable or larger than
// anything a property list may expand to.
std::optional<std::string> readBounded(const std::string& devicePath) {
    bool tooLarge = false;
    auto bytes = NSFileManager::contentsAtPath(devicePath, kMaxBytes, &tooLarge);
    if (tooLarge)
        NSLog("Property list %s refused: larger than %llu bytes", devicePath.c_str(),
              static_cast<unsigned long long>(kMaxBytes));
    return bytes;
}

}  // namespace

std::optional<PlistValue> readFile(const std::string& devicePath) {
    auto bytes = readBounded(devicePath);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<PlistDictionary> readDictionaryForUpdate(const std::string& devicePath) {
    bool isDirectory = false;
    if (!NSFileManager::fileExistsAtPath(devicePath, &isDirectory))
        return PlistDictionary{};
    if (isDirectory)
        return std::nullopt;
    auto bytes = readBounded(devicePath);
    if (!bytes)
        return std::nullopt;
    // An empty file holds nothing that a rewrite could lose.
    if (bytes->empty())
        return PlistDictionary{};
    auto value = parse(*bytes);
    if (!value || !value->dictionary())
        return std::nullopt;
    return *value->dictionary();
}

std::optional<uint64_t> writtenSize(const PlistValue& value, Format format) {
    if (format == Format::Binary) {
        const auto binary = BinaryPropertyList::measure(value, kMaxDepth);
        return binary ? std::optional<uint64_t>(binary->bytes) : std::nullopt;
    }
    const auto xml = measureXml(value);
    return xml ? std::optional<uint64_t>(xml->bytes) : std::nullopt;
}

std::string serialize(const PlistValue& value, Format format) {
    if (value.isNone())
        return {};
    if (const char* problem = overBudget(value)) {
        NSLog("Property list not written: %s to be read again", problem);
        return {};
    }
    return format == Format::Binary ? BinaryPropertyList::serialize(value, kMaxDepth) : toXml(value);
}

bool writeFile(const std::string& devicePath, const PlistValue& value, Format format) {
    const std::string bytes = serialize(value, format);
    if (bytes.empty())
        return false;
    return NSFileManager::writeAtomically(devicePath, bytes);
}

}  // namespace PropertyList
