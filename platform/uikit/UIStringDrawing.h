#pragma once
// Measuring and drawing UTF-8 text in a font, the free-function form of the
// device's string drawing additions.
//
// Every face is drawn with one family, so sizes are stable wherever the
// program runs: the system font and "Helvetica" are DejaVu Sans, names with
// "Bold" in them its bold face, "Courier" the mono and "Times" the serif
// family of the same set.
//
// Sizes are in points and rounded up to whole points, as the device does. A
// one-line operation shows line breaks as spaces. The draw calls draw into the
// current graphics context (UIGraphicsGetCurrentContext) in its fill colour;
// without a context they draw nothing but still answer the size.
//
// Right-to-left scripts are shaped and ordered right to left; the paragraph's
// direction follows its first strong letter, but the alignment given is kept
// as it is (left stays left for a Hebrew line).

#include <string>

#include "uikit/CGGeometry.h"
#include "uikit/UIFont.h"

enum UIBaselineAdjustment {
    UIBaselineAdjustmentAlignBaselines = 0,
    UIBaselineAdjustmentAlignCenters = 1,
    UIBaselineAdjustmentNone = 2,
};

// The size of the text on one line.
CGSize sizeWithFont(const std::string& text, const UIFont& font);
// The size of the text on one line no wider than the width: a truncating
// mode cuts it with an ellipsis, a wrapping mode keeps the words (or
// characters) that fit, clipping cuts it at the width. Zero when nothing fits.
CGSize sizeWithFont(const std::string& text, const UIFont& font, CGFloat width, UILineBreakMode lineBreakMode);
// The size of the text wrapped into the width, as many whole lines as fit in
// the height (always at least one); a truncating mode cuts the last line.
CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedTo,
                    UILineBreakMode lineBreakMode = UILineBreakModeWordWrap);
// Like the one-line size within a width, but first shrinks the font, down to
// the minimum size, until the whole text fits. The size taken is stored in
// actualFontSize when it is given.
CGSize sizeWithFont(const std::string& text, const UIFont& font, CGFloat minFontSize, CGFloat* actualFontSize,
                    CGFloat width, UILineBreakMode lineBreakMode);

// One line with the top of its line box at the point.
CGSize drawAtPoint(const std::string& text, CGPoint point, const UIFont& font);
// One line within the width, cut as the one-line size says.
CGSize drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font,
                   UILineBreakMode lineBreakMode);
// One line drawn at fontSize rather than the font's own size; the baseline
// adjustment places the smaller line against the line of the font's own size.
CGSize drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font, CGFloat fontSize,
                   UILineBreakMode lineBreakMode, UIBaselineAdjustment baselineAdjustment);
// The text wrapped into the rectangle's width from its top, as many lines as
// fit in its height, each line aligned within the width.
CGSize drawInRect(const std::string& text, CGRect rect, const UIFont& font,
                  UILineBreakMode lineBreakMode = UILineBreakModeWordWrap,
                  UITextAlignment alignment = UITextAlignmentLeft);
