#include "uikit/UIStringDrawing.h"

#include <pango/pangocairo.h>
#include <unicode/ubidi.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "uikit/CGContext.h"

namespace {

// Widths beyond this are "no limit"; pango keeps widths in ints of 1/1024 point.
constexpr CGFloat kUnlimited = 1e6;
// Sizes are rounded up to whole points; this keeps 20.0000001 at 20.
constexpr CGFloat kRoundingSlack = 1e-4;

CGFloat roundUp(CGFloat value) { return value > 0 ? std::ceil(value - kRoundingSlack) : 0; }
CGFloat fromPango(int units) { return static_cast<CGFloat>(units) / PANGO_SCALE; }
int toPango(CGFloat points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

bool isUsableWidth(CGFloat width) { return width > 0 && !std::isnan(width); }

// One pango context per thread, configured so that sizes scale linearly with
// the font size and do not depend on the surface a text is drawn on. It has a
// font map of its own, so that the font caches go when the thread ends.
class MeasuringContext {
public:
    MeasuringContext()
        : fontMap(pango_cairo_font_map_new()), context(pango_font_map_create_context(fontMap)) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~MeasuringContext() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;

    PangoContext* get() const { return context; }

private:
    PangoFontMap* fontMap;
    PangoContext* context;
};

PangoContext* sharedContext() {
    thread_local MeasuringContext context;
    return context.get();
}

std::string lowercase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The font's face in the one family set that every machine here has.
PangoFontDescription* describe(const UIFont& font, CGFloat size) {
    std::string name = lowercase(font.fontName());
    const char* family = "DejaVu Sans";
    if (name.find("courier") != std::string::npos || name.find("mono") != std::string::npos)
        family = "DejaVu Sans Mono";
    else if (name.find("times") != std::string::npos || name.find("georgia") != std::string::npos)
        family = "DejaVu Serif";
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family);
    bool bold = font.isBold() || name.find("bold") != std::string::npos;
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (name.find("italic") != std::string::npos || name.find("oblique") != std::string::npos)
        pango_font_description_set_style(description, PANGO_STYLE_OBLIQUE);
    // Absolute: a point of the view is a unit of the surface, whatever its resolution.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

enum class Lines { kOne, kMany };

// Text pango accepts: valid UTF-8 without NULs; one line shows breaks as spaces.
std::string cleanText(const std::string& text, Lines lines) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            continue;
        if (lines == Lines::kOne && (c == '\n' || c == '\r'))
            c = ' ';
        kept.push_back(c);
    }
    gchar* valid = g_utf8_make_valid(kept.data(), static_cast<gssize>(kept.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

struct LineMetrics {
    CGFloat ascent;
    CGFloat height;
};

LineMetrics lineMetrics(const UIFont& font, CGFloat size) {
    PangoFontDescription* description = describe(font, size);
    PangoFontMetrics* metrics = pango_context_get_metrics(sharedContext(), description, nullptr);
    LineMetrics result{fromPango(pango_font_metrics_get_ascent(metrics)),
                       fromPango(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics))};
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    return result;
}

PangoAlignment pangoAlignment(UITextAlignment alignment) {
    switch (alignment) {
    case UITextAlignmentCenter:
        return PANGO_ALIGN_CENTER;
    case UITextAlignmentRight:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode pangoEllipsis(UILineBreakMode mode) {
    switch (mode) {
    case UILineBreakModeHeadTruncation:
        return PANGO_ELLIPSIZE_START;
    case UILineBreakModeTailTruncation:
        return PANGO_ELLIPSIZE_END;
    case UILineBreakModeMiddleTruncation:
        return PANGO_ELLIPSIZE_MIDDLE;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

bool truncates(UILineBreakMode mode) { return pangoEllipsis(mode) != PANGO_ELLIPSIZE_NONE; }

// The first strong letter is right-to-left.
bool isRightToLeft(const std::string& utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    return ubidi_getBaseDirection(text.getBuffer(), text.length()) == UBIDI_RTL;
}

// A laid-out text: one paragraph direction from its first strong letter, the
// alignment never mirrored by it.
class TextLayout {
public:
    TextLayout(const std::string& text, const UIFont& font, CGFloat size, Lines lines) {
        std::string clean = cleanText(text, lines);
        PangoContext* context = sharedContext();
        pango_context_set_base_dir(context, isRightToLeft(clean) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        layout = pango_layout_new(context);
        pango_layout_set_auto_dir(layout, FALSE);
        PangoFontDescription* description = describe(font, size);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, clean.data(), static_cast<int>(clean.size()));
        empty = clean.empty();
    }
    ~TextLayout() { g_object_unref(layout); }
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    PangoLayout* get() const { return layout; }
    bool isEmpty() const { return empty; }

    // Lines no wider than the width; a huge width sets no limit.
    void setWidth(CGFloat width, PangoWrapMode wrap, PangoEllipsizeMode ellipsis) {
        if (width >= kUnlimited)
            return;
        pango_layout_set_width(layout, toPango(width));
        pango_layout_set_wrap(layout, wrap);
        pango_layout_set_ellipsize(layout, ellipsis);
    }

    CGSize size() const {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return CGSizeMake(fromPango(logical.width), fromPango(logical.height));
    }

private:
    PangoLayout* layout;
    bool empty;
};

PangoWrapMode wrapFor(UILineBreakMode mode) {
    return mode == UILineBreakModeCharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
}

// The lines of a laid-out text that the drawing shows: as many as fit in the
// height (at least one), each with its left edge and baseline.
struct PlacedLine {
    PangoLayoutLine* line;
    CGFloat x;
    CGFloat baseline;
    CGFloat width;
    CGFloat bottom;
};

std::vector<PlacedLine> linesWithin(const TextLayout& text, CGFloat height) {
    std::vector<PlacedLine> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(text.get());
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        CGFloat bottom = fromPango(logical.y + logical.height);
        if (!lines.empty() && bottom > height + kRoundingSlack)
            break;
        lines.push_back({pango_layout_iter_get_line_readonly(iter), fromPango(logical.x),
                         fromPango(pango_layout_iter_get_baseline(iter)), fromPango(logical.width), bottom});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

CGSize sizeOfLines(const std::vector<PlacedLine>& lines) {
    CGFloat width = 0;
    for (const PlacedLine& line : lines)
        width = std::max(width, line.width);
    return CGSizeMake(roundUp(width), roundUp(lines.empty() ? 0 : lines.back().bottom));
}

// A one-line text within a width: the lines to draw (one, or none when nothing
// fits) and whether the drawing must be clipped at the width.
struct OneLine {
    std::vector<PlacedLine> lines;
    bool clip = false;
};

OneLine layOutOneLine(TextLayout& text, CGFloat width, UILineBreakMode mode) {
    OneLine result;
    if (text.isEmpty() || !isUsableWidth(width))
        return result;
    if (mode == UILineBreakModeClip) {
        result.lines = linesWithin(text, 0);
        result.clip = true;
        result.lines.front().width = std::min(result.lines.front().width, width);
        return result;
    }
    if (truncates(mode))
        text.setWidth(width, PANGO_WRAP_WORD_CHAR, pangoEllipsis(mode));
    else
        text.setWidth(width, wrapFor(mode), PANGO_ELLIPSIZE_NONE);
    result.lines = linesWithin(text, 0);
    // Pango keeps a character or an ellipsis even when it is wider than the
    // width; the device then shows nothing. Pango fits the line to the width
    // in its own units, which may round the width up a little.
    const CGFloat fitted = width < kUnlimited ? fromPango(toPango(width)) : width;
    if (result.lines.front().width > std::max(width, fitted) + kRoundingSlack)
        result.lines.clear();
    return result;
}

CGSize sizeOfOneLine(const OneLine& line) {
    if (line.lines.empty())
        return CGSizeZero;
    return sizeOfLines(line.lines);
}

void show(const std::vector<PlacedLine>& lines, CGPoint origin, CGRect clip, bool clipped) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || lines.empty())
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    if (clipped) {
        cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
        cairo_clip(cr);
    }
    for (const PlacedLine& line : lines) {
        cairo_move_to(cr, origin.x + line.x, origin.y + line.baseline);
        pango_cairo_show_layout_line(cr, line.line);
    }
    cairo_restore(cr);
}

// Pango keeps sizes in ints of 1/1024 point; far beyond any screen anyway.
constexpr CGFloat kLargestFontSize = 10000;

bool usableSize(CGFloat size) { return size > 0 && size <= kLargestFontSize; }

}  // namespace

CGSize sizeWithFont(const std::string& text, const UIFont& font) {
    if (!usableSize(font.pointSize()))
        return CGSizeZero;
    TextLayout layout(text, font, font.pointSize(), Lines::kOne);
    if (layout.isEmpty())
        return CGSizeZero;
    CGSize size = layout.size();
    return CGSizeMake(roundUp(size.width), roundUp(size.height));
}

CGSize sizeWithFont(const std::string& text, const UIFont& font, CGFloat width, UILineBreakMode lineBreakMode) {
    if (!usableSize(font.pointSize()))
        return CGSizeZero;
    TextLayout layout(text, font, font.pointSize(), Lines::kOne);
    return sizeOfOneLine(layOutOneLine(layout, width, lineBreakMode));
}

CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedTo,
                    UILineBreakMode lineBreakMode) {
    if (!usableSize(font.pointSize()) || !isUsableWidth(constrainedTo.width))
        return CGSizeZero;
    TextLayout layout(text, font, font.pointSize(), Lines::kMany);
    if (layout.isEmpty())
        return CGSizeZero;
    layout.setWidth(constrainedTo.width, wrapFor(lineBreakMode), pangoEllipsis(lineBreakMode));
    if (truncates(lineBreakMode) && constrainedTo.height < kUnlimited)
        pango_layout_set_height(layout.get(), toPango(std::max<CGFloat>(constrainedTo.height, 0)));
    CGFloat height = std::isnan(constrainedTo.height) ? 0 : constrainedTo.height;
    return sizeOfLines(linesWithin(layout, height));
}

CGSize sizeWithFont(const std::string& text, const UIFont& font, CGFloat minFontSize, CGFloat* actualFontSize,
                    CGFloat width, UILineBreakMode lineBreakMode) {
    CGFloat size = font.pointSize();
    if (isUsableWidth(width) && usableSize(size)) {
        // Whole points down, jumping straight to the size that the width
        // suggests, since widths grow about linearly with the size.
        CGFloat smallest = std::max<CGFloat>(minFontSize, 1);
        while (size > smallest) {
            TextLayout layout(text, font, size, Lines::kOne);
            CGFloat natural = layout.size().width;
            if (natural <= width + kRoundingSlack)
                break;
            CGFloat suggested = std::floor(size * width / natural);
            size = std::max(smallest, std::min(size - 1, suggested));
        }
    }
    if (actualFontSize)
        *actualFontSize = size;
    if (!usableSize(size))
        return CGSizeZero;
    TextLayout layout(text, font, size, Lines::kOne);
    return sizeOfOneLine(layOutOneLine(layout, width, lineBreakMode));
}

CGSize drawAtPoint(const std::string& text, CGPoint point, const UIFont& font) {
    if (!usableSize(font.pointSize()))
        return CGSizeZero;
    TextLayout layout(text, font, font.pointSize(), Lines::kOne);
    if (layout.isEmpty())
        return CGSizeZero;
    std::vector<PlacedLine> lines = linesWithin(layout, 0);
    show(lines, point, CGRectZero, false);
    return sizeOfLines(lines);
}

CGSize drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font,
                   UILineBreakMode lineBreakMode) {
    return drawAtPoint(text, point, width, font, font.pointSize(), lineBreakMode, UIBaselineAdjustmentNone);
}

CGSize drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font, CGFloat fontSize,
                   UILineBreakMode lineBreakMode, UIBaselineAdjustment baselineAdjustment) {
    if (!usableSize(fontSize))
        return CGSizeZero;
    CGFloat shift = 0;
    if (fontSize != font.pointSize() && usableSize(font.pointSize())) {
        LineMetrics own = lineMetrics(font, font.pointSize());
        LineMetrics drawn = lineMetrics(font, fontSize);
        if (baselineAdjustment == UIBaselineAdjustmentAlignBaselines)
            shift = own.ascent - drawn.ascent;
        else if (baselineAdjustment == UIBaselineAdjustmentAlignCenters)
            shift = (own.height - drawn.height) / 2;
    }
    // The lines below belong to the layout; nothing touches the shared
    // context until they are drawn.
    TextLayout layout(text, font, fontSize, Lines::kOne);
    OneLine line = layOutOneLine(layout, width, lineBreakMode);
    if (line.lines.empty())
        return CGSizeZero;
    CGPoint origin = CGPointMake(point.x, point.y + shift);
    show(line.lines, origin, CGRectMake(point.x, origin.y, width, line.lines.front().bottom), line.clip);
    return sizeOfOneLine(line);
}

CGSize drawInRect(const std::string& text, CGRect rect, const UIFont& font, UILineBreakMode lineBreakMode,
                  UITextAlignment alignment) {
    rect = CGRectStandardize(rect);
    if (!usableSize(font.pointSize()) || !isUsableWidth(rect.size.width))
        return CGSizeZero;
    TextLayout layout(text, font, font.pointSize(), Lines::kMany);
    if (layout.isEmpty())
        return CGSizeZero;
    layout.setWidth(rect.size.width, wrapFor(lineBreakMode), pangoEllipsis(lineBreakMode));
    pango_layout_set_alignment(layout.get(), pangoAlignment(alignment));
    if (truncates(lineBreakMode) && rect.size.height < kUnlimited)
        pango_layout_set_height(layout.get(), toPango(rect.size.height));
    std::vector<PlacedLine> lines = linesWithin(layout, rect.size.height);
    // Clipping cuts lines at the sides; the lines shown are whole.
    CGRect clip = rect;
    if (!lines.empty())
        clip.size.height = std::max(clip.size.height, lines.back().bottom);
    show(lines, rect.origin, clip, lineBreakMode == UILineBreakModeClip);
    return sizeOfLines(lines);
}
