/*
 * Runs posted closures and timers in cycles on the main thread, and lets other threads post work
 * or wait for it to be done. Tasks and timers draw their order from one counter, and runCycle uses
 * a snapshot of it to leave whatever is added during a cycle to the next one. When a cycle finds
 * nothing to do, runUntil asks the idle handler, then waitForWork either sleeps on the system
 * clock or moves the manual clock on. One mutex guards the queue, the timers, the active runs and
 * the thread count; it is released before a callback is called, so callbacks may use the loop
 * freely.
 */
#include "foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

#include "foundation/NSLog.h"

namespace {

// A delay beyond this (about 31 years) is taken as this, so that time stays finite.
constexpr double kLongestDelay = 1e9;
// The shortest repeat, as on the device, so that a repeating timer cannot spin.
constexpr double kShortestRepeat = 0.0001;

// The library reaches the loop while it loads, which makes the loading thread
// (the process's first) the main thread.
[[maybe_unused]] const bool kBoundAtLoad = (RunLoop::main(), true);

}  // namespace

RunLoop::RunLoop() : mainThread(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    // Never destroyed: detached threads may still post while the process exits.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

// Compares with the thread bound to main(), even when other RunLoop objects exist.
bool RunLoop::isMainThread() { return std::this_thread::get_id() == main().mainThread.load(); }

void RunLoop::bindToCurrentThread() { mainThread.store(std::this_thread::get_id()); }

void RunLoop::useManualClock(double start) { switchClock(&manualClock, start); }

void RunLoop::useSystemClock() { switchClock(&systemClock, 0); }

// Keeps the time left on each timer across the switch by moving its deadline by the difference
// between the clocks. With the old clock at 500 and a manual start of 0 the shift is -500, so a
// timer due at 503 becomes due at 3.
void RunLoop::switchClock(Clock* next, double manualStart) {
    std::lock_guard lock(mutex);
    double before = current.load()->now();
    // The manual clock is set after the old time was read and before the shift is computed; this
    // also makes restarting an already active manual clock keep the time left.
    if (next == &manualClock)
        manualClock.set(manualStart);
    double shift = next->now() - before;
    for (auto& [id, timer] : timers)
        timer.deadline += shift;
    current.store(next);
    // A sleeping loop computed its timeout from the old clock, so it has to look again.
    wake.notify_all();
}

bool RunLoop::usesManualClock() const { return current.load() == &manualClock; }

double RunLoop::now() const { return current.load()->now(); }

Clock& RunLoop::clock() { return *current.load(); }

// The order is given under the same lock as the push, so the queue is sorted by order, which
// runTasks relies on.
void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        tasks.push_back(Task{nextOrder++, std::move(task)});
    }
    wake.notify_all();
}

