// The image reader: any bytes give an image or nothing, and an image read
// has as many pixels as its size says.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "uikit/UIImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Ref<UIImage> image = UIImage::imageWithData(bytes);
    if (!image)
        return 0;
    if (image->pixelWidth() <= 0 || image->pixelHeight() <= 0 ||
        image->pixels().size() !=
            static_cast<std::size_t>(image->pixelWidth()) * static_cast<std::size_t>(image->pixelHeight()))
        Fuzz::fail("an image's pixels do not match its size");
    (void)image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1);
    return 0;
}
