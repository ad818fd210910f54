/*
 * Orders posts by date and puts their age into words.
 */
#include "SPost.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NSDate+Extended.h"
#include "foundation/NSDate.h"

std::string SPost::description() const {
    return "Post [" + std::to_string(socialServiceId()) + "] (" + (user_ ? user_->description() : "(null)") +
           "): " + aStr(text_);
}

NSComparisonResult SPost::compareWithPostDate(const SPost& other) const {
    // Minus infinity lies before any real date, so undated posts sort last and tie with each
    // other.
    constexpr double kUndated = -std::numeric_limits<double>::infinity();
    const double mine = creationDate_.value_or(kUndated);
    const double theirs = other.creationDate_.value_or(kUndated);
    // The later date comes first: 200 compared with 100 gives ascending.
    if (theirs < mine)
        return NSOrderedAscending;
    if (theirs > mine)
        return NSOrderedDescending;
    return NSOrderedSame;
}

std::optional<std::string> SPost::formattedTimeAgo() const {
    if (!creationDate_)
        return std::nullopt;
    const double s = secondsAfterDate(NSDate::timeIntervalSince1970Now(), *creationDate_);
    auto text = [](double count, const char* unit) {
        // Cuts rather than rounds, so 119 seconds is "1m".
        return std::to_string(static_cast<long long>(std::trunc(count))) + unit;
    };
    if (s < 60)
        return text(s, "s");
    if (s / 60 < 60)
        return text(s / 60, "m");
    if (s / 3600 < 24)
        return text(s / 3600, "h");
    if (s / 86400 < 7)
        return text(s / 86400, "d");
    // Years are tested before weeks: 365 days is 31536000 seconds, still short of a year here, and
    // gives "52w"; 366 days gives "1y".
    if (s / 31556926 >= 1)
        return text(s / 31556926, "y");
    return text(s / 604800, "w");
}

void sortPostsByDate(SPost::PostList& posts) {
    std::stable_sort(posts.begin(), posts.end(), [](const Ref<SPost>& a, const Ref<SPost>& b) {
        return a->compareWithPostDate(*b) == NSOrderedAscending;
    });
}
