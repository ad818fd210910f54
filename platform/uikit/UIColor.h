#pragma once
// A colour: red, green, blue and alpha components from 0 to 1.

#include "runtime/Class.h"
#include "runtime/Ref.h"

class UIColor : public Object {
    OBJECT_CLASS(UIColor, Object)
public:
    // Components outside 0..1 are clamped.
    UIColor(double red, double green, double blue, double alpha);

    static Ref<UIColor> colorWithRed(double red, double green, double blue, double alpha);
    static Ref<UIColor> colorWithWhite(double white, double alpha);

    static Ref<UIColor> blackColor();
    static Ref<UIColor> darkGrayColor();
    static Ref<UIColor> lightGrayColor();
    static Ref<UIColor> whiteColor();
    static Ref<UIColor> grayColor();
    static Ref<UIColor> redColor();
    static Ref<UIColor> greenColor();
    static Ref<UIColor> blueColor();
    static Ref<UIColor> yellowColor();
    static Ref<UIColor> orangeColor();
    static Ref<UIColor> clearColor();

    // The same colour with another alpha.
    Ref<UIColor> colorWithAlphaComponent(double alpha) const;

    double red() const { return r; }
    double green() const { return g; }
    double blue() const { return b; }
    double alpha() const { return a; }

    // Equal components; colours are compared by value, never by identity.
    bool isEqual(const UIColor& other) const;
    bool operator==(const UIColor& other) const { return isEqual(other); }

private:
    double r;
    double g;
    double b;
    double a;
};
