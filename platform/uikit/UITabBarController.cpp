/*
 * Keeps a list of child controllers with one selected index, and shows the selected child above a
 * bar of buttons. Taps pass through tabBarItemClicked and its delegate questions, while selection
 * from code goes straight to select(), where both paths meet. select() leaves the exchange of
 * views to switchChild of the base class and then relights the buttons. The bar exists only once
 * loadView has run, so the tabs and the selection can be set earlier and are put on screen then.
 */
#include "uikit/UITabBarController.h"

#include <algorithm>

#include "uikit/CGContext.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITabBarItem.h"

namespace {

// A tab of the bar, drawn as the device draws it: the item's picture above
// its title in small bold letters, the selected tab lit.
class UITabBarButton : public UIButton {
    OBJECT_CLASS(UITabBarButton, UIButton)
public:
    static constexpr CGFloat kTitleFontSize = 10;
    static constexpr CGFloat kImageSize = 30;

    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        if (!context)
            return;
        const CGRect b = bounds();
        context->saveGState();
        if (isSelected()) {
            context->setRGBFillColor(1, 1, 1, 0.15);
            context->fillRect(CGRectInset(b, 2, 2));
        }
        Ref<UIImage> image = currentImage();
        if (image && image->size().width > 0 && image->size().height > 0) {
            CGSize size = image->size();
            // The factor is capped at 1, so small pictures keep their size and large ones shrink
            // in proportion: 60 by 40 gives min(1, 0.5, 0.75) = 0.5, drawn at 30 by 20.
            CGFloat s = std::min<CGFloat>({1, kImageSize / size.width, kImageSize / size.height});
            context->drawImage(CGRectMake(b.origin.x + (b.size.width - size.width * s) / 2, b.origin.y + 3,
                                          size.width * s, size.height * s),
                               image.get());
        }
        Ref<UIFont> font = UIFont::boldSystemFontOfSize(kTitleFontSize);
        const std::string title = currentTitle();
        CGFloat fontSize = kTitleFontSize;
        // The title may shrink from 10 to 8 points before it is cut. The size reached lands in
        // fontSize and must be handed to drawAtPoint, or the drawn text would not match the width
        // used for centring.
        CGSize text = sizeWithFont(title, *font, 8, &fontSize, b.size.width - 2, UILineBreakModeTailTruncation);
        // Without a picture the title stands in the middle.
        CGFloat top = image ? CGRectGetMaxY(b) - text.height - 2 : b.origin.y + (b.size.height - text.height) / 2;
        if (isSelected())
            context->setRGBFillColor(1, 1, 1, 1);
        else
            context->setRGBFillColor(0.6, 0.6, 0.6, 1);
        drawAtPoint(title, CGPointMake(b.origin.x + (b.size.width - text.width) / 2, top), b.size.width - 2, *font,
                    fontSize, UILineBreakModeTailTruncation, UIBaselineAdjustmentAlignBaselines);
        context->restoreGState();
    }
};

}  // namespace

// Other owners may keep a controller beyond this object, so each one loses its parent pointer
// before the list lets go of it.
void UITabBarController::dealloc() {
    for (auto& controller : tabs)
        setParent(controller.get(), nullptr);
    tabs.clear();
    UIViewController::dealloc();
}

