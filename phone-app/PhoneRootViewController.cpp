/*
 * Makes the tab controller its own delegate and sends each question whether a tab may be chosen
 * through the runtime, where the registered method answers yes and a replacement of it can answer
 * otherwise.
 */
#include "PhoneRootViewController.h"

#include "runtime/Messaging.h"

void PhoneRootViewController::registerMethods(Class& cls) {
    [[maybe_unused]] bool ok = cls.addMethod("tabBarController:shouldSelectViewController:",
                                             IMP::of([](PhoneRootViewController*, Object*, Object*) { return true; }));
}

UIViewController* PhoneRootViewController::init() {
    if (!UITabBarController::init())
        return nullptr;
    setDelegate(this);
    return this;
}

bool PhoneRootViewController::tabBarController(UITabBarController* tabs, UIViewController* viewController) {
    return send<bool>(this, "tabBarController:shouldSelectViewController:", tabs, viewController);
}
