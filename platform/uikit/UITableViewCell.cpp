/*
 * Builds a table row's cell and places what it holds. The initialisers funnel into initWithFrame,
 * which creates the content view that the text label and image view later go into on first
 * request. The setters here for selection, highlight and accessory only record a value and ask for
 * a redraw. The geometry is settled in layoutSubviews, which reads the table's style and editing
 * state from the superview, so it depends on the cell being a direct subview of its table.
 */
#include "uikit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "uikit/UISwitch.h"
#include "uikit/UITableView.h"

namespace {

// The text label's margin from the content view's left and right edges.
constexpr CGFloat kTextMargin = 10;
// The text label's size in a plain and in a grouped table.
constexpr CGFloat kPlainFontSize = 20;
constexpr CGFloat kGroupedFontSize = 17;

}  // namespace

// The default size applies only when both dimensions are missing: a 320 by 0 frame is kept as
// given.
UIView* UITableViewCell::initWithFrame(CGRect frame) {
    // A cell made without a size has the device's default one.
    if (frame.size.width <= 0 && frame.size.height <= 0)
        frame.size = CGSizeMake(kDefaultWidth, kDefaultHeight);
    if (!UIView::initWithFrame(frame))
        return nullptr;
    Ref<UIView> view = makeView<UIView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content = view.get();
    addSubview(view);
    return this;
}

UITableViewCell* UITableViewCell::initWithFrame(CGRect frame, const std::string& reuseIdentifier) {
    identifier = reuseIdentifier;
    return initWithFrame(frame) ? this : nullptr;
}

// The zero frame makes initWithFrame fall back on the default size.
UITableViewCell* UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    cellStyle = style;
    return initWithFrame(CGRectZero, reuseIdentifier);
}

// Null until an initialiser has created the content view. The label starts with a zero frame, so a
// layout pass must follow before its text can show.
UILabel* UITableViewCell::textLabel() {
    if (UILabel* existing = label.get())
        return existing;
    UIView* view = content.get();
    if (!view)
        return nullptr;
    Ref<UILabel> made = makeView<UILabel>(CGRectZero);
    made->setBackgroundColor(UIColor::clearColor());
    // Remembered so that layoutSubviews can tell this font from one set by the caller.
    madeFont = UIFont::boldSystemFontOfSize(kPlainFontSize);
    made->setFont(madeFont);
    label = made.get();
    view->addSubview(made);
    setNeedsLayout();
    return made.get();
}

UIImageView* UITableViewCell::imageView() {
    if (UIImageView* existing = image.get())
        return existing;
    UIView* view = content.get();
    if (!view)
        return nullptr;
    Ref<UIImageView> made = makeView<UIImageView>(CGRectZero);
    image = made.get();
    view->addSubview(made);
    setNeedsLayout();
    return made.get();
}

void UITableViewCell::setBackgroundView(Ref<UIView> view) {
    // Passing the current view again must not detach it; passing null just removes the old one.
    if (UIView* old = background.get(); old && old != view.get())
        old->removeFromSuperview();
    background = view.get();
    if (view) {
        view->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
        insertSubview(view, 0);
    }
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle value) {
    selection = value;
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType value) {
    accessory = value;
    setNeedsDisplay();
}

void UITableViewCell::setSelected(bool value, bool) {
    selected = value;
    setNeedsDisplay();
}

void UITableViewCell::setHighlighted(bool value, bool) {
    highlighted = value;
    setNeedsDisplay();
}

bool UITableViewCell::isShowingReorderControl() const {
    auto* table = dynamic_cast<UITableView*>(superview().get());
    return reorderControl && table && table->isEditing();
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    CGSize size = bounds().size;
    auto* table = dynamic_cast<UITableView*>(superview().get());
    const CGFloat inset = table && table->style() == UITableViewStyleGrouped ? UITableView::kGroupInset : 0;
    // Only one control gets room at the right: the reorder control wins over an accessory.
    const CGFloat end = isShowingReorderControl()                  ? kReorderControlWidth
                        : accessory != UITableViewCellAccessoryNone ? kAccessoryWidth
                                                                    : 0;
    // In a grouped table a 320 wide cell with nothing at its end gets a content view at x 10, 300
    // wide.
    const CGRect contentFrame =
        CGRectMake(inset, 0, std::max<CGFloat>(size.width - 2 * inset - end, 0), size.height);
    if (UIView* view = content.get())
        view->setFrame(contentFrame);
    // From here on the width is the content view's, while the height is still the cell's.
    size.width = contentFrame.size.width;
    // Switches the cell holds itself (not in its content view) beside the
    // label: the label ends before the leftmost of them.
    CGFloat right = size.width - kTextMargin;
    for (const Ref<UIView>& child : subviews()) {
        if (!dynamic_cast<UISwitch*>(child.get()) || child->isHidden())
            continue;
        // A switch without width, or lying wholly above or below the row, takes no room from the
        // label.
        const CGRect f = child->frame();
        if (f.size.width <= 0 || CGRectGetMaxY(f) <= 0 || f.origin.y >= size.height)
            continue;
        // The switch's frame is in the cell's coordinates and the label's in the content view's,
        // hence the inset is subtracted. With an inset of 10, a switch at x 200 ends the label at
        // 180.
        right = std::min(right, f.origin.x - inset - kTextMargin);
    }
    CGFloat left = kTextMargin;
    if (UIImageView* picture = image.get()) {
        if (picture->image()) {
            // At the content's left edge, centred down the row, its own size
            // while that fits the row's height, else a square as high as the row.
            const CGSize own = picture->image()->size();
            // Both sides are held against the row's height, so in a 44 high row a 60 by 30 picture
            // becomes a 44 by 44 square, while a 30 by 30 one keeps its size at y 7 and moves the
            // label's start to 40.
            const bool fits = own.width > 0 && own.height > 0 && own.width <= size.height && own.height <= size.height;
            const CGSize shown = fits ? own : CGSizeMake(size.height, size.height);
            picture->setFrame(CGRectMake(0, std::round((size.height - shown.height) / 2), shown.width, shown.height));
            left += shown.width;
        } else {
            picture->setFrame(CGRectZero);
        }
    }
    if (UIView* view = background.get())
        view->setFrame(CGRectMake(0, 0, size.width, size.height));
    // The table's style is known only now. The smaller size replaces the label's font only while
    // that is the very object made here, so a caller's own font survives.
    if (UILabel* text = label.get(); text && madeFont && text->font().get() == madeFont.get() && inset > 0) {
        madeFont = UIFont::boldSystemFontOfSize(kGroupedFontSize);
        text->setFont(madeFont);
    }
    if (UILabel* text = label.get())
        text->setFrame(CGRectMake(left, 0, std::max<CGFloat>(right - left, 0), size.height));
}
