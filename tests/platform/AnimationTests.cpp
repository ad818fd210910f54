/*
 * Runs view animations against a loop clock that the tests move by hand, so end times can be
 * checked exactly. A test opens an animation, sets it up through static setters, changes ordinary
 * view properties and commits; the views take their final values at once, and commit leaves a
 * record and schedules the end. Setters and property changes go to the innermost open animation,
 * so they count only between begin and commit. The records sit in a list shared by the whole
 * process, which the fixture empties before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/UIView.h"
#include "uikit/UIViewAnimation.h"

namespace {

class AnimationTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        UIViewAnimation::clearRecorded();
    }
    void TearDown() override {
        UIViewAnimation::clearRecorded();
        MainLoopTest::TearDown();
    }

    // One call of the did-stop selector. The context is a bare pointer, kept only to compare
    // addresses, and at is the loop time of the call.
    struct Stop {
        std::string id;
        bool finished;
        Object* context;
        double at;
    };

    Ref<UIView> view = makeView<UIView>(CGRectMake(0, 0, 100, 50));
    std::vector<Stop> stops;
};

TEST_F(AnimationTest, EndStateAtOnceStopAfterExactlyTheDuration) {
    UIView::beginAnimations("Hide", view.get());
    UIView::setAnimationDuration(0.35);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseOut);
    UIView::setAnimationDidStopSelector([&](const std::string& id, bool finished, Object* context) {
        stops.push_back({id, finished, context, loop().now()});
    });
    view->setAlpha(0);
    EXPECT_TRUE(UIViewAnimation::isAnimating());
    UIView::commitAnimations();
    EXPECT_FALSE(UIViewAnimation::isAnimating());

    EXPECT_EQ(view->alpha(), 0);
    // 0.349 stops a millisecond short and 0.001 more reaches 0.35, so a stop sent at commit or
    // early would show up here.
    loop().advance(0.349);
    EXPECT_TRUE(stops.empty());
    loop().advance(0.001);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, "Hide");
    EXPECT_TRUE(stops[0].finished);
    EXPECT_EQ(stops[0].context, view.get());
    EXPECT_DOUBLE_EQ(stops[0].at, 0.35);
}

TEST_F(AnimationTest, RecordsSayWhatChangedHowAndForHowLong) {
    Ref<UIView> other = makeView<UIView>(CGRectZero);
    // Moves the clock off zero, so that start and end are seen to be absolute loop times: 2 + 0.1
    // delay + 0.16 duration = 2.26.
    loop().advance(2);
    UIView::beginAnimations("slide");
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDelay(0.1);
    UIView::setAnimationDuration(0.16);
    view->setTransform(CGAffineTransformMakeTranslation(0, 50));
    view->setAlpha(0.5);
    UIView::commitAnimations();
    other->setAlpha(0.2);  // outside: not recorded

    std::vector<Ref<UIViewAnimation>> all = UIViewAnimation::recorded();
    ASSERT_EQ(all.size(), 1u);
    const UIViewAnimation& a = *all[0];
    EXPECT_EQ(a.animationID(), "slide");
    EXPECT_EQ(a.curve(), UIViewAnimationCurveEaseIn);
    EXPECT_DOUBLE_EQ(a.duration(), 0.16);
    EXPECT_DOUBLE_EQ(a.delay(), 0.1);
    EXPECT_DOUBLE_EQ(a.startTime(), 2);
    EXPECT_DOUBLE_EQ(a.endTime(), 2.26);
    EXPECT_TRUE(a.changed(view.get(), UIViewAnimation::Property::kTransform));
    EXPECT_TRUE(a.changed(view.get(), UIViewAnimation::Property::kAlpha));
    EXPECT_FALSE(a.changed(view.get(), UIViewAnimation::Property::kGeometry));
    EXPECT_FALSE(a.changed(other.get()));
    EXPECT_EQ(UIViewAnimation::lastAnimationOf(view.get()), all[0]);
    EXPECT_FALSE(UIViewAnimation::lastAnimationOf(other.get()));

    EXPECT_FALSE(a.isFinished());
    // The clock is now at 2.25: past 2.16, where the duration alone would end, but short of 2.26.
    loop().advance(0.25);
    EXPECT_FALSE(a.isFinished());  // the delay counts too
    loop().advance(0.01);
    EXPECT_TRUE(a.isFinished());
}

TEST_F(AnimationTest, BlockFormTakesItsCurveFromTheOptions) {
    std::vector<bool> completions;
    // The block runs inside this call, so the new frame can be read right after it. The delay of
    // 0.05 and the duration of 0.2 put the completion at 0.25, and the extra option bit must not
    // disturb the curve.
    UIView::animateWithDuration(0.2, 0.05, UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionAllowUserInteraction,
                                [&] { view->setFrame(CGRectMake(0, 0, 320, 278.5)); },
                                [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 278.5));
    Ref<UIViewAnimation> a = UIViewAnimation::lastAnimationOf(view.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->curve(), UIViewAnimationCurveEaseOut);
    EXPECT_TRUE(a->changed(view.get(), UIViewAnimation::Property::kGeometry));

    loop().advance(0.2);
    EXPECT_TRUE(completions.empty());
    loop().advance(0.05);
    EXPECT_EQ(completions, (std::vector<bool>{true}));

    // The short form: ease-in-out, no delay.
    UIView::animateWithDuration(0.3, [&] { view->setAlpha(0.99); });
    // The view already has the ease-out record, so this also checks that the newest record is the
    // one returned.
    EXPECT_EQ(UIViewAnimation::lastAnimationOf(view.get())->curve(), UIViewAnimationCurveEaseInOut);
}

TEST_F(AnimationTest, ZeroDurationEndsOnTheNextTurnOfTheLoop) {
    int ends = 0;
    UIView::beginAnimations("now");
    UIView::setAnimationDuration(0);
    UIView::setAnimationDidStopSelector([&](const std::string&, bool, Object*) { ++ends; });
    view->setAlpha(1);
    UIView::commitAnimations();
    // Even with no duration the stop is not called from within commit; it waits for the loop,
    // whose clock does not move.
    EXPECT_EQ(ends, 0);
    loop().runUntilIdle();
    EXPECT_EQ(ends, 1);
    EXPECT_DOUBLE_EQ(loop().now(), 0);
}

TEST_F(AnimationTest, DelegateAndContextLiveUntilTheEnd) {
    WeakRef<Object> delegate;
    WeakRef<UIView> context;
    {
        // The end of this scope drops the test's own references, which leaves the animation to
        // keep both objects alive.
        Ref<Object> d = make<Object>();
        Ref<UIView> c = makeView<UIView>(CGRectZero);
        delegate = d.get();
        context = c.get();
        UIView::beginAnimations("fade", c.get());
        UIView::setAnimationDelegate(d.get());
        c->setAlpha(0);
        UIView::commitAnimations();
    }
    EXPECT_TRUE(delegate);
    EXPECT_TRUE(context);
    loop().advance(UIViewAnimation::kDefaultDuration);
    EXPECT_FALSE(delegate);
    EXPECT_FALSE(context);
    // The record does not keep the view either.
    ASSERT_EQ(UIViewAnimation::recorded().size(), 1u);
    EXPECT_EQ(UIViewAnimation::recorded()[0]->changes()[0].view.get(), nullptr);
}

TEST_F(AnimationTest, NestedAnimationsKeepTheirOwnSettings) {
    Ref<UIView> inner = makeView<UIView>(CGRectZero);
    UIView::beginAnimations("outer");
    UIView::setAnimationDuration(1);
    view->setAlpha(0.5);
    UIView::beginAnimations("inner");
    UIView::setAnimationDuration(0.1);
    inner->setAlpha(0.5);
    UIView::commitAnimations();
    // The inner commit closed only the inner animation, so this change goes to the outer one.
    view->setCenter(CGPointMake(1, 1));
    UIView::commitAnimations();

    std::vector<Ref<UIViewAnimation>> all = UIViewAnimation::recorded();
    ASSERT_EQ(all.size(), 2u);
    // Records are listed in order of commit, not of begin, so the inner one is first.
    EXPECT_EQ(all[0]->animationID(), "inner");
    EXPECT_TRUE(all[0]->changed(inner.get()));
    EXPECT_FALSE(all[0]->changed(view.get()));
    EXPECT_EQ(all[1]->animationID(), "outer");
    EXPECT_DOUBLE_EQ(all[1]->duration(), 1);
    EXPECT_TRUE(all[1]->changed(view.get(), UIViewAnimation::Property::kAlpha));
    EXPECT_TRUE(all[1]->changed(view.get(), UIViewAnimation::Property::kGeometry));
}

TEST_F(AnimationTest, CallsOutsideAnAnimationAndBadTimesDoNoHarm) {
    UIView::setAnimationDuration(5);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::commitAnimations();
    EXPECT_TRUE(UIViewAnimation::recorded().empty());

    UIView::beginAnimations("odd");
    // A negative duration and a NaN delay are both stored as 0; a NaN left in place would make
    // time comparisons with it false.
    UIView::setAnimationDuration(-1);
    UIView::setAnimationDelay(std::nan(""));
    UIView::commitAnimations();
    EXPECT_EQ(UIViewAnimation::recorded()[0]->duration(), 0);
    EXPECT_EQ(UIViewAnimation::recorded()[0]->delay(), 0);

    // The exception passes through to the caller, yet the animation is closed on the way; left
    // open, it would collect later, unrelated changes.
    EXPECT_THROW(UIView::animateWithDuration(0.1, [] { throw std::runtime_error("bad"); }), std::runtime_error);
    EXPECT_FALSE(UIViewAnimation::isAnimating());
}

TEST_F(AnimationTest, FrameFollowsATranslation) {
    Ref<UIView> slider = makeView<UIView>(CGRectMake(0, -80, 320, 80));
    UIView::beginAnimations("show");
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDuration(0.16);
    slider->setTransform(CGAffineTransformMakeTranslation(0, slider->bounds().size.height));
    UIView::commitAnimations();
    EXPECT_EQ(slider->frame(), CGRectMake(0, 0, 320, 80));
    // The center ignores the transform: -80 + 80/2 = -40, while the frame is shifted down by 80 to
    // y = 0.
    EXPECT_EQ(slider->center(), CGPointMake(160, -40));

    // A new frame while moved is where the view shows.
    slider->setFrame(CGRectMake(0, 0, 320, 278.5));
    EXPECT_EQ(slider->frame(), CGRectMake(0, 0, 320, 278.5));

    // With the shift of 80 in place, the new frame put the center at 139.25 - 80 = 59.25. Without
    // the shift the top is 59.25 - 139.25 = -80.
    slider->setTransform(CGAffineTransformIdentity);
    EXPECT_EQ(slider->frame(), CGRectMake(0, -80, 320, 278.5));
}

}  // namespace
