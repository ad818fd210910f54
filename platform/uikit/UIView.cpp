/*
 * Keeps a view's geometry, its place in the tree of views, and the layout, hit testing and touch
 * passing that rest on them. Only the centre, bounds and transform are stored; the frame is worked
 * out from them, and points move through the tree one superview step at a time. A size change
 * marks the view for layout and resizes its subviews by their masks, which repeats down the tree.
 * Insertions go through insertAt, which keeps the list of subviews and the weak link back to the
 * superview in step. Setters that can be animated store the value first and then report the change
 * to UIViewAnimation.
 */
#include "uikit/UIView.h"

#include <algorithm>

#include "uikit/CALayer.h"
#include "uikit/UIViewController.h"
#include "uikit/ViewRenderer.h"

namespace {

// A view this transparent is taken as invisible to touches, as on the device.
constexpr CGFloat kMinimumHitAlpha = 0.01;

}  // namespace

UIView* UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
    // Nothing is kept yet: the first display pass draws it.
    if (keepsDrawingUntilMarked())
        setNeedsDisplay();
    return this;
}

UIView::UIView() = default;
UIView::~UIView() = default;

CALayer* UIView::layer() {
    if (!viewLayer)
        viewLayer = make<CALayer>(this);
    return viewLayer.get();
}

void UIView::dealloc() {
    // Weak references to this view are already null, so the subviews are let
    // go here rather than through removeFromSuperview.
    std::vector<Ref<UIView>> old;
    // Emptied before the hooks run, so a hook that looks at this view's subviews finds none.
    old.swap(children);
    for (const Ref<UIView>& child : old) {
        child->willMoveToSuperview(nullptr);
        child->superviewRef = nullptr;
        child->didMoveToSuperview();
    }
    // Drops these references to the subviews before the base class finishes the teardown.
    old.clear();
    Object::dealloc();
}

// Under a transform this is the upright rectangle around the transformed bounds. Bounds of 100 by
// 50 centred on (200, 100) give (150, 75, 100, 50); after a quarter turn they give (175, 50, 50,
// 100).
CGRect UIView::frame() const {
    if (CGAffineTransformIsIdentity(viewTransform))
        return CGRectMake(centerPoint.x - boundsRect.size.width / 2, centerPoint.y - boundsRect.size.height / 2,
                          boundsRect.size.width, boundsRect.size.height);
    CGRect around = CGRectMake(-boundsRect.size.width / 2, -boundsRect.size.height / 2, boundsRect.size.width,
                               boundsRect.size.height);
    return CGRectOffset(CGRectApplyAffineTransform(around, viewTransform), centerPoint.x, centerPoint.y);
}

// The bounds' origin is left alone. Frame (10, 20, 100, 50) puts the centre at (60, 45); with a
// translation of 5 across, the centre is stored as (55, 45) and frame() adds the 5 back.
void UIView::setFrame(CGRect frame) {
    CGSize oldSize = boundsRect.size;
    boundsRect.size = frame.size;
    centerPoint = CGPointMake(frame.origin.x + frame.size.width / 2 - viewTransform.tx,
                              frame.origin.y + frame.size.height / 2 - viewTransform.ty);
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kGeometry);
    // A mere move leaves the subviews alone, as their frames are relative to this view.
    if (frame.size != oldSize) {
        setNeedsLayout();
        resizeSubviews(oldSize);
    }
}

// The centre stays, so a new size grows or shrinks the frame on both sides: with the centre at x
// 60, widening from 100 to 120 moves the left edge from 10 to 0. A new origin shifts where the
// subviews appear without changing their frames.
void UIView::setBounds(CGRect bounds) {
    CGSize oldSize = boundsRect.size;
    boundsRect = bounds;
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kGeometry);
    if (bounds.size != oldSize) {
        setNeedsLayout();
        resizeSubviews(oldSize);
    }
}

namespace {

// Shares `change` among the flexible ones of three consecutive lengths
// (margin, size, margin) in proportion to their lengths, or equally when
// those are all zero.
void shareChange(CGFloat change, CGFloat lengths[3], const bool flexible[3]) {
    int count = 0;
    CGFloat total = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            ++count;
            total += lengths[i];
        }
    // With nothing flexible the lengths stay as they are, and the division by count below is never
    // reached with zero.
    if (count == 0)
        return;
    // The total is fixed before any length changes, so the order doesn't matter. Lengths 10, 60,
    // 30 with the last two flexible and a change of 30 have a total of 90: the size gains 20 and
    // the margin 10, giving 10, 80, 40.
    for (int i = 0; i < 3; ++i)
        if (flexible[i])
            lengths[i] += total > 0 ? change * lengths[i] / total : change / count;
}

}  // namespace

