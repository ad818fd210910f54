/*
 * Paints the parts of alerts and action sheets straight onto the current context's cairo surface.
 * Each public function does nothing without a context, or when its rectangle (for panel text, its
 * string) is empty, and wraps its work in cairo_save and cairo_restore so that colours, line
 * widths and clips don't leak to the caller. The helpers rely on that: they change the source and
 * width freely. Shapes are built as a path and then filled or stroked, which uses the path up
 * unless it is explicitly preserved.
 */
#include "uikit/QuestionDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace QuestionDrawing {

namespace {

// Components run from 0 to 1, with alpha not multiplied into the colours.
struct Rgba {
    double r, g, b, a;
};


// Fills the current path from the top colour to the bottom one over the rectangle.
void fillVertically(cairo_t* cr, CGRect r, Rgba top, Rgba bottom, bool preserve) {
    // The gradient spans the rectangle rather than the path, so a path covering just part of it
    // shows just that part of the blend.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.origin.y, 0, r.origin.y + r.size.height);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, gradient);
    // Preserving leaves the path for a stroke that follows; otherwise the next shape starts from
    // an empty path.
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    // The context holds its own reference while the pattern is its source.
    cairo_pattern_destroy(gradient);
}

// Uses up the current path, with half the line width falling on either side of it.
void stroke(cairo_t* cr, Rgba colour, double width) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The glassy light over the upper part of a glossy face.
void gloss(cairo_t* cr, CGRect r, CGFloat radius, double strength) {
    cairo_save(cr);
    addRoundedRectPath(cr, r, radius);
    // Clipping rounds the light's top corners to the face and clears the path, so the rectangle
    // below starts a new one. The restore at the end lifts the clip.
    cairo_clip(cr);
    const CGRect upper = CGRectMake(r.origin.x, r.origin.y, r.size.width, r.size.height / 2);
    cairo_rectangle(cr, upper.origin.x, upper.origin.y, upper.size.width, upper.size.height);
    // White fades to a third of its strength at mid-height and stops there, which leaves a visible
    // edge: strength 0.3 goes from 0.3 to 0.1.
    fillVertically(cr, upper, {1, 1, 1, strength}, {1, 1, 1, strength / 3}, false);
    cairo_restore(cr);
}

// The colours and measures in which button styles differ. A negative shadowOffset puts the shadow
// above the text, a positive one below.
struct ButtonLook {
    Rgba top;
    Rgba bottom;
    Rgba rim;
    Rgba text;
    Rgba textShadow;
    double shadowOffset;
    double glossStrength;
};

// Alert faces are translucent, so the box shows through them; sheet faces are opaque. The plain
// sheet button alone has dark text, with a light shadow below; the others have white text with a
// dark shadow above.
ButtonLook lookOf(ButtonStyle style) {
    switch (style) {
    case ButtonStyle::kAlert:
        return {{0.55, 0.62, 0.78, 0.55}, {0.16, 0.24, 0.45, 0.55}, {0.02, 0.05, 0.16, 0.9},
                {1, 1, 1, 1},             {0, 0, 0, 0.6},           -1,
                0.35};
    case ButtonStyle::kAlertCancel:
        return {{0.33, 0.38, 0.52, 0.6}, {0.07, 0.11, 0.26, 0.6}, {0.02, 0.05, 0.16, 0.9},
                {1, 1, 1, 1},            {0, 0, 0, 0.6},          -1,
                0.2};
    case ButtonStyle::kSheet:
        return {{1, 1, 1, 1}, {0.84, 0.85, 0.87, 1}, {0.22, 0.25, 0.31, 1}, {0, 0, 0, 1}, {1, 1, 1, 0.8}, 1, 0.5};
    case ButtonStyle::kSheetCancel:
        return {{0.36, 0.37, 0.40, 1}, {0.10, 0.10, 0.12, 1}, {0.06, 0.07, 0.10, 1}, {1, 1, 1, 1}, {0, 0, 0, 0.6}, -1,
                0.25};
    case ButtonStyle::kSheetDestructive:
        return {{0.93, 0.36, 0.33, 1}, {0.70, 0.07, 0.07, 1}, {0.30, 0.04, 0.04, 1}, {1, 1, 1, 1}, {0, 0, 0, 0.6}, -1,
                0.3};
    }
    // Reached only by a value outside the enumerators, which gets the plain sheet look.
    return lookOf(ButtonStyle::kSheet);
}

// One centred line of text with its shadow.
void centredLine(cairo_t* cr, const std::string& text, const UIFont& font, CGRect r, Rgba colour, Rgba shadow,
                 double shadowOffset) {
    // The width limit and truncation must equal those of the drawing calls for the centring to
    // hold. A line measured 60 wide in a rectangle of 100 starts 20 in.
    const CGSize size = sizeWithFont(text, font, r.size.width, UILineBreakModeTailTruncation);
    if (size.width <= 0)
        return;
    const CGPoint at = CGPointMake(r.origin.x + (r.size.width - size.width) / 2,
                                   r.origin.y + (r.size.height - size.height) / 2);
    // The shadow goes first so that the text covers it. The text is drawn in the source colour set
    // just before each call.
    cairo_set_source_rgba(cr, shadow.r, shadow.g, shadow.b, shadow.a);
    drawAtPoint(text, CGPointMake(at.x, at.y + shadowOffset), r.size.width, font, UILineBreakModeTailTruncation);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    drawAtPoint(text, at, r.size.width, font, UILineBreakModeTailTruncation);
}

}  // namespace

