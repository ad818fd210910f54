/*
 * Checks UIView's geometry, ownership, subview order, hook order, tag search, creation and layout
 * marks against exact expected values. A test builds a small tree with newView, makeView or make,
 * changes it through the view's own calls, and compares what the tree reports afterwards. Subview
 * order is compared through raw, which turns the owning list into plain pointers. RecordingView
 * writes its hook calls into a vector owned by the test, which is cleared after set-up so that an
 * expectation covers just the step under test. PanelView, FancyPanelView and RefusingView exercise
 * creation in two phases, where initWithFrame runs on an already constructed object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIView.h"

namespace {

// Takes plain pointers without retaining, so retain counts stay as they were and the result is
// usable only while the views live. Order is kept: index 0 is the rearmost view.
std::vector<UIView*> raw(const std::vector<Ref<UIView>>& views) {
    std::vector<UIView*> out;
    for (const Ref<UIView>& v : views)
        out.push_back(v.get());
    return out;
}

// The frame is empty because the tests using this helper look at identity, tags or marks, not at
// geometry. The tag lets a test recognise a view it holds no reference to.
Ref<UIView> newView(int tag = 0) {
    Ref<UIView> v = makeView<UIView>(CGRectZero);
    v->setTag(tag);
    return v;
}

// Records the hierarchy hooks it receives, in order.
class RecordingView : public UIView {
    OBJECT_CLASS(RecordingView, UIView)
public:
    // The log is borrowed, not owned, and hooks still write to it while a tree is torn down. Tests
    // therefore declare the vector before the views, so that it is destroyed after them.
    explicit RecordingView(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}

    void willMoveToSuperview(UIView* newSuperview) override {
        // Logs whether the view is entering a superview ("view") or leaving one without a
        // successor ("null").
        log->push_back(name + ".willMove(" + (newSuperview ? "view" : "null") + ")");
    }
    void didMoveToSuperview() override {
        // This hook has no argument, so the entry reads superview() itself. It thereby also shows
        // that the link has already been updated when the hook runs.
        log->push_back(name + ".didMove(" + (superview() ? "view" : "null") + ")");
    }
    // The entry names the view that receives the hook, which is the superview, and not the subview
    // passed in.
    void didAddSubview(UIView*) override { log->push_back(name + ".didAdd"); }
    void willRemoveSubview(UIView*) override { log->push_back(name + ".willRemove"); }
    void layoutSubviews() override { log->push_back(name + ".layout"); }

private:
    std::vector<std::string>* log;
    std::string name;
};

TEST(UIView, FrameBoundsAndCenter) {
    // The centre is the origin plus half the size: 10 + 100/2 = 60 and 20 + 50/2 = 45. Bounds
    // start at (0, 0) whatever the frame's origin is.
    Ref<UIView> v = makeView<UIView>(CGRectMake(10, 20, 100, 50));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->frame(), CGRectMake(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(v->center(), CGPointMake(60, 45));

    // Moving the centre keeps the size, so the frame's origin follows as 0 - 100/2 = -50 and 0 -
    // 50/2 = -25.
    v->setCenter(CGPointMake(0, 0));
    EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));

    // New bounds grow around the same centre and keep their origin.
    v->setBounds(CGRectMake(5, 5, 20, 10));
    // The centre is still (0, 0), so a 20 by 10 size puts the origin at (-10, -5). The bounds
    // origin (5, 5) has no part in the frame.
    EXPECT_EQ(v->frame(), CGRectMake(-10, -5, 20, 10));
    EXPECT_EQ(v->bounds(), CGRectMake(5, 5, 20, 10));

    // Setting the frame replaces position and size, but the bounds origin (5, 5) set above has to
    // survive; just the bounds size becomes 3 by 4.
    v->setFrame(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(v->bounds(), CGRectMake(5, 5, 3, 4));
    EXPECT_EQ(v->frame(), CGRectMake(1, 2, 3, 4));
}

TEST(UIView, DefaultsOfAFreshView) {
    Ref<UIView> v = newView();
    EXPECT_FALSE(v->isHidden());
    EXPECT_EQ(v->alpha(), 1.0);
    EXPECT_FALSE(v->backgroundColor());
    EXPECT_TRUE(v->isUserInteractionEnabled());
    EXPECT_FALSE(v->clipsToBounds());
    EXPECT_EQ(v->autoresizingMask(), UIViewAutoresizingNone);
    EXPECT_EQ(v->contentMode(), UIViewContentModeScaleToFill);
    EXPECT_FALSE(v->superview());
    EXPECT_TRUE(v->subviews().empty());
}

TEST(UIView, SuperviewOwnsSubviewAndIsKnownWeakly) {
    Ref<UIView> parent = newView();
    Ref<UIView> child = newView();
    parent->addSubview(child);
    // Two owners: the local Ref and the parent's subview list.
    EXPECT_EQ(child->retainCount(), 2);
    EXPECT_EQ(child->superview(), parent);
    EXPECT_EQ(parent->retainCount(), 1);  // the child does not own its superview

    // The weak reference has to be taken while the parent is alive. Clearing the one strong
    // reference then destroys the parent at once, which is what the next checks rely on.
    WeakRef<UIView> weakParent(parent);
    parent = nullptr;
    EXPECT_FALSE(weakParent);
    // The child outlives its superview here, so its back link must read as null instead of
    // pointing at a destroyed view.
    EXPECT_FALSE(child->superview());
    EXPECT_EQ(child->retainCount(), 1);
}

TEST(UIView, DeallocLetsEverySubviewGoWithHooks) {
    std::vector<std::string> log;
    Ref<UIView> parent = newView();
    Ref<RecordingView> a = make<RecordingView>(&log, "a");
    Ref<RecordingView> b = make<RecordingView>(&log, "b");
    parent->addSubview(a);
    parent->addSubview(b);
    // Drops the entries written by the two addSubview calls, leaving the log for the teardown
    // alone.
    log.clear();

    parent = nullptr;
    // Subviews are let go from back to front, and a finishes both of its hooks before b starts.
    // The parent is a plain UIView, so its own hooks leave no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"a.willMove(null)", "a.didMove(null)", "b.willMove(null)",
                                             "b.didMove(null)"}));
    // What remains is the test's own reference; the one held by the parent's list has been given
    // up.
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(b->retainCount(), 1);
}

TEST(UIView, SubviewOnlyHeldByItsSuperviewGoesWithIt) {
    Ref<UIView> parent = newView();
    // Declared outside the block so that it can be asked after child and inner, the local strong
    // references, have ended. From then on parent owns child and child owns inner.
    WeakRef<UIView> grandchild;
    {
        Ref<UIView> child = newView();
        Ref<UIView> inner = newView();
        grandchild = inner.get();
        child->addSubview(inner);
        parent->addSubview(child);
    }
    EXPECT_TRUE(grandchild);
    // One release takes down the whole chain: the parent lets go of child, whose destruction lets
    // go of inner.
    parent = nullptr;
    EXPECT_FALSE(grandchild);
}

TEST(UIView, RemoveFromSuperviewReleasesTheView) {
    Ref<UIView> parent = newView();
    WeakRef<UIView> weakChild;
    {
        Ref<UIView> child = newView();
        weakChild = child.get();
        parent->addSubview(child);
    }
    // ASSERT and not EXPECT, because the next line calls through the weak reference.
    ASSERT_TRUE(weakChild);
    // The parent's list holds the last strong reference, so removal also ends the view's life. The
    // weak reference must not be dereferenced afterwards.
    weakChild->removeFromSuperview();
    EXPECT_FALSE(weakChild);
    EXPECT_TRUE(parent->subviews().empty());

    // A view without a superview is left as it is.
    Ref<UIView> lone = newView();
    lone->removeFromSuperview();
    EXPECT_EQ(lone->retainCount(), 1);
}

TEST(UIView, HooksArriveInOrder) {
    std::vector<std::string> log;
    Ref<RecordingView> first = make<RecordingView>(&log, "first");
    Ref<RecordingView> second = make<RecordingView>(&log, "second");
    Ref<RecordingView> child = make<RecordingView>(&log, "child");

    first->addSubview(child);
    // The subview's two hooks enclose the change of superview, and the superview is told last,
    // once the child is in place.
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMove(view)", "child.didMove(view)", "first.didAdd"}));

    log.clear();
    second->addSubview(child);  // moves between superviews
    // A direct move gives one willMove and didMove pair, not a removal followed by an addition:
    // the child never logs "null". The old superview hears of the loss between the two, the new
    // one of the gain at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMove(view)", "first.willRemove", "child.didMove(view)",
                                             "second.didAdd"}));
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(raw(second->subviews()), (std::vector<UIView*>{child.get()}));

    log.clear();
    child->removeFromSuperview();
    // Without a new superview the sequence ends at didMove(null), since nobody is left to receive
    // didAdd.
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMove(null)", "second.willRemove", "child.didMove(null)"}));
}

TEST(UIView, AddSubviewAppendsOrMovesToFront) {
    Ref<UIView> parent = newView();
    Ref<UIView> a = newView(), b = newView(), c = newView();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    // The list runs from back to front, so the view added last is drawn in front.
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), b.get(), c.get()}));

    parent->addSubview(a);  // already there: to the front, still once
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{b.get(), c.get(), a.get()}));
    // Still the local reference plus one from the list: adding a view again must not retain it a
    // second time.
    EXPECT_EQ(a->retainCount(), 2);
}

TEST(UIView, RefusesCyclesAndNull) {
    Ref<UIView> root = newView();
    Ref<UIView> child = newView();
    Ref<UIView> grandchild = newView();
    root->addSubview(child);
    child->addSubview(grandchild);

    grandchild->addSubview(root);  // an ancestor
    grandchild->addSubview(grandchild);  // itself
    // child is the direct superview of grandchild. Going through insertSubview shows that the
    // cycle check covers this way in as well as addSubview.
    grandchild->insertSubview(child, 0);
    grandchild->addSubview(nullptr);
    EXPECT_TRUE(grandchild->subviews().empty());
    EXPECT_FALSE(root->superview());
    // A refused call must leave existing links alone. Detaching child before the check would have
    // lost it from root.
    EXPECT_EQ(child->superview(), root);
    EXPECT_TRUE(grandchild->isDescendantOfView(root.get()));
    // A view counts as a descendant of itself, which is also why adding a view to itself falls
    // under the cycle rule.
    EXPECT_TRUE(grandchild->isDescendantOfView(grandchild.get()));
    EXPECT_FALSE(root->isDescendantOfView(grandchild.get()));
    EXPECT_FALSE(root->isDescendantOfView(nullptr));
}

TEST(UIView, InsertSubviewAtIndex) {
    struct Case {
        long index;
        std::vector<int> order;  // tags back to front
    };
    // Indexes outside the list are clamped, not refused. With three subviews, -5 acts as 0 and
    // puts tag 9 at the back, while 99 acts as 3 and puts it in front.
    const Case cases[] = {
        {-5, {9, 1, 2, 3}},
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},
        {99, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        Ref<UIView> parent = newView();
        for (int tag : {1, 2, 3})
            parent->addSubview(newView(tag));
        // The new view is a temporary, so after the call the parent is its owner; the check below
        // finds it by its tag.
        parent->insertSubview(newView(9), c.index);
        std::vector<int> tags;
        for (const Ref<UIView>& v : parent->subviews())
            tags.push_back(v->tag());
        EXPECT_EQ(tags, c.order);
    }
}

TEST(UIView, InsertExistingSubviewCountsTheIndexWithoutIt) {
    Ref<UIView> parent = newView();
    Ref<UIView> a = newView(), b = newView(), c = newView();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    // The index applies to the list after a has been taken out. That leaves [b, c], and index 1
    // lies between them, giving [b, a, c]. Counted with a still in the list, the order would not
    // have changed.
    parent->insertSubview(a, 1);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{b.get(), a.get(), c.get()}));
}

TEST(UIView, InsertBelowAndAboveSibling) {
    Ref<UIView> parent = newView();
    Ref<UIView> a = newView(), b = newView(), c = newView();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);

    Ref<UIView> x = newView();
    parent->insertSubviewBelowSubview(x, b.get());
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), x.get(), b.get(), c.get()}));

    // x is taken out of [a, x, b, c] first, and the place above c is then the end of the list.
    parent->insertSubviewAboveSubview(x, c.get());  // moves an existing subview
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), b.get(), c.get(), x.get()}));

    // Taking c out leaves [a, b, x]; the place below a is index 0, so c becomes the rearmost view.
    parent->insertSubviewBelowSubview(c, a.get());
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{c.get(), a.get(), b.get(), x.get()}));

    // A sibling that belongs elsewhere: the view goes in front of all.
    Ref<UIView> stranger = newView();
    Ref<UIView> y = newView();
    parent->insertSubviewBelowSubview(y, stranger.get());
    EXPECT_EQ(parent->subviews().back(), y);
    EXPECT_EQ(parent->subviews().size(), 5u);
}

TEST(UIView, ReorderSubviews) {
    Ref<UIView> parent = newView();
    Ref<UIView> a = newView(), b = newView(), c = newView();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);

    // The front is the end of the list: [a, b, c] becomes [b, c, a]. Sending c to the back then
    // gives [c, b, a], and exchanging the two ends restores the first order.
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{b.get(), c.get(), a.get()}));
    parent->sendSubviewToBack(c.get());
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{c.get(), b.get(), a.get()}));
    parent->exchangeSubviewAtIndex(0, 2);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), b.get(), c.get()}));

    // Views that are not subviews and indexes out of range change nothing.
    Ref<UIView> stranger = newView();
    parent->bringSubviewToFront(stranger.get());
    parent->sendSubviewToBack(nullptr);
    // With three subviews the last valid index is 2, so 3 is just past the end. Exchange ignores
    // such indexes, unlike insertSubview, which clamps them.
    parent->exchangeSubviewAtIndex(0, 3);
    parent->exchangeSubviewAtIndex(-1, 0);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), b.get(), c.get()}));
}

TEST(UIView, ViewWithTagSearchesDepthFirstSelfFirst) {
    // root(5) -> [a(1) -> [a1(2) -> [a11(3)]], b(2), c(3)]
    Ref<UIView> root = newView(5);
    // Tags 2 and 3 occur twice, once deep under a and once directly under root, so that a
    // depth-first search and a level-by-level one give different answers.
    Ref<UIView> a = newView(1), a1 = newView(2), a11 = newView(3), b = newView(2), c = newView(3);
    root->addSubview(a);
    a->addSubview(a1);
    a1->addSubview(a11);
    root->addSubview(b);
    root->addSubview(c);

    struct Case {
        UIView* from;
        int tag;
        UIView* expected;
    };
    // From root, tag 2 yields a1 and tag 3 yields a11, although b and c are nearer to root.
    // Starting at b, tag 3 is not found, because the search stays inside the subtree it starts
    // from.
    const Case cases[] = {
        {root.get(), 5, root.get()}, {root.get(), 2, a1.get()}, {root.get(), 3, a11.get()},
        {a1.get(), 2, a1.get()},     {b.get(), 3, nullptr},     {root.get(), 42, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.tag));
        EXPECT_EQ(c.from->viewWithTag(c.tag).get(), c.expected);
    }
}

// Its initialiser calls an operation that a further subclass overrides.
class PanelView : public UIView {
    OBJECT_CLASS(PanelView, UIView)
public:
    UIView* initWithFrame(CGRect frame) override {
        // The base initialiser goes first, and its refusal is passed on, so that no content is
        // added to a view that failed to initialise.
        if (!UIView::initWithFrame(frame))
            return nullptr;
        // The virtual call reaches a subclass override because the object is fully constructed by
        // now. Called from PanelView's constructor, it would run PanelView's version even for a
        // FancyPanelView.
        addSubview(makeContent());
        return this;
    }
    // The tag tells which version of makeContent ran: 1 here, 2 in FancyPanelView.
    virtual Ref<UIView> makeContent() { return newView(1); }
};

class FancyPanelView : public PanelView {
    OBJECT_CLASS(FancyPanelView, PanelView)
public:
    Ref<UIView> makeContent() override { return newView(2); }
};

class RefusingView : public UIView {
    OBJECT_CLASS(RefusingView, UIView)
public:
    explicit RefusingView(bool* gone) : gone(gone) {}
    // Returning null is how an initialiser refuses; the object has been constructed all the same
    // and has to be released by whoever created it.
    UIView* initWithFrame(CGRect) override { return nullptr; }
    // Reports through the caller's flag that the object is being destroyed, then hands on to the
    // base class for its own teardown.
    void dealloc() override {
        *gone = true;
        UIView::dealloc();
    }

private:
    bool* gone;
};

TEST(UIView, TwoPhaseCreationReachesSubclassOverrides) {
    Ref<PanelView> plain = makeView<PanelView>(CGRectMake(0, 0, 10, 10));
    Ref<FancyPanelView> fancy = makeView<FancyPanelView>(CGRectMake(0, 0, 10, 10));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(fancy);
    // Fatal on failure, because the first subview is read by index below. A size of 1 also shows
    // that the inherited initialiser added content once.
    ASSERT_EQ(fancy->subviews().size(), 1u);
    EXPECT_EQ(plain->subviews()[0]->tag(), 1);
    EXPECT_EQ(fancy->subviews()[0]->tag(), 2);
    EXPECT_EQ(fancy->frame(), CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(fancy->isKindOfClass(PanelView::staticClass()));
    EXPECT_EQ(fancy->className(), "FancyPanelView");
}

TEST(UIView, RefusedInitialiserGivesNullAndFreesTheView) {
    bool gone = false;
    // Arguments after the frame go to the constructor, which is how the flag gets in before
    // initWithFrame runs.
    EXPECT_FALSE(makeView<RefusingView>(CGRectZero, &gone));
    EXPECT_TRUE(gone);
}

TEST(UIView, LayoutRunsOncePerRequestTopDown) {
    std::vector<std::string> log;
    Ref<RecordingView> parent = make<RecordingView>(&log, "parent");
    Ref<RecordingView> child = make<RecordingView>(&log, "child");
    parent->addSubview(child);
    EXPECT_TRUE(parent->needsLayout());
    // Marks the child too, so that the pass below has work at both levels.
    child->setNeedsLayout();
    log.clear();

    parent->layoutIfNeeded();
    // The superview is laid out first, so that frames it gives its subviews are in place before
    // those lay out their own content.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layout", "child.layout"}));
    EXPECT_FALSE(parent->needsLayout());
    EXPECT_FALSE(child->needsLayout());

    log.clear();
    // The first pass cleared both marks, so a second call finds nothing to do.
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty());

    // A new size asks for layout; the same size does not.
    child->setFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(child->needsLayout());
    // Clears the mark left by the change of size; otherwise the check after the move could not
    // tell who had set it.
    child->layoutIfNeeded();
    child->setFrame(CGRectMake(5, 5, 10, 10));
    EXPECT_FALSE(child->needsLayout());
}

// The display mark starts out clear, is set on request and stays set until clearNeedsDisplay takes
// it away.
TEST(UIView, DisplayMark) {
    Ref<UIView> v = newView();
    EXPECT_FALSE(v->needsDisplay());
    v->setNeedsDisplay();
    EXPECT_TRUE(v->needsDisplay());
    v->clearNeedsDisplay();
    EXPECT_FALSE(v->needsDisplay());
}

}  // namespace
