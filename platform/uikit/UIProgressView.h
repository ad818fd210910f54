#pragma once
// A bar that shows how far something has come, from 0 to 1.

#include "uikit/UIView.h"

enum UIProgressViewStyle {
    UIProgressViewStyleDefault,
    UIProgressViewStyleBar,
};

class UIProgressView : public UIView {
    OBJECT_CLASS(UIProgressView, UIView)
public:
    // A bar of the style with the zero frame.
    UIProgressView* initWithProgressViewStyle(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return style; }
    void setProgressViewStyle(UIProgressViewStyle value);
    float progress() const { return value; }
    // Clamped to 0..1; not a number counts as 0. Nothing moves over time here,
    // so the animated form sets the value at once.
    void setProgress(float progress);
    void setProgress(float progress, bool animated);

private:
    UIProgressViewStyle style = UIProgressViewStyleDefault;
    float value = 0;
};