void dim(CGRect area, Backdrop backdrop) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || CGRectIsEmpty(area))
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    if (backdrop == Backdrop::kEven) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_fill(cr);
    } else {
        const double cx = CGRectGetMidX(area), cy = CGRectGetMidY(area);
        // Half the diagonal, so the darkest stop lands on the corners. For 320 by 480 the reach is
        // about 288: opacity is 0.3 at the centre, about 0.52 at the middle of the sides and 0.7
        // in the corners.
        const double reach = std::hypot(area.size.width, area.size.height) / 2;
        cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, reach);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 0.3);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, 0.7);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
    cairo_restore(cr);
}

void drawAlertBox(CGRect box) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || CGRectIsEmpty(box))
        return;
    cairo_t* cr = context->cairoContext();
    constexpr CGFloat kRadius = 9;
    cairo_save(cr);
    // The 2 point rim reaches 1 point outside this face, so an inset of 1.5 keeps it within the
    // box.
    const CGRect face = CGRectInset(box, 1.5, 1.5);
    addRoundedRectPath(cr, face, kRadius);
    fillVertically(cr, face, {0.20, 0.29, 0.52, 0.93}, {0.03, 0.09, 0.30, 0.93}, false);
    // The glass: a bright arc over the upper part of the box.
    cairo_save(cr);
    addRoundedRectPath(cr, face, kRadius);
    cairo_clip(cr);
    // The arc's depth at the middle: 45 for a face 100 high, and at most 60 on tall boxes.
    const double glassHeight = std::min<double>(face.size.height * 0.45, 60);
    cairo_save(cr);
    // The circle's radius is the face's width and its lowest point lies glassHeight below the top,
    // giving a shallow curve. On a face 281 wide with a depth of 45 it rises to about 7 at the
    // sides.
    cairo_translate(cr, CGRectGetMidX(face), face.origin.y + glassHeight - face.size.width);
    cairo_arc(cr, 0, 0, face.size.width, 0, 2 * std::numbers::pi);
    // Undoes the translation before the gradient is set up in the box's coordinates; the arc stays
    // where it was, as cairo_restore leaves the path alone.
    cairo_restore(cr);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, face.origin.y, 0, face.origin.y + glassHeight);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(glass, 1, 1, 1, 1, 0.08);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    cairo_restore(cr);
    // The path has been used up by then and is built again. The rim is stroked after the clip is
    // lifted, which would otherwise cut away its outer half.
    addRoundedRectPath(cr, face, kRadius);
    stroke(cr, {1, 1, 1, 0.9}, 2);
    cairo_restore(cr);
}

void drawSheetPanel(CGRect panel) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || CGRectIsEmpty(panel))
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    cairo_rectangle(cr, panel.origin.x, panel.origin.y, panel.size.width, panel.size.height);
    // Slightly translucent, so a little of what lies behind the panel shows through.
    fillVertically(cr, panel, {0.45, 0.52, 0.63, 0.96}, {0.20, 0.26, 0.37, 0.98}, false);
    // A light line along the top edge.
    cairo_rectangle(cr, panel.origin.x, panel.origin.y, panel.size.width, 1);
    cairo_set_source_rgba(cr, 0.85, 0.88, 0.93, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawButton(CGRect frame, const std::string& title, ButtonStyle style) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || CGRectIsEmpty(frame))
        return;
    cairo_t* cr = context->cairoContext();
    const ButtonLook look = lookOf(style);
    const bool alert = style == ButtonStyle::kAlert || style == ButtonStyle::kAlertCancel;
    const CGFloat radius = alert ? 6 : 9;
    const CGRect face = CGRectInset(frame, 0.5, 0.5);
    cairo_save(cr);
    addRoundedRectPath(cr, face, radius);
    // The path is preserved because the rim is stroked along the same outline.
    fillVertically(cr, face, look.top, look.bottom, true);
    stroke(cr, look.rim, 1);
    // One point further in, so the light stays off the rim; the radius shrinks by the same point
    // to keep the corners parallel.
    gloss(cr, CGRectInset(face, 1, 1), radius - 1, look.glossStrength);
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(alert ? 18 : 19);
    // Drawn last so that the gloss doesn't veil the title, with 8 points free on each side: a
    // button 100 wide leaves 84.
    centredLine(cr, title, *font, CGRectInset(frame, 8, 0), look.text, look.textShadow, look.shadowOffset);
    cairo_restore(cr);
}

void drawPanelText(const std::string& text, const UIFont& font, CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || text.empty())
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    // The shadow is the same text one point higher. Its rectangle keeps the width, so its lines
    // break where those of the white text do.
    drawInRect(text, CGRectOffset(rect, 0, -1), font, UILineBreakModeWordWrap, UITextAlignmentCenter);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    drawInRect(text, rect, font, UILineBreakModeWordWrap, UITextAlignmentCenter);
    cairo_restore(cr);
}

}  // namespace QuestionDrawing
