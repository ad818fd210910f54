#pragma once
// Calendar dates as seconds since 1970-01-01 00:00 UTC.
//
// The current date comes from the main run loop's clock when that is the
// manual clock (tests read it as seconds since 1970), and from the system's
// wall clock otherwise, so that tests drive dates as they drive timers.

class NSDate {
public:
    // Seconds between 1970 and 2001-01-01, the device's reference date.
    static constexpr double kIntervalFrom1970To2001 = 978307200.0;

    // Now, as seconds since 1970.
    static double timeIntervalSince1970Now();
};
