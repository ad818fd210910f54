/*
 * Hands out one keyboard view for the process and notes whether it is in or out. The availability
 * flag and the shared reference are function statics, set up at first use; the order calls only
 * record state and move nothing themselves.
 */
#include "uikit/UIKeyboard.h"

#include "uikit/UIScreen.h"

REGISTER_OBJECT_CLASS(UIKeyboard)

namespace {

bool& available() {
    static bool flag = true;
    return flag;
}

Ref<UIKeyboard>& shared() {
    static Ref<UIKeyboard> keyboard;
    return keyboard;
}

}  // namespace

UIKeyboard* UIKeyboard::automaticKeyboard() {
    if (!available())
        return nullptr;
    if (!shared()) {
        Ref<UIKeyboard> made = make<UIKeyboard>();
        if (made->initWithDefaultSize())
            shared() = made;
    }
    return shared().get();
}

UIKeyboard* UIKeyboard::activeKeyboard() {
    UIKeyboard* keyboard = available() ? shared().get() : nullptr;
    return keyboard && keyboard->isOnScreen() ? keyboard : nullptr;
}

// The shared keyboard and its on-screen flag outlast a spell of being unavailable; the lookups
// just pass over it meanwhile.
void UIKeyboard::setAvailable(bool value) { available() = value; }

bool UIKeyboard::isAvailable() { return available(); }

UIKeyboard* UIKeyboard::initWithDefaultSize() {
    if (!available())
        return nullptr;
    UIScreen* screen = UIScreen::mainScreen();
    CGRect bounds = screen ? screen->bounds() : CGRectMake(0, 0, 320, 480);
    if (!initWithFrame(CGRectMake(0, bounds.size.height - kDefaultHeight, bounds.size.width, kDefaultHeight)))
        return nullptr;
    // The first keyboard set up becomes the shared one, even when it was not made through
    // automaticKeyboard; later ones leave it in place.
    if (!shared())
        shared() = Ref<UIKeyboard>(this);
    return this;
}

void UIKeyboard::orderInWithAnimation(bool animated) {
    onScreen = true;
    animatedOrder = animated;
}

void UIKeyboard::orderOutWithAnimation(bool animated) {
    onScreen = false;
    animatedOrder = animated;
}

void UIKeyboard::resetForTesting() {
    shared() = nullptr;
    available() = true;
}
