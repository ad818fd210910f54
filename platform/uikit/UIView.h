#pragma once
// The base of every view: a rectangle in its superview, drawn with a
// background colour, holding subviews.
//
// A view owns its subviews and knows its superview weakly. Creation is two
// phases, so that an initialiser reaches a subclass's overrides:
//     Ref<MyView> v = makeView<MyView>(CGRectMake(0, 0, 320, 44));
// which constructs the view and runs initWithFrame (null when that refuses).

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGAffineTransform.h"
#include "uikit/UIAccessibility.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"
#include "uikit/UIViewAnimation.h"

class CALayer;
class UIEvent;
class UITouch;
class UIViewController;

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
    UIView();

    // Second phase of creation. Answers this view, or null when it cannot be
    // made; overrides call the base version first and pass a null on.
    virtual UIView* initWithFrame(CGRect frame);
    // initWithFrame with the zero rectangle.
    UIView* init() { return initWithFrame(CGRectZero); }

    // Detaches the subviews; overrides call the base version last.
    void dealloc() override;

    // Geometry. The frame is in the superview's coordinates and follows from
    // the centre, the bounds' size and the transform (about the centre); the
    // bounds are the view's own.
    CGRect frame() const;
    // Sets the bounds' size and the centre so that the frame is the given
    // rectangle; of a transform only the translation is taken into account.
    void setFrame(CGRect frame);
    CGRect bounds() const { return boundsRect; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return centerPoint; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return viewTransform; }
    void setTransform(CGAffineTransform transform);

    // The layer behind the view, made on first use and owned by the view.
    CALayer* layer();

    int tag() const { return viewTag; }
    void setTag(int tag) { viewTag = tag; }
    bool isHidden() const { return hidden; }
    void setHidden(bool value) { hidden = value; }
    CGFloat alpha() const { return viewAlpha; }
    void setAlpha(CGFloat value);
    // Null for none (the view draws no background).
    const Ref<UIColor>& backgroundColor() const { return background; }
    void setBackgroundColor(Ref<UIColor> color);
    bool isUserInteractionEnabled() const { return userInteractionEnabled; }
    void setUserInteractionEnabled(bool value) { userInteractionEnabled = value; }
    bool clipsToBounds() const { return clips; }
    void setClipsToBounds(bool value) { clips = value; }
    // How the view follows a change of its superview's size (when the
    // superview autoresizes its subviews): the flexible margins and sizes
    // share the change in proportion to their current lengths.
    unsigned autoresizingMask() const { return resizingMask; }
    void setAutoresizingMask(unsigned mask) { resizingMask = mask; }
    bool autoresizesSubviews() const { return resizesSubviews; }
    void setAutoresizesSubviews(bool value) { resizesSubviews = value; }
    UIViewContentMode contentMode() const { return mode; }
    void setContentMode(UIViewContentMode value) { mode = value; }
    // Off: the view takes only the first finger of a touch sequence.
    bool isMultipleTouchEnabled() const { return multipleTouch; }
    void setMultipleTouchEnabled(bool value) { multipleTouch = value; }
    // Kept for whoever asks; the touch screen does not act on it.
    bool isExclusiveTouch() const { return exclusiveTouch; }
    void setExclusiveTouch(bool value) { exclusiveTouch = value; }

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

    // Hit testing, with points in this view's own (bounds) coordinates. The
    // frontmost view under the point that takes touches: hidden views, views
    // with touches off and views with alpha below 0.01 take none, and neither
    // do their subviews.
    virtual UIView* hitTest(CGPoint point, UIEvent* event);
    // Whether the point lies within the bounds.
    virtual bool pointInside(CGPoint point, UIEvent* event);

    // Points between views of one tree; a null view stands for the root of
    // this view's tree (the window).
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    // One step up and down: between the bounds and the superview's coordinates.
    CGPoint convertPointToSuperview(CGPoint point) const;
    CGPoint convertPointFromSuperview(CGPoint point) const;

    // The controller whose view this is; null when none. The controller
    // sets it when it takes the view.
    UIViewController* viewController() const;
    void setViewController(UIViewController* controller);

    // Touches delivered to the view the touch began on. By default a view
    // passes them on to the next responder: its controller when it is a
    // controller's view, else its superview.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);

    // Animations (see UIViewAnimation.h). Between beginAnimations and
    // commitAnimations the setters configure the innermost open animation;
    // outside one they do nothing.
    static void beginAnimations(const std::string& animationID, Object* context = nullptr);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    // Kept alive until the stop handler has run.
    static void setAnimationDelegate(Object* delegate);
    static void setAnimationDidStopSelector(UIViewAnimationStopHandler handler);
    // A transition of the view for the innermost open animation; the
    // changes to its subviews made before the commit are the transition's.
    static void setAnimationTransition(UIViewAnimationTransition transition, UIView* view, bool cache);
    static void commitAnimations();
    // Runs `animations` as one animation; `completion` gets true once the
    // delay and the duration have passed. The curve comes from the options.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion);

    // Draws the view's content into the current graphics context, in the
    // bounds' coordinates; the renderer calls it with the background already
    // filled and the subviews still to come. The base version draws the
    // content of the common views (label text, image, button title...); an
    // override that draws everything itself need not call it.
    virtual void drawRect(CGRect rect);

    // Accessibility: what the view tells a reader of the screen. The label
    // is the text it shows (empty for a view that shows none); the runs are
    // that text in stretches with their marked parts, by default the label
    // as one unmarked run (none when the label is empty). A view that shows
    // no text (a picture) tells the label it was given; views that show text
    // tell that text. The identifier names the view for whoever looks for it
    // and is never shown.
    virtual std::string accessibilityLabel() const { return givenLabel; }
    void setAccessibilityLabel(std::string label) { givenLabel = std::move(label); }
    virtual std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const;
    const std::string& accessibilityIdentifier() const { return accessibilityName; }
    void setAccessibilityIdentifier(std::string identifier) { accessibilityName = std::move(identifier); }
    // The first view with the identifier, depth-first, this view first;
    // null when none or for an empty identifier.
    Ref<UIView> viewWithAccessibilityIdentifier(const std::string& identifier);

    // Whether the view's drawing is kept, as the device's layers keep their
    // content: drawRect runs in the display pass after the main loop's
    // current work once the view is marked (setNeedsDisplay; a new view
    // starts marked), and pictures show what it drew last. When the bounds'
    // size changes, the kept drawing is placed in the new bounds by the
    // content mode (stretched to fill by default) and drawn anew only under
    // UIViewContentModeRedraw. For a view whose drawing acts on other views,
    // or whose look follows its bounds. Off unless a class turns it on:
    // other views draw when pictured.
    virtual bool keepsDrawingUntilMarked() const { return false; }

    // Drawing is asked for, not done here; the renderer reads and clears the mark.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplayFlag; }
    void clearNeedsDisplay() { needsDisplayFlag = false; }

