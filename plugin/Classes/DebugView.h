#pragma once
// A view that paints a test pattern (stripes every 10 points, coloured
// corners, a centred label) and describes its own geometry and its
// superview's, for checking layouts by eye.

#include <string>

#include "uikit/UIView.h"

class DebugView : public UIView {
    OBJECT_CLASS(DebugView, UIView)
public:
    // Redraws whenever its bounds change.
    UIView* initWithFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
    std::string description() const;
    // heading, then a tab and "center=", "bounds=", "frame=" each on a line.
    static std::string description(const UIView* view, const std::string& heading);
    // How many black stripes a rectangle of that width gets.
    static int stripeCount(CGFloat width);
};