namespace {

// Shared by the waiting thread and the posted task, so it outlives whichever lets go first.
struct Handoff {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// Lives inside the posted task; the waiting thread is released when the task
// is gone, whether it ran or was dropped unrun.
class HandoffRelease {
public:
    explicit HandoffRelease(std::shared_ptr<Handoff> h) : handoff(std::move(h)) {}
    // Held through a shared_ptr in the closure, because std::function needs a copyable callable;
    // the release then happens once, with the last copy.
    HandoffRelease(const HandoffRelease&) = delete;
    HandoffRelease& operator=(const HandoffRelease&) = delete;
    ~HandoffRelease() {
        {
            std::lock_guard lock(handoff->mutex);
            handoff->finished = true;
        }
        handoff->done.notify_all();
    }

private:
    std::shared_ptr<Handoff> handoff;
};

}  // namespace

// On the main thread the task runs at once, as waiting there for its own queue would never end.
// Elsewhere the caller blocks until the task is destroyed. An exception from the task is logged
// and does not reach the caller.
void RunLoop::performAndWait(std::function<void()> task) {
    if (isMainThread()) {
        invokeContained("a main-thread call", task);
        return;
    }
    auto handoff = std::make_shared<Handoff>();
    post([task = std::move(task), release = std::make_shared<HandoffRelease>(handoff)] { task(); });
    std::unique_lock lock(handoff->mutex);
    // The flag covers a task that finished before the wait began, whose notification would
    // otherwise be missed.
    handoff->done.wait(lock, [&] { return handoff->finished; });
}

// Common path of both kinds of timer. An interval of 0, negative or NaN makes a one-shot; a
// positive one is clamped, so 0.00001 becomes 0.0001.
RunLoop::TimerId RunLoop::arm(TimerKind kind, double delay, double interval, Ref<Object> target,
                              std::function<void()> fire) {
    delay = delay > 0 ? std::min(delay, kLongestDelay) : 0;  // also turns NaN into 0
    interval = interval > 0 ? std::clamp(interval, kShortestRepeat, kLongestDelay) : 0;
    TimerId id;
    {
        std::lock_guard lock(mutex);
        id = nextTimerId++;
        timers.emplace(id, Timer{kind, current.load()->now() + delay, nextOrder++, interval, std::move(target),
                                 std::move(fire)});
    }
    wake.notify_all();
    return id;
}

RunLoop::TimerId RunLoop::scheduleTimer(double delay, double repeatInterval, Ref<Object> target,
                                        std::function<void()> fire) {
    return arm(TimerKind::kTimer, delay, repeatInterval, std::move(target), std::move(fire));
}

RunLoop::TimerId RunLoop::performAfterDelay(double delay, Ref<Object> target, std::function<void()> fn) {
    return arm(TimerKind::kDelayedCall, delay, 0, std::move(target), std::move(fn));
}

// False when the id is unknown or a one-shot has already begun to fire, as its entry is erased
// before its callback. A repeating timer may cancel itself from its own callback.
bool RunLoop::cancelTimer(TimerId id) {
    // Locals are destroyed in reverse order, so this must stay declared before the lock: a
    // destructor that calls back into the loop then finds the mutex free.
    std::optional<Timer> gone;  // released after the lock, as it may free its target
    std::lock_guard lock(mutex);
    auto it = timers.find(id);
    if (it == timers.end())
        return false;
    gone = std::move(it->second);
    timers.erase(it);
    return true;
}

bool RunLoop::isTimerPending(TimerId id) const {
    std::lock_guard lock(mutex);
    return timers.count(id) != 0;
}

// Given on the current clock. Inside a repeating timer's callback this is already the next date.
std::optional<double> RunLoop::timerFireDate(TimerId id) const {
    std::lock_guard lock(mutex);
    auto it = timers.find(id);
    if (it == timers.end())
        return std::nullopt;
    return it->second.deadline;
}

// Matches by pointer identity and leaves timers made by scheduleTimer alone, even those with the
// same target.
void RunLoop::cancelPerformRequests(Object* target) {
    std::vector<Timer> gone;  // released after the lock
    std::lock_guard lock(mutex);
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.kind == TimerKind::kDelayedCall && it->second.target.get() == target) {
            gone.push_back(std::move(it->second));
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

// The caller must hold the mutex. Equal deadlines go by order, so of two timers due at 5 with
// orders 7 and 9 the first is chosen; end() means none is waiting.
std::map<RunLoop::TimerId, RunLoop::Timer>::iterator RunLoop::nextTimer() {
    auto best = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        const Timer& t = it->second;
        if (t.firing)
            continue;
        if (best == timers.end() || t.deadline < best->second.deadline ||
            (t.deadline == best->second.deadline && t.order < best->second.order))
            best = it;
    }
    return best;
}

// If the bound is 10, a task posted by a running task gets order 10 or more and waits for the next
// cycle, so work that keeps re-posting itself cannot starve the timers.
bool RunLoop::runCycle() {
    std::uint64_t bound;
    double cycleTime;
    {
        std::lock_guard lock(mutex);
        bound = nextOrder;
        cycleTime = current.load()->now();
    }
    bool ranTasks = runTasks(bound);
    bool ranTimers = runTimers(bound, cycleTime);
    return ranTasks || ranTimers;
}

bool RunLoop::runTasks(std::uint64_t bound) {
    bool ran = false;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (tasks.empty() || tasks.front().order >= bound)
                break;
            task = std::move(tasks.front().fn);
            tasks.pop_front();
        }
        invokeContained("a posted task", task);
        ran = true;
    }
    return ran;
}

