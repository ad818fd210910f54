/*
 * Stores what a label shows and how, each setter asking for a redraw even when the value is the
 * same. Drawing runs from drawRect through the overridable drawTextInRect to drawLabelText, which
 * is handed the label itself and the rectangle.
 */
#include "uikit/UILabel.h"

#include "uikit/ViewRenderer.h"

UIView* UILabel::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setBackgroundColor(UIColor::whiteColor());
    setUserInteractionEnabled(false);
    return this;
}

void UILabel::setText(std::string text) {
    labelText = std::move(text);
    setNeedsDisplay();
}

void UILabel::setFont(Ref<UIFont> font) {
    // The fallback keeps font() from being null, so callers such as the navigation bar can
    // dereference it unchecked.
    labelFont = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    setNeedsDisplay();
}

void UILabel::setTextColor(Ref<UIColor> value) {
    color = value ? std::move(value) : UIColor::blackColor();
    setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(Ref<UIColor> value) {
    // Null is stored as it is, unlike in setTextColor: currentTextColor then falls back to the
    // text colour.
    highlightedColor = std::move(value);
    setNeedsDisplay();
}

void UILabel::setHighlighted(bool value) {
    highlighted = value;
    setNeedsDisplay();
}

void UILabel::setEnabled(bool value) {
    enabled = value;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(UITextAlignment value) {
    alignment = value;
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(UILineBreakMode value) {
    breakMode = value;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(long value) {
    lines = value > 0 ? value : 0;
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool value) {
    adjustsToFit = value;
    setNeedsDisplay();
}

void UILabel::setMinimumFontSize(CGFloat value) {
    minimumSize = value > 0 ? value : 0;  // also turns NaN into 0
    setNeedsDisplay();
}

void UILabel::setBaselineAdjustment(UIBaselineAdjustment value) {
    baseline = value;
    setNeedsDisplay();
}

Ref<UIColor> UILabel::currentTextColor() const {
    if (highlighted && highlightedColor)
        return highlightedColor;
    return color;
}

// The rectangle passed in is ignored: the text is laid out in the whole bounds, whatever part is
// to be redrawn.
void UILabel::drawRect(CGRect) { drawTextInRect(bounds()); }

void UILabel::drawTextInRect(CGRect rect) { drawLabelText(this, rect); }
