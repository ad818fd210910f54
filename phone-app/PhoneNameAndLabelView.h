#pragma once
// The line under the number that names the contact the number belongs to
// and the number's label ("mobile"). The base of the two system versions'
// classes (DialerFieldView, DialerLCDNameAndLabelView); it is no runtime
// class of its own.
//
// It draws its text itself, the name in white and the label in grey, in
// drawRect:, which goes through the runtime:
//   drawRect:  void(CGRect rect)
// Below 5.0 the number display also draws its number in a line of this
// class (setNumber): the number, large, in place of a name and a label.

#include <string>

#include "runtime/Class.h"
#include "uikit/UIView.h"

class PhoneNameAndLabelView : public UIView {
public:
    static constexpr CGFloat kFontSize = 14;
    static constexpr CGFloat kNumberFontSize = 32;
    static constexpr CGFloat kNumberMinimumFontSize = 18;

    const std::string& name() const { return nameText; }
    void setName(std::string name);
    const std::string& label() const { return labelText; }
    void setLabel(std::string label);
    // The number this line shows (the number line below 5.0); empty for a
    // name-and-label line.
    const std::string& number() const { return numberText; }
    void setNumber(std::string number);

    void drawRect(CGRect rect) override;
    // Drawn again only when its texts change, as on the device: a
    // replacement of drawRect: may act on what it draws.
    bool keepsDrawingUntilMarked() const override { return true; }
    // The drawing of the Phone app itself: the name, then the label.
    void ownDrawRect(CGRect rect);
    // How many times the own drawing has run.
    int ownDrawCount() const { return ownDraws; }

protected:
    static void registerViewMethods(Class& cls);

private:
    std::string nameText;
    std::string labelText;
    std::string numberText;
    int ownDraws = 0;
};

// The lines of the number display of the Phone app below system version
// 5.0: the number line (kHeight high) at the top, the name-and-label line
// under it.
class DialerFieldView : public PhoneNameAndLabelView {
    OBJECT_CLASS_WITH_METHODS(DialerFieldView, UIView)
public:
    static constexpr CGFloat kHeight = 35;

private:
    static void registerMethods(Class& cls) { registerViewMethods(cls); }
};

// The name-and-label line of the 6.x Phone app.
class DialerLCDNameAndLabelView : public PhoneNameAndLabelView {
    OBJECT_CLASS_WITH_METHODS(DialerLCDNameAndLabelView, UIView)
public:
    static constexpr CGFloat kHeight = 24;

private:
    static void registerMethods(Class& cls) { registerViewMethods(cls); }
};
