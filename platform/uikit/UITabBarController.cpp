#include "uikit/UITabBarController.h"

#include <algorithm>

#include "uikit/UIScreen.h"

void UITabBarController::dealloc() {
    for (auto& controller : tabs)
        setParent(controller.get(), nullptr);
    tabs.clear();
    UIViewController::dealloc();
}

void UITabBarController::setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated) {
    Ref<UIViewController> self(this);
    Ref<UIViewController> current(selectedViewController());
    std::vector<Ref<UIViewController>> fresh;
    for (auto& controller : controllers)
        if (controller && std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            fresh.push_back(controller);
    // The old selection leaves the screen as the old tabs go.
    if (current && std::find(fresh.begin(), fresh.end(), current) == fresh.end()) {
        select(kNoSelection, animated);
        current = nullptr;
    }
    for (auto& controller : tabs)
        setParent(controller.get(), nullptr);
    tabs = std::move(fresh);
    for (auto& controller : tabs)
        setParent(controller.get(), this);
    selected = kNoSelection;
    if (current)
        selected = static_cast<std::size_t>(std::find(tabs.begin(), tabs.end(), current) - tabs.begin());
    rebuildTabBar();
    if (selected == kNoSelection && !tabs.empty())
        select(0, animated);
}

UIViewController* UITabBarController::selectedViewController() const {
    return selected < tabs.size() ? tabs[selected].get() : nullptr;
}

void UITabBarController::setSelectedIndex(std::size_t index) {
    if (index < tabs.size())
        select(index, false);
}

void UITabBarController::setSelectedViewController(UIViewController* controller) {
    auto it = std::find(tabs.begin(), tabs.end(), controller);
    if (controller && it != tabs.end())
        select(static_cast<std::size_t>(it - tabs.begin()), false);
}

bool UITabBarController::tabBarItemClicked(std::size_t index) {
    if (index >= tabs.size())
        return false;
    Ref<UIViewController> self(this);
    Ref<UIViewController> candidate = tabs[index];
    if (UITabBarControllerDelegate* d = tabDelegate.get())
        if (!d->tabBarController(this, candidate.get()))
            return false;
    // The delegate may have changed the tabs meanwhile.
    auto it = std::find(tabs.begin(), tabs.end(), candidate);
    if (it == tabs.end())
        return false;
    select(static_cast<std::size_t>(it - tabs.begin()), false);
    if (UITabBarControllerDelegate* d = tabDelegate.get())
        d->didSelectViewController(this, candidate.get());
    return true;
}

void UITabBarController::select(std::size_t index, bool animated) {
    if (index == selected)
        return;
    Ref<UIViewController> from(selectedViewController());
    Ref<UIViewController> to(index < tabs.size() ? tabs[index].get() : nullptr);
    switchChild(from.get(), to.get(), animated, [&] { selected = to ? index : kNoSelection; });
    if (bar)
        for (std::size_t i = 0; i < bar->subviews().size(); ++i)
            if (auto* button = dynamic_cast<UIButton*>(bar->subviews()[i].get()))
                button->setSelected(i == selected);
}

CGRect UITabBarController::contentFrame() {
    CGRect content = isViewLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    content.size.height = std::max<CGFloat>(0, content.size.height - kTabBarHeight);
    return content;
}

void UITabBarController::rebuildTabBar() {
    if (!bar)
        return;
    while (!bar->subviews().empty()) {
        Ref<UIView> last = bar->subviews().back();  // alive through its own removal
        last->removeFromSuperview();
    }
    if (tabs.empty())
        return;
    CGFloat width = bar->bounds().size.width / static_cast<CGFloat>(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 0, width, kTabBarHeight));
        button->setTitle(tabs[i]->tabBarItem()->title(), UIControlStateNormal);
        button->setSelected(i == selected);
        button->addTarget(this, [this, i](UIControl&) { tabBarItemClicked(i); }, UIControlEventTouchUpInside);
        bar->addSubview(button);
    }
}

void UITabBarController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    CGRect frame = screen ? screen->applicationFrame() : CGRectZero;
    Ref<UIView> container = makeView<UIView>(frame);
    bar = makeView<UIView>(CGRectMake(0, frame.size.height - kTabBarHeight, frame.size.width, kTabBarHeight));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    bar->setBackgroundColor(UIColor::blackColor());
    container->addSubview(bar);
    setView(container);
    rebuildTabBar();
    placeChildView(selectedViewController(), container.get(), contentFrame());
}

