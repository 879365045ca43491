/*
 * Checks two ways of writing a duration in milliseconds, as units and as a clock, each with a
 * table of inputs and exact expected texts.
 */
#include "tarnix_core/util/duration_text.h"

#include <gtest/gtest.h>

TEST(DurationText, UnitsText)
{
    struct Case
    {
        int32_t ms;
        uint32_t precision;
        const char *expected;
    };
    // The fraction is rounded at precisions 1 and 2: 1049 ms at one digit gives 1.0 and so "1s",
    // 1050 ms gives "1.1s". Parts that are zero are left out, down to an empty text.
    const Case cases[] = {
        {3723450, 1, "1h 2m 3.5s"},
        {0, 0, ""},
        {999, 0, "1s"},
        {1049, 1, "1s"},
        {1050, 1, "1.1s"},
        {90000, 2, "1m 30s"},
        {90050, 2, "1m 30.05s"},
        {90100, 2, "1m 30.1s"},
        {1999, 3, "1s"},
        {60000, 0, "1m"},
        {90061000, 0, "1d 1h 1m 1s"},
        {50, 2, "0.05s"},
        {400, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tarnix::durationUnitsText(c.ms, c.precision), QString::fromLatin1(c.expected))
            << c.ms << " ms at precision " << c.precision;
}

TEST(DurationText, ClockText)
{
    struct Case
    {
        int32_t ms;
        uint32_t digitsOrRate;
        bool frameMode;
        bool compact;
        const char *expected;
    };
    // Decimal digits are cut, not rounded, so 59999 ms stays at 59.99. In frame mode the fraction
    // counts frames: 500 ms at rate 25 is 12.5, shown as 13.
    const Case cases[] = {
        {65000, 2, false, false, "00:01:05.00"},
        {65000, 2, false, true, "1:05.00"},
        {5000, 0, false, true, "5"},
        {3600000, 0, false, true, "1:00:00"},
        {1500, 25, true, false, "00:00:01.13"},
        {59999, 2, false, false, "00:00:59.99"},
        {59999, 3, false, false, "00:00:59.999"},
        {59999, 0, false, false, "00:00:59"},
        {59999, 1, false, false, "00:00:59.9"},
        {59999, 4, false, false, "00:00:59"},
        {999, 25, true, false, "00:00:00.25"},
        {40, 25, true, true, "0.01"},
        {36000000 * 3, 0, false, false, "30:00:00"},
        {3605000, 0, false, true, "1:00:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tarnix::durationText(c.ms, c.digitsOrRate, c.frameMode, c.compact),
                  QString::fromLatin1(c.expected))
            << c.ms << " ms";
}
