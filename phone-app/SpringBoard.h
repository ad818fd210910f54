#pragma once
// SpringBoard, the home screen, as far as plug-ins meet it: an application
// with bundle identifier "com.apple.springboard" and no Phone app classes.

#include "runtime/Class.h"
#include "uikit/UIApplication.h"

class SpringBoard : public UIApplication {
    OBJECT_CLASS(SpringBoard, UIApplication)
public:
    static constexpr const char* kBundlePath = "/System/Library/CoreServices/SpringBoard.app";
    static constexpr const char* kBundleIdentifier = "com.apple.springboard";
};
