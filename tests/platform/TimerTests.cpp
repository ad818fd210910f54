/*
 * Checks NSTimer on a main loop whose clock the tests move by hand, so fire times can be compared
 * exactly. A test arms timers with scheduledTimerWithTimeInterval, then either lets advance run
 * them as time passes or sets the clock and calls runOnce to act out a late loop. Handlers write
 * into locals of the test through references, so a timer that would still be pending at the end of
 * a test is invalidated there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MainLoopTest.h"
#include "foundation/NSTimer.h"
#include "runtime/Ref.h"

namespace {

// Raises the caller's flag when dealloc runs, which lets a test see the moment the last reference
// goes. The flag must outlive the object.
class Target : public Object {
public:
    explicit Target(bool* gone) : gone(gone) {}
    void dealloc() override { *gone = true; }

private:
    bool* gone;
};

using TimerTest = MainLoopTest;

TEST_F(TimerTest, OneShotFiresOnceExactlyAtItsDeadline) {
    std::vector<double> fired;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        1.5, nullptr, [&](NSTimer&) { fired.push_back(loop().now()); }, false);
    // The loop starts at time 0, so the first fire date equals the interval.
    EXPECT_EQ(timer->fireDate(), 1.5);

    loop().advance(1);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(timer->isValid());
    loop().advance(0.5);
    // The times can be compared with == because 1, 0.5 and 1.5 are exact in binary.
    EXPECT_EQ(fired, std::vector<double>{1.5});
    EXPECT_FALSE(timer->isValid());
    loop().advance(10);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(TimerTest, RepeatingFiresEveryIntervalUntilInvalidatedFromItsHandler) {
    std::vector<double> fired;
    // The returned reference is dropped on purpose: the loop keeps the timer, and the handler
    // reaches it through its argument.
    NSTimer::scheduledTimerWithTimeInterval(
        0.25, nullptr,
        [&](NSTimer& t) {
            fired.push_back(loop().now());
            if (fired.size() == 3)
                t.invalidate();
        },
        true);
    // Two seconds hold eight ticks of 0.25; only three are logged, so invalidating from inside the
    // handler also prevents the rescheduling after it.
    loop().advance(2);
    EXPECT_EQ(fired, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(TimerTest, RepeatingReschedulesFromItsFireDateSkippingMissedTicks) {
    std::vector<double> fired;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        0.25, nullptr, [&](NSTimer&) { fired.push_back(loop().now()); }, true);
    // Setting the clock directly jumps over deadlines without running them, which advance would
    // not do.
    auto& clock = static_cast<ManualClock&>(loop().clock());

    struct Step {
        double clockAt;
        double nextFireDate;
    };
    const Step steps[] = {
        {0.3, 0.5},   // late by 0.05: the schedule stays on the quarter seconds
        {0.5, 0.75},  // on time
        {1.6, 1.75},  // four ticks missed: fires once, not in a burst
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clockAt);
        size_t before = fired.size();
        clock.set(s.clockAt);
        EXPECT_TRUE(loop().runOnce(0));
        EXPECT_EQ(fired.size(), before + 1);
        // The next date is the first multiple of 0.25 after the clock: at 1.6 the ticks 0.75, 1.0,
        // 1.25 and 1.5 have passed, so it is 1.75.
        EXPECT_EQ(timer->fireDate(), s.nextFireDate);
        // A second pass at the same time finds nothing due; missed ticks queued one by one would
        // show up here.
        EXPECT_FALSE(loop().runOnce(0));
    }
    timer->invalidate();
}

TEST_F(TimerTest, InvalidateStopsTimerAndLetsGoOfTarget) {
    bool gone = false, fired = false;
    Ref<NSTimer> timer;
    {
        Ref<Target> target = make<Target>(&gone);
        timer = NSTimer::scheduledTimerWithTimeInterval(1, target, [&](NSTimer&) { fired = true; }, true);
        EXPECT_EQ(timer->target(), target.get());
    }
    // The test's own reference to the target went with the block, so the timer is what keeps it
    // alive.
    EXPECT_FALSE(gone);
    timer->invalidate();
    // The target goes at once, although the timer itself is still held here.
    EXPECT_TRUE(gone);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(timer->target(), nullptr);
    timer->invalidate();  // harmless twice
    loop().advance(5);
    EXPECT_FALSE(fired);
}

TEST_F(TimerTest, LoopKeepsUnownedTimerAndItsTargetUntilItFires) {
    bool targetGone = false;
    WeakRef<NSTimer> weakTimer;
    {
        Ref<Target> target = make<Target>(&targetGone);
        weakTimer = NSTimer::scheduledTimerWithTimeInterval(1, target, [](NSTimer&) {}, false);
    }
    EXPECT_TRUE(weakTimer);
    EXPECT_FALSE(targetGone);
    loop().advance(1);
    // Firing a one-shot makes the loop drop it, and the target goes along with the timer.
    EXPECT_FALSE(weakTimer);
    EXPECT_TRUE(targetGone);
}

// The owner keeps a plain pointer, as the dialer does, and stops the pending
// timer before arming the next: the loop holds the last reference.
TEST_F(TimerTest, OwnerWithPlainPointerRestartsTimer) {
    int fired = 0;
    NSTimer* pending = nullptr;
    auto restart = [&] {
        if (pending)
            pending->invalidate();
        pending = NSTimer::scheduledTimerWithTimeInterval(
                      0.5, nullptr,
                      [&](NSTimer&) {
                          ++fired;
                          // Must be cleared here: the loop lets go of the timer after it fires,
                          // and a later restart would call invalidate through a dangling pointer.
                          pending = nullptr;
                      },
                      false)
                      .get();
    };
    restart();
    loop().advance(0.25);
    restart();  // replaces the first before it fires
    loop().advance(0.25);
    // The time is 0.5, the deadline of the first timer. The second was armed at 0.25 and is due at
    // 0.75.
    EXPECT_EQ(fired, 0);
    loop().advance(0.25);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(pending, nullptr);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(TimerTest, FireByHandKeepsRepeatScheduleAndEndsOneShot) {
    int repeats = 0, once = 0;
    Ref<NSTimer> repeating =
        NSTimer::scheduledTimerWithTimeInterval(1, nullptr, [&](NSTimer&) { ++repeats; }, true);
    Ref<NSTimer> oneShot = NSTimer::scheduledTimerWithTimeInterval(1, nullptr, [&](NSTimer&) { ++once; }, false);

    repeating->fire();
    oneShot->fire();
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(repeating->isValid());
    // Firing by hand at time 0 leaves the scheduled date at 1, so the regular tick still comes.
    EXPECT_EQ(repeating->fireDate(), 1);
    EXPECT_FALSE(oneShot->isValid());

    oneShot->fire();  // nothing once invalid
    loop().advance(1);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(once, 1);
    repeating->invalidate();
}

TEST_F(TimerTest, TimersArmedByTimersFireInDeadlineOrder) {
    std::vector<std::pair<char, double>> fired;
    NSTimer::scheduledTimerWithTimeInterval(
        1, nullptr,
        [&](NSTimer&) {
            fired.emplace_back('a', loop().now());
            NSTimer::scheduledTimerWithTimeInterval(
                0.5, nullptr, [&](NSTimer&) { fired.emplace_back('c', loop().now()); }, false);
            NSTimer::scheduledTimerWithTimeInterval(
                0, nullptr, [&](NSTimer&) { fired.emplace_back('b', loop().now()); }, false);
        },
        false);
    NSTimer::scheduledTimerWithTimeInterval(
        2, nullptr, [&](NSTimer&) { fired.emplace_back('d', loop().now()); }, false);

    // The handler at 1 arms 'c' before 'b', yet 'b' is due first, so the order comes from the
    // deadlines and not from the order of arming.
    loop().advance(2);
    // An interval of 0 means the shortest one, 0.1 ms.
    EXPECT_EQ(fired, (std::vector<std::pair<char, double>>{{'a', 1}, {'b', 1 + 0.0001}, {'c', 1.5}, {'d', 2}}));
}

TEST_F(TimerTest, NonsenseIntervalsDoNotSpin) {
    struct Case {
        const char* name;
        double interval;
    };
    // NaN is false in every < or > comparison, so a plain "less than the minimum" check would let
    // it through.
    const Case cases[] = {{"zero", 0}, {"negative", -3}, {"nan", std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop().resetForTesting();
        int fired = 0;
        Ref<NSTimer> timer =
            NSTimer::scheduledTimerWithTimeInterval(c.interval, nullptr, [&](NSTimer&) { ++fired; }, true);
        EXPECT_EQ(timer->timeInterval(), 0.0001);  // the shortest period
        loop().advance(0.001);
        // Ten periods of 0.0001 fit into 0.001, but neither number is exact in binary, so the
        // tenth tick may fall just past the end.
        EXPECT_GE(fired, 9);
        EXPECT_LE(fired, 10);
        timer->invalidate();
    }
}

}  // namespace
