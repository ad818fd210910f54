#include "foundation/BinaryPropertyList.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BinaryPropertyList {

namespace {

constexpr uint64_t kHeader = 8;  // "bplist00"
constexpr uint64_t kTrailer = 32;

// Smallest of 1, 2, 4 and 8 bytes that holds v.
int bytesFor(uint64_t v) {
    if (v <= 0xff)
        return 1;
    if (v <= 0xffff)
        return 2;
    if (v <= 0xffffffff)
        return 4;
    return 8;
}

int log2Of(int bytes) { return std::countr_zero(static_cast<unsigned>(bytes)); }

void put(std::string& out, uint64_t v, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift & 0xff));
}

void marker(std::string& out, int kind, int low) { out.push_back(static_cast<char>(kind << 4 | low)); }

void integer(std::string& out, int64_t i) {
    // A negative integer always takes 8 bytes.
    const int bytes = i < 0 ? 8 : bytesFor(static_cast<uint64_t>(i));
    marker(out, 0x1, log2Of(bytes));
    put(out, static_cast<uint64_t>(i), bytes);
}

void count(std::string& out, int kind, uint64_t n) {
    if (n < 15) {
        marker(out, kind, static_cast<int>(n));
    } else {
        marker(out, kind, 0xF);
        integer(out, static_cast<int64_t>(n));
    }
}

void real(std::string& out, int kind, double d) {
    marker(out, kind, 3);
    put(out, std::bit_cast<uint64_t>(d), 8);
}

// Answers the bytes of the text as stored, as a reader counts them.
uint64_t string(std::string& out, const std::string& s) {
    const bool oneByte = std::all_of(s.begin(), s.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0 && byte < 0x80;
    });
    if (oneByte) {
        count(out, 0x5, s.size());
        out += s;
        return s.size();
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(s);
    count(out, 0x6, static_cast<uint64_t>(text.length()));
    for (int32_t i = 0; i < text.length(); ++i)
        put(out, text.charAt(i), 2);
    return 2 * static_cast<uint64_t>(text.length());
}

// The whole encoding of a value that is no container; answers the bytes of
// its text or data.
uint64_t scalar(std::string& out, const PlistValue& v) {
    switch (v.type()) {
    case PlistValue::Type::Boolean:
        marker(out, 0x0, *v.boolean() ? 0x9 : 0x8);
        return 0;
    case PlistValue::Type::Integer:
        if (auto i = v.integer()) {
            integer(out, *i);
        } else {
            // Above the signed range: 16 bytes, the upper 8 zero.
            marker(out, 0x1, 4);
            put(out, 0, 8);
            put(out, *v.unsignedInteger(), 8);
        }
        return 0;
    case PlistValue::Type::Real:
        real(out, 0x2, *v.real());
        return 0;
    case PlistValue::Type::Date:
        real(out, 0x3, *v.date());
        return 0;
    case PlistValue::Type::Data:
        count(out, 0x4, v.data()->size());
        out += *v.data();
        return v.data()->size();
    case PlistValue::Type::String:
        return string(out, *v.string());
    case PlistValue::Type::Uid: {
        const int bytes = bytesFor(*v.uid());
        marker(out, 0x8, bytes - 1);
        put(out, *v.uid(), bytes);
        return 0;
    }
    default:
        return 0;
    }
}

