#pragma once
// Sources of time, in seconds as double.
//
// Everything that waits reads the main run loop's clock: the system clock in
// programs, a manual clock in tests, which only the run loop moves.

#include <atomic>

class Clock {
public:
    virtual ~Clock();
    virtual double now() const = 0;
};

// Steady time: seconds since an arbitrary fixed point, never going back.
class SystemClock : public Clock {
public:
    double now() const override;
};

// Time that stands still until it is set. Safe to read from any thread.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : current(start) {}
    double now() const override { return current.load(std::memory_order_acquire); }
    void set(double seconds) { current.store(seconds, std::memory_order_release); }
    void advance(double seconds) { set(now() + seconds); }

private:
    std::atomic<double> current;
};