// Must run after boundsRect has its new size, since the change is measured against it. Each axis
// is handled separately as near margin, size and far margin.
void UIView::resizeSubviews(CGSize oldSize) {
    if (!resizesSubviews)
        return;
    CGFloat dw = boundsRect.size.width - oldSize.width;
    CGFloat dh = boundsRect.size.height - oldSize.height;
    std::vector<Ref<UIView>> current = children;
    for (const Ref<UIView>& child : current) {
        unsigned mask = child->resizingMask;
        if (mask == UIViewAutoresizingNone)
            continue;
        CGRect f = child->frame();
        // The far margin is measured against the old size, the one this frame was laid out for. It
        // is negative when the subview reaches past the edge.
        CGFloat across[3] = {f.origin.x, f.size.width, oldSize.width - f.origin.x - f.size.width};
        const bool flexAcross[3] = {(mask & UIViewAutoresizingFlexibleLeftMargin) != 0,
                                    (mask & UIViewAutoresizingFlexibleWidth) != 0,
                                    (mask & UIViewAutoresizingFlexibleRightMargin) != 0};
        CGFloat down[3] = {f.origin.y, f.size.height, oldSize.height - f.origin.y - f.size.height};
        const bool flexDown[3] = {(mask & UIViewAutoresizingFlexibleTopMargin) != 0,
                                  (mask & UIViewAutoresizingFlexibleHeight) != 0,
                                  (mask & UIViewAutoresizingFlexibleBottomMargin) != 0};
        shareChange(dw, across, flexAcross);
        shareChange(dh, down, flexDown);
        // The far margins are not passed on; they only took their share of the change.
        CGRect moved = CGRectMake(across[0], down[0], across[1], down[1]);
        // Skipping an unchanged frame avoids noting a change for an animation. When the size does
        // change, setFrame resizes the subview's own subviews in turn.
        if (moved != f)
            child->setFrame(moved);
    }
}

void UIView::setCenter(CGPoint center) {
    centerPoint = center;
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kGeometry);
}

void UIView::setTransform(CGAffineTransform transform) {
    viewTransform = transform;
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kTransform);
}

void UIView::setAlpha(CGFloat value) {
    viewAlpha = value;
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kAlpha);
}

void UIView::setBackgroundColor(Ref<UIColor> color) {
    background = std::move(color);
    UIViewAnimation::noteChange(this, UIViewAnimation::Property::kBackgroundColor);
}

bool UIView::canAdopt(const UIView* view) const {
    // Adopting an ancestor (or itself) would make a cycle of owners.
    return view && !isDescendantOfView(view);
}

long UIView::indexOfSubview(const UIView* view) const {
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == view)
            return static_cast<long>(i);
    return -1;
}

// Shared by all ways of adding a view; callers check canAdopt first. A view that already belongs
// here is only reordered: the move hooks are skipped, but layout is still marked.
void UIView::insertAt(Ref<UIView> view, Placement placement) {
    // A strong reference, so the old superview outlasts the hooks called below.
    Ref<UIView> old = view->superview();
    bool moving = old.get() != this;
    if (moving)
        view->willMoveToSuperview(this);
    if (old) {
        if (moving)
            old->willRemoveSubview(view.get());
        // Looked up after the hooks, which may have changed the list.
        long at = old->indexOfSubview(view.get());
        if (at >= 0)
            old->children.erase(old->children.begin() + at);
        if (moving)
            old->setNeedsLayout();
    }

    // Counted after the view has left its old place. Adding A again to A, B, C arrives with index
    // 3, but only two views remain, so it is clamped to 2 and the result is B, C, A.
    long count = static_cast<long>(children.size());
    long index = std::clamp(placement.index, 0L, count);
    if (placement.sibling) {
        // Also looked up after the removal: moving A above B in A, B, C finds B at 0 and inserts
        // at 1, giving B, A, C.
        long at = indexOfSubview(placement.sibling);
        index = at < 0 ? count : at + (placement.aboveSibling ? 1 : 0);
    }
    children.insert(children.begin() + index, view);
    view->superviewRef = this;
    // These hooks run once the list and the back link agree, so an override sees the finished
    // tree.
    if (moving) {
        view->didMoveToSuperview();
        didAddSubview(view.get());
    }
    setNeedsLayout();
}

