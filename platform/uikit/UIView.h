#pragma once
// The base of every view: a rectangle in its superview, drawn with a
// background colour, holding subviews.
//
// A view owns its subviews and knows its superview weakly. Creation is two
// phases, so that an initialiser reaches a subclass's overrides:
//     Ref<MyView> v = makeView<MyView>(CGRectMake(0, 0, 320, 44));
// which constructs the view and runs initWithFrame (null when that refuses).

#include <utility>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1u << 0,
    UIViewAutoresizingFlexibleWidth = 1u << 1,
    UIViewAutoresizingFlexibleRightMargin = 1u << 2,
    UIViewAutoresizingFlexibleTopMargin = 1u << 3,
    UIViewAutoresizingFlexibleHeight = 1u << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1u << 5,
};

enum UIViewContentMode {
    UIViewContentModeScaleToFill,
    UIViewContentModeScaleAspectFit,
    UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw,
    UIViewContentModeCenter,
    UIViewContentModeTop,
    UIViewContentModeBottom,
    UIViewContentModeLeft,
    UIViewContentModeRight,
    UIViewContentModeTopLeft,
    UIViewContentModeTopRight,
    UIViewContentModeBottomLeft,
    UIViewContentModeBottomRight,
};

class UIView : public Object {
    OBJECT_CLASS(UIView, Object)
public:
    UIView() = default;

    // Second phase of creation. Answers this view, or null when it cannot be
    // made; overrides call the base version first and pass a null on.
    virtual UIView* initWithFrame(CGRect frame);
    // initWithFrame with the zero rectangle.
    UIView* init() { return initWithFrame(CGRectZero); }

    // Detaches the subviews; overrides call the base version last.
    void dealloc() override;

    // Geometry. The frame is in the superview's coordinates and follows from
    // the centre and the bounds' size; the bounds are the view's own.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return boundsRect; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return centerPoint; }
    void setCenter(CGPoint center) { centerPoint = center; }

    int tag() const { return viewTag; }
    void setTag(int tag) { viewTag = tag; }
    bool isHidden() const { return hidden; }
    void setHidden(bool value) { hidden = value; }
    CGFloat alpha() const { return viewAlpha; }
    void setAlpha(CGFloat value) { viewAlpha = value; }
    // Null for none (the view draws no background).
    const Ref<UIColor>& backgroundColor() const { return background; }
    void setBackgroundColor(Ref<UIColor> color) { background = std::move(color); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled; }
    void setUserInteractionEnabled(bool value) { userInteractionEnabled = value; }
    bool clipsToBounds() const { return clips; }
    void setClipsToBounds(bool value) { clips = value; }
    unsigned autoresizingMask() const { return resizingMask; }
    void setAutoresizingMask(unsigned mask) { resizingMask = mask; }
    bool autoresizesSubviews() const { return resizesSubviews; }
    void setAutoresizesSubviews(bool value) { resizesSubviews = value; }
    UIViewContentMode contentMode() const { return mode; }
    void setContentMode(UIViewContentMode value) { mode = value; }

    // Hierarchy. Subviews are ordered back to front.
    Ref<UIView> superview() const { return superviewRef.lock(); }
    const std::vector<Ref<UIView>>& subviews() const { return children; }

    // Adds the view in front of the others, taking it from its old superview
    // first; a view that is already a subview moves to the front. A null view,
    // the view itself or one of its ancestors is not added.
    void addSubview(Ref<UIView> view);
    // Inserts at the index, clamped to the number of subviews.
    void insertSubview(Ref<UIView> view, long index);
    // Inserts right behind (below) or in front of (above) the sibling; when
    // the sibling is not a subview, the view is added in front of all.
    void insertSubviewBelowSubview(Ref<UIView> view, UIView* sibling);
    void insertSubviewAboveSubview(Ref<UIView> view, UIView* sibling);
    void removeFromSuperview();
    // Reorder a subview; a view that is not a subview is ignored.
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    void exchangeSubviewAtIndex(long index1, long index2);

    // The first view with the tag, depth-first, this view first; null when none.
    Ref<UIView> viewWithTag(int tag);
    // This view is the given view or one of its subviews, at any depth.
    bool isDescendantOfView(const UIView* view) const;

    // Hooks, called around changes of the hierarchy.
    virtual void willMoveToSuperview(UIView* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void didAddSubview(UIView* subview) {}
    virtual void willRemoveSubview(UIView* subview) {}

    // Layout. setNeedsLayout marks the view; layoutIfNeeded runs
    // layoutSubviews for it (when marked) and then for its subviews.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayoutFlag = true; }
    bool needsLayout() const { return needsLayoutFlag; }
    void layoutIfNeeded();

    // Drawing is asked for, not done here; the renderer reads and clears the mark.
    void setNeedsDisplay() { needsDisplayFlag = true; }
    bool needsDisplay() const { return needsDisplayFlag; }
    void clearNeedsDisplay() { needsDisplayFlag = false; }

private:
    // Where insertAt puts a view, worked out once the view has left its old
    // place: beside the sibling when it is a subview, else at the index.
    struct Placement {
        const UIView* sibling = nullptr;
        bool aboveSibling = false;
        long index = 0;
    };

    bool canAdopt(const UIView* view) const;
    long indexOfSubview(const UIView* view) const;
    void insertAt(Ref<UIView> view, Placement placement);

    CGRect boundsRect;
    CGPoint centerPoint;
    int viewTag = 0;
    bool hidden = false;
    CGFloat viewAlpha = 1;
    Ref<UIColor> background;
    bool userInteractionEnabled = true;
    bool clips = false;
    unsigned resizingMask = UIViewAutoresizingNone;
    bool resizesSubviews = true;
    UIViewContentMode mode = UIViewContentModeScaleToFill;
    bool needsLayoutFlag = false;
    bool needsDisplayFlag = false;

    std::vector<Ref<UIView>> children;
    WeakRef<UIView> superviewRef;
};

// Constructs a T from the arguments and runs its initWithFrame; null when
// the initialiser refuses.
template <class T, class... Args>
Ref<T> makeView(CGRect frame, Args&&... args) {
    Ref<T> view = make<T>(std::forward<Args>(args)...);
    if (!view->initWithFrame(frame))
        return nullptr;
    return view;
}
