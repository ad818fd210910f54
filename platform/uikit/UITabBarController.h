#pragma once
// Tabs: one view controller per tab, the selected one's view shown above a
// tab bar. The tab bar controller owns its controllers.
//
// A tap on a tab (tabBarItemClicked) asks the delegate first; selecting in
// code (setSelectedIndex, setSelectedViewController) does not. While the tab
// bar controller is on screen, the controller that is left disappears and
// the selected one appears.

#include <cstddef>
#include <limits>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIButton.h"
#include "uikit/UITabBarControllerDelegate.h"
#include "uikit/UIContainerViewController.h"

class UITabBarController : public UIContainerViewController {
    OBJECT_CLASS(UITabBarController, UIContainerViewController)
public:
    static constexpr CGFloat kTabBarHeight = 49;
    static constexpr std::size_t kNoSelection = std::numeric_limits<std::size_t>::max();

    void dealloc() override;

    const std::vector<Ref<UIViewController>>& viewControllers() const { return tabs; }
    // Replaces the tabs; the selection stays with its controller when it is
    // still a tab, else goes to the first tab (none when there are none).
    void setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated);

    // kNoSelection when there are no tabs.
    std::size_t selectedIndex() const { return selected; }
    // An index past the tabs changes nothing.
    void setSelectedIndex(std::size_t index);
    UIViewController* selectedViewController() const;
    // A controller that is not a tab changes nothing.
    void setSelectedViewController(UIViewController* controller);

    // A person taps the tab at the index: when the delegate lets it (or there
    // is none), the tab is selected. Whether it is the selected tab now.
    bool tabBarItemClicked(std::size_t index);

    UITabBarControllerDelegate* delegate() const { return tabDelegate.get(); }
    void setDelegate(WeakProtocol<UITabBarControllerDelegate> delegate) { tabDelegate = delegate; }

    // The bar with one button per tab, titled by the tab's item; made with the view.
    UIView* tabBar() const { return bar.get(); }

    void loadView() override;

protected:
    UIViewController* visibleChild() override { return selectedViewController(); }
    CGRect childFrame() override { return contentFrame(); }
    void didPlaceChildView() override { keepTabBarOnTop(); }

private:
    void select(std::size_t index, bool animated);
    CGRect contentFrame();
    void rebuildTabBar();
    void keepTabBarOnTop();

    std::vector<Ref<UIViewController>> tabs;
    std::size_t selected = kNoSelection;
    WeakProtocol<UITabBarControllerDelegate> tabDelegate;
    Ref<UIView> bar;
};
