#pragma once
// A timer on the main run loop.
//
// The run loop keeps a scheduled timer alive until it has fired (one-shot) or
// is invalidated, so its owner may keep a plain pointer; the timer keeps its
// target alive until then. Main thread only.

#include <functional>

#include "foundation/RunLoop.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSTimer : public Object {
    OBJECT_CLASS(NSTimer, Object)
public:
    using FireHandler = std::function<void(NSTimer&)>;

    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, Ref<Object> target, FireHandler fire,
                                                       bool repeats);

    // Stops the timer and lets go of its target; harmless when already stopped.
    void invalidate();
    bool isValid() const { return valid; }
    // When it fires next; for a stopped timer, when it last was to fire.
    double fireDate() const;
    double timeInterval() const { return interval; }
    Object* target() const { return owner.get(); }

    // Fires now. A repeating timer keeps its schedule; a one-shot timer is
    // invalidated afterwards. Nothing when invalid.
    void fire();

    NSTimer(double interval, Ref<Object> target, FireHandler fire, bool repeats);

private:
    double interval;
    bool repeats;
    Ref<Object> owner;
    FireHandler handler;
    bool valid = true;
    RunLoop::TimerId timerId = 0;
    double lastFireDate = 0;
};
