#pragma once
// Layer animations, as recorded here.
//
// As with view animations, nothing moves over time on this platform: an
// animation added to a layer is kept under its key, with its values, for
// whoever reads the layer, and it ends on the main run loop's clock. It
// ends finished once its duration has passed (times its repeat count, twice
// when it reverses); one that repeats without end ends only when it is
// removed. A removed animation, or one replaced under its key, ends not
// finished, in a later cycle of the loop. At its end the delegate hears
// animationDidStop, and the layer drops it unless it is to stay.
//
// An animation keeps its delegate alive until it has ended. Main thread only.

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/RunLoop.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CATransform3D.h"
#include "uikit/CGGeometry.h"

class CAAnimation;
class CALayer;

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    // finished: the animation ran its course; false when it was removed.
    virtual void animationDidStop(CAAnimation*, bool) {}
};

// A value an animation goes from or to.
using CAAnimationValue = std::variant<double, CGPoint, CATransform3D>;

class CAAnimation : public Object {
    OBJECT_CLASS(CAAnimation, Object)
public:
    static constexpr double kDefaultDuration = 0.25;
    // A repeat count without end.
    static constexpr float kRepeatForever = HUGE_VALF;

    double duration() const { return length; }
    void setDuration(double seconds) { length = seconds; }
    float repeatCount() const { return repeats; }
    void setRepeatCount(float count) { repeats = count; }
    bool autoreverses() const { return reverses; }
    void setAutoreverses(bool value) { reverses = value; }
    // Whether the layer drops the animation when it ends finished.
    bool isRemovedOnCompletion() const { return removedOnCompletion; }
    void setRemovedOnCompletion(bool value) { removedOnCompletion = value; }
    CAAnimationDelegate* delegate() const { return delegateIface; }
    // Held until the animation ends. `object` must be an Object that adopts
    // CAAnimationDelegate.
    template <class T>
    void setDelegate(T* object) {
        delegateObject = Ref<Object>(static_cast<Object*>(object));
        delegateIface = object;
    }

    // The clock time it was added to a layer; 0 before.
    double beginTime() const { return begin; }
    // How long it runs once added; infinite when it repeats without end.
    double activeDuration() const;
    bool hasStopped() const { return stopped; }
    // Set when it stopped: whether it ran its course.
    bool wasFinished() const { return finishedFlag; }

private:
    friend class CALayer;

    double length = kDefaultDuration;
    float repeats = 0;
    bool reverses = false;
    bool removedOnCompletion = true;
    Ref<Object> delegateObject;
    CAAnimationDelegate* delegateIface = nullptr;
    double begin = 0;
    bool stopped = false;
    bool finishedFlag = false;
    RunLoop::TimerId endTimer = 0;
};

// One property of the layer, named by its key path ("transform", "position",
// "opacity"), from one value to another; a missing from-value means the
// layer's present value.
class CABasicAnimation : public CAAnimation {
    OBJECT_CLASS(CABasicAnimation, CAAnimation)
public:
    static Ref<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

    const std::string& keyPath() const { return path; }
    const std::optional<CAAnimationValue>& fromValue() const { return from; }
    void setFromValue(CAAnimationValue value) { from = value; }
    const std::optional<CAAnimationValue>& toValue() const { return to; }
    void setToValue(CAAnimationValue value) { to = value; }

private:
    std::string path;
    std::optional<CAAnimationValue> from;
    std::optional<CAAnimationValue> to;
};

// Several animations run together for the group's duration.
class CAAnimationGroup : public CAAnimation {
    OBJECT_CLASS(CAAnimationGroup, CAAnimation)
public:
    static Ref<CAAnimationGroup> animation() { return make<CAAnimationGroup>(); }

    const std::vector<Ref<CAAnimation>>& animations() const { return members; }
    void setAnimations(std::vector<Ref<CAAnimation>> value) { members = std::move(value); }

private:
    std::vector<Ref<CAAnimation>> members;
};
