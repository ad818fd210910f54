#pragma once
// The speed-dial callout: the system's callout bubble whose button shows the
// clear icon of the library folder.

#include "uikit/UICalloutView.h"

class UICalloutViewEx : public UICalloutView {
    OBJECT_CLASS_WITH_METHODS(UICalloutViewEx, UICalloutView)
public:
    static constexpr const char* kClearIconPath = "~/Library/VelqoDialer/clearicon.png";

    // "clearicon.png" of the library folder; null when it cannot be read.
    static Ref<UIImage> _buttonImage();
    // The same image as _buttonImage.
    static Ref<UIImage> _buttonImagePressed();

private:
    static void registerMethods(Class& cls);
};
