#pragma once
// Writes zip archives for tests byte by byte, so that an archive can state
// sizes its entries do not have. Entries are stored, or deflated as stored
// blocks (a valid deflate stream without compression).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;
    std::string data;  // what the entry really holds
    bool deflated = false;
    // The size the headers state, when it is not the real one.
    std::optional<std::uint32_t> statedSize = std::nullopt;
};

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::string deflateStored(const std::string& raw) {
    std::string out;
    std::size_t pos = 0;
    do {
        const std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
        out.push_back(pos + len == raw.size() ? 1 : 0);
        put16(out, static_cast<std::uint32_t>(len));
        put16(out, static_cast<std::uint32_t>(~len & 0xFFFF));
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    return out;
}

// The archive comment, which no entry counts, can make the file larger.
inline std::string build(const std::vector<Entry>& entries, const std::string& comment = "") {
    std::string out;
    std::string directory;
    for (const Entry& e : entries) {
        const std::string body = e.deflated ? deflateStored(e.data) : e.data;
        const std::uint32_t size = e.statedSize.value_or(static_cast<std::uint32_t>(e.data.size()));
        auto fields = [&](std::string& to) {
            put16(to, e.deflated ? 8 : 0);  // method
            put32(to, 0x00210000);           // 1980-01-01 00:00
            put32(to, crc32(e.data));
            put32(to, static_cast<std::uint32_t>(body.size()));
            put32(to, size);
            put16(to, static_cast<std::uint32_t>(e.name.size()));
            put16(to, 0);  // extra field
        };
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);  // version needed
        put16(out, 0);   // flags
        fields(out);
        out += e.name + body;

        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        put16(directory, 20);  // needed
        put16(directory, 0);   // flags
        fields(directory);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    const auto start = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, start);
    put16(out, static_cast<std::uint32_t>(comment.size()));
    return out + comment;
}

}  // namespace testzip