// Each object is kept as its signature: the whole encoding of a scalar, or
// a container's marker and count followed by its children's numbers in 8
// bytes each (written in the file's reference size once the number of
// objects is known). Children are added first, so equal values have equal
// signatures and one object stands for them all.
class Writer {
public:
    std::optional<uint64_t> add(const PlistValue& value, int depth, int maxDepth) {
        if (depth > maxDepth || value.isNone())
            return std::nullopt;
        ++values;
        std::vector<uint64_t> children;
        if (const PlistArray* array = value.array()) {
            for (const PlistValue& item : *array) {
                if (item.isNone())
                    continue;
                auto child = add(item, depth + 1, maxDepth);
                if (!child)
                    return std::nullopt;
                children.push_back(*child);
            }
            return container(0xA, children.size(), children);
        }
        if (const PlistDictionary* dict = value.dictionary()) {
            std::vector<const PlistDictionary::value_type*> entries;
            for (const auto& entry : *dict) {
                if (!entry.second.isNone())
                    entries.push_back(&entry);
            }
            // Keys first, then the values, as the format lists them.
            for (const auto* entry : entries) {
                ++values;
                std::string signature;
                expandedBytes += string(signature, entry->first);
                children.push_back(intern(std::move(signature), std::string::npos));
            }
            for (const auto* entry : entries) {
                auto child = add(entry->second, depth + 1, maxDepth);
                if (!child)
                    return std::nullopt;
                children.push_back(*child);
            }
            return container(0xD, entries.size(), children);
        }
        std::string signature;
        expandedBytes += scalar(signature, value);
        return intern(std::move(signature), std::string::npos);
    }

    Measure measure() const {
        Measure m;
        m.objects = objects.size();
        m.values = values;
        m.expandedBytes = expandedBytes;
        const int refSize = bytesFor(objects.size());
        uint64_t offset = kHeader;
        uint64_t last = 0;
        for (const Object& object : objects) {
            last = offset;
            offset += object.head + object.references() * refSize;
        }
        m.bytes = offset + objects.size() * bytesFor(last) + kTrailer;
        return m;
    }

    std::string write(uint64_t top) const {
        const int refSize = bytesFor(objects.size());
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        offsets.reserve(objects.size());
        for (const Object& object : objects) {
            offsets.push_back(out.size());
            out.append(object.signature, 0, object.head);
            for (uint64_t i = 0; i < object.references(); ++i) {
                uint64_t child = 0;
                for (int b = 0; b < 8; ++b)
                    child = child << 8 | static_cast<unsigned char>(object.signature[object.head + 8 * i + b]);
                put(out, child, refSize);
            }
        }
        const uint64_t table = out.size();
        const int offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
        for (uint64_t offset : offsets)
            put(out, offset, offsetSize);
        out.append(6, '\0');
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(refSize));
        put(out, objects.size(), 8);
        put(out, top, 8);
        put(out, table, 8);
        return out;
    }

private:
    struct Object {
        std::string signature;
        size_t head;  // the bytes written as they stand; references follow
        uint64_t references() const { return (signature.size() - head) / 8; }
    };

    uint64_t container(int kind, uint64_t n, const std::vector<uint64_t>& children) {
        std::string signature;
        count(signature, kind, n);
        const size_t head = signature.size();
        for (uint64_t child : children)
            put(signature, child, 8);
        return intern(std::move(signature), head);
    }

    // The object of this signature, made when there is none yet; `head` is
    // npos for an object without references.
    uint64_t intern(std::string signature, size_t head) {
        if (auto it = index.find(signature); it != index.end())
            return it->second;
        const uint64_t number = objects.size();
        if (head == std::string::npos)
            head = signature.size();
        // A deque keeps its elements in place, so the keys may view them.
        objects.push_back({std::move(signature), head});
        index.emplace(objects.back().signature, number);
        return number;
    }

    std::deque<Object> objects;
    std::unordered_map<std::string_view, uint64_t> index;
    uint64_t values = 0;
    uint64_t expandedBytes = 0;
};

}  // namespace

std::optional<Measure> measure(const PlistValue& value, int maxDepth) {
    Writer writer;
    if (!writer.add(value, 0, maxDepth))
        return std::nullopt;
    return writer.measure();
}

std::string serialize(const PlistValue& value, int maxDepth) {
    Writer writer;
    const std::optional<uint64_t> top = writer.add(value, 0, maxDepth);
    if (!top)
        return {};
    return writer.write(*top);
}

}  // namespace BinaryPropertyList
