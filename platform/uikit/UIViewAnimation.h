#pragma once
// View animations, as recorded here.
//
// Nothing moves over time on this platform: the changes made inside an
// animation take effect at once, and the animation is kept as a record that
// says which views changed what, with the duration, delay and curve asked
// for. Its end (the stop handler or the completion) runs on the main run loop
// once the delay and the duration have passed on the loop's clock.
//
// The animation calls themselves are class operations of UIView
// (beginAnimations ... commitAnimations, animateWithDuration).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class UIView;

enum UIViewAnimationCurve {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn = 1,
    UIViewAnimationCurveEaseOut = 2,
    UIViewAnimationCurveLinear = 3,
};

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionLayoutSubviews = 1u << 0,
    UIViewAnimationOptionAllowUserInteraction = 1u << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1u << 2,
    UIViewAnimationOptionRepeat = 1u << 3,
    UIViewAnimationOptionAutoreverse = 1u << 4,
    UIViewAnimationOptionCurveEaseInOut = 0u << 16,
    UIViewAnimationOptionCurveEaseIn = 1u << 16,
    UIViewAnimationOptionCurveEaseOut = 2u << 16,
    UIViewAnimationOptionCurveLinear = 3u << 16,
};

// A transition replaces the whole look of one view (its subviews change at
// once); the record keeps which one, for which view.
enum UIViewAnimationTransition {
    UIViewAnimationTransitionNone,
    UIViewAnimationTransitionFlipFromLeft,
    UIViewAnimationTransitionFlipFromRight,
    UIViewAnimationTransitionCurlUp,
    UIViewAnimationTransitionCurlDown,
};

// The stop handler of a begin/commit animation: its name, whether it ran to
// its end, and the context given to beginAnimations.
using UIViewAnimationStopHandler = std::function<void(const std::string& animationID, bool finished, Object* context)>;

class UIViewAnimation : public Object {
    OBJECT_CLASS(UIViewAnimation, Object)
public:
    static constexpr double kDefaultDuration = 0.2;
    // The newest records kept; older ones are dropped.
    static constexpr std::size_t kRecordLimit = 1000;

    enum class Property { kAlpha, kGeometry, kTransform, kBackgroundColor, kTransition };
    struct Change {
        WeakRef<UIView> view;
        Property property;
    };

    const std::string& animationID() const { return name; }
    double duration() const { return length; }
    double delay() const { return wait; }
    UIViewAnimationCurve curve() const { return timing; }
    // The clock time of the commit, and when the end runs.
    double startTime() const { return start; }
    double endTime() const { return start + wait + length; }
    // Whether the end (stop handler or completion) has run.
    bool isFinished() const { return finished; }
    // The transition asked for, the view it is for (null once that view has
    // gone) and whether the view's image was to be cached.
    UIViewAnimationTransition transition() const { return transitionKind; }
    UIView* transitionView() const { return transitionTarget.get(); }
    bool cachesTransition() const { return transitionCache; }

    // What changed inside the animation, in order; a view changed twice is listed twice.
    const std::vector<Change>& changes() const { return changeList; }
    bool changed(const UIView* view, Property property) const;
    bool changed(const UIView* view) const;

    // Committed animations, oldest first.
    static std::vector<Ref<UIViewAnimation>> recorded();
    // The newest committed animation that changed the view; null when none.
    static Ref<UIViewAnimation> lastAnimationOf(const UIView* view);
    static void clearRecorded();

    // Whether an animation is open (between begin and commit, or inside an
    // animation block).
    static bool isAnimating();
    // Views report their changes; outside an animation nothing is noted.
    static void noteChange(UIView* view, Property property);

    UIViewAnimation(std::string animationID, Ref<Object> context);

private:
    friend class UIView;

    // Open animations, innermost last.
    static std::vector<Ref<UIViewAnimation>>& openStack();
    static void begin(Ref<UIViewAnimation> animation);
    static UIViewAnimation* innermost();
    // Records and arms the end of the innermost animation.
    static void commit(std::function<void(bool finished)> end);

    std::string name;
    Ref<Object> contextObject;  // held until the end runs
    double length = kDefaultDuration;
    double wait = 0;
    UIViewAnimationCurve timing = UIViewAnimationCurveEaseInOut;
    Ref<Object> delegateObject;  // kept alive until the end runs
    UIViewAnimationStopHandler stopHandler;
    double start = 0;
    bool finished = false;
    UIViewAnimationTransition transitionKind = UIViewAnimationTransitionNone;
    WeakRef<UIView> transitionTarget;
    bool transitionCache = false;
    std::vector<Change> changeList;
};
