/*
 * Draws through cairo and keeps two stacks for each thread: the contexts made current, and the
 * bitmaps being drawn into. Beginning an image context creates a surface and puts its context on
 * both stacks; reading the image copies the pixels out, and ending takes the context off both and
 * releases the surface. Drawing that needs a temporary cairo state saves and restores it around
 * itself, so callers keep their own colour, clip and matrix.
 */
#include "uikit/CGContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "uikit/UIScreen.h"

namespace {

// Owns one reference to the surface, which UIGraphicsEndImageContext releases; copying the struct
// does not add another. The opaque flag and scale are kept for when the image is read.
struct ImageContext {
    Ref<CGContext> context;
    cairo_surface_t* surface;
    bool opaque;
    CGFloat scale;
};

thread_local std::vector<Ref<CGContext>> contextStack;
thread_local std::vector<ImageContext> imageContextStack;

}  // namespace

// Takes a reference of its own, so whoever made the cairo context still has to release theirs.
CGContext::CGContext(cairo_t* cairo) : cr(cairo_reference(cairo)) {}

CGContext::~CGContext() { cairo_destroy(cr); }

void CGContext::saveGState() {
    // saveDepth counts only the saves made here; clearRect and drawImage pair their own directly
    // with cairo.
    cairo_save(cr);
    ++saveDepth;
}

void CGContext::restoreGState() {
    // An unbalanced restore would put cairo into an error state for good.
    if (saveDepth == 0)
        return;
    --saveDepth;
    cairo_restore(cr);
}

void CGContext::translateCTM(CGFloat tx, CGFloat ty) { cairo_translate(cr, tx, ty); }

void CGContext::scaleCTM(CGFloat sx, CGFloat sy) {
    // A zero scale makes the matrix singular, which cairo never recovers from.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    cairo_scale(cr, sx, sy);
}

void CGContext::clipToRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Intersects with the clip already set, so the area can only shrink; widening it again takes a
    // restore to an earlier saved state.
    cairo_clip(cr);
}

void CGContext::setFillColor(const UIColor* color) {
    if (color)
        setRGBFillColor(color->red(), color->green(), color->blue(), color->alpha());
    else
        setRGBFillColor(0, 0, 0, 0);
}

void CGContext::setRGBFillColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    // The fill colour is cairo's source, which is part of the saved state, so restoreGState brings
    // the earlier colour back.
    cairo_set_source_rgba(cr, red, green, blue, alpha);
}

void CGContext::fillRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cr);
}

void CGContext::clearRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    cairo_save(cr);
    // Makes the fill erase to transparent whatever the source colour; the restore below puts the
    // usual operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CGContext::drawImage(CGRect rect, const UIImage* image) {
    rect = CGRectStandardize(rect);
    // An empty rectangle would give a zero scale below, and an image without pixels a division by
    // zero.
    if (!image || CGRectIsEmpty(rect) || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return;
    int width = image->pixelWidth();
    int height = image->pixelHeight();
    // The image's words are cairo's ARGB32 layout; cairo only reads them here.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->pixels().data()));
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        // From here one unit is one image pixel: a 40-pixel-wide image in a rectangle 20 wide is
        // scaled by 0.5, and the rectangle filled below is therefore given in pixels.
        cairo_scale(cr, rect.size.width / width, rect.size.height / height);
        cairo_set_source_surface(cr, source, 0, 0);
        // Padding keeps the edges of a scaled image from fading out.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The restore has already dropped the pattern that used this surface. An error surface is
    // released here too, which cairo permits.
    cairo_surface_destroy(source);
}

// The pointer is borrowed from the stack, so a caller who needs it after the context is popped
// must hold a reference.
CGContextRef UIGraphicsGetCurrentContext() { return contextStack.empty() ? nullptr : contextStack.back().get(); }

void UIGraphicsPushContext(CGContextRef context) {
    if (context)
        contextStack.emplace_back(context);
}

