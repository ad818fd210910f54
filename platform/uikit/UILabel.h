#pragma once
// A view that shows a text in a font and colour. Labels take no touches
// unless told.

#include <string>

#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UIView.h"

class UILabel : public UIView {
    OBJECT_CLASS(UILabel, UIView)
public:
    static constexpr CGFloat kDefaultFontSize = 17;

    UIView* initWithFrame(CGRect frame) override;

    const std::string& text() const { return labelText; }
    void setText(std::string text);
    // Never null: setting none gives the system font of the default size.
    const Ref<UIFont>& font() const { return labelFont; }
    void setFont(Ref<UIFont> font);
    // Never null: setting none gives black.
    const Ref<UIColor>& textColor() const { return color; }
    void setTextColor(Ref<UIColor> color);
    // Null for none: then the text colour is used while highlighted.
    const Ref<UIColor>& highlightedTextColor() const { return highlightedColor; }
    void setHighlightedTextColor(Ref<UIColor> color);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool value);
    bool isEnabled() const { return enabled; }
    void setEnabled(bool value);

    UITextAlignment textAlignment() const { return alignment; }
    void setTextAlignment(UITextAlignment value);
    UILineBreakMode lineBreakMode() const { return breakMode; }
    void setLineBreakMode(UILineBreakMode value);
    // 0 for as many as fit; a negative count is taken as 0.
    long numberOfLines() const { return lines; }
    void setNumberOfLines(long value);
    bool adjustsFontSizeToFitWidth() const { return adjustsToFit; }
    void setAdjustsFontSizeToFitWidth(bool value);
    CGFloat minimumFontSize() const { return minimumSize; }
    void setMinimumFontSize(CGFloat value);
    UIBaselineAdjustment baselineAdjustment() const { return baseline; }
    void setBaselineAdjustment(UIBaselineAdjustment value);

    // The text.
    std::string accessibilityLabel() const override { return labelText; }

    // The colour the text is drawn in now: the highlighted colour while
    // highlighted (when there is one), else the text colour.
    Ref<UIColor> currentTextColor() const;

    // Draws the text through drawTextInRect with the bounds.
    void drawRect(CGRect rect) override;
    // The text as a label shows it; a subclass may lay its text out its own way.
    virtual void drawTextInRect(CGRect rect);

private:
    std::string labelText;
    Ref<UIFont> labelFont = UIFont::systemFontOfSize(kDefaultFontSize);
    Ref<UIColor> color = UIColor::blackColor();
    Ref<UIColor> highlightedColor;
    bool highlighted = false;
    bool enabled = true;
    UITextAlignment alignment = UITextAlignmentLeft;
    UILineBreakMode breakMode = UILineBreakModeTailTruncation;
    long lines = 1;
    bool adjustsToFit = false;
    CGFloat minimumSize = 0;
    UIBaselineAdjustment baseline = UIBaselineAdjustmentAlignBaselines;
};
