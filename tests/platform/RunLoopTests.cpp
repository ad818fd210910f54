#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MainLoopTest.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSThread.h"
#include "foundation/NSTimer.h"
#include "runtime/Ref.h"

namespace {

using Events = std::vector<std::string>;

// An object that notes its end, to see who keeps it alive.
class Probe : public Object {
public:
    explicit Probe(bool* gone) : gone(gone) {}
    void dealloc() override { *gone = true; }

private:
    bool* gone;
};

using RunLoopTest = MainLoopTest;

TEST_F(RunLoopTest, TaskPostedDuringTaskRunsInNextCycle) {
    Events events;
    loop().post([&] {
        events.push_back("a");
        loop().post([&] { events.push_back("c"); });
    });
    loop().post([&] { events.push_back("b"); });

    EXPECT_TRUE(loop().runOnce(0));
    EXPECT_EQ(events, (Events{"a", "b"}));
    EXPECT_EQ(loop().pendingTaskCount(), 1u);

    EXPECT_TRUE(loop().runOnce(0));
    EXPECT_EQ(events, (Events{"a", "b", "c"}));
    EXPECT_FALSE(loop().runOnce(0));
}

TEST_F(RunLoopTest, DueTimersRunInDeadlineOrderTiesInArmingOrder) {
    Events events;
    auto arm = [&](double delay, std::string name) {
        loop().performAfterDelay(delay, nullptr, [&events, name] { events.push_back(name); });
    };
    arm(2, "late");
    arm(1, "tie-1");
    arm(0.5, "first");
    arm(1, "tie-2");

    // All four due in one cycle: the cycle itself orders them.
    static_cast<ManualClock&>(loop().clock()).set(3);
    EXPECT_TRUE(loop().runOnce(0));
    EXPECT_EQ(events, (Events{"first", "tie-1", "tie-2", "late"}));
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, PostedTasksRunBeforeTimersOfTheSameCycle) {
    Events events;
    loop().performAfterDelay(0, nullptr, [&] { events.push_back("timer"); });
    loop().post([&] { events.push_back("task"); });
    loop().runUntilIdle();
    EXPECT_EQ(events, (Events{"task", "timer"}));
}

TEST_F(RunLoopTest, AdvanceStepsToEachTimerAndRunsWhatTheyArm) {
    std::vector<double> fired;
    std::function<void()> tick = [&] {
        fired.push_back(loop().now());
        loop().post([&] { fired.push_back(-loop().now()); });  // runs at the same time
        loop().performAfterDelay(1, nullptr, tick);
    };
    loop().performAfterDelay(1, nullptr, tick);

    loop().advance(3.5);
    EXPECT_EQ(fired, (std::vector<double>{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(loop().now(), 3.5);
    EXPECT_EQ(loop().pendingTimerCount(), 1u);

    loop().advance(0.5);  // exactly at the deadline
    EXPECT_EQ(fired.size(), 8u);
    EXPECT_EQ(fired[6], 4);
}

TEST_F(RunLoopTest, RunUntilIdleNeitherWaitsNorMovesTheClock) {
    bool task = false, timer = false;
    loop().post([&] { task = true; });
    loop().performAfterDelay(1, nullptr, [&] { timer = true; });
    loop().runUntilIdle();
    EXPECT_TRUE(task);
    EXPECT_FALSE(timer);
    EXPECT_EQ(loop().now(), 0);
}

TEST_F(RunLoopTest, NestedRunKeepsPostOrder) {
    Events events;
    bool answered = false;
    loop().post([&] {
        events.push_back("ask");
        loop().post([&] { events.push_back("posted while asking"); });
        loop().runUntil([&] { return answered; });
        events.push_back("answered");
    });
    loop().post([&] { events.push_back("b"); });
    loop().post([&] {
        events.push_back("tap");
        answered = true;
    });
    loop().post([&] { events.push_back("d"); });

    loop().runUntilIdle();
    EXPECT_EQ(events, (Events{"ask", "b", "tap", "d", "posted while asking", "answered"}));
}

TEST_F(RunLoopTest, StopEndsTheInnermostRunOnly) {
    Events events;
    loop().post([&] {
        events.push_back("inner start");
        loop().run();
        events.push_back("inner end");
        loop().post([&] {
            events.push_back("outer continues");
            loop().stop();
        });
    });
    loop().post([&] { loop().stop(); });
    loop().performAfterDelay(1, nullptr, [&] { events.push_back("timer"); });

    loop().run();
    EXPECT_EQ(events, (Events{"inner start", "inner end", "outer continues"}));
    EXPECT_EQ(loop().pendingTimerCount(), 1u);
    EXPECT_EQ(loop().now(), 0);
}

TEST_F(RunLoopTest, ManualClockRunMovesToTimersAndReturnsWhenNothingIsLeft) {
    std::vector<double> fired;
    loop().performAfterDelay(2, nullptr, [&] { fired.push_back(loop().now()); });
    loop().performAfterDelay(5, nullptr, [&] { fired.push_back(loop().now()); });
    loop().run();  // nothing could stop it, so it ends once idle for good
    EXPECT_EQ(fired, (std::vector<double>{2, 5}));
}

TEST_F(RunLoopTest, ANestedManualClockRunEndsWhenOnlyRepeatingTimersAreLeft) {
    // A question that waits for an answer nobody will give, with a blinking
    // cursor ticking: the run fires the one-shot timers on the way and then
    // returns instead of moving the clock from tick to tick for ever.
    int ticks = 0;
    std::vector<double> fired;
    RunLoop::TimerId blink = loop().scheduleTimer(0.5, 0.5, nullptr, [&] { ++ticks; });
    loop().performAfterDelay(2, nullptr, [&] { fired.push_back(loop().now()); });
    EXPECT_EQ(loop().lastOneShotDeadline(), std::optional<double>(2));
    bool answered = false;
    loop().post([&] { loop().runUntil([&] { return answered; }); });
    loop().runUntilIdle();
    EXPECT_FALSE(answered);
    EXPECT_EQ(fired, (std::vector<double>{2}));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(loop().now(), 2);
    EXPECT_FALSE(loop().lastOneShotDeadline());
    EXPECT_TRUE(loop().isTimerPending(blink));
    loop().cancelTimer(blink);
}

TEST_F(RunLoopTest, AnIdleRunAsksTheIdleHandlerBeforeItWaitsAndRunUntilIdleNeverDoes) {
    // The handler gives one answer per call, as a front end gives one key,
    // and notes the run depth it was asked at.
    Events events;
    std::vector<std::size_t> depths;
    int answers = 1;
    bool answered = false;
    RunLoop::IdleHandler before = loop().setIdleHandler([&] {
        depths.push_back(loop().runDepth());
        if (answers == 0)
            return false;
        --answers;
        events.push_back("answer");
        answered = true;
        return true;
    });
    EXPECT_FALSE(before);
    loop().post([&] {
        events.push_back("ask");
        EXPECT_EQ(loop().runDepth(), 0u);
        loop().runUntilIdle();  // never asks
        loop().advance(1);      // nor does this
        EXPECT_TRUE(depths.empty());
        loop().performAfterDelay(5, nullptr, [&] { events.push_back("late timer"); });
        loop().runUntil([&] { return answered; });
        events.push_back("answered");
    });
    loop().runUntilIdle();
    // Asked once the question's run found nothing to do, before the clock
    // moved to the timer.
    EXPECT_EQ(events, (Events{"ask", "answer", "answered"}));
    EXPECT_EQ(depths, (std::vector<std::size_t>{1}));
    EXPECT_EQ(loop().now(), 1);
    EXPECT_EQ(loop().runDepth(), 0u);

    // A handler with nothing to give lets the run wait (here: move the clock
    // to the timer and end).
    loop().run();
    EXPECT_EQ(events.back(), "late timer");
    EXPECT_EQ(depths.back(), 1u);
    EXPECT_TRUE(loop().setIdleHandler(nullptr));
}

TEST_F(RunLoopTest, RunOnceOnManualClockWaitsNoFurtherThanNextTimer) {
    bool fired = false;
    loop().performAfterDelay(2, nullptr, [&] { fired = true; });
    EXPECT_FALSE(loop().runOnce(1));
    EXPECT_EQ(loop().now(), 1);
    EXPECT_TRUE(loop().runOnce(10));
    EXPECT_TRUE(fired);
    EXPECT_EQ(loop().now(), 2);
}

TEST_F(RunLoopTest, SwitchingClocksKeepsTimeLeftToTimers) {
    auto id = loop().performAfterDelay(5, nullptr, [] {});
    loop().advance(1);
    loop().useManualClock(100);
    EXPECT_EQ(loop().timerFireDate(id), 104);
}

TEST_F(RunLoopTest, AdvanceOnSystemClockIsRefused) {
    loop().useSystemClock();
    NSLogCapture log;
    bool fired = false;
    loop().performAfterDelay(1000, nullptr, [&] { fired = true; });
    loop().advance(2000);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(log.contains("manual clock"));
}

TEST_F(RunLoopTest, DelayedCallKeepsTargetAliveUntilItFires) {
    bool gone = false, fired = false;
    {
        Ref<Probe> target = make<Probe>(&gone);
        loop().performAfterDelay(1, target, [&] { fired = true; });
    }
    EXPECT_FALSE(gone);
    loop().advance(1);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(gone);
}

TEST_F(RunLoopTest, CancelPerformRequestsCancelsOnlyThatTargetsDelayedCalls) {
    bool goneA = false, goneB = false;
    Events events;
    Ref<Probe> a = make<Probe>(&goneA);
    Ref<Probe> b = make<Probe>(&goneB);
    loop().performAfterDelay(1, a, [&] { events.push_back("a1"); });
    loop().performAfterDelay(2, a, [&] { events.push_back("a2"); });
    loop().performAfterDelay(1, b, [&] { events.push_back("b"); });
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        1, a, [&](NSTimer&) { events.push_back("a timer"); }, false);

    loop().cancelPerformRequests(a.get());
    EXPECT_EQ(a->retainCount(), 2);  // only the timer still holds it

    a = nullptr;
    EXPECT_FALSE(goneA);
    loop().advance(3);
    EXPECT_EQ(events, (Events{"b", "a timer"}));
    EXPECT_TRUE(goneA);   // the fired timer let go of it
    EXPECT_FALSE(goneB);  // still ours
}

TEST_F(RunLoopTest, CancelledDelayedCallLetsGoOfTarget) {
    bool gone = false, fired = false;
    RunLoop::TimerId id;
    {
        Ref<Probe> target = make<Probe>(&gone);
        id = loop().performAfterDelay(1, target, [&] { fired = true; });
    }
    EXPECT_TRUE(loop().isTimerPending(id));
    EXPECT_TRUE(loop().cancelTimer(id));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(loop().cancelTimer(id));
    loop().advance(2);
    EXPECT_FALSE(fired);
}

// A target whose dealloc cancels what it armed, as objects do: the release
// happens inside the loop's own bookkeeping and must not deadlock it.
TEST_F(RunLoopTest, TargetReleasedByCancelMayCancelInItsDealloc) {
    class Canceller : public Object {
    public:
        void dealloc() override { RunLoop::main().cancelPerformRequests(this); }
    };
    Ref<Canceller> target = make<Canceller>();
    auto id = loop().performAfterDelay(1, target, [] {});
    target = nullptr;
    EXPECT_TRUE(loop().cancelTimer(id));
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, PerformAndWaitOnMainThreadRunsAtOnce) {
    bool ran = false;
    loop().performAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(loop().pendingTaskCount(), 0u);
}

TEST_F(RunLoopTest, PerformAndWaitBlocksWorkerUntilMainThreadRanTask) {
    int handedOver = 0;          // written on the main thread only
    std::atomic<int> seenByWorker{-1};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> workerDone{false};

    NSThread::detachNewThread([&] {
        EXPECT_FALSE(NSThread::isMainThread());
        for (int i = 1; i <= 3; ++i) {
            loop().performAndWait([&, i] {
                ranOnMain = RunLoop::isMainThread();
                handedOver = i;
            });
            // Only after the main thread has run the task do we get here.
            seenByWorker = handedOver;
            if (seenByWorker != i)
                return;
        }
        workerDone = true;
    });

    loop().runUntil([&] { return workerDone.load(); });
    EXPECT_TRUE(workerDone);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seenByWorker, 3);
}

TEST_F(RunLoopTest, DroppedPerformAndWaitReleasesTheWorker) {
    std::atomic<bool> ran{false}, returned{false};
    std::thread worker([&] {
        loop().performAndWait([&] { ran = true; });
        returned = true;
    });
    while (loop().pendingTaskCount() == 0)
        std::this_thread::yield();
    loop().resetForTesting();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, ManualClockRunWaitsForLiveThreadsBeforeGivingUp) {
    std::atomic<int> posted{0};
    NSThread::detachNewThread([&] {
        for (int i = 0; i < 50; ++i)
            loop().post([&] { ++posted; });
    });
    // Nothing is armed, yet the run must wait for the thread's posts.
    loop().run();
    EXPECT_EQ(posted, 50);
}

TEST_F(RunLoopTest, NSThreadReportsCancellationAndItsCurrentThread) {
    std::atomic<bool> sawItself{false}, sawCancel{false};
    Ref<NSThread> thread = make<NSThread>([&] {
        sawItself = NSThread::currentThread() != nullptr && NSThread::currentThread()->isExecuting();
        sawCancel = NSThread::currentThread()->isCancelled();
    });
    thread->cancel();
    thread->start();
    NSLogCapture log;
    thread->start();  // refused
    EXPECT_TRUE(log.contains("already started"));
    loop().run();  // returns once the thread has ended
    EXPECT_TRUE(thread->isFinished());
    EXPECT_TRUE(sawItself);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(NSThread::currentThread(), nullptr);
}

// A thread its starter let go of is gone, its dealloc run, before it counts
// as ended: a program that exits once every thread has ended runs none of a
// thread's code (a plug-in's) while it unloads.
TEST_F(RunLoopTest, AThreadLetGoOfIsGoneBeforeItCountsAsEnded) {
    class CountingThread : public NSThread {
    public:
        using NSThread::NSThread;
        std::atomic<int>* threadsAtDealloc = nullptr;
        void dealloc() override { threadsAtDealloc->store(RunLoop::main().liveThreadCount()); }
    };
    std::atomic<int> threadsAtDealloc{-1};
    std::atomic<bool> letGo{false};
    // The body ends only once the starter has let go: the thread's own
    // reference is the last.
    Ref<CountingThread> thread = make<CountingThread>([&letGo] {
        while (!letGo.load())
            std::this_thread::yield();
    });
    thread->threadsAtDealloc = &threadsAtDealloc;
    thread->start();
    thread = nullptr;
    letGo.store(true);
    loop().run();  // returns once the thread has ended
    EXPECT_EQ(loop().liveThreadCount(), 0);
    EXPECT_EQ(threadsAtDealloc.load(), 1);
}

// No exception leaves any boundary: the thrower is logged and what follows
// still runs.
TEST_F(RunLoopTest, ExceptionsAreContainedAtEveryBoundary) {
    struct Case {
        const char* name;
        const char* logged;
        std::function<void(std::function<void()> thrower)> arm;
    };
    class Observer : public Object {};
    Ref<Observer> observer = make<Observer>();
    const Case cases[] = {
        {"posted task", "a posted task", [](auto thrower) { RunLoop::main().post(thrower); }},
        {"delayed call", "a delayed call",
         [](auto thrower) { RunLoop::main().performAfterDelay(1, nullptr, thrower); }},
        {"timer", "a timer",
         [](auto thrower) {
             NSTimer::scheduledTimerWithTimeInterval(1, nullptr, [thrower](NSTimer&) { thrower(); }, false);
         }},
        {"repeating timer", "a timer",
         [](auto thrower) {
             NSTimer::scheduledTimerWithTimeInterval(1, nullptr, [thrower](NSTimer&) { thrower(); }, true);
         }},
        {"notification", "a notification observer",
         [&](auto thrower) {
             NSNotificationCenter::defaultCenter().addObserver(observer.get(), "Boom",
                                                               [thrower](const NSNotification&) { thrower(); });
             RunLoop::main().post([] { NSNotificationCenter::defaultCenter().postNotificationName("Boom"); });
         }},
        {"thread", "a thread", [](auto thrower) { NSThread::detachNewThread(thrower); }},
        {"main-thread call", "a main-thread call", [](auto thrower) { RunLoop::main().performAndWait(thrower); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop().resetForTesting();
        NSLogCapture log;
        bool after = false;
        c.arm([] { throw std::runtime_error("boom"); });
        loop().performAfterDelay(1, nullptr, [&] { after = true; });
        loop().advance(1);
        // A thread logs on its own time; the run waits for it while it lives.
        loop().runUntil([&] { return log.contains("boom"); });
        EXPECT_TRUE(after);
        EXPECT_TRUE(log.contains(std::string("Exception in ") + c.logged)) << testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains("boom"));
    }
    NSNotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(RunLoopTest, NonStandardExceptionIsContainedToo) {
    NSLogCapture log;
    bool after = false;
    loop().post([] { throw 42; });
    loop().post([&] { after = true; });
    loop().runUntilIdle();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.contains("Exception in a posted task"));
}

}  // namespace
