#include "uikit/UINavigationController.h"

#include <algorithm>

#include "uikit/UIButton.h"
#include "uikit/UIScreen.h"

UINavigationController* UINavigationController::initWithRootViewController(Ref<UIViewController> root) {
    if (!init())
        return nullptr;
    if (root)
        setViewControllers({std::move(root)}, false);
    return this;
}

void UINavigationController::dealloc() {
    for (auto& controller : stack)
        setParent(controller.get(), nullptr);
    stack.clear();
    UIViewController::dealloc();
}

UIViewController* UINavigationController::visibleViewController() const {
    UIViewController* top = topViewController();
    while (top && top->modalViewController())
        top = top->modalViewController();
    return top;
}

void UINavigationController::setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated) {
    Ref<UIViewController> self(this);
    Ref<UIViewController> oldTop(topViewController());
    std::vector<Ref<UIViewController>> fresh;
    for (auto& controller : controllers)
        if (controller && std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            fresh.push_back(controller);
    for (auto& controller : stack)
        if (std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            setParent(controller.get(), nullptr);
    stack = std::move(fresh);
    for (auto& controller : stack)
        setParent(controller.get(), this);
    if (oldTop.get() != topViewController())
        showTop(oldTop.get(), animated);
}

void UINavigationController::pushViewController(Ref<UIViewController> controller, bool animated) {
    if (!controller || std::find(stack.begin(), stack.end(), controller) != stack.end())
        return;
    Ref<UIViewController> self(this);
    Ref<UIViewController> oldTop(topViewController());
    stack.push_back(controller);
    setParent(controller.get(), this);
    showTop(oldTop.get(), animated);
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (stack.size() < 2)
        return nullptr;
    Ref<UIViewController> self(this);
    Ref<UIViewController> popped = stack.back();
    stack.pop_back();
    setParent(popped.get(), nullptr);
    showTop(popped.get(), animated);
    return popped;
}

std::vector<Ref<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack.size() < 2)
        return {};
    Ref<UIViewController> self(this);
    Ref<UIViewController> oldTop(topViewController());
    std::vector<Ref<UIViewController>> popped(stack.begin() + 1, stack.end());
    stack.resize(1);
    for (auto& controller : popped)
        setParent(controller.get(), nullptr);
    showTop(oldTop.get(), animated);
    return popped;
}

void UINavigationController::showTop(UIViewController* from, bool animated) {
    UIViewController* to = topViewController();
    if (from == to)
        return;
    Ref<UIViewController> keepTo(to);
    if (to)
        if (UINavigationControllerDelegate* d = navigationDelegate.get())
            d->navigationController(this, to, animated);
    switchChild(from, to, animated, nullptr);
    updateBackButton();
}

void UINavigationController::updateBackButton() {
    if (!bar)
        return;
    if (Ref<UIView> old = bar->viewWithTag(kBackButtonTag))
        old->removeFromSuperview();
    if (stack.size() < 2)
        return;
    // Titled with the controller it goes back to, as the device's bar does.
    const std::string& previous = stack[stack.size() - 2]->title();
    Ref<UIButton> back = UIButton::buttonWithType(UIButtonTypeCustom);
    back->setFrame(CGRectMake(5, 7, 90, 30));
    back->setTitle(previous.empty() ? "Back" : previous, UIControlStateNormal);
    back->setTag(kBackButtonTag);
    WeakRef<UINavigationController> weakSelf(this);
    back->addTarget(this, [weakSelf](UIControl&) {
        if (UINavigationController* self = weakSelf.get())
            self->popViewControllerAnimated(true);
    }, UIControlEventTouchUpInside);
    bar->addSubview(back);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden = hidden;
    if (bar)
        bar->setHidden(hidden);
    layoutContent();
}

CGRect UINavigationController::contentFrame() {
    CGRect content = isViewLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    if (!barHidden) {
        content.origin.y += kNavigationBarHeight;
        content.size.height = std::max<CGFloat>(0, content.size.height - kNavigationBarHeight);
    }
    return content;
}

void UINavigationController::layoutContent() {
    if (!isViewLoaded())
        return;
    if (UIViewController* top = topViewController(); top && top->viewIfLoaded())
        top->viewIfLoaded()->setFrame(contentFrame());
}

void UINavigationController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    CGRect frame = screen ? screen->applicationFrame() : CGRectZero;
    Ref<UIView> container = makeView<UIView>(frame);
    bar = makeView<UIView>(CGRectMake(0, 0, frame.size.width, kNavigationBarHeight));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->setHidden(barHidden);
    container->addSubview(bar);
    setView(container);
    placeChildView(topViewController(), container.get(), contentFrame());
    updateBackButton();
}

