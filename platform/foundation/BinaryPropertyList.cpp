#include "foundation/BinaryPropertyList.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BinaryPropertyList {

namespace {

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

class Writer {
public:
    bool flatten(const PlistValue& value, int depth, int maxDepth) {
        return add(&value, nullptr, depth, maxDepth).has_value();
    }

    std::string write() {
        refSize = bytesFor(objects.size());
        std::vector<uint64_t> offsets;
        offsets.reserve(objects.size());
        for (const Object& object : objects) {
            offsets.push_back(out.size());
            writeObject(object);
        }
        const uint64_t table = out.size();
        const int offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
        for (uint64_t offset : offsets)
            put(offset, offsetSize);
        out.append(6, '\0');
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(refSize));
        put(objects.size(), 8);
        put(0, 8);  // the top object is the first
        put(table, 8);
        return std::move(out);
    }

private:
    struct Object {
        const PlistValue* value;
        const std::string* key;  // a dictionary key instead of a value
        std::vector<uint64_t> children;
    };

    std::optional<uint64_t> add(const PlistValue* value, const std::string* key, int depth, int maxDepth) {
        if (depth > maxDepth)
            return std::nullopt;
        const uint64_t index = objects.size();
        objects.push_back({value, key, {}});
        if (key)
            return index;
        std::vector<uint64_t> children;
        if (const PlistArray* array = value->array()) {
            for (const PlistValue& item : *array) {
                if (item.isNone())
                    continue;
                auto child = add(&item, nullptr, depth + 1, maxDepth);
                if (!child)
                    return std::nullopt;
                children.push_back(*child);
            }
        } else if (const PlistDictionary* dict = value->dictionary()) {
            std::vector<const PlistDictionary::value_type*> entries;
            for (const auto& entry : *dict) {
                if (!entry.second.isNone())
                    entries.push_back(&entry);
            }
            for (const auto* entry : entries)
                children.push_back(*add(nullptr, &entry->first, depth + 1, maxDepth));
            for (const auto* entry : entries) {
                auto child = add(&entry->second, nullptr, depth + 1, maxDepth);
                if (!child)
                    return std::nullopt;
                children.push_back(*child);
            }
        }
        objects[index].children = std::move(children);
        return index;
    }

    void put(uint64_t v, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift & 0xff));
    }

    void marker(int kind, int low) { out.push_back(static_cast<char>(kind << 4 | low)); }

    void integer(int64_t i) {
        // A negative integer always takes 8 bytes.
        const int bytes = i < 0 ? 8 : bytesFor(static_cast<uint64_t>(i));
        marker(0x1, log2Of(bytes));
        put(static_cast<uint64_t>(i), bytes);
    }

    void count(int kind, uint64_t n) {
        if (n < 15) {
            marker(kind, static_cast<int>(n));
        } else {
            marker(kind, 0xF);
            integer(static_cast<int64_t>(n));
        }
    }

    void real(int kind, double d) {
        marker(kind, 3);
        put(std::bit_cast<uint64_t>(d), 8);
    }

    void string(const std::string& s) {
        const bool oneByte = std::all_of(s.begin(), s.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte > 0 && byte < 0x80;
        });
        if (oneByte) {
            count(0x5, s.size());
            out += s;
            return;
        }
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(s);
        count(0x6, static_cast<uint64_t>(text.length()));
        for (int32_t i = 0; i < text.length(); ++i)
            put(text.charAt(i), 2);
    }

    void refs(const std::vector<uint64_t>& children, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            put(children[i], refSize);
    }

    void writeObject(const Object& object) {
        if (object.key) {
            string(*object.key);
            return;
        }
        const PlistValue& v = *object.value;
        switch (v.type()) {
        case PlistValue::Type::None:
            break;
        case PlistValue::Type::Boolean:
            marker(0x0, *v.boolean() ? 0x9 : 0x8);
            break;
        case PlistValue::Type::Integer:
            if (auto i = v.integer()) {
                integer(*i);
            } else {
                // Above the signed range: 16 bytes, the upper 8 zero.
                marker(0x1, 4);
                put(0, 8);
                put(*v.unsignedInteger(), 8);
            }
            break;
        case PlistValue::Type::Real:
            real(0x2, *v.real());
            break;
        case PlistValue::Type::Date:
            real(0x3, *v.date());
            break;
        case PlistValue::Type::Data:
            count(0x4, v.data()->size());
            out += *v.data();
            break;
        case PlistValue::Type::String:
            string(*v.string());
            break;
        case PlistValue::Type::Uid: {
            const int bytes = bytesFor(*v.uid());
            marker(0x8, bytes - 1);
            put(*v.uid(), bytes);
            break;
        }
        case PlistValue::Type::Array:
            count(0xA, object.children.size());
            refs(object.children, 0, object.children.size());
            break;
        case PlistValue::Type::Dictionary: {
            const size_t n = object.children.size() / 2;
            count(0xD, n);
            refs(object.children, 0, object.children.size());
            break;
        }
        }
    }

    std::vector<Object> objects;
    int refSize = 1;
    std::string out = "bplist00";
};

}  // namespace

std::string serialize(const PlistValue& value, int maxDepth) {
    if (value.isNone())
        return {};
    Writer writer;
    if (!writer.flatten(value, 0, maxDepth))
        return {};
    return writer.write();
}

}  // namespace BinaryPropertyList
