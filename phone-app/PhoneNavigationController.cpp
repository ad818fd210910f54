/*
 * Answers the bottom controller of the navigation stack, to C++ callers and through the runtime
 * method rootViewController alike.
 */
#include "PhoneNavigationController.h"

void PhoneNavigationController::registerMethods(Class& cls) {
    [[maybe_unused]] bool ok = cls.addMethod(
        "rootViewController", IMP::of([](PhoneNavigationController* self) { return self->rootViewController(); }));
}

UIViewController* PhoneNavigationController::rootViewController() const {
    return viewControllers().empty() ? nullptr : viewControllers().front().get();
}
