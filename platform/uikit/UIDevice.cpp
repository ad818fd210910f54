/*
 * Holds the settable facts about the one shared device and reads version texts in two ways.
 * versionValue takes the leading number as a double, while compareVersions splits at the dots and
 * compares whole numbers, so the two can rank versions differently: 4.10 is below 4.9 as a double
 * and above it by parts.
 */
#include "uikit/UIDevice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/NSNotificationCenter.h"

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Each dot-separated part's leading digits as a number; a part without
// digits counts as 0.
std::vector<std::uint64_t> versionParts(const std::string& text) {
    // "4.10" gives 4 and 10, "5." gives 5 and 0, and an empty text gives a single 0.
    std::vector<std::uint64_t> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('.', start);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        std::uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + stop, value);
        // from_chars leaves value alone on overflow; the maximum keeps a huge part above ordinary
        // ones.
        if (ec == std::errc::result_out_of_range)
            value = std::numeric_limits<std::uint64_t>::max();
        else if (ec != std::errc())
            value = 0;
        parts.push_back(value);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}
}  // namespace

const char* const UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

UIDevice* UIDevice::currentDevice() {
    static Ref<UIDevice> device = make<UIDevice>();
    return device.get();
}

// Sets the orientation directly, so no notification is posted.
void UIDevice::resetToDefaults() {
    sysVersion = kDefaultSystemVersion;
    modelName = kDefaultModel;
    deviceName = "iPhone";
    idiom = UIUserInterfaceIdiomPhone;
    deviceOrientation = UIDeviceOrientationPortrait;
}

void UIDevice::setOrientation(UIDeviceOrientation value) {
    if (value == deviceOrientation)
        return;
    // Stored before posting, so observers that ask the device get the new value.
    deviceOrientation = value;
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification, this);
}

double UIDevice::versionValue(const std::string& text) {
    // from_chars takes neither leading white space nor a plus sign, so both are skipped first.
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which count as 0 here.
    if (ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

int UIDevice::compareVersions(const std::string& a, const std::string& b) {
    std::vector<std::uint64_t> pa = versionParts(a);
    std::vector<std::uint64_t> pb = versionParts(b);
    std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t x = i < pa.size() ? pa[i] : 0;
        std::uint64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
