#pragma once
// The main run loop: posted tasks, timers and delayed calls, one per process.
//
// The main thread is the one that first reaches RunLoop::main(); the library
// does so while it loads, so that is the process's first thread unless
// bindToCurrentThread() says otherwise. Views, timers and delegates live on
// the main thread; other threads only post to it.
//
// A cycle runs, in order, the tasks that were posted before it began, then
// the timers that were due when it began, earliest deadline first and ties
// in arming order. What a task or timer posts or arms goes to a later cycle.
// A nested run (a blocking question) takes tasks from the same queue, so
// post order holds across nesting.
//
// Waiting when idle: on the system clock the loop sleeps until the next
// deadline or a post. On the manual clock nothing passes by itself: a run
// first waits for posts while a worker thread started through NSThread is
// alive, otherwise moves the clock to the next timer, and when there is
// neither, or nothing but repeating timers, it returns: those could move
// the clock for ever without ending it.
//
// A run that finds nothing to do asks the idle handler before it waits: a
// front end gives its next key or script step there, so that a key typed
// after a blocking question can answer it inside the question's nested run.
// runUntilIdle and advance never ask it.
//
// No exception leaves a task, timer or delayed call: it is logged and the
// loop goes on.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "runtime/Ref.h"

class RunLoop {
public:
    // Names an armed timer or delayed call; 0 names none.
    using TimerId = std::uint64_t;

    static RunLoop& main();
    static bool isMainThread();
    void bindToCurrentThread();

    // Switching clocks keeps the time left to each pending timer.
    void useManualClock(double start = 0);
    void useSystemClock();
    bool usesManualClock() const;
    double now() const;
    Clock& clock();

    // From any thread.
    void post(std::function<void()> task);

    // Runs the task on the main thread and returns once it has run. On the
    // main thread it runs at once. From another thread the caller blocks until
    // the main thread runs the loop (run, runUntil, runUntilIdle, advance);
    // a task dropped by resetForTesting releases its caller without running.
    void performAndWait(std::function<void()> task);

    // Arms a timer `delay` seconds from now; with `repeatInterval` > 0 it
    // re-arms itself from its own fire date, skipping ticks the loop missed.
    // The loop keeps `target` alive until the timer is cancelled or, when
    // one-shot, has fired.
    TimerId scheduleTimer(double delay, double repeatInterval, Ref<Object> target, std::function<void()> fire);
    // Whether it was still pending.
    bool cancelTimer(TimerId id);
    bool isTimerPending(TimerId id) const;
    std::optional<double> timerFireDate(TimerId id) const;
    // The latest fire date among the one-shot timers and delayed calls now
    // pending; nullopt when there are none.
    std::optional<double> lastOneShotDeadline() const;

    // A one-shot call of `fn` after `delay` seconds, keeping `target` alive
    // until then. cancelPerformRequests cancels every pending delayed call
    // armed for the target; timers are not affected.
    TimerId performAfterDelay(double delay, Ref<Object> target, std::function<void()> fn);
    void cancelPerformRequests(Object* target);

    // One cycle; when it finds nothing to do, waits up to maxWait seconds
    // (on the manual clock: moves the clock that far, or to the next timer if
    // sooner) and runs one more. Whether anything ran.
    bool runOnce(double maxWait);
    // Runs until stop().
    void run();
    // Runs until `done` answers true (asked before each cycle) or stop().
    void runUntil(std::function<bool()> done);
    // Ends the innermost run or runUntil after its current cycle.
    void stop();
    // How many run and runUntil calls are active: each blocking question
    // asked inside a run adds one.
    std::size_t runDepth() const;

    // Main thread only. The handler answers whether it did anything (then the
    // run looks for work again instead of waiting). Installing one answers
    // the one it replaces; an empty handler removes it.
    using IdleHandler = std::function<bool()>;
    IdleHandler setIdleHandler(IdleHandler handler);
    // Runs ready tasks and due timers until none are left; never waits and
    // never moves the clock.
    void runUntilIdle();
    // Manual clock only: moves time forward to each due timer in turn, running
    // everything on the way, and ends idle at now + seconds.
    void advance(double seconds);

    // NSThread reports its threads so that a manual-clock run waits for them.
    void threadStarted();
    void threadEnded();
    // Threads started through NSThread that have not ended yet.
    int liveThreadCount() const;
    // Waits, by the host's clock and whichever clock the loop runs on, at
    // most `seconds` until a task is posted or no such thread is left; runs
    // nothing. For a caller that waits for workers: a worker that hands a
    // step to the main thread is served at once, not at the next poll.
    void waitForPostOrThreadsEnd(double seconds);

    // Drops every pending task, timer and delayed call.
    void resetForTesting();
    std::size_t pendingTaskCount() const;
    std::size_t pendingTimerCount() const;

    // Calls fn; an exception is logged with `where` and goes no further.
    static void invokeContained(const char* where, const std::function<void()>& fn) noexcept;

private:
    enum class TimerKind { kTimer, kDelayedCall };
    struct Task {
        std::uint64_t order;
        std::function<void()> fn;
    };
    struct Timer {
        TimerKind kind;
        double deadline;
        std::uint64_t order;
        double interval;  // 0 for one-shot
        Ref<Object> target;
        std::function<void()> fire;
        bool firing = false;
    };

    RunLoop();
    TimerId arm(TimerKind kind, double delay, double interval, Ref<Object> target, std::function<void()> fire);
    void switchClock(Clock* next, double manualStart);
    // Runs one cycle; whether anything ran.
    bool runCycle();
    bool runTasks(std::uint64_t bound);
    bool runTimers(std::uint64_t bound, double cycleTime);
    // Idle wait of a run; false when nothing could ever wake it.
    bool waitForWork(const bool& stopped);
    // Earliest pending timer not currently firing. Caller holds the mutex.
    std::map<TimerId, Timer>::iterator nextTimer();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::atomic<std::thread::id> mainThread;
    SystemClock systemClock;
    ManualClock manualClock;
    std::atomic<Clock*> current{&systemClock};
    std::deque<Task> tasks;
    std::map<TimerId, Timer> timers;
    std::uint64_t nextOrder = 1;
    TimerId nextTimerId = 1;
    int liveThreads = 0;
    // Stop flags of the active runs, innermost last.
    std::vector<bool*> runs;
    // Touched on the main thread only.
    IdleHandler idleHandler;
};
