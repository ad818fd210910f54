#pragma once
// Calendar time: a date is seconds since the reference date, 2001-01-01
// 00:00:00 UTC, as the device counts it.
//
// The current date follows the main run loop's clock. On the system clock it
// is the host's calendar time; on the manual clock it is a fixed base plus
// the manual clock's reading, so tests that advance the clock see dates move
// with it and nothing depends on when a test runs.

#include <optional>
#include <string>

class NSDate {
public:
    // The base the manual clock's 0 stands for (2012-05-01 10:20:30 UTC unless set).
    static constexpr double kDefaultManualBase = 357560430;

    NSDate() = default;
    explicit NSDate(double secondsSinceReferenceDate) : seconds(secondsSinceReferenceDate) {}

    // Now.
    static NSDate date();
    static void setManualClockBase(double secondsSinceReferenceDate);
    // Now, as seconds since 1970.
    static double timeIntervalSince1970Now() { return date().timeIntervalSince1970(); }

    double timeIntervalSinceReferenceDate() const { return seconds; }
    // Positive when this date is later than the other.
    double timeIntervalSinceDate(const NSDate& other) const { return seconds - other.seconds; }
    double timeIntervalSinceNow() const { return seconds - date().seconds; }
    double timeIntervalSince1970() const { return seconds + kReferenceTo1970; }

    // "yyyy-MM-dd HH:mm:ss Z" in UTC ("2012-05-01 10:20:30 +0000"), which is
    // also the date's description. Such texts sort by time.
    std::string utcText() const;
    // A text of that form with any zone offset; nullopt for anything else.
    static std::optional<NSDate> fromUTCText(const std::string& text);

    bool operator==(const NSDate&) const = default;

    // Seconds between 1970 and 2001-01-01, the device's reference date.
    static constexpr double kIntervalFrom1970To2001 = 978307200.0;

private:
    static constexpr double kReferenceTo1970 = kIntervalFrom1970To2001;
    double seconds = 0;
};
