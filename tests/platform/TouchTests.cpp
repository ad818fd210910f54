/*
 * Puts fingers on a small tree of views through TouchScreen and checks which view receives each
 * touch event, with which counts and at which place. The logging views share one log, so the order
 * of deliveries across views can be compared as a list of strings. A finger goes down, may move,
 * and then goes up or is cancelled; the touch object stays readable afterwards because the test
 * holds a reference. Hit testing, point conversion and autoresizing are checked by calling the
 * views directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIEvent.h"
#include "uikit/UITouch.h"
#include "uikit/UIView.h"

namespace {

// Logs what reaches it: "<name>.<phase>:<touches>/<all touches>".
class LoggingView : public UIView {
    OBJECT_CLASS(LoggingView, UIView)
public:
    LoggingView(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}

    // None of these overrides calls the base class, so a touch stops here instead of going on to
    // the superview as it does from a plain UIView.
    void touchesBegan(const std::set<UITouch*>& t, UIEvent* e) override { note("began", t, e); }
    void touchesMoved(const std::set<UITouch*>& t, UIEvent* e) override { note("moved", t, e); }
    void touchesEnded(const std::set<UITouch*>& t, UIEvent* e) override { note("ended", t, e); }
    void touchesCancelled(const std::set<UITouch*>& t, UIEvent* e) override { note("cancelled", t, e); }

    // Where the last logged touch was, in this view's own coordinates.
    CGPoint lastLocation;

private:
    // Needs at least one touch, since it reads the first of the set. The set is ordered by
    // pointer, so with several fingers it is not fixed which one gives lastLocation; the tests
    // read it after single touches only. "front.began:1/2" means one touch for this view out of
    // two in the event.
    void note(const char* phase, const std::set<UITouch*>& touches, UIEvent* event) {
        lastLocation = (*touches.begin())->locationInView(this);
        log->push_back(name + "." + phase + ":" + std::to_string(touches.size()) + "/" +
                       std::to_string(event->allTouches().size()));
    }
    // Belongs to the fixture and is shared by its views.
    std::vector<std::string>* log;
    std::string name;
};

// root (0,0,320,480) holds back (0,0,200,200) and, in front of it,
// front (50,50,100,100); front holds a plain child (10,10,20,20).
class TouchTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        root = make<LoggingView>(&log, "root");
        root->initWithFrame(CGRectMake(0, 0, 320, 480));
        back = make<LoggingView>(&log, "back");
        back->initWithFrame(CGRectMake(0, 0, 200, 200));
        front = make<LoggingView>(&log, "front");
        front->initWithFrame(CGRectMake(50, 50, 100, 100));
        child = makeView<UIView>(CGRectMake(10, 10, 20, 20));
        // The order matters: a subview added later lies in front, so front covers back where they
        // overlap.
        root->addSubview(back);
        root->addSubview(front);
        front->addSubview(child);
    }

    // Declared before the views, which hold a pointer to it, so it is destroyed after the
    // fixture's references to them.
    std::vector<std::string> log;
    // These references keep the views alive apart from the tree, so removing a view from its
    // superview does not destroy it on its own.
    Ref<LoggingView> root, back, front;
    Ref<UIView> child;
};

TEST_F(TouchTest, HitTestFindsTheFrontmostViewThatTakesTouches) {
    struct Case {
        const char* what;
        // Applied just before the hit test; the end of the loop body undoes it.
        std::function<void()> change;
        CGPoint point;
        UIView* expected;
    };
    // Points are in root's coordinates. (65, 65) is (15, 15) in front and so inside the child,
    // while (100, 100) is (50, 50) in front and misses it. Moved by 100, front covers x from 150
    // to 250, which uncovers back at (100, 100) and puts the child under (165, 65).
    const Case cases[] = {
        {"front child", [] {}, {65, 65}, child.get()},
        {"front", [] {}, {100, 100}, front.get()},
        {"back", [] {}, {20, 20}, back.get()},
        {"root", [] {}, {300, 300}, root.get()},
        {"outside", [] {}, {-1, 5}, nullptr},
        {"hidden front", [&] { front->setHidden(true); }, {100, 100}, back.get()},
        {"faded front", [&] { front->setAlpha(0.005); }, {65, 65}, back.get()},
        {"front without touches", [&] { front->setUserInteractionEnabled(false); }, {65, 65}, back.get()},
        {"child without touches", [&] { child->setUserInteractionEnabled(false); }, {65, 65}, front.get()},
        {"front moved", [&] { front->setTransform(CGAffineTransformMakeTranslation(100, 0)); }, {100, 100},
         back.get()},
        {"front moved, new place", [&] { front->setTransform(CGAffineTransformMakeTranslation(100, 0)); },
         {165, 65}, child.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected);
        // Puts back whatever a case may have changed, so that no case depends on the one before.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        child->setUserInteractionEnabled(true);
        front->setTransform(CGAffineTransformIdentity);
    }
}

TEST_F(TouchTest, PointsConvertThroughOffsetsAndTransforms) {
    // A null view stands for the outermost coordinates: the child's offset of 10 plus front's
    // offset of 50 gives 60.
    EXPECT_EQ(child->convertPointToView(CGPointMake(0, 0), nullptr), CGPointMake(60, 60));
    EXPECT_EQ(child->convertPointToView(CGPointMake(0, 0), back.get()), CGPointMake(60, 60));
    // Between views in different branches the point goes up through one and down into the other.
    EXPECT_EQ(back->convertPointToView(CGPointMake(60, 60), child.get()), CGPointMake(0, 0));
    EXPECT_EQ(child->convertPointFromView(CGPointMake(70, 75), nullptr), CGPointMake(10, 15));

    // Scrolled content: the bounds' origin moves what the view shows.
    front->setBounds(CGRectMake(0, 40, 100, 100));
    // Down the screen this is 50 + 10 - 40 = 20: the content moves up by the bounds' origin.
    EXPECT_EQ(child->convertPointToView(CGPointMake(0, 0), nullptr), CGPointMake(60, 20));
    EXPECT_EQ(front->convertPointFromView(CGPointMake(50, 50), nullptr), CGPointMake(0, 40));

    // Scaled about its centre (100, 100): its corner moves out.
    front->setBounds(CGRectMake(0, 0, 100, 100));
    front->setTransform(CGAffineTransformMakeScale(2, 2));
    // The corner lies 50 from the centre each way; doubled, that is 100, so it lands on (0, 0).
    // The frame becomes the box around the scaled view, 200 on a side.
    EXPECT_EQ(front->convertPointToView(CGPointMake(0, 0), nullptr), CGPointMake(0, 0));
    EXPECT_EQ(front->convertPointFromView(CGPointMake(200, 200), nullptr), CGPointMake(100, 100));
    EXPECT_EQ(front->frame(), CGRectMake(0, 0, 200, 200));
}

TEST_F(TouchTest, TouchStaysWithTheViewItBeganOn) {
    TouchScreen screen(root.get());
    Ref<UITouch> t = screen.touchDown(CGPointMake(100, 100));
    EXPECT_EQ(t->view(), front.get());
    EXPECT_EQ(t->phase(), UITouchPhaseBegan);
    screen.touchMove(t.get(), CGPointMake(10, 300));  // over back and root now
    EXPECT_EQ(t->phase(), UITouchPhaseMoved);
    EXPECT_EQ(t->previousLocationInView(nullptr), CGPointMake(100, 100));
    // The finger is outside front, but front still gets the move, in its own coordinates: 10 - 50
    // = -40 and 300 - 50 = 250.
    EXPECT_EQ(front->lastLocation, CGPointMake(-40, 250));
    screen.touchUp(t.get());
    EXPECT_EQ(t->phase(), UITouchPhaseEnded);
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:1/1", "front.moved:1/1", "front.ended:1/1"}));
    EXPECT_EQ(screen.fingerCount(), 0u);
}

TEST_F(TouchTest, AnOpenAlertOrSheetTakesEveryFinger) {
    TouchScreen screen(root.get());
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle("Question", "", {}, "OK", {});
    alert->show();
    screen.tap(CGPointMake(100, 100));
    // Dismissed without animation, so that the alert is gone before the sheet opens.
    alert->dismissWithClickedButtonIndex(0, false);
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle("Choose", {}, "Cancel", "", {"One"});
    sheet->showInView(root.get());
    screen.tap(CGPointMake(100, 100));
    sheet->dismissWithClickedButtonIndex(0, false);
    // The streamed part is evaluated only when the check fails, and then the log has a first
    // entry.
    EXPECT_TRUE(log.empty()) << log.front();
    // Once both are gone, the views take fingers again.
    screen.tap(CGPointMake(100, 100));
    // The same tap now reaches front, so the empty log above was due to the alert and the sheet
    // and not to a badly placed finger.
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:1/1", "front.ended:1/1"}));
}

TEST_F(TouchTest, PlainViewsPassTouchesToTheirSuperview) {
    TouchScreen screen(root.get());
    screen.tap(CGPointMake(65, 65));  // on the plain child
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:1/1", "front.ended:1/1"}));
    // The location is in front's coordinates, 65 - 50 = 15, and not in those of the child that was
    // hit.
    EXPECT_EQ(front->lastLocation, CGPointMake(15, 15));
}

TEST_F(TouchTest, MultipleFingersAndTheMultipleTouchSetting) {
    TouchScreen screen(root.get());
    // Without multiple touch the view takes one finger of the two; the event has both.
    std::vector<Ref<UITouch>> two = screen.touchDown({CGPointMake(100, 100), CGPointMake(120, 120)});
    screen.touchUp(two);
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:1/2", "front.ended:1/2"}));

    log.clear();
    front->setMultipleTouchEnabled(true);
    // Three of the fingers land on front and the third in the list, at (20, 20), on back.
    std::vector<Ref<UITouch>> four =
        screen.touchDown({CGPointMake(100, 100), CGPointMake(110, 110), CGPointMake(20, 20), CGPointMake(120, 120)});
    EXPECT_EQ(screen.event()->touchesForView(front.get()).size(), 3u);
    screen.touchUp(four[2].get());
    screen.cancelAll();
    // The finger being lifted still counts in its own event, hence 1/4; it has left by the time of
    // the cancel, hence 3/3.
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:3/4", "back.began:1/4", "back.ended:1/4",
                                             "front.cancelled:3/3"}));
    EXPECT_EQ(screen.fingerCount(), 0u);
}

TEST_F(TouchTest, FingerOnAViewThatGoesIsDeliveredNowhere) {
    TouchScreen screen(root.get());
    Ref<UITouch> t = screen.touchDown(CGPointMake(100, 100));
    front->removeFromSuperview();
    // Drops the last reference after the tree has let go. The touch does not keep its view alive,
    // so the view is destroyed while the finger is down.
    front = nullptr;
    screen.touchMove(t.get(), CGPointMake(101, 101));
    screen.touchUp(t.get());
    // The move and the lift are not handed to back either, although it lies under the finger now.
    EXPECT_EQ(log, (std::vector<std::string>{"front.began:1/1"}));
    EXPECT_EQ(t->view(), nullptr);
}

TEST_F(TouchTest, AutoresizingSharesTheChange) {
    struct Case {
        unsigned mask;
        CGRect expected;
    };
    // A 100 x 100 view grows by 100 x 50 around a child at (10, 30, 30, 40):
    // margins 10 and 60 across, 30 and 30 down.
    const Case cases[] = {
        {UIViewAutoresizingNone, CGRectMake(10, 30, 30, 40)},
        {UIViewAutoresizingFlexibleWidth, CGRectMake(10, 30, 130, 40)},
        {UIViewAutoresizingFlexibleLeftMargin, CGRectMake(110, 30, 30, 40)},
        {UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin, CGRectMake(10, 55, 30, 40)},
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin, CGRectMake(10, 30, 30 + 100.0 / 3, 40)},
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
         CGRectMake(10 + 25, 30, 30 + 75, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Ref<UIView> parent = makeView<UIView>(CGRectMake(0, 0, 100, 100));
        Ref<UIView> sub = makeView<UIView>(CGRectMake(10, 30, 30, 40));
        sub->setAutoresizingMask(c.mask);
        parent->addSubview(sub);
        // Each flexible part gets a share of the growth in proportion to its old size. Width 30
        // and right margin 60 split 100 into 33.3 and 66.7; left margin 10 and width 30 split it
        // into 25 and 75. A part that is flexible alone takes it all, such as the height with 40 +
        // 50 = 90.
        parent->setFrame(CGRectMake(0, 0, 200, 150));
        CGRect f = sub->frame();
        // Compared with a tolerance because shares such as 100 / 3 are not exact.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
    }
    Ref<UIView> fixed = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    Ref<UIView> sub = makeView<UIView>(CGRectMake(10, 20, 30, 40));
    sub->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    fixed->addSubview(sub);
    // Turns resizing off at the parent, which overrides the flexible width asked for by the child.
    fixed->setAutoresizesSubviews(false);
    fixed->setBounds(CGRectMake(0, 0, 300, 300));
    EXPECT_EQ(sub->frame(), CGRectMake(10, 20, 30, 40));
}

}  // namespace
