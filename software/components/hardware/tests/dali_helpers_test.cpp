/*
 * Checks the DALI helpers against tables of expected values: fade codes to seconds, hundredths
 * back to codes, the clock record, and the split of a colour into white and amber. The clock test
 * switches the process to UTC so that gmtime_r yields the fields to compare with.
 */
#include "hardware/dali/dali_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(DaliFadeTime, SecondsAndHundredthsOfEveryCode)
{
    const float seconds[] = {0.7f, 1.0f, 1.4f, 2.0f, 2.8f, 4.0f, 5.6f, 8.0f,
                             11.3f, 16.0f, 22.6f, 32.0f, 45.2f, 64.0f, 90.5f};
    // The cast below truncates, so a product just under the whole number would show up as one
    // less.
    const int hundredths[] = {70, 100, 140, 200, 280, 400, 560, 800, 1130, 1600, 2260, 3200, 4520, 6400, 9050};
    for (uint32_t code = 1; code <= 15; ++code) {
        SCOPED_TRACE(code);
        EXPECT_FLOAT_EQ(daliFadeTimeSeconds(code), seconds[code - 1]);
        // Single precision, as the element computes its fade time.
        EXPECT_EQ(int(daliFadeTimeSeconds(code) * 100.0f), hundredths[code - 1]);
    }
    for (uint32_t code : {0u, 16u, 255u, 0xFFFFFFFFu})
        EXPECT_EQ(daliFadeTimeSeconds(code), 0.0f);
}

TEST(DaliFadeTime, CodeIsTheFirstThresholdNotExceeded)
{
    // Entry i is the largest input that still gives code i: 69 gives 0 and 70 gives 1. Code 15 has
    // no upper limit.
    const uint32_t thresholds[] = {69, 99, 139, 199, 279, 399, 559, 799, 1129, 1599, 2259, 3199, 4519, 6399, 9049};
    EXPECT_EQ(daliFadeTimeCode(0), 0);
    for (uint32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(daliFadeTimeCode(thresholds[i]), i);
        EXPECT_EQ(daliFadeTimeCode(thresholds[i] + 1), i + 1);
    }
    EXPECT_EQ(daliFadeTimeCode(0xFFFFFFFFu), 15);
}

TEST(DaliDateTime, LocalTimeFromZeroBasedMonthAndDay)
{
    const char *oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t before = std::time(nullptr);
    DaliDateTime record;
    currentLocalDateTime(record);
    std::tm tm{};
    gmtime_r(&before, &tm);
    ASSERT_TRUE(record.valid);
    // tm_year counts from 1900 and the record from 2000, so 2024 is 124 there and 24 here.
    EXPECT_EQ(record.year, tm.tm_year - 100);
    EXPECT_EQ(record.month, tm.tm_mon);
    EXPECT_EQ(record.day, tm.tm_mday - 1);
    EXPECT_LT(record.hours, 24);
    EXPECT_LT(record.minutes, 60);
    // Allows 60, a leap second.
    EXPECT_LT(record.seconds, 61);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DaliWhiteAmber, CommonPartIsWhiteAndWarmRestIsAmber)
{
    struct Case
    {
        uint8_t r, g, b;
        bool whiteOnly;
        uint8_t white, amber;
    };
    // For 200,100,50 the shared 50 becomes white and the rest, 150,50,0, gives amber 100;
    // whiteOnly drops that amber.
    const Case cases[] = {
        {255, 255, 255, false, 255, 0}, {255, 128, 0, false, 0, 255}, {200, 100, 50, false, 50, 100},
        {200, 100, 50, true, 50, 0},    {0, 0, 255, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const DaliWhiteAmber wa = daliWhiteAmberFromRgb(c.r, c.g, c.b, c.whiteOnly);
        EXPECT_EQ(wa.white, c.white);
        EXPECT_EQ(wa.amber, c.amber);
    }
}
