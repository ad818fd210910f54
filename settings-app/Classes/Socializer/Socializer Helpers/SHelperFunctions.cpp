/*
 * Turns parsed JSON and loose text into typed values. A lookup runs through one chain:
 * aVariantValue finds the member, textForm turns it into text, and aIntValue or aBoolValue read
 * that text, so the number 5 and the string "5" give the same result. A missing member ends as
 * nothing, 0 or false rather than an error. Dates take a separate path: the pattern drives a
 * cursor over the text, and the fields read are checked and converted to seconds only at the end.
 */
#include "SHelperFunctions.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls last. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4
    // * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down; yoe then
    // stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

unsigned daysInMonth(long long y, unsigned m) {
    static const unsigned kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDaysIn[m - 1];
}

// A read position in a text it only refers to, so that text must outlive it. pos never passes the
// end, which the subtraction in name and the compare in zone depend on.
struct Cursor {
    const std::string& text;
    size_t pos = 0;

    // Reads as many digits as it can up to the maximum; on too few it fails and may have moved
    // pos, so callers give up rather than try again.
    bool number(size_t minDigits, size_t maxDigits, long long& out) {
        size_t n = 0;
        out = 0;
        while (n < maxDigits && pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            out = out * 10 + (text[pos++] - '0');
            ++n;
        }
        return n >= minDigits;
    }
    template <size_t N>
    bool name(const std::array<const char*, N>& names, long long& index) {
        for (size_t i = 0; i < N; ++i) {
            const size_t len = std::strlen(names[i]);
            if (text.size() - pos >= len && strncasecmp(text.c_str() + pos, names[i], len) == 0) {
                pos += len;
                index = static_cast<long long>(i);
                return true;
            }
        }
        return false;
    }
    // "+hhmm", "+hh:mm", optionally after "GMT"; "Z" for zero.
    bool zone(long long& offsetSeconds) {
        if (text.compare(pos, 3, "GMT") == 0)
            pos += 3;
        if (pos < text.size() && text[pos] == 'Z') {
            ++pos;
            offsetSeconds = 0;
            return true;
        }
        if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
            return false;
        const int sign = text[pos++] == '-' ? -1 : 1;
        long long hours = 0, minutes = 0;
        if (!number(2, 2, hours))
            return false;
        if (pos < text.size() && text[pos] == ':')
            ++pos;
        if (!number(2, 2, minutes) || hours > 23 || minutes > 59)
            return false;
        // East of Greenwich is positive: "+0530" gives 19800 and "-0330" gives -12600.
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
        return true;
    }
};

}  // namespace

std::string aStr(const std::optional<std::string>& text) { return text ? *text : std::string(); }

std::string aInt(int32_t value) { return std::to_string(value); }

std::optional<double> aDateTimeFromString(const std::optional<std::string>& text, const std::string& pattern) {
    if (!text)
        return std::nullopt;
    Cursor in{*text};
    // The -1 values make year, month and day compulsory: a pattern that leaves one out fails the
    // final check, while a missing time counts as midnight and a missing zone as UTC.
    long long year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, offset = 0, ignored = 0;
    for (size_t p = 0; p < pattern.size();) {
        const char c = pattern[p];
        // Quoted text is matched literally, so letters that are not fields need quotes, as the T
        // in "yyyy-MM-dd'T'HH:mm:ss".
        if (c == '\'') {
            const size_t close = pattern.find('\'', p + 1);
            const std::string literal = pattern.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            if (text->compare(in.pos, literal.size(), literal) != 0)
                return std::nullopt;
            in.pos += literal.size();
            p = close == std::string::npos ? pattern.size() : close + 1;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            if (in.pos >= text->size() || (*text)[in.pos] != c)
                return std::nullopt;
            ++in.pos;
            ++p;
            continue;
        }
        size_t count = 1;
        while (p + count < pattern.size() && pattern[p + count] == c)
            ++count;
        p += count;
        bool ok = false;
        switch (c) {
        case 'y':
            ok = in.number(count == 2 ? 2 : 1, count == 2 ? 2 : 6, year);
            break;
        case 'M':
            // name gives an index from 0, so a matched month is raised by one.
            ok = count >= 3 ? in.name(kMonths, month) && (++month, true) : in.number(1, 2, month);
            break;
        case 'd':
            ok = in.number(1, 2, day);
            break;
        case 'H':
            ok = in.number(1, 2, hour);
            break;
        case 'm':
            ok = in.number(1, 2, minute);
            break;
        case 's':
            ok = in.number(1, 2, second);
            break;
        case 'E':
            ok = in.name(kDays, ignored);
            break;
        case 'Z':
            ok = in.zone(offset);
            break;
        default:
            ok = false;  // a field this parser does not know
        }
        if (!ok)
            return std::nullopt;
    }
    // The whole text must be used up. The month is tested before daysInMonth is called, because
    // that function indexes a table of 12 with it.
    if (in.pos != text->size() || year < 0 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<long long>(daysInMonth(year, static_cast<unsigned>(month))) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offset is subtracted to reach UTC: 12:00 at +0200 is 10:00.
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset);
}

std::optional<std::string> aURL(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    size_t start = 0;
    while (start < text->size() && (*text)[start] == ' ')
        ++start;
    const std::string rest = text->substr(start);
    if (rest.rfind("http://", 0) == 0 || rest.rfind("https://", 0) == 0)
        return rest;
    return std::nullopt;
}

std::optional<std::string> textForm(const SJSON& value) {
    switch (value.type()) {
    case SJSON::value_t::null:
    case SJSON::value_t::discarded:
        return std::nullopt;
    case SJSON::value_t::string:
        return value.get<std::string>();
    case SJSON::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    default:
        return value.dump();
    }
}

// The result points into element and lasts only while that value lives unchanged.
const SJSON* aVariantValue(const SJSON* element, const std::string& key) {
    if (!element || !element->is_object())
        return nullptr;
    auto it = element->find(key);
    if (it == element->end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> aStrValue(const SJSON* element, const std::string& key) {
    const SJSON* value = aVariantValue(element, key);
    return value ? textForm(*value) : std::nullopt;
}

int32_t intValueOfText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        // Capping at 2147483648 after each digit keeps long inputs from overflowing and leaves
        // room for INT32_MIN once the sign is applied; a positive value is cut to 2147483647
        // below.
        if (value > static_cast<long long>(INT32_MAX) + 1)
            value = static_cast<long long>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// After blanks, a sign and zeros the next character alone decides: "007" and "yes" are true, "0",
// "0.5" and "false" are false.
bool boolValueOfText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Text with no leading number gives 0, the same as a missing key; 3.7 gives 3 because reading
// stops at the point.
int32_t aIntValue(const SJSON* element, const std::string& key) {
    auto text = aStrValue(element, key);
    return text ? intValueOfText(*text) : 0;
}

bool aBoolValue(const SJSON* element, const std::string& key) {
    auto text = aStrValue(element, key);
    return text && boolValueOfText(*text);
}

std::string describeKindAndSize(const SJSON& value) {
    if (value.is_object())
        return "object of " + std::to_string(value.size()) + " members";
    if (value.is_array())
        return "array of " + std::to_string(value.size()) + " items";
    if (value.is_string())
        return "text of " + std::to_string(value.get_ref<const std::string&>().size()) + " bytes";
    // Numbers, booleans and null give just their type name.
    return std::string(value.type_name());
}
