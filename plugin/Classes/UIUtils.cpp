/*
 * Measures and words small things for the interface, and hands sounds and mail links to the
 * system. The helpers share no state and do not call one another, so their order does not matter.
 * Input they cannot use, such as a null touch, an empty sound name or a font without a line
 * height, ends in false, no sound or a zero height instead of an error.
 */
#include "UIUtils.h"

#include <cmath>
#include <cstdio>

#include "AppSettings.h"
#include "audiotoolbox/SystemSoundFiles.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLog.h"
#include "foundation/URLEncoding.h"
#include "uikit/UIApplication.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITouch.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

bool UIUtils::wasFlicked(const UITouch* touch, const UIView* view) const {
    if (!touch)
        return false;
    const CGPoint now = touch->locationInView(view), before = touch->previousLocationInView(view);
    const double distance = std::sqrt((now.x - before.x) * (now.x - before.x) + (now.y - before.y) * (now.y - before.y));
    // Strictly greater: a step of 12 by 16 points is exactly 20 long and is no flick. Only the
    // last step counts, so a long drag made of short steps is no flick either.
    return distance > 20;
}

std::string UIUtils::ToRelativeDate(const NSDate& date) {
    double seconds = NSDate::date().timeIntervalSinceDate(date);
    const char* suffix = "ago";
    if (seconds < 0) {
        seconds = -seconds;
        suffix = "from now";
    }
    // The units keep their fractions and the first bound that fits wins; the wording rounds at the
    // end. So 100 minutes are 1.67 hours and read "2 hours", and 364 days read "12 months".
    const double minutes = seconds / 60, hours = minutes / 60, days = hours / 24, years = days / 365;
    std::string wording;
    if (seconds < 45)
        wording = "less than a minute";
    else if (seconds < 90)
        wording = "about a minute";
    else if (minutes < 45)
        wording = format("%.0f minutes", minutes);
    else if (minutes < 90)
        wording = "about an hour";
    else if (hours < 24)
        wording = format("%.0f hours", hours);
    else if (hours < 48)
        wording = "a day";
    else if (days < 30)
        wording = format("%.0f days", days);
    else if (days < 60)
        wording = "about a month";
    else if (days < 365)
        wording = format("%.0f months", days / 30);
    else if (years < 2)
        wording = "about a year";
    else
        wording = format("%.0f years", years);
    return wording + " " + suffix;
}

void UIUtils::playShortSound(const std::string& name, const std::string& type) {
    if (!AppSettings::getInstance()->keyboardSound() || name.empty())
        return;
    NSBundle* bundle = NSBundle::mainBundle();
    const std::string path = bundle ? bundle->pathForResource(name, type) : std::string();
    SystemSoundID sound = 0;
    if (path.empty() || AudioServicesCreateSystemSoundID(path, &sound) != kAudioServicesNoError)
        return;
    AudioServicesPlaySystemSound(sound);
}

void UIUtils::sendEmailTo(const std::string& address, const std::string& subject, const std::string& body) {
    // Each part encoded on its own, so an "&" or "?" in one cannot start another.
    const std::string link = "mailto:?to=" + URLEncoding::encodeComponent(address, "@+") +
                             "&subject=" + URLEncoding::encodeComponent(subject) +
                             "&body=" + URLEncoding::encodeComponent(body);
    if (UIApplication* app = UIApplication::sharedApplication())
        (void)app->openURL(link);
}

CGSize UIUtils::calcLabelSize(const std::string& text, const UIFont& font, int32_t nLines, float maxWidth) {
    const CGFloat lineHeight = sizeWithFont("Fake line", font).height;
    if (lineHeight <= 0 || nLines <= 0)
        return CGSizeMake(maxWidth, 0);
    // The height bound of 1000 lines leaves room for long text, so the cap below is what limits
    // the result. With a line height of 18, a text measured 54 high takes 3 lines; for nLines 2
    // the size returned is 36 high.
    const CGSize measured = sizeWithFont(text, font, CGSizeMake(maxWidth, lineHeight * 1000), UILineBreakModeTailTruncation);
    int32_t lines = static_cast<int32_t>(std::floor(measured.height / lineHeight));
    if (lines > nLines)
        lines = nLines;
    return CGSizeMake(maxWidth, lineHeight * lines);
}