void UIView::addSubview(Ref<UIView> view) {
    if (!canAdopt(view.get()))
        return;
    insertAt(std::move(view), {nullptr, false, static_cast<long>(children.size())});
}

void UIView::insertSubview(Ref<UIView> view, long index) {
    if (!canAdopt(view.get()))
        return;
    insertAt(std::move(view), {nullptr, false, index});
}

// A null sibling falls back to the index, which puts the view in front. A view given as its own
// sibling is left where it is.
void UIView::insertSubviewBelowSubview(Ref<UIView> view, UIView* sibling) {
    if (!canAdopt(view.get()) || view.get() == sibling)
        return;
    insertAt(std::move(view), {sibling, false, static_cast<long>(children.size())});
}

void UIView::insertSubviewAboveSubview(Ref<UIView> view, UIView* sibling) {
    if (!canAdopt(view.get()) || view.get() == sibling)
        return;
    insertAt(std::move(view), {sibling, true, static_cast<long>(children.size())});
}

void UIView::removeFromSuperview() {
    Ref<UIView> parent = superview();
    if (!parent)
        return;
    // The superview's list may hold the last reference to this view.
    Ref<UIView> self(this);
    // Both "will" hooks run while the view is still in the tree, and didMoveToSuperview runs once
    // both links are cut.
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    long at = parent->indexOfSubview(this);
    if (at >= 0)
        parent->children.erase(parent->children.begin() + at);
    superviewRef = nullptr;
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void UIView::bringSubviewToFront(UIView* view) {
    long at = indexOfSubview(view);
    if (at < 0)
        return;
    // Moves one view to the end and keeps the order of the rest: with B at 1, A, B, C, D becomes
    // A, C, D, B.
    std::rotate(children.begin() + at, children.begin() + at + 1, children.end());
}

void UIView::sendSubviewToBack(UIView* view) {
    long at = indexOfSubview(view);
    if (at < 0)
        return;
    // The mirror case: with C at 2, A, B, C, D becomes C, A, B, D.
    std::rotate(children.begin(), children.begin() + at, children.begin() + at + 1);
}

void UIView::exchangeSubviewAtIndex(long index1, long index2) {
    long count = static_cast<long>(children.size());
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count)
        return;
    std::swap(children[index1], children[index2]);
}

// Tags start at 0, so a search for 0 answers this view itself unless it was given another tag.
Ref<UIView> UIView::viewWithTag(int tag) {
    if (viewTag == tag)
        return Ref<UIView>(this);
    for (const Ref<UIView>& child : children)
        if (Ref<UIView> found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

Ref<UIView> UIView::viewWithAccessibilityIdentifier(const std::string& identifier) {
    // Views that were given no identifier hold an empty one and would otherwise match.
    if (identifier.empty())
        return nullptr;
    if (accessibilityName == identifier)
        return Ref<UIView>(this);
    for (const Ref<UIView>& child : children)
        if (Ref<UIView> found = child->viewWithAccessibilityIdentifier(identifier))
            return found;
    return nullptr;
}

std::vector<UIAccessibilityTextRun> UIView::accessibilityTextRuns() const {
    std::string label = accessibilityLabel();
    if (label.empty())
        return {};
    return {UIAccessibilityTextRun{std::move(label), {}}};
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view)
        return false;
    for (const UIView* v = this; v; v = v->superviewRef.get())
        if (v == view)
            return true;
    return false;
}

void UIView::setNeedsDisplay() {
    needsDisplayFlag = true;
    if (keepsDrawingUntilMarked())
        displayKeptDrawingSoon(this);
}

void UIView::layoutIfNeeded() {
    if (needsLayoutFlag) {
        // Cleared before the call, so a setNeedsLayout made during layoutSubviews stays for the
        // next pass. The subviews are visited even when this view was not marked.
        needsLayoutFlag = false;
        layoutSubviews();
    }
    // A layout may change the subviews; walk a copy.
    std::vector<Ref<UIView>> current = children;
    for (const Ref<UIView>& child : current)
        child->layoutIfNeeded();
}

// The point is tested here before any subview is asked, so by default a part of a subview that
// sticks out of this view's bounds takes no touches, even when it is visible.
UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
    if (hidden || !userInteractionEnabled || viewAlpha < kMinimumHitAlpha || !pointInside(point, event))
        return nullptr;
    // Front to back; a copy, since a hit test may be overridden to change the tree.
    std::vector<Ref<UIView>> current = children;
    for (auto it = current.rbegin(); it != current.rend(); ++it)
        if (UIView* hit = (*it)->hitTest((*it)->convertPointFromSuperview(point), event))
            return hit;
    return this;
}

