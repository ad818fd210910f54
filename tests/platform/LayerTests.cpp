// Layers: position and opacity seen from the view, the layer's own 3-D
// transform, and keyed animations ending on the run loop's clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/CALayer.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIViewController.h"

namespace {

// Notes every end it hears, with the clock time.
class StopLog : public Object, public CAAnimationDelegate {
    OBJECT_CLASS(StopLog, Object)
public:
    struct Stop {
        // Kept for comparing identity only: the log holds no reference, so the animation may be
        // gone by the time a test looks.
        CAAnimation* animation;
        bool finished;
        double at;
    };
    std::vector<Stop> stops;
    void animationDidStop(CAAnimation* animation, bool finished) override {
        // The clock is read inside the callback, so the time noted is the moment of the call and
        // not that of the later check.
        stops.push_back({animation, finished, RunLoop::main().now()});
    }
};

class LayerTest : public MainLoopTest {
protected:
    Ref<UIView> view = makeView<UIView>(CGRectMake(10, 20, 100, 50));
    Ref<StopLog> log = make<StopLog>();

    // Each call makes a new animation that reports to the shared log; tests change its repeat and
    // removal settings before adding it.
    Ref<CABasicAnimation> fade(double duration) {
        Ref<CABasicAnimation> a = CABasicAnimation::animationWithKeyPath("opacity");
        a->setFromValue(1.0);
        a->setToValue(0.0);
        a->setDuration(duration);
        a->setDelegate(log.get());
        return a;
    }
};

TEST_F(LayerTest, PositionAndOpacityAreTheViewsCentreAndAlpha) {
    CALayer* layer = view->layer();
    EXPECT_EQ(view->layer(), layer);
    // The centre follows from the frame: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_TRUE(CGPointEqualToPoint(layer->position(), CGPointMake(60, 45)));
    layer->setPosition(CGPointMake(240, 150));
    EXPECT_TRUE(CGPointEqualToPoint(view->center(), CGPointMake(240, 150)));
    view->setAlpha(0.5);
    EXPECT_FLOAT_EQ(layer->opacity(), 0.5f);

    // Inside a view animation a change through the layer is the view's.
    UIView::beginAnimations("fade");
    // The setter has to go through the view's alpha, or the open animation block would not record
    // the change under kAlpha.
    layer->setOpacity(0.2f);
    UIView::commitAnimations();
    EXPECT_TRUE(UIViewAnimation::lastAnimationOf(view.get())->changed(view.get(), UIViewAnimation::Property::kAlpha));

    // The 3-D transform is the layer's own.
    layer->setTransform(CATransform3DMakeScale(5, 5, 1));
    // Scaling the layer must not leak into the view's own affine transform.
    EXPECT_TRUE(CGAffineTransformIsIdentity(view->transform()));
    EXPECT_DOUBLE_EQ(layer->transform().m11, 5);
}

TEST_F(LayerTest, AnAnimationEndsFinishedAfterItsTimeAndLeavesTheLayerUnlessToStay) {
    struct Case {
        const char* name;
        bool removedOnCompletion;
        bool reverses;
        float repeats;
        // Seconds from adding to the end: the duration, doubled when reversing, times the repeats.
        // For the last row that is 0.5 * 2 * 3 = 3.0; a repeat count of 0 plays once.
        double ends;
    } cases[] = {
        {"plain", true, false, 0, 0.5},
        {"stays on the layer", false, false, 0, 0.5},
        {"reversing, three times", true, true, 3, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the view serve all the cases, so the stops of the one before are cleared.
        log->stops.clear();
        Ref<CABasicAnimation> a = fade(0.5);
        a->setRemovedOnCompletion(c.removedOnCompletion);
        a->setAutoreverses(c.reverses);
        a->setRepeatCount(c.repeats);
        // The clock runs on from case to case, so ends are measured from here and not from 0.
        const double start = loop().now();
        view->layer()->addAnimation(a, "fade");
        EXPECT_EQ(view->layer()->animationForKey("fade"), a.get());
        EXPECT_DOUBLE_EQ(a->beginTime(), start);
        // One millisecond short of the end nothing may be heard; the next step reaches it exactly.
        loop().advance(c.ends - 0.001);
        EXPECT_TRUE(log->stops.empty());
        loop().advance(0.001);
        ASSERT_EQ(log->stops.size(), 1u);
        EXPECT_TRUE(log->stops[0].finished);
        EXPECT_DOUBLE_EQ(log->stops[0].at, start + c.ends);
        EXPECT_EQ(view->layer()->animationForKey("fade") != nullptr, !c.removedOnCompletion);
        // Taking off one that has ended tells nobody again.
        view->layer()->removeAllAnimations();
        // Stops caused by a removal are told in a later cycle, so the loop must run before their
        // absence means anything. The removal also clears the layer for the next case.
        loop().runUntilIdle();
        EXPECT_EQ(log->stops.size(), 1u);
    }
}

TEST_F(LayerTest, ARemovedOrReplacedAnimationEndsNotFinishedInALaterCycle) {
    Ref<CABasicAnimation> forever = fade(0.1);
    forever->setRepeatCount(CAAnimation::kRepeatForever);
    view->layer()->addAnimation(forever, "wiggle");
    // A hundred seconds is a thousand rounds of 0.1, and still no end is reported.
    loop().advance(100);
    EXPECT_TRUE(log->stops.empty());

    Ref<CABasicAnimation> replaced = fade(1);
    view->layer()->addAnimation(replaced, "other");
    // The same key takes the place of the animation before it, whose end is then due as not
    // finished.
    view->layer()->addAnimation(fade(1), "other");
    // A replaced key is listed once, in the order of adding.
    EXPECT_EQ(view->layer()->animationKeys(), (std::vector<std::string>{"wiggle", "other"}));
    view->layer()->removeAnimationForKey("wiggle");
    // The removal call itself tells nobody; both stops wait for the loop to run, so a delegate
    // isn't entered from inside the caller's change.
    EXPECT_TRUE(log->stops.empty());
    loop().runUntilIdle();
    ASSERT_EQ(log->stops.size(), 2u);
    // Stops come in the order they were caused: the replacement happened before the removal.
    EXPECT_EQ(log->stops[0].animation, replaced.get());
    EXPECT_FALSE(log->stops[0].finished);
    EXPECT_EQ(log->stops[1].animation, forever.get());
    EXPECT_FALSE(log->stops[1].finished);
    // The replaced one's timer is gone with it.
    loop().advance(5);
    // Five seconds outlast both one-second fades, yet only the second one adds a stop. A timer
    // left over from the first would make it four.
    EXPECT_EQ(log->stops.size(), 3u);
    EXPECT_TRUE(log->stops[2].finished);
}

TEST_F(LayerTest, AnAnimationKeepsItsDelegateUntilItEnds) {
    WeakRef<StopLog> watcher(log.get());
    view->layer()->addAnimation(fade(0.5), "fade");
    // From here only the animation on the layer holds the log; the weak reference shows it alive
    // until the end and released after it.
    log = nullptr;
    EXPECT_TRUE(watcher);
    loop().advance(0.5);
    EXPECT_FALSE(watcher);
}

TEST_F(LayerTest, AGroupEndsAsOne) {
    Ref<CAAnimationGroup> group = CAAnimationGroup::animation();
    Ref<CABasicAnimation> move = CABasicAnimation::animationWithKeyPath("position");
    move->setToValue(CGPointMake(240, 150));
    // The inner fade has the log as its delegate too, yet only the group's end is expected:
    // members of a group report nothing themselves.
    group->setAnimations({fade(0.5), move});
    group->setDuration(0.5);
    group->setDelegate(log.get());
    view->layer()->addAnimation(group, "frame");
    loop().advance(0.5);
    ASSERT_EQ(log->stops.size(), 1u);
    EXPECT_EQ(log->stops[0].animation, group.get());
}

// A controller that notes the touches its view passes on.
class TouchedController : public UIViewController {
    OBJECT_CLASS(TouchedController, UIViewController)
public:
    std::vector<std::string> seen;
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { seen.push_back("began"); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { seen.push_back("ended"); }
};

TEST(ControllerTouchesTest, AControllersViewPassesUntakenTouchesToTheController) {
    // This test has no MainLoopTest fixture, so it makes its own thread the main one.
    RunLoop::main().bindToCurrentThread();
    Ref<UIView> window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<TouchedController> controller = makeViewController<TouchedController>();
    controller->setView(makeView<UIView>(CGRectMake(0, 0, 320, 200)));
    Ref<UIView> child = makeView<UIView>(CGRectMake(10, 10, 50, 50));
    controller->view()->addSubview(child);
    window->addSubview(controller->view());
    TouchScreen screen(window.get());
    // The point lies in the child, which spans 10 to 60 both ways. The child takes no touches, so
    // they climb to its superview and from there to the controller.
    screen.tap(CGPointMake(20, 20));
    EXPECT_EQ(controller->seen, (std::vector<std::string>{"began", "ended"}));
    // Only the controller's own view names it; a subview does not.
    EXPECT_EQ(child->viewController(), nullptr);
    EXPECT_EQ(controller->view()->viewController(), controller.get());
    // Letting go of the view must also clear the view's link back to its controller.
    controller->setView(nullptr);
    EXPECT_EQ(child->superview()->viewController(), nullptr);
}

}  // namespace
