#pragma once
// The navigation stack the Phone app puts around a tab's screen.
// Runtime method:  rootViewController  UIViewController*()  (null when empty)

#include "runtime/Class.h"
#include "uikit/UINavigationController.h"

class PhoneNavigationController : public UINavigationController {
    OBJECT_CLASS_WITH_METHODS(PhoneNavigationController, UINavigationController)
public:
    UIViewController* rootViewController() const;

private:
    static void registerMethods(Class& cls);
};
