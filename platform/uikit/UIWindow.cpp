/*
 * Keeps process-wide weak records of the windows made and of the key one, and swaps a window's
 * root controller with its view and appearance messages. A new window is hidden and listed;
 * makeKeyAndVisible later shows it and tells the root it appears. A root set on a visible window
 * gets those messages during the swap, and one set on a hidden window waits for the showing.
 */
#include "uikit/UIWindow.h"

#include <ctime>

#include "foundation/NSDate.h"
#include "uikit/CGContext.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UIViewController.h"

namespace {
// Never destroyed: a dealloc that runs while the process exits may still
// look for the windows.
WeakRef<UIWindow>& currentKeyWindow() {
    static auto* window = new WeakRef<UIWindow>;
    return *window;
}
std::vector<WeakRef<UIWindow>>& madeWindows() {
    static auto* list = new std::vector<WeakRef<UIWindow>>;
    return *list;
}
}  // namespace

UIView* UIWindow::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setHidden(true);
    auto& list = madeWindows();
    // Entries of windows that are gone are dropped only here; allWindows skips them without
    // erasing.
    std::erase_if(list, [](const WeakRef<UIWindow>& w) { return !w.get(); });
    list.emplace_back(this);
    return this;
}

std::vector<UIWindow*> UIWindow::allWindows() {
    std::vector<UIWindow*> windows;
    for (const WeakRef<UIWindow>& w : madeWindows())
        if (UIWindow* window = w.get())
            windows.push_back(window);
    return windows;
}

void UIWindow::dealloc() {
    root = nullptr;
    UIView::dealloc();
}

// Both controllers hear the start of the change before either view moves and the end after both
// have. The local reference keeps the old one alive for its last message.
void UIWindow::setRootViewController(Ref<UIViewController> controller) {
    if (controller == root.get())
        return;
    bool visible = !isHidden();
    Ref<UIViewController> old = std::move(root);
    root = std::move(controller);
    UIView* newView = root ? root->view() : nullptr;
    if (old && visible)
        old->beginAppearanceTransition(false, false);
    if (root && visible)
        root->beginAppearanceTransition(true, false);
    // Asking for the view only if loaded avoids loading one just to remove it, and a view since
    // moved to another parent stays there.
    if (UIView* oldView = old ? old->viewIfLoaded() : nullptr; oldView && oldView->superview().get() == this)
        oldView->removeFromSuperview();
    if (newView) {
        newView->setFrame(contentFrame());
        addSubview(newView);
    }
    if (old && visible)
        old->endAppearanceTransition();
    if (root && visible)
        root->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    // On a window already showing only the key changes, so the root does not hear a second
    // appearance.
    if (!isHidden())
        return;
    setHidden(false);
    if (root) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

void UIWindow::makeKeyWindow() { currentKeyWindow() = this; }

UIWindow* UIWindow::keyWindow() { return currentKeyWindow().get(); }

CGRect UIWindow::contentFrame() const {
    CGRect content = bounds();
    content.origin.y += UIScreen::kStatusBarHeight;
    content.size.height -= UIScreen::kStatusBarHeight;
    // A window shorter than the bar keeps its full bounds: 10 points high under a 20-point bar
    // would give -10.
    return content.size.height < 0 ? bounds() : content;
}

UIWindow* UIWindow::windowOfView(const UIView* view) {
    if (!view)
        return nullptr;
    // A strong reference at each step keeps the current ancestor alive during the climb.
    Ref<UIView> top(const_cast<UIView*>(view));
    while (Ref<UIView> up = top->superview())
        top = up;
    return dynamic_cast<UIWindow*>(top.get());
}

void UIWindow::drawStatusBar(CGFloat width) const {
    UIApplication* app = UIApplication::sharedApplication();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || frame().origin.y > 0 || (app && app->isStatusBarHidden()))
        return;
    const CGFloat height = UIScreen::kStatusBarHeight;
    context->saveGState();
    context->setRGBFillColor(0, 0, 0, 1);
    context->fillRect(CGRectMake(0, 0, width, height));
    context->setRGBFillColor(1, 1, 1, 1);
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(12);
    const CGFloat textTop = (height - sizeWithFont("0", *font).height) / 2;
    drawAtPoint("Carrier", CGPointMake(6, textTop), *font);
    std::time_t now = static_cast<std::time_t>(NSDate::timeIntervalSince1970Now());
    std::tm local{};
    // "09:41" and its terminator take six of the eight bytes; if the conversion fails the clock
    // stays empty.
    char clock[8] = "";
    if (localtime_r(&now, &local))
        std::strftime(clock, sizeof clock, "%H:%M", &local);
    drawAtPoint(clock, CGPointMake((width - sizeWithFont(clock, *font).width) / 2, textTop), *font);
    // A full battery: its outline, its cap and its charge.
    const CGRect battery = CGRectMake(width - 31, 6, 24, 9);
    // At width 320 the body spans 289 to 313 and the cap ends at 315. White, black and white
    // fills, each inset one point further, leave outline, gap and charge.
    context->fillRect(battery);
    context->fillRect(CGRectMake(CGRectGetMaxX(battery), 8.5, 2, 4));
    context->setRGBFillColor(0, 0, 0, 1);
    context->fillRect(CGRectInset(battery, 1, 1));
    context->setRGBFillColor(1, 1, 1, 1);
    context->fillRect(CGRectInset(battery, 2, 2));
    context->restoreGState();
}
