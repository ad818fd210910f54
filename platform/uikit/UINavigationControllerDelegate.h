#pragma once
// What a navigation controller tells its delegate. Every operation is
// optional: the defaults do nothing.

class UINavigationController;
class UIViewController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;

    // navigationController:willShowViewController:animated: - the controller
    // is about to come on top.
    virtual void navigationController(UINavigationController* navigationController, UIViewController* viewController,
                                      bool animated) {}
};
