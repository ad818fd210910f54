/*
 * Keeps a selected row for each component and paints the wheel around it. Counts and titles are
 * asked of the data source and delegate at each use and not cached, so a row is checked against
 * the counts of that moment. Picking goes through the same selection as code does and then tells
 * the delegate; drawing reads the selection back and shows the rows of component 0.
 */
#include "uikit/UIPickerView.h"

#include <cairo.h>

#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

UIView* UIPickerView::initWithFrame(CGRect frame) {
    // One side that is not above zero replaces both: 100 x 0 becomes 320 x 216. The origin is
    // kept.
    if (frame.size.width <= 0 || frame.size.height <= 0)
        frame.size = CGSizeMake(kWidth, kHeight);
    return UIView::initWithFrame(frame);
}

long UIPickerView::numberOfComponents() const {
    UIPickerViewDataSource* ds = source.get();
    // The data source takes a non-const picker, hence the cast. A negative count is read as 0.
    return ds ? std::max(ds->numberOfComponentsInPickerView(const_cast<UIPickerView*>(this)), 0L) : 0;
}

long UIPickerView::numberOfRowsInComponent(long component) const {
    UIPickerViewDataSource* ds = source.get();
    // Checked first, so the data source is not asked about a component it does not have.
    if (!ds || component < 0 || component >= numberOfComponents())
        return 0;
    return std::max(ds->numberOfRowsInComponent(const_cast<UIPickerView*>(this), component), 0L);
}

std::string UIPickerView::titleForRow(long row, long component) const {
    UIPickerViewDelegate* d = pickerDelegate.get();
    return d ? d->titleForRow(const_cast<UIPickerView*>(this), row, component) : std::string();
}

void UIPickerView::selectRow(long row, long component, bool) {
    // A component that does not exist has 0 rows, so this test refuses it too and the casts below
    // see no negative number.
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return;
    // Grows just far enough: selecting in component 2 while the list is empty makes three entries,
    // with components 0 and 1 at row 0.
    if (selected.size() <= static_cast<std::size_t>(component))
        selected.resize(static_cast<std::size_t>(component) + 1, 0);
    selected[static_cast<std::size_t>(component)] = row;
    setNeedsDisplay();
}

long UIPickerView::selectedRowInComponent(long component) const {
    if (component < 0 || component >= numberOfComponents())
        return -1;
    if (numberOfRowsInComponent(component) == 0)
        return -1;
    // A component past the end of the list was never selected and counts as row 0.
    return static_cast<std::size_t>(component) < selected.size() ? selected[static_cast<std::size_t>(component)] : 0;
}

bool UIPickerView::pickRow(long row, long component) {
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return false;
    // Keeps the picker alive while the delegate runs, which may drop the last other reference to
    // it.
    Ref<UIPickerView> self(this);
    // Stored before the delegate is called, so a delegate that asks for the selected row gets the
    // new one.
    selectRow(row, component, true);
    if (UIPickerViewDelegate* d = pickerDelegate.get())
        d->didSelectRow(this, row, component);
    return true;
}

void UIPickerView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairoContext();
    const CGRect box = bounds();
    // The dark frame, the white wheel inside it shaded towards its ends, and
    // the glass bar over the selected row in the middle.
    constexpr CGFloat kFrame = 9;
    constexpr CGFloat kRowHeight = 44;
    cairo_save(cr);
    cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, box.origin.y, 0, CGRectGetMaxY(box));
    cairo_pattern_add_color_stop_rgb(frame, 0, 0.33, 0.34, 0.40);
    cairo_pattern_add_color_stop_rgb(frame, 1, 0.09, 0.10, 0.13);
    cairo_set_source(cr, frame);
    cairo_fill(cr);
    cairo_pattern_destroy(frame);
    const CGRect wheel = CGRectInset(box, kFrame, kFrame);
    cairo_rectangle(cr, wheel.origin.x, wheel.origin.y, wheel.size.width, wheel.size.height);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, wheel.origin.y, 0, CGRectGetMaxY(wheel));
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.55, 0.55, 0.57);
    cairo_pattern_add_color_stop_rgb(shade, 0.3, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(shade, 0.7, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.55, 0.55, 0.57);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);

    // Top edge of the selected row: in a box 216 high at y 0 it is 108 - 22 = 86, and each
    // neighbour lies 44 further up or down.
    const CGFloat middle = CGRectGetMidY(box) - kRowHeight / 2;
    const long row = selectedRowInComponent(0);
    if (row >= 0) {
        CGContextSaveGState(context);
        // Rows at the ends stick out of the wheel; without the clip their titles would paint over
        // the frame.
        CGContextClipToRect(context, wheel);
        Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
        UIColorSetFill(UIColor::blackColor().get());
        const CGFloat textHeight = font->lineHeight();
        // At the standard height the wheel spans y 9 to 207, so offsets of 2 are partly visible
        // and offsets of 3 fall outside.
        for (long offset = -3; offset <= 3; ++offset) {
            const long r = row + offset;
            if (r < 0 || r >= numberOfRowsInComponent(0))
                continue;
            drawAtPoint(titleForRow(r, 0),
                        CGPointMake(wheel.origin.x + 14, middle + offset * kRowHeight + (kRowHeight - textHeight) / 2),
                        wheel.size.width - 28, *font, UILineBreakModeTailTruncation);
        }
        CGContextRestoreGState(context);
    }
    // Painted after the titles and half transparent, so the selected title shows through the
    // glass.
    if (indicator) {
        const CGRect bar = CGRectMake(box.origin.x + 4, middle, box.size.width - 8, kRowHeight);
        cairo_save(cr);
        cairo_rectangle(cr, bar.origin.x, bar.origin.y, bar.size.width, bar.size.height);
        cairo_pattern_t* glass = cairo_pattern_create_linear(0, bar.origin.y, 0, CGRectGetMaxY(bar));
        cairo_pattern_add_color_stop_rgba(glass, 0, 0.80, 0.84, 0.95, 0.55);
        cairo_pattern_add_color_stop_rgba(glass, 0.5, 0.62, 0.67, 0.85, 0.45);
        cairo_pattern_add_color_stop_rgba(glass, 1, 0.50, 0.56, 0.78, 0.5);
        cairo_set_source(cr, glass);
        // Keeps the rectangle as the current path, which the stroke below needs for the outline.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(glass);
        cairo_set_source_rgba(cr, 0.35, 0.38, 0.50, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}
