#pragma once
// The line under the number that names the contact the number belongs to
// and the number's label ("mobile"). The base of the two system versions'
// classes (DialerFieldView, DialerLCDNameAndLabelView); it is no runtime
// class of its own.
//
// It draws its text itself, the name in white and the label in grey, in
// drawRect:, which goes through the runtime:
//   drawRect:  void(CGRect rect)

#include <string>

#include "runtime/Class.h"
#include "uikit/UIView.h"

class PhoneNameAndLabelView : public UIView {
public:
    static constexpr CGFloat kFontSize = 14;

    const std::string& name() const { return nameText; }
    void setName(std::string name);
    const std::string& label() const { return labelText; }
    void setLabel(std::string label);

    void drawRect(CGRect rect) override;
    // The drawing of the Phone app itself: the name, then the label.
    void ownDrawRect(CGRect rect);
    // How many times the own drawing has run.
    int ownDrawCount() const { return ownDraws; }

protected:
    static void registerViewMethods(Class& cls);

private:
    std::string nameText;
    std::string labelText;
    int ownDraws = 0;
};

// The name-and-label line of the Phone app below system version 5.0.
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
