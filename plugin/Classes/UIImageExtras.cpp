#include "UIImageExtras.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "uikit/CGContext.h"

namespace {

bool isUsableLength(CGFloat value) { return value > 0 && std::isfinite(value); }

bool hasPixels(const UIImage* image) {
    return image && image->pixelWidth() > 0 && image->pixelHeight() > 0 && isUsableLength(image->size().width) &&
           isUsableLength(image->size().height);
}

// Draws the image into the rectangle of a fresh canvas of the size (scale 1)
// and answers the canvas's image. A canvas that cannot be made gives null,
// and no context of somebody else's is ended.
Ref<UIImage> drawInCanvas(const UIImage* image, CGSize canvasSize, CGRect drawRect) {
    if (!isUsableLength(canvasSize.width) || !isUsableLength(canvasSize.height))
        return nullptr;
    CGContextRef before = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContext(canvasSize);
    CGContextRef canvas = UIGraphicsGetCurrentContext();
    if (!canvas || canvas == before)
        return nullptr;
    canvas->drawImage(drawRect, image);
    Ref<UIImage> result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

// Whole pixels for a scaled length, never 0 for a length that is not.
CGFloat wholeLength(CGFloat length) { return std::max<CGFloat>(1, std::floor(length + 1e-6)); }

// How much of the pixel at (px, py) lies inside a rectangle of the size whose
// corners are quarter ellipses with radii rx, ry, sampled 4 x 4.
double roundedRectCoverage(int px, int py, double width, double height, double rx, double ry) {
    constexpr int kSamples = 4;
    int inside = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            double x = px + (sx + 0.5) / kSamples;
            double y = py + (sy + 0.5) / kSamples;
            // Distance into the corner box, 0 outside the corners.
            double dx = x < rx ? rx - x : x > width - rx ? x - (width - rx) : 0;
            double dy = y < ry ? ry - y : y > height - ry ? y - (height - ry) : 0;
            if (dx == 0 || dy == 0 || (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1)
                ++inside;
        }
    }
    return static_cast<double>(inside) / (kSamples * kSamples);
}

std::uint32_t scalePixel(std::uint32_t pixel, double coverage) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto channel = static_cast<double>((pixel >> shift) & 0xFFu);
        result |= static_cast<std::uint32_t>(std::lround(channel * coverage)) << shift;
    }
    return result;
}

}  // namespace

Ref<UIImage> imageByScalingProportionallyToSize(UIImage* image, CGSize targetSize) {
    if (!hasPixels(image))
        return nullptr;
    const CGSize size = image->size();
    const CGFloat targetWidth = targetSize.width;
    const CGFloat targetHeight = targetSize.height;
    CGRect drawRect = CGRectMake(0, 0, targetWidth, targetHeight);
    if (!CGSizeEqualToSize(size, targetSize)) {
        const CGFloat widthFactor = targetWidth / size.width;
        const CGFloat heightFactor = targetHeight / size.height;
        const CGFloat factor = widthFactor < heightFactor ? widthFactor : heightFactor;
        drawRect.size = CGSizeMake(size.width * factor, size.height * factor);
        if (widthFactor < heightFactor)
            drawRect.origin.y = (targetHeight - drawRect.size.height) * 0.5;
        else if (widthFactor > heightFactor)
            drawRect.origin.x = (targetWidth - drawRect.size.width) * 0.5;
    }
    return drawInCanvas(image, targetSize, drawRect);
}

Ref<UIImage> scaleImage(UIImage* image, CGFloat maxWidth, CGFloat maxHeight) {
    if (!hasPixels(image))
        return nullptr;
    const CGFloat width = image->pixelWidth();
    const CGFloat height = image->pixelHeight();
    if (width <= maxWidth && height <= maxHeight)
        return Ref<UIImage>(image);
    // One factor for both sides, the one that keeps both limits.
    const CGFloat factor = std::min(maxWidth / width, maxHeight / height);
    if (!isUsableLength(factor))
        return nullptr;
    const CGSize scaled = CGSizeMake(wholeLength(width * factor), wholeLength(height * factor));
    return drawInCanvas(image, scaled, CGRectMake(0, 0, scaled.width, scaled.height));
}

Ref<UIImage> stretchImageToSize(UIImage* image, CGSize size) {
    if (!hasPixels(image))
        return nullptr;
    const CGFloat ratio = size.width / image->pixelWidth();
    return drawInCanvas(image, size, CGRectMake(0, 0, image->pixelWidth() * ratio, image->pixelHeight() * ratio));
}

Ref<UIImage> makeRoundCornerImage(UIImage* image, int cornerWidth, int cornerHeight) {
    if (!hasPixels(image))
        return nullptr;
    const int width = image->pixelWidth();
    const int height = image->pixelHeight();
    std::vector<std::uint32_t> pixels = image->pixels();
    if (cornerWidth > 0 && cornerHeight > 0) {
        // Corners in pixels, no larger than half the image.
        const double rx = std::min(cornerWidth * image->scale(), width / 2.0);
        const double ry = std::min(cornerHeight * image->scale(), height / 2.0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Only the corner boxes can lose anything.
                if ((x >= rx && x + 1 <= width - rx) || (y >= ry && y + 1 <= height - ry))
                    continue;
                std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
                double coverage = roundedRectCoverage(x, y, width, height, rx, ry);
                if (coverage < 1)
                    pixel = scalePixel(pixel, coverage);
            }
        }
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels), image->scale());
}
