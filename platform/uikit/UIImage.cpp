#include "uikit/UIImage.h"

#include <cairo.h>

#include <cstring>

#include "foundation/NSFileManager.h"
#include "uikit/UIScreen.h"

namespace {
constexpr const char* kRetinaSuffix = "@2x";

struct ReadCursor {
    const std::string* bytes;
    std::size_t offset;
};

cairo_status_t readFromString(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->bytes->size() - cursor->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendToString(void* closure, const unsigned char* in, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(in), length);
    return CAIRO_STATUS_SUCCESS;
}

// "dir/name.png" -> "dir/name@2x.png"; empty when the name already has it.
std::string retinaVariant(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    std::size_t stemEnd = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    std::string stem = path.substr(0, stemEnd);
    if (stem.size() >= nameStart + 3 && stem.compare(stem.size() - 3, 3, kRetinaSuffix) == 0)
        return {};
    return stem + kRetinaSuffix + path.substr(stemEnd);
}

bool nameHasRetinaSuffix(const std::string& path) { return retinaVariant(path).empty(); }

Ref<UIImage> loadFile(const std::string& devicePath, CGFloat scale) {
    std::optional<std::string> bytes = NSFileManager::contentsAtPath(devicePath);
    if (!bytes)
        return nullptr;
    return UIImage::imageWithData(*bytes, scale);
}
}  // namespace

UIImage::UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels, CGFloat scale)
    : width(pixelWidth), height(pixelHeight), data(std::move(pixels)), imageScale(scale) {}

Ref<UIImage> UIImage::imageWithPixels(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels,
                                      CGFloat scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0))
        return nullptr;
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
        if (NSFileManager::fileExistsAtPath(retina, &isDirectory) && !isDirectory)
            if (Ref<UIImage> image = loadFile(retina, 2))
                return image;
    }
    return loadFile(devicePath, nameHasRetinaSuffix(devicePath) ? 2 : 1);
}

Ref<UIImage> UIImage::imageWithData(const std::string& bytes, CGFloat scale) {
    if (bytes.empty() || !(scale > 0))
        return nullptr;
    ReadCursor cursor{&bytes, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromString, &cursor);
    Ref<UIImage> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        cairo_format_t format = cairo_image_surface_get_format(surface);
        int w = cairo_image_surface_get_width(surface);
        int h = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        if ((format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && rows && w > 0 && h > 0) {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&pixels[static_cast<std::size_t>(y) * w], rows + static_cast<std::size_t>(y) * stride,
                            static_cast<std::size_t>(w) * 4);
            // An opaque image leaves the alpha byte undefined.
            if (format == CAIRO_FORMAT_RGB24)
                for (std::uint32_t& p : pixels)
                    p |= 0xFF000000u;
            image = make<UIImage>(w, h, std::move(pixels), scale);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

std::uint32_t UIImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return data[static_cast<std::size_t>(y) * width + x];
}

std::string UIImagePNGRepresentation(const UIImage* image) {
    if (!image)
        return {};
    int w = image->pixelWidth();
    int h = image->pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    std::string png;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        unsigned char* rows = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * stride,
                        &image->pixels()[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
        cairo_surface_mark_dirty(surface);
        if (cairo_surface_write_to_png_stream(surface, appendToString, &png) != CAIRO_STATUS_SUCCESS)
            png.clear();
    }
    cairo_surface_destroy(surface);
    return png;
}

Ref<UIImage> UIImage::stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const {
    Ref<UIImage> image = make<UIImage>(width, height, data, imageScale);
    image->leftCap = leftCapWidth;
    image->topCap = topCapHeight;
    return image;
}
