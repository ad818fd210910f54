#pragma once
// The system keyboard as a view: the private object that slides the
// keyboard in and out.
//
// One keyboard serves the process (automaticKeyboard); it is on screen
// between orderInWithAnimation and orderOutWithAnimation. The last of those
// calls is kept, animated or not, for whoever shows the screen. A test can
// take the keyboard away (setAvailable(false)): then there is none to find
// and initWithDefaultSize refuses, as where the private class is missing.
// Main thread only.

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIView.h"

class UIKeyboard : public UIView {
    OBJECT_CLASS(UIKeyboard, UIView)
public:
    static constexpr CGFloat kDefaultHeight = 216;

    // The process's keyboard, made on first use; null while unavailable.
    static UIKeyboard* automaticKeyboard();
    // The keyboard that is on screen; null when none is.
    static UIKeyboard* activeKeyboard();
    static void setAvailable(bool available);
    static bool isAvailable();

    // A keyboard as wide as the main screen and kDefaultHeight high, at the
    // screen's bottom; null while unavailable.
    UIKeyboard* initWithDefaultSize();

    void orderInWithAnimation(bool animated);
    void orderOutWithAnimation(bool animated);
    // The older calls: activate and maximize bring it in, minimize and
    // deactivate take it out.
    void activate() { orderInWithAnimation(false); }
    void maximize() { orderInWithAnimation(false); }
    void minimize() { orderOutWithAnimation(false); }
    void deactivate() { orderOutWithAnimation(false); }

    bool isOnScreen() const { return onScreen; }
    bool lastOrderWasAnimated() const { return animatedOrder; }

    // Back to no keyboard made and available.
    static void resetForTesting();

private:
    bool onScreen = false;
    bool animatedOrder = false;
};
