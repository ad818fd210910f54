#pragma once
// An on/off switch. A tap flips it and sends ValueChanged; setOn in code
// sends nothing. A disabled switch ignores taps.

#include "uikit/UIControl.h"

class UISwitch : public UIControl {
    OBJECT_CLASS(UISwitch, UIControl)
public:
    static constexpr CGFloat kWidth = 94;
    static constexpr CGFloat kHeight = 27;

    bool isOn() const { return on; }
    void setOn(bool value) { setOn(value, false); }
    void setOn(bool value, bool animated);

    // A person flips the switch: refused (false) while it is disabled.
    [[nodiscard]] bool toggle();

    // A tap that ends inside flips the switch.
    UIView* initWithFrame(CGRect frame) override;
    std::string accessibilityLabel() const override { return on ? "ON" : "OFF"; }
    void drawRect(CGRect rect) override;

private:
    bool on = false;
};
