/*
 * Stores a bar's style and progress; the setters ask for a redraw.
 */
#include "uikit/UIProgressView.h"

#include <algorithm>
#include <cmath>

UIProgressView* UIProgressView::initWithProgressViewStyle(UIProgressViewStyle value) {
    if (!initWithFrame(CGRectZero))
        return nullptr;
    style = value;
    return this;
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle valueStyle) {
    style = valueStyle;
    setNeedsDisplay();
}

void UIProgressView::setProgress(float progress) {
    // NaN is tested first because clamping would let it through; 1.5 becomes 1 and -0.2 becomes 0.
    value = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

void UIProgressView::setProgress(float progress, bool) { setProgress(progress); }
