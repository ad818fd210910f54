/*
 * Decodes PNG bytes with libpng into premultiplied 32-bit pixels and writes them back as PNG
 * through cairo. imageWithContentsOfFile picks the plain or the @2x file, loadFile reads it under
 * a size cap, and imageWithData checks the header and the pixel count before it allocates the
 * pixels. decodePngRows then fills that buffer and premultiply converts it in place. A failed load
 * gives a null image, a failed write an empty string.
 */
#include "uikit/UIImage.h"

#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "uikit/UIScreen.h"

namespace {
constexpr const char* kRetinaSuffix = "@2x";

// Where libpng has got to in the caller's bytes, which are borrowed and must outlive the decoding.
// offset never passes the size, so the subtraction in readPng cannot wrap.
struct ReadCursor {
    const std::string* bytes;
    std::size_t offset;
};

void readPng(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // png_error does not return: it goes through failPng, so the copy below runs only when enough
    // bytes are left.
    if (cursor->bytes->size() - cursor->offset < length)
        png_error(png, "truncated");
    std::memcpy(out, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
}

// libpng requires that an error handler not return. The jump lands in the setjmp of decodePngRows,
// so it must happen while that function is still running.
[[noreturn]] void failPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// A warning leaves a readable picture, as it always has.
void ignorePngWarning(png_structp, png_const_charp) {}

// The size the PNG header gives, read before anything is decoded; false when
// the bytes do not begin as a PNG does.
bool pngHeaderSize(const std::string& bytes, std::uint32_t& width, std::uint32_t& height) {
    // The 24 bytes are the signature (8), the chunk length (4), the chunk name at 12, the width at
    // 16 and the height at 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Highest byte first: 00 00 01 40 gives 320. The cast to unsigned char keeps bytes from 0x80
    // up from being sign-extended.
    auto big32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = big32(16);
    height = big32(20);
    return true;
}

// Decodes the rows straight into `pixels` (width x height words) as 8-bit
// red, green, blue and alpha bytes: palettes, grey and 16-bit samples are
// expanded or cut to that, transparency colours become alpha, opaque files get
// full alpha. Only plain data lives here, because an error leaves by longjmp.
bool decodePngRows(png_structp png, png_infop info, std::uint32_t* pixels, std::uint32_t width,
                   std::uint32_t height) {
    // An error in any libpng call below comes back here with a nonzero result. Locals set after
    // this point are not read on that path.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // The buffer was sized from pngHeaderSize, so libpng has to agree on the size before a row is
    // written.
    if (w != width || h != height)
        return false;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Scales the samples as well as widening them: a 1-bit white becomes 255, not 1.
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Gives 7 for an interlaced file and 1 otherwise. It has to come before png_read_update_info,
    // which settles the row layout.
    const int passes = png_set_interlace_handling(png);
    // Adds the fourth byte to pixels without alpha; those that have alpha keep their own.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // With the filler the colour type stays RGB although a pixel takes four bytes, so the row size
    // is the real test. A longer row would run past its place in the buffer.
    if (depth != 8 || (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA) ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return false;
    // Each pass of an interlaced file fills in more of the same rows.
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width), nullptr);
    // Reads on to the end of the file, so one cut off after its last row is refused too.
    png_read_end(png, nullptr);
    return true;
}

// Red, green, blue, alpha bytes in place to premultiplied words.
void premultiply(std::vector<std::uint32_t>& pixels) {
    auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
    // c * a / 255, rounded.
    auto times = [](std::uint32_t alpha, std::uint32_t colour) {
        // Divides by 255 without a division. Alpha 128 and colour 100 give t = 12928, then (12928
        // + 50) >> 8 = 50, where 12800 / 255 is 50.2.
        const std::uint32_t t = alpha * colour + 0x80;
        return (t + (t >> 8)) >> 8;
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const unsigned char* p = bytes + i * 4;
        const std::uint32_t a = p[3];
        // The four bytes are read before the word over them is written, which is what lets this
        // work in place. Bytes 100, 0, 0, 128 become 0x80320000: alpha on top, then red, green and
        // blue.
        pixels[i] = a << 24 | times(a, p[0]) << 16 | times(a, p[1]) << 8 | times(a, p[2]);
    }
}

// cairo hands over the file in pieces, in order, so each is added to the end.
cairo_status_t appendToString(void* closure, const unsigned char* in, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(in), length);
    return CAIRO_STATUS_SUCCESS;
}

// "dir/name.png" -> "dir/name@2x.png"; empty when the name already has it.
std::string retinaVariant(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "a.b/name" becomes "a.b/name@2x".
    std::size_t stemEnd = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    std::string stem = path.substr(0, stemEnd);
    // The length test comes first so that stem.size() - 3 cannot wrap on a short name.
    if (stem.size() >= nameStart + 3 && stem.compare(stem.size() - 3, 3, kRetinaSuffix) == 0)
        return {};
    return stem + kRetinaSuffix + path.substr(stemEnd);
}

