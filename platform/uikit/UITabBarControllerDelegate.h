#pragma once
// What a tab bar controller asks its delegate. Every operation is optional:
// the defaults answer as if there were no delegate.

class UITabBarController;
class UIViewController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;

    // tabBarController:shouldSelectViewController: - asked before a tab the
    // user tapped is selected; false keeps the current tab.
    virtual bool tabBarController(UITabBarController* tabBarController, UIViewController* viewController) {
        return true;
    }
    // tabBarController:didSelectViewController: - a tab the user tapped has
    // been selected. Named by its second keyword: the first is shared.
    virtual void didSelectViewController(UITabBarController* tabBarController, UIViewController* viewController) {}
};