// Nulls and repeats are dropped, the first occurrence deciding the place. With A, B, C and B
// selected, a new list of B, D only moves the index from 1 to 0, and B's view is not switched.
void UITabBarController::setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated) {
    Ref<UIViewController> self(this);
    Ref<UIViewController> current(selectedViewController());
    std::vector<Ref<UIViewController>> fresh;
    for (auto& controller : controllers)
        if (controller && std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            fresh.push_back(controller);
    // The old selection leaves the screen as the old tabs go.
    if (current && std::find(fresh.begin(), fresh.end(), current) == fresh.end()) {
        // This must run while the old list is still in place, because select() looks up the
        // controller to leave through it.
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
    // The buttons are made before the first tab is selected, so that select() finds the new ones
    // to light.
    rebuildTabBar();
    if (selected == kNoSelection && !tabs.empty())
        select(0, animated);
}

// kNoSelection is the largest index value, so the range test covers it too and gives null.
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
    // The candidate is held by reference and looked up again after the delegate answers, as its
    // index may have changed or it may have left the tabs.
    Ref<UIViewController> candidate = tabs[index];
    if (UITabBarControllerDelegate* d = tabDelegate.get())
        if (!d->tabBarController(this, candidate.get()))
            return false;
    // The delegate may have changed the tabs meanwhile.
    auto it = std::find(tabs.begin(), tabs.end(), candidate);
    if (it == tabs.end())
        return false;
    select(static_cast<std::size_t>(it - tabs.begin()), false);
    // The delegate is fetched afresh, since it may have gone during the switch. It is also told of
    // a tap on the tab already selected, for which select() does nothing.
    if (UITabBarControllerDelegate* d = tabDelegate.get())
        d->didSelectViewController(this, candidate.get());
    return true;
}

void UITabBarController::select(std::size_t index, bool animated) {
    if (index == selected)
        return;
    Ref<UIViewController> from(selectedViewController());
    Ref<UIViewController> to(index < tabs.size() ? tabs[index].get() : nullptr);
    // The index changes inside the callback, so visibleChild() still answers the old controller
    // until switchChild runs it. An index past the tabs ends as kNoSelection.
    switchChild(from.get(), to.get(), animated, [&] { selected = to ? index : kNoSelection; });
    keepTabBarOnTop();
    if (bar)
        for (std::size_t i = 0; i < bar->subviews().size(); ++i)
            if (auto* button = dynamic_cast<UIButton*>(bar->subviews()[i].get()))
                button->setSelected(i == selected);
}

// The height left above the bar, held at zero when the view is shorter than the bar: a view 460
// high leaves 411.
CGRect UITabBarController::contentFrame() {
    CGRect content = isViewLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    content.size.height = std::max<CGFloat>(0, content.size.height - kTabBarHeight);
    return content;
}

// Without a bar there is nothing to build yet; loadView calls again once it has made one.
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
        Ref<UITabBarButton> button = makeView<UITabBarButton>(
            CGRectMake(width * static_cast<CGFloat>(i), 0, width, kTabBarHeight));
        UITabBarItem* item = tabs[i]->tabBarItem();
        button->setTitle(item->title(), UIControlStateNormal);
        button->setImage(item->image(), UIControlStateNormal);
        button->setSelected(i == selected);
        // The action remembers the index and not the controller, so the buttons have to be rebuilt
        // whenever the tabs are replaced.
        button->addTarget(this, [this, i](UIControl&) { tabBarItemClicked(i); }, UIControlEventTouchUpInside);
        bar->addSubview(button);
    }
}

void UITabBarController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    CGRect frame = screen ? screen->applicationFrame() : CGRectZero;
    Ref<UIView> container = makeView<UIView>(frame);
    bar = makeView<UIView>(CGRectMake(0, frame.size.height - kTabBarHeight, frame.size.width, kTabBarHeight));
    // The flexible top margin keeps the bar at the bottom edge when the container changes height.
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    bar->setBackgroundColor(UIColor::blackColor());
    container->addSubview(bar);
    // The container has to be the view before the child is placed, because contentFrame() measures
    // the loaded view and answers an empty frame without one.
    setView(container);
    rebuildTabBar();
    placeChildView(selectedViewController(), container.get(), contentFrame());
    keepTabBarOnTop();
}

void UITabBarController::keepTabBarOnTop() {
    // A tab's view drawn taller than its frame goes under the bar, as on the device.
    if (bar && bar->superview())
        bar->superview()->bringSubviewToFront(bar.get());
}