// Searches the whole map again after each callback, since a callback may have cancelled or added
// timers.
bool RunLoop::runTimers(std::uint64_t bound, double cycleTime) {
    bool ran = false;
    for (;;) {
        std::optional<Timer> oneShot;
        std::function<void()> repeatFire;
        Ref<Object> repeatTarget;  // keeps the target alive while it fires
        TimerId id;
        {
            std::lock_guard lock(mutex);
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it) {
                const Timer& t = it->second;
                if (t.firing || t.deadline > cycleTime || t.order >= bound)
                    continue;
                if (due == timers.end() || t.deadline < due->second.deadline ||
                    (t.deadline == due->second.deadline && t.order < due->second.order))
                    due = it;
            }
            if (due == timers.end())
                break;
            id = due->first;
            Timer& timer = due->second;
            if (timer.interval > 0) {
                // Re-armed from its own fire date before it runs; ticks already
                // missed are skipped rather than fired in a burst.
                double next = timer.deadline + timer.interval;
                // With a deadline of 10, an interval of 2 and the time 15, next starts at 12 and
                // gains 2 * (floor(3 / 2) + 1) = 4, giving 16: always later than now, and still in
                // step with the original dates.
                double now = current.load()->now();
                if (next <= now)
                    next += timer.interval * (std::floor((now - next) / timer.interval) + 1);
                timer.deadline = next;
                // A fresh order is at or above the bound, so the timer fires at most once in a
                // cycle.
                timer.order = nextOrder++;
                // Keeps a nested run inside the callback from firing the same timer again.
                timer.firing = true;
                // Copied, because the callback may cancel the timer and so erase the entry it came
                // from.
                repeatFire = timer.fire;
                repeatTarget = timer.target;
            } else {
                oneShot = std::move(timer);
                timers.erase(due);
            }
        }
        invokeContained(oneShot && oneShot->kind == TimerKind::kDelayedCall ? "a delayed call" : "a timer",
                        oneShot ? oneShot->fire : repeatFire);
        if (!oneShot) {
            std::lock_guard lock(mutex);
            // Looked up anew by id, as the callback may have erased the entry.
            auto it = timers.find(id);
            if (it != timers.end())
                it->second.firing = false;
        }
        ran = true;
    }
    return ran;
}

std::optional<double> RunLoop::lastOneShotDeadline() const {
    std::lock_guard lock(mutex);
    std::optional<double> last;
    for (const auto& [id, timer] : timers)
        if (!timer.firing && timer.interval <= 0 && (!last || timer.deadline > *last))
            last = timer.deadline;
    return last;
}

// Returns false when the run should end for lack of work, which happens only on the manual clock.
// The caller's flag is read under the mutex, where stop() sets it.
bool RunLoop::waitForWork(const bool& stopped) {
    std::unique_lock lock(mutex);
    if (stopped || !tasks.empty())
        return true;
    auto next = nextTimer();
    if (current.load() == &manualClock) {
        // Manual time stands still while threads live, so their posts are handled before any later
        // timer.
        if (liveThreads > 0) {
            wake.wait(lock, [&] { return stopped || !tasks.empty() || liveThreads == 0; });
            return true;
        }
        // Repeating timers alone do not keep a manual run going, or it would jump from tick to
        // tick forever. With a tick each second and a one-shot at 5, the ticks up to 5 run and
        // then the run ends.
        const bool oneShotLeft = std::any_of(timers.begin(), timers.end(), [](const auto& entry) {
            return !entry.second.firing && entry.second.interval <= 0;
        });
        if (next == timers.end() || !oneShotLeft)
            return false;
        if (next->second.deadline > manualClock.now())
            manualClock.set(next->second.deadline);
        return true;
    }
    // Any post, timer, stop or thread end wakes us; the caller looks again.
    if (next == timers.end())
        wake.wait(lock);
    else
        wake.wait_for(lock, std::chrono::duration<double>(next->second.deadline - systemClock.now()));
    return true;
}

// Runs one cycle and, if it did nothing, waits and runs a second. At time 10 with a maxWait of 5
// and a timer due at 12 it waits until 12; the manual clock is moved there instead of sleeping.
bool RunLoop::runOnce(double maxWait) {
    if (runCycle())
        return true;
    if (maxWait > 0) {
        std::unique_lock lock(mutex);
        double now = current.load()->now();
        double until = now + std::min(maxWait, kLongestDelay);
        auto next = nextTimer();
        if (next != timers.end())
            until = std::max(now, std::min(until, next->second.deadline));
        if (current.load() == &manualClock)
            manualClock.set(until);
        else if (tasks.empty())
            wake.wait_for(lock, std::chrono::duration<double>(until - now));
    }
    return runCycle();
}

void RunLoop::run() { runUntil(nullptr); }

