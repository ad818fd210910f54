#include "uikit/UISwitch.h"

#include "uikit/CGContext.h"
#include "uikit/UIColor.h"

UIView* UISwitch::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame))
        return nullptr;
    addTarget(this, [](UIControl& sender) { (void)static_cast<UISwitch&>(sender).toggle(); },
              UIControlEventTouchUpInside);
    return this;
}

void UISwitch::setOn(bool value, bool) {
    if (on == value)
        return;
    on = value;
    setNeedsDisplay();
}

bool UISwitch::toggle() {
    if (!isEnabled())
        return false;
    Ref<UISwitch> self(this);
    setOn(!on, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

void UISwitch::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGRect box = bounds();
    Ref<UIColor> track = on ? UIColor::colorWithRed(0.16, 0.45, 0.9, 1) : UIColor::colorWithRed(0.85, 0.85, 0.85, 1);
    if (!isEnabled())
        track = UIColor::colorWithRed(0.7, 0.7, 0.7, 1);
    CGContextSetFillColorWithColor(context, track.get());
    CGContextFillRect(context, box);
    CGFloat knob = box.size.height - 4;
    CGContextSetFillColorWithColor(context, UIColor::whiteColor().get());
    CGContextFillRect(context, CGRectMake(on ? box.size.width - knob - 2 : 2, 2, knob, knob));
}
