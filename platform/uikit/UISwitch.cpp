/*
 * Draws an on/off control and turns a tap into a state change with a ValueChanged event. A
 * touch-up inside reaches toggle(), which flips the state through setOn and then tells the
 * registered targets. setOn alone stores the value and asks for a redraw, so drawRect picks up
 * colours, word and knob position from the stored state.
 */
#include "uikit/UISwitch.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>

#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

UIView* UISwitch::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame))
        return nullptr;
    // The action ignores the refusal toggle() may report, since a tap on a disabled switch has
    // nothing further to do.
    addTarget(this, [](UIControl& sender) { (void)static_cast<UISwitch&>(sender).toggle(); },
              UIControlEventTouchUpInside);
    return this;
}

void UISwitch::setOn(bool value, bool) {
    if (on == value)
        return;
    on = value;
    setNeedsDisplay();
}

bool UISwitch::toggle() {
    if (!isEnabled())
        return false;
    // An action run by the event may release the last owner of the switch, so this reference keeps
    // it alive until the return.
    Ref<UISwitch> self(this);
    setOn(!on, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

void UISwitch::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairoContext();
    // The device's switch keeps its own size wherever its frame puts it: a
    // rounded track, blue with "ON" or grey with "OFF", and the round knob
    // at the end away from the word.
    const CGRect box = CGRectMake(bounds().origin.x + 0.5, bounds().origin.y + 0.5,
                                  std::min<CGFloat>(kWidth, bounds().size.width) - 1,
                                  std::min<CGFloat>(kHeight, bounds().size.height) - 1);
    // Half the height makes the ends full half circles: at 94 by 27 the box is 93 by 26 and the
    // radius 13.
    const double radius = box.size.height / 2;
    const double x0 = box.origin.x, y0 = box.origin.y, x1 = CGRectGetMaxX(box), y1 = CGRectGetMaxY(box);
    auto pill = [&](double left, double right) {
        cairo_new_path(cr);
        cairo_arc(cr, right - radius, y0 + radius, radius, -std::numbers::pi / 2, std::numbers::pi / 2);
        cairo_arc(cr, left + radius, y0 + radius, radius, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
        cairo_close_path(cr);
    };
    const double fade = isEnabled() ? 1 : 0.5;
    cairo_save(cr);
    pill(x0, x1);
    cairo_pattern_t* track = cairo_pattern_create_linear(0, y0, 0, y1);
    if (on) {
        cairo_pattern_add_color_stop_rgba(track, 0, 0.00, 0.39, 0.86, fade);
        cairo_pattern_add_color_stop_rgba(track, 1, 0.25, 0.60, 0.98, fade);
    } else {
        cairo_pattern_add_color_stop_rgba(track, 0, 0.84, 0.84, 0.84, fade);
        cairo_pattern_add_color_stop_rgba(track, 1, 0.98, 0.98, 0.98, fade);
    }
    cairo_set_source(cr, track);
    // The path is kept after filling so that the stroke below outlines the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(track);
    cairo_set_source_rgba(cr, 0.45, 0.45, 0.47, fade);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The knob is as wide as the track is high, so pill() closes into a circle. With a 93 by 26
    // box starting at 0.5, the knob begins at 67.5 when on and at 0.5 when off, leaving 67 points
    // for the word.
    const double knob = box.size.height;
    const double knobLeft = on ? x1 - knob : x0;
    const CGRect word = on ? CGRectMake(x0, y0, box.size.width - knob, box.size.height)
                           : CGRectMake(x0 + knob, y0, box.size.width - knob, box.size.height);
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(16);
    const std::string text = on ? "ON" : "OFF";
    const CGSize size = sizeWithFont(text, *font);
    if (on)
        cairo_set_source_rgba(cr, 1, 1, 1, fade);
    else
        cairo_set_source_rgba(cr, 0.45, 0.45, 0.45, fade);
    drawAtPoint(text, CGPointMake(word.origin.x + (word.size.width - size.width) / 2,
                                  word.origin.y + (word.size.height - size.height) / 2),
                *font);
    pill(knobLeft, knobLeft + knob);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(face, 0, 0.82, 0.82, 0.83, 1);
    cairo_pattern_add_color_stop_rgba(face, 1, 0.99, 0.99, 0.99, 1);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_source_rgba(cr, 0.50, 0.50, 0.52, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}
