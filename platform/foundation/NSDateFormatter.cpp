/*
 * Writes a moment as text through ICU, asking for the current locale and building a new formatter
 * on each call. The date and time styles are translated separately, so either part can be left
 * out.
 */
#include "foundation/NSDateFormatter.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include "foundation/NSLocale.h"

namespace {

icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style) {
    switch (style) {
    case NSDateFormatterShortStyle:
        return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle:
        return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle:
        return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle:
        return icu::DateFormat::kFull;
    case NSDateFormatterNoStyle:
        break;
    }
    // NoStyle ends here, and kNone makes ICU leave that part out.
    return icu::DateFormat::kNone;
}

}  // namespace

std::string NSDateFormatter::localizedStringFromDate(double secondsSince1970, NSDateFormatterStyle dateStyle,
                                                     NSDateFormatterStyle timeStyle) {
    if (dateStyle == NSDateFormatterNoStyle && timeStyle == NSDateFormatterNoStyle)
        return {};
    icu::Locale locale(NSLocale::currentLocaleIdentifier().c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    if (!format)
        return {};
    icu::UnicodeString text;
    // UDate counts milliseconds from 1970, so 1.5 seconds are passed as 1500.
    format->format(static_cast<UDate>(secondsSince1970 * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}
