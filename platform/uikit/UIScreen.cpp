/*
 * Holds the one main screen, made on first request, and works out the area below the status bar.
 */
#include "uikit/UIScreen.h"

namespace {
struct MainScreenHolder {
    Ref<UIScreen> screen;
    // Tells a screen set to null on purpose from one not yet made; only the latter gets the
    // default.
    bool replaced = false;
};

MainScreenHolder& holder() {
    static MainScreenHolder h;
    return h;
}
}  // namespace

UIScreen::UIScreen(CGRect bounds, CGFloat scale) : screenBounds(bounds), screenScale(scale) {}

UIScreen* UIScreen::mainScreen() {
    MainScreenHolder& h = holder();
    if (!h.screen && !h.replaced)
        h.screen = make<UIScreen>(CGRectMake(0, 0, 320, 480), 2.0);
    return h.screen.get();
}

void UIScreen::setMainScreen(Ref<UIScreen> screen) {
    holder().screen = std::move(screen);
    holder().replaced = true;
}

void UIScreen::resetMainScreen() {
    holder().screen = nullptr;
    holder().replaced = false;
}

CGRect UIScreen::applicationFrame() const {
    CGRect frame = CGRectStandardize(screenBounds);
    // Limited to the screen's height so the result is never negative; 480 leaves 460, starting at
    // y 20.
    CGFloat bar = std::min(kStatusBarHeight, frame.size.height);
    frame.origin.y += bar;
    frame.size.height -= bar;
    return frame;
}
