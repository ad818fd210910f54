/*
 * Registers two image getters as class methods under their selector names; both load the clear
 * icon from its tilde-expanded path.
 */
#include "UICalloutViewEx.h"

#include "foundation/DevicePaths.h"

void UICalloutViewEx::registerMethods(Class& cls) {
    bool ok = cls.addClassMethod("_buttonImage", IMP::of([](Object*) { return _buttonImage(); }));
    // The call stands before "&& ok" so that the second method is registered even if the first
    // registration failed.
    ok = cls.addClassMethod("_buttonImagePressed", IMP::of([](Object*) { return _buttonImagePressed(); })) && ok;
    (void)ok;
}

Ref<UIImage> UICalloutViewEx::_buttonImage() {
    return UIImage::imageWithContentsOfFile(DevicePaths::expandTilde(kClearIconPath));
}

Ref<UIImage> UICalloutViewEx::_buttonImagePressed() { return _buttonImage(); }
