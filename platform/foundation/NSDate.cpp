/*
 * Produces the current time as a count of seconds from the 2001 reference date and converts such
 * counts to and from fixed-width UTC text. Text is written through gmtime_r and read through
 * hand-written calendar arithmetic, so the process's time zone plays no part. The manual clock's
 * base is shared by the whole process and counts only while the main run loop uses its manual
 * clock.
 */
#include "foundation/NSDate.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/RunLoop.h"

namespace {

std::atomic<double> manualBase{NSDate::kDefaultManualBase};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February are counted as the last months of the year before, which puts a leap
    // day at the year's very end.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2001-01-01 the year becomes 2000, so era is 5, yoe 0 and doy 306: 730485 + 306 - 719468
    // gives 11323 days, or 978307200 seconds.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool isDigits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

int number(const std::string& text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

NSDate NSDate::date() {
    RunLoop& loop = RunLoop::main();
    if (loop.usesManualClock())
        return NSDate(manualBase.load() + loop.now());
    const auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return NSDate(since1970.count() - kReferenceTo1970);
}

void NSDate::setManualClockBase(double secondsSinceReferenceDate) { manualBase.store(secondsSinceReferenceDate); }

std::string NSDate::utcText() const {
    // Rounding down keeps moments before 1970 in their own second: -0.5 becomes -1, which is
    // 23:59:59, where a plain cast would give 0.
    const std::time_t whole = static_cast<std::time_t>(std::floor(timeIntervalSince1970()));
    std::tm utc{};
    if (!gmtime_r(&whole, &utc))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::optional<NSDate> NSDate::fromUTCText(const std::string& text) {
    // yyyy-MM-dd HH:mm:ss +zzzz
    if (text.size() != 25 || !isDigits(text, 0, 4) || text[4] != '-' || !isDigits(text, 5, 2) || text[7] != '-' ||
        !isDigits(text, 8, 2) || text[10] != ' ' || !isDigits(text, 11, 2) || text[13] != ':' ||
        !isDigits(text, 14, 2) || text[16] != ':' || !isDigits(text, 17, 2) || text[19] != ' ' ||
        (text[20] != '+' && text[20] != '-') || !isDigits(text, 21, 4))
        return std::nullopt;
    const int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
    const int hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    const int zoneHours = number(text, 21, 2), zoneMinutes = number(text, 23, 2);
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. Second 60 is let through for leap seconds
    // and runs on into the next minute, so 23:59:60 equals 00:00:00 of the next day.
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || hour > 23 || minute > 59 ||
        second > 60 || zoneHours > 23 || zoneMinutes > 59)
        return std::nullopt;
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leapYear)
        return std::nullopt;
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int offset = (text[20] == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
    // 12:00:00 +0200 is 10:00:00 UTC, so the offset of 7200 is taken away.
    const double since1970 = static_cast<double>(days) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return NSDate(since1970 - kReferenceTo1970);
}
