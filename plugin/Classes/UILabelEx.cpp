/*
 * Draws a label's text by cutting it at line breaks and laying the pieces out from top to bottom.
 * drawRect hands the bounds to drawTextInRect, which picks a font, an x and a y for a line before
 * drawLine puts it into the context. The height drawLine answers moves y on for the next line. The
 * dialer is held weakly and only asked which lines are right-to-left; without one, no line gets
 * the right-to-left face.
 */
#include "UILabelEx.h"

#include <unicode/unistr.h>

#include <vector>

#include "UIVelqoDialerViewBase.h"
#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace {

// Every piece between line breaks, empty ones included.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // "a\n\nb" gives three pieces and "a\n" gives "a" and "", so a trailing break makes the text
    // count as two lines.
    while (true) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

UIView* UILabelEx::initWithFrame(CGRect frame) {
    if (!UILabel::initWithFrame(frame))
        return nullptr;
    spacing = kDefaultLineSpacing;
    return this;
}

void UILabelEx::dealloc() {
    velqoDialerView = nullptr;
    UILabel::dealloc();
}

UIVelqoDialerViewBase* UILabelEx::velqoDialer() const { return velqoDialerView.get(); }

void UILabelEx::setVelqoDialer(UIVelqoDialerViewBase* view) { velqoDialerView = view; }

void UILabelEx::drawRect(CGRect) { drawTextInRect(bounds()); }

void UILabelEx::drawTextInRect(CGRect rect) {
    if (text().empty())
        return;
    UIColorSetFill(textColor().get());

    const std::vector<std::string> lines = splitLines(text());
    const bool oneLine = lines.size() == 1;
    const UIFont& labelFont = *font();
    const CGFloat width = rect.size.width;
    CGFloat y = 0;
    if (oneLine)
        y = (rect.size.height - labelFont.pointSize()) / 2;

    UIVelqoDialerViewBase* dialer = velqoDialer();
    for (const std::string& line : lines) {
        Ref<UIFont> lineFont = font();
        if (dialer && dialer->isStringIsRTL(icu::UnicodeString::fromUTF8(line))) {
            // With the default spacing of -2 both branches lift the line by 3; with a spacing of 0
            // the second would lift it by 1.
            if (y == 0)
                y -= 3;
            else
                y += spacing - 1;
            lineFont = UIFont::boldSystemFontOfSize(labelFont.pointSize() + 2);
        }
        // The enlargements add up: a lone right-to-left line in a 16 point label goes to 18 above
        // and to 20 here, an ordinary one to 18. If the named font can't be made, the size stays.
        if (oneLine) {
            if (Ref<UIFont> larger = UIFont::fontWithName(lineFont->fontName(), lineFont->pointSize() + 2))
                lineFont = larger;
            y -= 3;
        }

        CGFloat fontSize = lineFont->pointSize();
        CGFloat x = rect.origin.x;
        switch (textAlignment()) {
        case UITextAlignmentRight:
            x = width - sizeWithFont(line, *lineFont, kMinimumFontSize, &fontSize, width, lineBreakMode()).width;
            break;
        case UITextAlignmentCenter:
            x = (width - sizeWithFont(line, *lineFont, kMinimumFontSize, &fontSize, width, lineBreakMode()).width) /
                2;
            break;
        case UITextAlignmentLeft:
            // Left alignment needs no width; the call is made for fontSize, which drawLine takes.
            sizeWithFont(line, *lineFont, kMinimumFontSize, &fontSize, width, lineBreakMode());
            break;
        }

        CGSize drawn = drawLine(line, CGPointMake(x, y), width, *lineFont, fontSize);
        y += drawn.height + spacing;
    }
}

CGSize UILabelEx::drawLine(const std::string& line, CGPoint point, CGFloat width, const UIFont& font,
                           CGFloat fontSize) {
    return drawAtPoint(line, point, width, font, fontSize, lineBreakMode(), baselineAdjustment());
}