// Relies on retinaVariant being empty in that one case; even an empty path gives "@2x".
bool nameHasRetinaSuffix(const std::string& path) { return retinaVariant(path).empty(); }

Ref<UIImage> loadFile(const std::string& devicePath, CGFloat scale) {
    bool tooLarge = false;
    std::optional<std::string> bytes = NSFileManager::contentsAtPath(devicePath, UIImage::kMaxFileBytes, &tooLarge);
    if (tooLarge)
        NSLog("Image %s refused: larger than %llu bytes", devicePath.c_str(),
              static_cast<unsigned long long>(UIImage::kMaxFileBytes));
    if (!bytes)
        return nullptr;
    return UIImage::imageWithData(*bytes, scale);
}
}  // namespace

UIImage::UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels, CGFloat scale)
    : width(pixelWidth), height(pixelHeight), data(std::move(pixels)), imageScale(scale) {}

Ref<UIImage> UIImage::imageWithPixels(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels,
                                      CGFloat scale) {
    // Written as !(scale > 0) so that NaN is refused as well.
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0))
        return nullptr;
    // pixelAt and the PNG writer index by width and height alone, so the count must match exactly.
    // The words are taken as they are and should already be premultiplied.
    if (pixels.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight))
        return nullptr;
    return make<UIImage>(pixelWidth, pixelHeight, std::move(pixels), scale);
}

Ref<UIImage> UIImage::imageWithContentsOfFile(const std::string& devicePath) {
    if (devicePath.empty())
        return nullptr;
    UIScreen* screen = UIScreen::mainScreen();
    if (screen && screen->scale() >= 2 && !nameHasRetinaSuffix(devicePath)) {
        std::string retina = retinaVariant(devicePath);
        bool isDirectory = false;
        // A variant that is missing, is a directory or does not decode falls through to the plain
        // file.
        if (NSFileManager::fileExistsAtPath(retina, &isDirectory) && !isDirectory)
            if (Ref<UIImage> image = loadFile(retina, 2))
                return image;
    }
    // A path that names an @2x file itself gets scale 2 whatever the screen's scale.
    return loadFile(devicePath, nameHasRetinaSuffix(devicePath) ? 2 : 1);
}

Ref<UIImage> UIImage::imageWithData(const std::string& bytes, CGFloat scale) {
    if (bytes.empty() || !(scale > 0))
        return nullptr;
    std::uint32_t width = 0, height = 0;
    if (!pngHeaderSize(bytes, width, height) || width == 0 || height == 0)
        return nullptr;
    // Multiplied in 64 bits, where two 32-bit sizes cannot overflow, so the limit holds before
    // memory is asked for.
    const std::uint64_t count = std::uint64_t{width} * height;
    if (count > kMaxPixels) {
        NSLog("Image refused: %u x %u pixels, more than %llu", width, height,
              static_cast<unsigned long long>(kMaxPixels));
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since png_destroy_read_struct does nothing when png is null.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    ReadCursor cursor{&bytes, 0};
    png_set_read_fn(png, &cursor, readPng);
    // The one copy of the pixels: the rows are decoded into it.
    std::vector<std::uint32_t> pixels(count);
    const bool decoded = decodePngRows(png, info, pixels.data(), width, height);
    // Released before the result is looked at, so failure and success both free libpng's state.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        return nullptr;
    premultiply(pixels);
    return make<UIImage>(static_cast<int>(width), static_cast<int>(height), std::move(pixels), scale);
}

std::uint32_t UIImage::pixelAt(int x, int y) const {
    // Coordinates are in pixels, not points; outside the image the answer is 0, a fully
    // transparent word.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return data[static_cast<std::size_t>(y) * width + x];
}

std::string UIImagePNGRepresentation(const UIImage* image) {
    if (!image)
        return {};
    int w = image->pixelWidth();
    int h = image->pixelHeight();
    // ARGB32 is the premultiplied layout that premultiply makes, so rows are copied as they are;
    // cairo undoes the premultiplying when it writes the PNG.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    std::string png;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        unsigned char* rows = cairo_image_surface_get_data(surface);
        // cairo may pad its rows, so the copy goes row by row with the stride rather than in one
        // block.
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * stride,
                        &image->pixels()[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
        cairo_surface_mark_dirty(surface);
        // A write that fails midway leaves part of a file in png, which is dropped.
        if (cairo_surface_write_to_png_stream(surface, appendToString, &png) != CAIRO_STATUS_SUCCESS)
            png.clear();
    }
    cairo_surface_destroy(surface);
    return png;
}

Ref<UIImage> UIImage::stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const {
    // Copies all the pixels into a new image; this one keeps its caps, and the new caps are stored
    // unchecked.
    Ref<UIImage> image = make<UIImage>(width, height, data, imageScale);
    image->leftCap = leftCapWidth;
    image->topCap = topCapHeight;
    return image;
}
