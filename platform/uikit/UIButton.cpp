/*
 * Keeps a button's titles, colours and images in one table per attribute, keyed by control state,
 * and resolves them for the state the button is in. The setters change a table; those for titles
 * and colours, like each change of state, then go through refreshTitleLabel, which copies the
 * current title and colour into the label. initWithFrame makes that label and must have run before
 * layout.
 */
#include "uikit/UIButton.h"

Ref<UIButton> UIButton::buttonWithType(UIButtonType type) {
    Ref<UIButton> button = makeView<UIButton>(CGRectZero);
    button->type = type;
    // The colour is stored for the normal state, so it also serves states without their own; other
    // types fall back to white in currentTitleColor.
    if (type == UIButtonTypeRoundedRect)
        button->setTitleColor(UIColor::colorWithRed(50 / 255.0, 79 / 255.0, 133 / 255.0, 1), UIControlStateNormal);
    return button;
}

UIView* UIButton::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame))
        return nullptr;
    label = makeView<UILabel>(CGRectZero);
    label->setFont(UIFont::boldSystemFontOfSize(kTitleFontSize));
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignmentCenter);
    label->setLineBreakMode(UILineBreakModeMiddleTruncation);
    refreshTitleLabel();
    return this;
}

// The state is matched as a whole, not bit by bit: with entries for normal and highlighted only,
// highlighted plus selected finds the normal one.
template <class T>
T UIButton::lookUp(const std::map<unsigned, T>& table, unsigned state) {
    auto it = table.find(state);
    if (it == table.end())
        it = table.find(UIControlStateNormal);
    return it == table.end() ? T{} : it->second;
}

// An empty title is still an entry, so it hides the normal state's title; a null colour or image
// instead erases the entry and brings the fallback back.
void UIButton::setTitle(const std::string& title, unsigned state) {
    titles[state] = title;
    refreshTitleLabel();
}

void UIButton::setTitleColor(Ref<UIColor> color, unsigned state) {
    if (color)
        titleColors[state] = std::move(color);
    else
        titleColors.erase(state);
    refreshTitleLabel();
}

void UIButton::setImage(Ref<UIImage> image, unsigned state) {
    if (image)
        images[state] = std::move(image);
    else
        images.erase(state);
    setNeedsDisplay();
}

void UIButton::setBackgroundImage(Ref<UIImage> image, unsigned state) {
    if (image)
        backgroundImages[state] = std::move(image);
    else
        backgroundImages.erase(state);
    setNeedsDisplay();
}

std::string UIButton::titleForState(unsigned state) const { return lookUp(titles, state); }

Ref<UIColor> UIButton::titleColorForState(unsigned state) const { return lookUp(titleColors, state); }

Ref<UIImage> UIButton::imageForState(unsigned state) const { return lookUp(images, state); }

Ref<UIImage> UIButton::backgroundImageForState(unsigned state) const { return lookUp(backgroundImages, state); }

Ref<UIColor> UIButton::currentTitleColor() const {
    // Without a colour of its own a custom button's title is white, as on the device.
    Ref<UIColor> color = titleColorForState(state());
    return color ? color : UIColor::whiteColor();
}

void UIButton::refreshTitleLabel() {
    // The setters may be called before initWithFrame has made the label; it calls this itself once
    // the label exists.
    if (!label)
        return;
    label->setText(currentTitle());
    label->setTextColor(currentTitleColor());
    setNeedsDisplay();
}

void UIButton::layoutSubviews() {
    UIControl::layoutSubviews();
    label->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
}

void UIButton::setEnabled(bool value) {
    // The base goes first, because the refresh reads state(), which must already reflect the new
    // value.
    UIControl::setEnabled(value);
    refreshTitleLabel();
}

void UIButton::setHighlighted(bool value) {
    UIControl::setHighlighted(value);
    refreshTitleLabel();
}

void UIButton::setSelected(bool value) {
    UIControl::setSelected(value);
    refreshTitleLabel();
}
