#pragma once
// A bitmap image with a scale: the size in points is the size in pixels
// divided by the scale.
//
// The pixels are kept as 32-bit words, alpha in the top byte, then red,
// green and blue, each colour premultiplied by alpha, rows top to bottom
// without padding, so a renderer can draw them as they are.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class UIImage : public Object {
    OBJECT_CLASS(UIImage, Object)
public:
    // Pixels past which a picture read from bytes counts as unreadable (and
    // is logged), checked from its header before anything is decoded: above
    // the 8-megapixel photos of the largest camera of these devices (3264 x
    // 2448) and far above the screens (640 x 1136) and the pictures of the
    // system. A picture takes one copy of its pixels, 4 bytes each: 32 MB at
    // most.
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 23;
    // An image file larger than this is not read: as much as a picture of
    // kMaxPixels with four 16-bit samples a pixel takes uncompressed.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} << 20;

    // The pixel count must be width times height; use imageWithPixels, which checks.
    UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels, CGFloat scale);

    // Reads a PNG file by device path. On a screen of scale 2 or more the
    // "@2x" variant of the name is taken when it exists ("a.png" -> "a@2x.png");
    // a file whose name ends in "@2x" has scale 2. Null for a missing,
    // unreadable, corrupt or too large file.
    static Ref<UIImage> imageWithContentsOfFile(const std::string& devicePath);
    // A PNG image from its bytes; null when they are not one or it has more
    // than kMaxPixels.
    static Ref<UIImage> imageWithData(const std::string& bytes, CGFloat scale = 1);
    // An image from premultiplied pixels; null when the sizes do not match the
    // pixel count or are not positive, or the scale is not positive.
    static Ref<UIImage> imageWithPixels(int pixelWidth, int pixelHeight, std::vector<std::uint32_t> pixels,
                                        CGFloat scale = 1);

    CGSize size() const { return CGSizeMake(width / imageScale, height / imageScale); }
    CGFloat scale() const { return imageScale; }
    int pixelWidth() const { return width; }
    int pixelHeight() const { return height; }
    const std::vector<std::uint32_t>& pixels() const { return data; }
    // The same pixels, to be stretched between caps of these widths (the
    // renderer scales the whole image, caps included).
    Ref<UIImage> stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;
    long leftCapWidth() const { return leftCap; }
    long topCapHeight() const { return topCap; }

    // The premultiplied pixel at (x, y); 0 outside the image.
    std::uint32_t pixelAt(int x, int y) const;

private:
    int width;
    int height;
    std::vector<std::uint32_t> data;
    CGFloat imageScale;
    long leftCap = 0;
    long topCap = 0;
};

// The image as PNG bytes; empty when there is no image or it cannot be encoded.
std::string UIImagePNGRepresentation(const UIImage* image);
