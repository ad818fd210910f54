#include "uikit/UITableViewCell.h"

namespace {

// The text label's margin from the content view's left and right edges.
constexpr CGFloat kTextMargin = 10;

}  // namespace

UIView* UITableViewCell::initWithFrame(CGRect frame) {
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

UITableViewCell* UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    cellStyle = style;
    return initWithFrame(CGRectZero, reuseIdentifier);
}

UILabel* UITableViewCell::textLabel() {
    if (UILabel* existing = label.get())
        return existing;
    UIView* view = content.get();
    if (!view)
        return nullptr;
    Ref<UILabel> made = makeView<UILabel>(CGRectZero);
    made->setBackgroundColor(UIColor::clearColor());
    made->setFont(UIFont::boldSystemFontOfSize(20));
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

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    CGSize size = bounds().size;
    if (UIView* view = content.get())
        view->setFrame(CGRectMake(0, 0, size.width, size.height));
    CGFloat left = kTextMargin;
    if (UIImageView* picture = image.get()) {
        if (picture->image()) {
            picture->setFrame(CGRectMake(0, 0, size.height, size.height));
            left += size.height;
        } else {
            picture->setFrame(CGRectZero);
        }
    }
    if (UILabel* text = label.get())
        text->setFrame(CGRectMake(left, 0, std::max<CGFloat>(size.width - left - kTextMargin, 0), size.height));
}
