#pragma once
// The tabs of the 6.x Phone app; it is its own tab bar delegate.
// Runtime method:
//   tabBarController:shouldSelectViewController:  bool(Object* tabBarController, Object* viewController)

#include "runtime/Class.h"
#include "uikit/UITabBarController.h"

class PhoneRootViewController : public UITabBarController, public UITabBarControllerDelegate {
    OBJECT_CLASS_WITH_METHODS(PhoneRootViewController, UITabBarController)
public:
    UIViewController* init() override;
    bool tabBarController(UITabBarController* tabBarController, UIViewController* viewController) override;

private:
    static void registerMethods(Class& cls);
};
