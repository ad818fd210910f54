#pragma once
// Writes small PNG files for tests, independently of the image loader under
// test: 8-bit RGBA or RGB, zlib "stored" blocks, no compression.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct Rgba {
    std::uint8_t r, g, b, a;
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

inline void putBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline void putChunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBig32(out, crc32(body));
}

inline std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    do {
        std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
        bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(len & 0xFF));
        out.push_back(static_cast<char>(len >> 8));
        out.push_back(static_cast<char>(~len & 0xFF));
        out.push_back(static_cast<char>((~len >> 8) & 0xFF));
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

// Pixels row by row, top first. With alpha false the alpha values are dropped
// and an RGB file is written.
inline std::string encode(int width, int height, const std::vector<Rgba>& pixels, bool alpha = true) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.push_back(8);                            // bits per sample
    header.push_back(static_cast<char>(alpha ? 6 : 2));  // RGBA or RGB
    header.append(3, '\0');                         // deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<char>(p.r));
            raw.push_back(static_cast<char>(p.g));
            raw.push_back(static_cast<char>(p.b));
            if (alpha)
                raw.push_back(static_cast<char>(p.a));
        }
    }
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", "");
    return png;
}

// A black image of one bit a pixel: a picture of many pixels in few bytes
// (an eighth of a byte a pixel, uncompressed).
inline std::string blackAndWhite(int width, int height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.push_back(1);  // bits per sample
    header.push_back(0);  // grey
    header.append(3, '\0');
    putChunk(png, "IHDR", header);
    const std::size_t row = 1 + (static_cast<std::size_t>(width) + 7) / 8;
    putChunk(png, "IDAT", zlibStored(std::string(row * static_cast<std::size_t>(height), '\0')));
    putChunk(png, "IEND", "");
    return png;
}

// A file whose header claims the size but whose image data ends at once, as
// a compressed picture of that size would begin.
inline std::string claiming(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, width);
    putBig32(header, height);
    header.push_back(8);
    header.push_back(6);
    header.append(3, '\0');
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(std::string(64, '\0')));
    putChunk(png, "IEND", "");
    return png;
}

// A plain opaque image of one colour.
inline std::string solid(int width, int height, Rgba colour) {
    return encode(width, height, std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour));
}

}  // namespace testpng
