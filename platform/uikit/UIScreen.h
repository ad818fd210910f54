#pragma once
// The device's screen: its bounds in points and its scale.
//
// A program or a test may replace the main screen, or take it away to stand
// for a process that has none.

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class UIScreen : public Object {
    OBJECT_CLASS(UIScreen, Object)
public:
    static constexpr CGFloat kStatusBarHeight = 20;

    UIScreen(CGRect bounds, CGFloat scale);

    // The screen in use: a 320 x 480 point screen at scale 2 unless replaced;
    // null after setMainScreen(nullptr).
    static UIScreen* mainScreen();
    static void setMainScreen(Ref<UIScreen> screen);
    // Back to the default screen.
    static void resetMainScreen();

    CGRect bounds() const { return screenBounds; }
    void setBounds(CGRect bounds) { screenBounds = bounds; }
    CGFloat scale() const { return screenScale; }
    void setScale(CGFloat scale) { screenScale = scale; }

    // The bounds without the status bar at the top.
    CGRect applicationFrame() const;

private:
    CGRect screenBounds;
    CGFloat screenScale;
};
