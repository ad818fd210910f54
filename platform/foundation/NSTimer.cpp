#include "foundation/NSTimer.h"

#include <utility>

namespace {
// What the device takes for an interval of zero or less.
constexpr double kShortestInterval = 0.0001;
}  // namespace

NSTimer::NSTimer(double interval, Ref<Object> target, FireHandler fire, bool repeats)
    : interval(interval > 0 ? interval : kShortestInterval), repeats(repeats), owner(std::move(target)), handler(std::move(fire)) {}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, Ref<Object> target, FireHandler fire,
                                                     bool repeats) {
    Ref<NSTimer> timer = make<NSTimer>(interval, std::move(target), std::move(fire), repeats);
    RunLoop& loop = RunLoop::main();
    NSTimer* raw = timer.get();
    // The loop's entry owns the timer; the raw pointer is safe while it fires.
    timer->timerId = loop.scheduleTimer(timer->interval, repeats ? timer->interval : 0, timer,
                                        [raw] { raw->fire(); });
    timer->lastFireDate = loop.timerFireDate(timer->timerId).value_or(loop.now());
    return timer;
}

double NSTimer::fireDate() const {
    if (valid)
        if (auto date = RunLoop::main().timerFireDate(timerId))
            return *date;
    return lastFireDate;
}

void NSTimer::invalidate() {
    if (!valid)
        return;
    Ref<NSTimer> keep(this);  // the loop may hold the last reference
    lastFireDate = fireDate();
    valid = false;
    Ref<Object> target = std::move(owner);
    FireHandler fire = std::move(handler);
    RunLoop::main().cancelTimer(timerId);
    // target and fire go here, before keep, and may free the target
}

void NSTimer::fire() {
    if (!valid)
        return;
    Ref<NSTimer> keep(this);
    FireHandler current = handler;  // the handler may invalidate and drop its own copy
    if (current)
        RunLoop::invokeContained("a timer", [&] { current(*this); });
    if (!repeats)
        invalidate();
}