bool UIView::pointInside(CGPoint point, UIEvent*) { return CGRectContainsPoint(boundsRect, point); }

// With the centre at (60, 45) and bounds (0, 0, 100, 50), the point (0, 0) is (-50, -25) from the
// middle and lands on (10, 20). With a bounds origin of (0, 30), it is (0, 30) that lands there.
CGPoint UIView::convertPointToSuperview(CGPoint point) const {
    // The transform turns the view about the centre of its bounds.
    CGPoint fromMiddle = CGPointMake(point.x - boundsRect.origin.x - boundsRect.size.width / 2,
                                     point.y - boundsRect.origin.y - boundsRect.size.height / 2);
    CGPoint moved = CGPointApplyAffineTransform(fromMiddle, viewTransform);
    return CGPointMake(centerPoint.x + moved.x, centerPoint.y + moved.y);
}

// Undoes convertPointToSuperview in reverse order: centre, then transform, then bounds.
CGPoint UIView::convertPointFromSuperview(CGPoint point) const {
    CGPoint moved = CGPointMake(point.x - centerPoint.x, point.y - centerPoint.y);
    CGPoint fromMiddle = CGPointApplyAffineTransform(moved, CGAffineTransformInvert(viewTransform));
    return CGPointMake(fromMiddle.x + boundsRect.origin.x + boundsRect.size.width / 2,
                       fromMiddle.y + boundsRect.origin.y + boundsRect.size.height / 2);
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    // Up to the root, then down to the view.
    CGPoint p = point;
    // Stops at the view without a superview, so root coordinates are that view's own bounds
    // coordinates and its centre and transform play no part.
    for (const UIView* v = this; v->superviewRef.get(); v = v->superviewRef.get())
        p = v->convertPointToSuperview(p);
    if (!view)
        return p;
    std::vector<const UIView*> chain;
    // Gathered from the view upwards and then walked backwards, as each step down needs the point
    // in the superview's coordinates. The result only makes sense when both views share a root.
    for (const UIView* v = view; v->superviewRef.get(); v = v->superviewRef.get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->convertPointFromSuperview(p);
    return p;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    if (view)
        return view->convertPointToView(point, this);
    // From root coordinates down to this view.
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v->superviewRef.get(); v = v->superviewRef.get())
        chain.push_back(v);
    CGPoint p = point;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->convertPointFromSuperview(p);
    return p;
}

// The plain pointer doesn't notice when the controller goes, so it is handed out only while the
// weak reference still holds. setViewController must therefore set both together.
UIViewController* UIView::viewController() const { return controllerRef.get() ? controller : nullptr; }

void UIView::setViewController(UIViewController* value) {
    controllerRef = value;
    controller = value;
}

// The controller, when there is one, gets the touches instead of the superview; it is up to the
// controller to pass them on. Without either, the touches are dropped. The strong reference keeps
// the receiver alive during the call, even if its handler takes the view out of the tree. The
// other three touch methods choose the same way.
void UIView::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIViewController> owner{viewController()})
        owner->touchesBegan(touches, event);
    else if (Ref<UIView> next = superview())
        next->touchesBegan(touches, event);
}

void UIView::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIViewController> owner{viewController()})
        owner->touchesMoved(touches, event);
    else if (Ref<UIView> next = superview())
        next->touchesMoved(touches, event);
}

void UIView::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIViewController> owner{viewController()})
        owner->touchesEnded(touches, event);
    else if (Ref<UIView> next = superview())
        next->touchesEnded(touches, event);
}

void UIView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (Ref<UIViewController> owner{viewController()})
        owner->touchesCancelled(touches, event);
    else if (Ref<UIView> next = superview())
        next->touchesCancelled(touches, event);
}

void UIView::drawRect(CGRect rect) { drawStandardContent(this, rect); }
