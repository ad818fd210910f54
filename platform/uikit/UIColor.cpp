/*
 * Builds colour values with components held between 0 and 1. Each factory ends in the one
 * constructor, so the clamping there covers them all, and no method here changes a colour once
 * made: another alpha means a new object.
 */
#include "uikit/UIColor.h"

#include <algorithm>
#include <cmath>

namespace {
double clampComponent(double v) {
    // std::clamp gives no useful answer for NaN, whose ordering comparisons are all false, so it
    // becomes 0 first. A NaN kept here would also make a colour unequal to itself.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

UIColor::UIColor(double red, double green, double blue, double alpha)
    : r(clampComponent(red)), g(clampComponent(green)), b(clampComponent(blue)), a(clampComponent(alpha)) {}

Ref<UIColor> UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    return make<UIColor>(red, green, blue, alpha);
}

Ref<UIColor> UIColor::colorWithWhite(double white, double alpha) {
    return make<UIColor>(white, white, white, alpha);
}

Ref<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
Ref<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
Ref<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
Ref<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
Ref<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
Ref<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
Ref<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
Ref<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
Ref<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
Ref<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
Ref<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }

Ref<UIColor> UIColor::colorWithAlphaComponent(double alpha) const { return colorWithRed(r, g, b, alpha); }

bool UIColor::isEqual(const UIColor& other) const {
    // Exact, but after clamping: a red of 1.5 equals a red of 1.
    return r == other.r && g == other.g && b == other.b && a == other.a;
}
