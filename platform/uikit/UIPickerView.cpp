#include "uikit/UIPickerView.h"

#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

UIView* UIPickerView::initWithFrame(CGRect frame) {
    if (frame.size.width <= 0 || frame.size.height <= 0)
        frame.size = CGSizeMake(kWidth, kHeight);
    return UIView::initWithFrame(frame);
}

long UIPickerView::numberOfComponents() const {
    UIPickerViewDataSource* ds = source.get();
    return ds ? std::max(ds->numberOfComponentsInPickerView(const_cast<UIPickerView*>(this)), 0L) : 0;
}

long UIPickerView::numberOfRowsInComponent(long component) const {
    UIPickerViewDataSource* ds = source.get();
    if (!ds || component < 0 || component >= numberOfComponents())
        return 0;
    return std::max(ds->numberOfRowsInComponent(const_cast<UIPickerView*>(this), component), 0L);
}

std::string UIPickerView::titleForRow(long row, long component) const {
    UIPickerViewDelegate* d = pickerDelegate.get();
    return d ? d->titleForRow(const_cast<UIPickerView*>(this), row, component) : std::string();
}

void UIPickerView::selectRow(long row, long component, bool) {
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return;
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
    return static_cast<std::size_t>(component) < selected.size() ? selected[static_cast<std::size_t>(component)] : 0;
}

bool UIPickerView::pickRow(long row, long component) {
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return false;
    Ref<UIPickerView> self(this);
    selectRow(row, component, true);
    if (UIPickerViewDelegate* d = pickerDelegate.get())
        d->didSelectRow(this, row, component);
    return true;
}

void UIPickerView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGRect box = bounds();
    CGContextSetFillColorWithColor(context, UIColor::whiteColor().get());
    CGContextFillRect(context, box);
    // The selected row in the middle, with its neighbours above and below.
    const CGFloat rowHeight = 36;
    const CGFloat middle = box.size.height / 2 - rowHeight / 2;
    if (indicator) {
        CGContextSetFillColorWithColor(context, UIColor::colorWithRed(0.85, 0.88, 0.95, 1).get());
        CGContextFillRect(context, CGRectMake(0, middle, box.size.width, rowHeight));
    }
    long row = selectedRowInComponent(0);
    if (row < 0)
        return;
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    UIColorSetFill(UIColor::blackColor().get());
    for (long offset = -2; offset <= 2; ++offset) {
        long r = row + offset;
        if (r < 0 || r >= numberOfRowsInComponent(0))
            continue;
        drawInRect(titleForRow(r, 0), CGRectMake(20, middle + offset * rowHeight + 6, box.size.width - 40, rowHeight),
                   *font);
    }
}
