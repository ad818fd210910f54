/*
 * Draws one centred line of text: a number if there is one, otherwise a name followed by its
 * label. The setters store a text and mark the view; drawRect sends the runtime message, and the
 * method registered for it runs ownDrawRect. A replacement of that method therefore stands between
 * the view and its own drawing.
 */
#include "PhoneNameAndLabelView.h"

#include <algorithm>

#include "runtime/Messaging.h"
#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

void PhoneNameAndLabelView::registerViewMethods(Class& cls) {
    [[maybe_unused]] bool ok = cls.addMethod(
        "drawRect:", IMP::of([](PhoneNameAndLabelView* self, CGRect rect) { self->ownDrawRect(rect); }));
}

void PhoneNameAndLabelView::setName(std::string name) {
    nameText = std::move(name);
    // The view keeps its old drawing until it is marked, so without this the new text would not
    // appear.
    setNeedsDisplay();
}

void PhoneNameAndLabelView::setLabel(std::string label) {
    labelText = std::move(label);
    setNeedsDisplay();
}

void PhoneNameAndLabelView::setNumber(std::string number) {
    numberText = std::move(number);
    setNeedsDisplay();
}

void PhoneNameAndLabelView::drawRect(CGRect rect) { send<void>(this, "drawRect:", rect); }

void PhoneNameAndLabelView::ownDrawRect(CGRect rect) {
    // Counted before the texts are looked at, so a run that draws no text counts too.
    ++ownDraws;
    UIView::drawRect(rect);
    if (!numberText.empty()) {
        // The number, centred, shrunk to the width when it is long.
        Ref<UIFont> font = UIFont::systemFontOfSize(kNumberFontSize);
        const CGRect area = bounds();
        CGFloat size = font->pointSize();
        // Writes the size that fits back through size, starting from 32 and going no lower than
        // 18.
        const CGSize whole = sizeWithFont(numberText, *font, kNumberMinimumFontSize, &size, area.size.width,
                                          UILineBreakModeTailTruncation);
        // Measured again at the reduced size, because this height centres the line vertically.
        const CGFloat lineHeight = sizeWithFont(numberText, *font->fontWithSize(size)).height;
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextSaveGState(context);
        CGContextSetFillColorWithColor(context, UIColor::whiteColor().get());
        // In a width of 320, a number 200 wide starts at 60. The lower limit of 0 keeps a wide
        // text from starting left of the view.
        drawAtPoint(numberText,
                    CGPointMake(std::max<CGFloat>(0, (area.size.width - whole.width) / 2),
                                (area.size.height - lineHeight) / 2),
                    area.size.width, *font, size, UILineBreakModeTailTruncation, UIBaselineAdjustmentAlignCenters);
        CGContextRestoreGState(context);
        return;
    }
    // The name in white, the label after it in grey, the two centred as one line.
    const std::string gap = nameText.empty() || labelText.empty() ? "" : "  ";
    // The gap counts as part of the name, so it is measured and drawn with it; with either text
    // empty there is none.
    const std::string name = nameText + gap;
    if (name.empty() && labelText.empty())
        return;
    Ref<UIFont> font = UIFont::systemFontOfSize(kFontSize);
    const CGRect area = bounds();
    const CGFloat nameWidth = sizeWithFont(name, *font).width;
    // Measured as one string to centre both parts together. In a width of 320, a whole of 120
    // gives x = 100; a name part of 80 puts the label at 180, with 140 left for it.
    const CGSize whole = sizeWithFont(name + labelText, *font, area.size.width, UILineBreakModeTailTruncation);
    const CGFloat x = std::max<CGFloat>(0, (area.size.width - whole.width) / 2);
    const CGFloat y = (area.size.height - whole.height) / 2;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, UIColor::whiteColor().get());
    const CGSize drawn =
        drawAtPoint(name, CGPointMake(x, y), area.size.width - x, *font, UILineBreakModeTailTruncation);
    CGContextSetFillColorWithColor(context, UIColor::lightGrayColor().get());
    // The label is left out when the name has used up the remaining width.
    if (!labelText.empty() && drawn.width < area.size.width - x)
        drawAtPoint(labelText, CGPointMake(x + std::max(drawn.width, nameWidth), y),
                    area.size.width - x - drawn.width, *font, UILineBreakModeTailTruncation);
    CGContextRestoreGState(context);
}