protected:
    ~UIView() override;

private:
    // Where insertAt puts a view, worked out once the view has left its old
    // place: beside the sibling when it is a subview, else at the index.
    struct Placement {
        const UIView* sibling = nullptr;
        bool aboveSibling = false;
        long index = 0;
    };

    // Moves and sizes the subviews by their autoresizing masks after this
    // view's size changed from oldSize.
    void resizeSubviews(CGSize oldSize);
    bool canAdopt(const UIView* view) const;
    long indexOfSubview(const UIView* view) const;
    void insertAt(Ref<UIView> view, Placement placement);

    CGRect boundsRect;
    CGPoint centerPoint;
    CGAffineTransform viewTransform = CGAffineTransformIdentity;
    int viewTag = 0;
    bool hidden = false;
    CGFloat viewAlpha = 1;
    Ref<UIColor> background;
    bool userInteractionEnabled = true;
    bool clips = false;
    unsigned resizingMask = UIViewAutoresizingNone;
    bool resizesSubviews = true;
    UIViewContentMode mode = UIViewContentModeScaleToFill;
    bool multipleTouch = false;
    bool exclusiveTouch = false;
    bool needsLayoutFlag = false;
    bool needsDisplayFlag = false;
    std::string accessibilityName;
    std::string givenLabel;

    std::vector<Ref<UIView>> children;
    WeakRef<UIView> superviewRef;
    Ref<CALayer> viewLayer;
    WeakRef<Object> controllerRef;
    UIViewController* controller = nullptr;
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
