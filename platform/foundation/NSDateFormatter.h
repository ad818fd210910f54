#pragma once
// Dates as text in the device's locale ("AppleLocale") and the process's
// time zone, as ICU writes them for the locale's styles.

#include <string>

enum NSDateFormatterStyle {
    NSDateFormatterNoStyle = 0,
    NSDateFormatterShortStyle = 1,
    NSDateFormatterMediumStyle = 2,
    NSDateFormatterLongStyle = 3,
    NSDateFormatterFullStyle = 4,
};

class NSDateFormatter {
public:
    // The date (seconds since 1970-01-01 00:00 UTC) in the two styles; the
    // empty text when both are NoStyle or ICU cannot format it.
    static std::string localizedStringFromDate(double secondsSince1970, NSDateFormatterStyle dateStyle,
                                               NSDateFormatterStyle timeStyle);
};
