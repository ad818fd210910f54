#pragma once
// Binary property lists made by hand, with objects shared as the format
// allows: each object is written once and referred to by its number, so a
// few hundred bytes may stand for many copies of one value. References and
// offsets take 4 bytes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SharedPropertyList {
public:
    // Each adds one object and answers its number.
    uint32_t text(const std::string& ascii) {
        const uint32_t n = begin();
        head(0x5, ascii.size());
        body += ascii;
        return n;
    }
    uint32_t integer(uint32_t value) {
        const uint32_t n = begin();
        body.push_back('\x12');
        put32(value);
        return n;
    }
    uint32_t array(const std::vector<uint32_t>& items) {
        const uint32_t n = begin();
        head(0xA, items.size());
        for (uint32_t item : items)
            put32(item);
        return n;
    }
    uint32_t dictionary(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
        const uint32_t n = begin();
        head(0xD, entries.size());
        for (const auto& entry : entries)
            put32(entry.first);
        for (const auto& entry : entries)
            put32(entry.second);
        return n;
    }
    // `levels` arrays, each holding the next one twice, the last holding
    // `leaf` twice: 2^levels copies of the leaf.
    uint32_t doubling(uint32_t leaf, int levels) {
        uint32_t item = leaf;
        for (int i = 0; i < levels; ++i)
            item = array({item, item});
        return item;
    }

    // The file with `top` as its top object.
    std::string file(uint32_t top) const {
        std::string out = "bplist00" + body;
        const auto table = static_cast<uint32_t>(out.size());
        for (uint32_t offset : offsets) {
            const uint32_t at = offset + 8;
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>(at >> shift & 0xff));
        }
        out += std::string(6, '\0');
        out.push_back(4);
        out.push_back(4);
        for (uint32_t v : {static_cast<uint32_t>(offsets.size()), top, table}) {
            out += std::string(4, '\0');
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>(v >> shift & 0xff));
        }
        return out;
    }

private:
    uint32_t begin() {
        offsets.push_back(static_cast<uint32_t>(body.size()));
        return static_cast<uint32_t>(offsets.size() - 1);
    }
    void head(int kind, size_t count) {
        if (count < 15) {
            body.push_back(static_cast<char>(kind << 4 | static_cast<int>(count)));
            return;
        }
        body.push_back(static_cast<char>(kind << 4 | 0xF));
        body.push_back('\x12');
        put32(static_cast<uint32_t>(count));
    }
    void put32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            body.push_back(static_cast<char>(v >> shift & 0xff));
    }

    std::string body;
    std::vector<uint32_t> offsets;
};
