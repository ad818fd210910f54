// Calendar dates: the UTC text and the current date on the manual clock.

#include <gtest/gtest.h>

#include "foundation/NSDate.h"
#include "platform/MainLoopTest.h"

namespace {

// Seconds count from 2001-01-01 00:00:00 UTC, so earlier moments are negative. 2012-05-01 lies
// 4138 days later: 4138 * 86400, plus 37230 for 10:20:30, gives 357560430.
TEST(DateTest, UTCTextRoundTrips) {
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {
        {"2001-01-01 00:00:00 +0000", 0},
        {"2012-05-01 10:20:30 +0000", 357560430},
        {"2000-02-29 23:59:59 +0000", -26438401},
        {"1999-12-31 23:59:59 +0000", -31622401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSDate(c.seconds).utcText(), c.text);
        // A refused text gives an empty result, so the test must stop here before the next line
        // dereferences it.
        ASSERT_TRUE(NSDate::fromUTCText(c.text));
        EXPECT_EQ(NSDate::fromUTCText(c.text)->timeIntervalSinceReferenceDate(), c.seconds);
    }
}

// The offset is taken off the written time: 12:20:30 less two hours and 05:20:30 plus five are
// both 10:20:30 UTC.
TEST(DateTest, OtherZonesAreReadAsTheSameMoment) {
    EXPECT_EQ(NSDate::fromUTCText("2012-05-01 12:20:30 +0200"), NSDate(357560430));
    EXPECT_EQ(NSDate::fromUTCText("2012-05-01 05:20:30 -0500"), NSDate(357560430));
}

// The day is checked against its month and year: 2011 has no 29 February.
TEST(DateTest, MalformedTextsAreRefused) {
    for (const char* text : {"", "2012-05-01 10:20:30", "2012-05-01T10:20:30 +0000", "2012-13-01 10:20:30 +0000",
                             "2011-02-29 10:20:30 +0000", "2012-04-31 10:20:30 +0000", "2012-05-01 24:00:00 +0000",
                             "2012-05-01 10:20:30 +00000", "yesterday"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NSDate::fromUTCText(text));
    }
}

class ManualDateTest : public MainLoopTest {};

TEST_F(ManualDateTest, TheCurrentDateFollowsTheManualClock) {
    NSDate::setManualClockBase(NSDate::kDefaultManualBase);
    EXPECT_EQ(NSDate::date().utcText(), "2012-05-01 10:20:30 +0000");
    // 90 seconds take 10:20:30 to 10:22:00. The base then lies in the past, so its interval since
    // now is negative.
    loop().advance(90);
    EXPECT_EQ(NSDate::date().utcText(), "2012-05-01 10:22:00 +0000");
    EXPECT_EQ(NSDate(NSDate::kDefaultManualBase).timeIntervalSinceNow(), -90);
}

}  // namespace