void UIGraphicsPopContext() {
    if (!contextStack.empty())
        contextStack.pop_back();
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    // Written this way round so that NaN, as well as zero and negative scales, falls back to the
    // screen's scale, or to 1 without a screen.
    if (!(scale > 0)) {
        UIScreen* screen = UIScreen::mainScreen();
        scale = screen && screen->scale() > 0 ? screen->scale() : 1;
    }
    // Rounded up so that part of a pixel still gets a whole one: 10.25 points at scale 2 is 20.5,
    // giving 21 pixels.
    double pixelWidth = std::ceil(size.width * scale);
    double pixelHeight = std::ceil(size.height * scale);
    constexpr double kLargest = 16384;  // beyond that a bitmap is a mistake, not a picture
    // NaN fails these comparisons and is refused too, which keeps the casts to int in range.
    // Nothing is pushed on either stack in that case.
    if (!(pixelWidth >= 1 && pixelHeight >= 1 && pixelWidth <= kLargest && pixelHeight <= kLargest))
        return;
    cairo_surface_t* surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                          static_cast<int>(pixelWidth), static_cast<int>(pixelHeight));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    // Lets callers draw in points: at scale 2, a width of 10 covers 20 pixels.
    cairo_scale(cr, scale, scale);
    Ref<CGContext> context = make<CGContext>(cr);
    // The CGContext holds its own reference, so only the one from cairo_create goes here.
    cairo_destroy(cr);
    imageContextStack.push_back({context, surface, opaque, scale});
    UIGraphicsPushContext(context.get());
}

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    // The innermost bitmap must also be the current context; with another context pushed above it
    // the answer is null.
    if (imageContextStack.empty() || imageContextStack.back().context.get() != UIGraphicsGetCurrentContext())
        return nullptr;
    const ImageContext& top = imageContextStack.back();
    // Finishes any drawing cairo still has pending before its memory is read directly.
    cairo_surface_flush(top.surface);
    int width = cairo_image_surface_get_width(top.surface);
    int height = cairo_image_surface_get_height(top.surface);
    int stride = cairo_image_surface_get_stride(top.surface);
    const unsigned char* rows = cairo_image_surface_get_data(top.surface);
    if (!rows)
        return nullptr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Copied row by row because cairo may pad its rows, making the stride larger than width * 4,
    // while the result is packed tightly.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], rows + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(width) * 4);
    // An opaque bitmap leaves its alpha byte undefined.
    if (top.opaque)
        for (std::uint32_t& p : pixels)
            p |= 0xFF000000u;
    return UIImage::imageWithPixels(width, height, std::move(pixels), top.scale);
}

void UIGraphicsEndImageContext() {
    if (imageContextStack.empty())
        return;
    // The copy keeps the context alive after the pop, so the search below can still compare
    // against it.
    ImageContext top = imageContextStack.back();
    imageContextStack.pop_back();
    // The image context is normally the current one; take it off the stack
    // wherever it stands so no dangling surface stays current.
    for (auto it = contextStack.end(); it != contextStack.begin();) {
        // Searches from the top, so if the context was pushed more than once, the latest entry is
        // the one removed.
        --it;
        if (it->get() == top.context.get()) {
            contextStack.erase(it);
            break;
        }
    }
    // Lets go of the context before the surface. A context still held elsewhere keeps the surface
    // alive through cairo's own reference.
    top.context = nullptr;
    cairo_surface_destroy(top.surface);
}

void UIColorSetFill(const UIColor* color) { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color); }

void UIRectFill(CGRect rect) { CGContextFillRect(UIGraphicsGetCurrentContext(), rect); }

void addRoundedRectPath(cairo_t* cr, CGRect r, CGFloat radius) {
    constexpr double kPi = std::numbers::pi;
    // Limits the radius to half the shorter side so that the corners cannot overlap: 30 on a 100 x
    // 20 rectangle becomes 10, which rounds both ends into half circles.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    cairo_new_path(cr);
    // Cairo joins each arc to the end of the one before with a straight line, so the four corners,
    // taken clockwise from the top right with y downwards, also draw the sides. Changing their
    // order would cross the outline. The path is only built here; painting it is left to the
    // caller.
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}