// Runs may nest: each registers its own stop flag, and done is asked before each cycle, without
// the lock held.
void RunLoop::runUntil(std::function<bool()> done) {
    bool stopped = false;
    struct ActiveRun {
        RunLoop& loop;
        bool* flag;
        ActiveRun(RunLoop& l, bool* f) : loop(l), flag(f) {
            std::lock_guard lock(loop.mutex);
            loop.runs.push_back(flag);
        }
        // Unregisters on every way out, including an exception thrown by done, so that stop()
        // finds no pointer to a dead flag.
        ~ActiveRun() {
            std::lock_guard lock(loop.mutex);
            loop.runs.erase(std::find(loop.runs.begin(), loop.runs.end(), flag));
        }
    } active(*this, &stopped);

    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopped)
                return;
        }
        if (done && done())
            return;
        if (runCycle())
            continue;
        if (idleHandler) {
            // A copy: the handler may replace itself while it runs.
            IdleHandler handler = idleHandler;
            bool worked = false;
            // If the handler throws, worked stays false and the loop goes on to wait.
            invokeContained("the idle handler", [&] { worked = handler(); });
            if (worked)
                continue;
        }
        if (!waitForWork(stopped))
            return;
    }
}

std::size_t RunLoop::runDepth() const {
    std::lock_guard lock(mutex);
    return runs.size();
}

// Answers the previous handler, so that a caller can put it back.
RunLoop::IdleHandler RunLoop::setIdleHandler(IdleHandler handler) {
    std::swap(idleHandler, handler);
    return handler;
}

// Ends the innermost run, once its current cycle and idle handler return. Without an active run it
// does nothing and is not remembered for a later one.
void RunLoop::stop() {
    {
        std::lock_guard lock(mutex);
        if (!runs.empty())
            *runs.back() = true;
    }
    wake.notify_all();
}

void RunLoop::runUntilIdle() {
    while (runCycle()) {
    }
}

// Steps from deadline to deadline instead of jumping to the end, so callbacks see their own fire
// time. From 10, advance(5) with a timer due at 12 and repeating every 2 fires at 12 and 14, then
// leaves the clock at 15.
void RunLoop::advance(double seconds) {
    if (!usesManualClock()) {
        NSLog("RunLoop: advance() needs the manual clock; nothing done");
        return;
    }
    double end = manualClock.now() + (seconds > 0 ? std::min(seconds, kLongestDelay) : 0);
    for (;;) {
        runUntilIdle();
        double next;
        {
            std::lock_guard lock(mutex);
            auto it = nextTimer();
            if (it == timers.end() || it->second.deadline > end)
                break;
            next = it->second.deadline;
        }
        // A callback may have moved the clock itself; it is not set back.
        if (next > manualClock.now())
            manualClock.set(next);
    }
    if (end > manualClock.now())
        manualClock.set(end);
    runUntilIdle();
}

// Must be paired with threadEnded, as a manual-clock run waits while the count is above zero.
void RunLoop::threadStarted() {
    std::lock_guard lock(mutex);
    ++liveThreads;
}

int RunLoop::liveThreadCount() const {
    std::lock_guard lock(mutex);
    return liveThreads;
}

// Waits in real time even on the manual clock, and runs nothing itself.
void RunLoop::waitForPostOrThreadsEnd(double seconds) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, std::chrono::duration<double>(std::clamp(seconds, 0.0, kLongestDelay)),
                  [&] { return !tasks.empty() || liveThreads == 0; });
}

void RunLoop::threadEnded() {
    // Notified under the lock: a main thread that sees no live thread may
    // return from main and take this loop down, so an ended thread touches
    // nothing of it after the unlock.
    std::lock_guard lock(mutex);
    --liveThreads;
    wake.notify_all();
}

// Dropping a task posted by performAndWait releases its waiting thread. The clock, active runs and
// thread count stay as they are.
void RunLoop::resetForTesting() {
    std::deque<Task> droppedTasks;  // released after the lock
    std::map<TimerId, Timer> droppedTimers;
    std::lock_guard lock(mutex);
    droppedTasks.swap(tasks);
    droppedTimers.swap(timers);
}

std::size_t RunLoop::pendingTaskCount() const {
    std::lock_guard lock(mutex);
    return tasks.size();
}

std::size_t RunLoop::pendingTimerCount() const {
    std::lock_guard lock(mutex);
    return timers.size();
}

// Stops exceptions here, so one failing callback ends neither the cycle nor the run, and runTimers
// gets to clear its firing mark. An empty function is skipped.
void RunLoop::invokeContained(const char* where, const std::function<void()>& fn) noexcept {
    try {
        if (fn)
            fn();
    } catch (const std::exception& e) {
        NSLog("Exception in %s: %s", where, e.what());
    } catch (...) {
        NSLog("Exception in %s", where);
    }
}
