/*
 * Paints a layered test pattern into the rectangle handed to drawRect and puts a view's geometry
 * into text. The pattern is built from plain fills that cover one another, so their order decides
 * what stays visible. The instance description joins two blocks from the static one, first the
 * view itself, then its superview.
 */
#include "DebugView.h"

#include <cstdio>

#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace {

std::string pointText(CGPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

std::string rectText(CGRect r) {
    char text[128];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

void fill(const Ref<UIColor>& color, CGRect rect) {
    UIColorSetFill(color.get());
    UIRectFill(rect);
}

}  // namespace

UIView* DebugView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setContentMode(UIViewContentModeRedraw);
    return this;
}

// A stripe is counted for each started 10 points: a width of 95 gives 10, as does 100, while 101
// gives 11. Zero or a negative width gives none.
int DebugView::stripeCount(CGFloat width) {
    int count = 0;
    for (int i = 0; i < width / 10; ++i)
        ++count;
    return count;
}

void DebugView::drawRect(CGRect r) {
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    fill(UIColor::greenColor(), r);
    const Ref<UIColor> blue = UIColor::blueColor();
    fill(blue, CGRectMake(x, y, w, 1));
    fill(blue, CGRectMake(x, y + h - 1, w, 1));
    fill(blue, CGRectMake(x, y, 1, h));
    fill(blue, CGRectMake(x + w - 1, y, 1, h));
    // The stripes cross this band, and the gray and white corners then hide its first and last 40
    // points.
    fill(UIColor::colorWithRed(1, 0, 1, 1), CGRectMake(x, y + 20, w, 20));
    for (int i = 0; i < stripeCount(w); ++i)
        fill(UIColor::blackColor(), CGRectMake(x + 10 * i, y, 2, h));
    fill(UIColor::grayColor(), CGRectMake(x, y, 40, 40));
    fill(UIColor::yellowColor(), CGRectMake(x, y + h - 40, 40, 40));
    fill(UIColor::whiteColor(), CGRectMake(x + w - 40, y, 40, 40));
    fill(UIColor::blackColor(), CGRectMake(x + w - 40, y + h - 40, 40, 40));
    // At 200 or less the inner size would be zero or negative. A 320 by 480 rectangle gets a 120
    // by 280 block.
    if (w > 200 && h > 200)
        fill(UIColor::colorWithRed(0.5, 0, 0.5, 1), CGRectMake(x + 100, y + 100, w - 200, h - 200));
    UIColorSetFill(UIColor::darkGrayColor().get());
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(14);
    (void)drawInRect("my center", r, *font, UILineBreakModeCharacterWrap, UITextAlignmentCenter);
}

std::string DebugView::description() const {
    return description(this, "\nme") + description(superview().get(), "\nsuper");
}

// A null view still gives a full block, so a view without a superview can be described.
std::string DebugView::description(const UIView* view, const std::string& heading) {
    if (!view)
        return heading + "\tcenter=(null)\n\tbounds=(null)\n\tframe=(null)\n";
    return heading + "\tcenter=" + pointText(view->center()) + "\n\tbounds=" + rectText(view->bounds()) +
           "\n\tframe=" + rectText(view->frame()) + "\n";
}
