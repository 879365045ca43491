/*
 * Checks how one fade time is spread over fixtures or pixels as a shorter time plus a delay. A
 * SpreadTimer is set up once, for groups or for a pixel grid, and then asked per position; the
 * time and delay arguments are both input and output. The later tests cover the free functions
 * that spread a chase's phase and compute a loop's period. Expected values are exact integers, so
 * rounding is part of what is pinned.
 */
#include "lx_engine/programming/spread_timer.h"

#include "lx_objects/programming/timeline_el.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>

namespace {

TimelineEl presetsGroupContent(int type, int direction, int groupCount = 1, int groupSize = 1)
{
    TimelineEl content;
    content.skewType = type;
    content.skewDirection = direction;
    content.skewGroupCount = groupCount;
    content.skewGroupSize = groupSize;
    return content;
}

std::vector<std::pair<quint32, quint32>> presetsGroupTimes(const SpreadTimer &timer, int count, quint32 fade)
{
    std::vector<std::pair<quint32, quint32>> times;
    for (int i = 0; i < count; ++i) {
        // groupTiming overwrites both variables, so they are reset for each position; otherwise
        // the second one would split an already shortened fade.
        quint32 time = fade, delay = 0;
        timer.groupTiming(quint32(i), time, delay);
        times.emplace_back(time, delay);
    }
    return times;
}

using PresetsTimes = std::vector<std::pair<quint32, quint32>>;

TEST(PresetsSpreadTimer, GroupSkews)
{
    SpreadTimer timer;
    // Four positions share 200, so each fades for 50 and position i waits i * 50. Direction 1
    // below reverses that to (3 - i) * 50.
    timer.setUp(presetsGroupContent(2, 0), 0, 4, -1);
    EXPECT_EQ(presetsGroupTimes(timer, 4, 200), (PresetsTimes{{50, 0}, {50, 50}, {50, 100}, {50, 150}}));
    timer.setUp(presetsGroupContent(2, 1), 0, 4, -1);
    EXPECT_EQ(presetsGroupTimes(timer, 4, 200), (PresetsTimes{{50, 150}, {50, 100}, {50, 50}, {50, 0}}));
    // Kind 0 leaves the times as they came.
    timer.setUp(presetsGroupContent(0, 0), 0, 4, -1);
    EXPECT_EQ(presetsGroupTimes(timer, 2, 200), (PresetsTimes{{200, 0}, {200, 0}}));
}

TEST(PresetsSpreadTimer, ShuffledIsAPermutationFromTheSeed)
{
    SpreadTimer a, b;
    a.setUp(presetsGroupContent(2, 4), 11, 8, -1);
    b.setUp(presetsGroupContent(2, 4), 11, 8, -1);
    const auto times = presetsGroupTimes(a, 8, 800);
    EXPECT_EQ(times, presetsGroupTimes(b, 8, 800));
    std::set<quint32> delays;
    for (const auto &t : times)
        delays.insert(t.second);
    // The set drops duplicates, so finding all eight delays means that no two positions received
    // the same slot of 800 / 8 = 100.
    EXPECT_EQ(delays, (std::set<quint32>{0, 100, 200, 300, 400, 500, 600, 700}));
}

TEST(PresetsSpreadTimer, PixelSkews)
{
    SpreadTimer timer;
    // Wipe at angle 0 with percent 0: the delay grows from the left column.
    timer.setUpPixels(1, 0, 0, 4, 1);
    std::vector<quint32> delays;
    for (int x = 0; x < 4; ++x) {
        quint32 time = 300, delay = 0;
        timer.pixelTiming(x, 0, time, delay);
        // At percent 0 nothing is left for fading: a pixel switches at the end of its delay.
        EXPECT_EQ(time, 0u);
        delays.push_back(delay);
    }
    EXPECT_LT(delays[0], delays[1]);
    EXPECT_LT(delays[2], delays[3]);

    timer.setUpPixels(1, 90, 100, 3, 3);
    // The delay starts at 7 to show that the timer assigns it and does not add to it. At percent
    // 100 the whole time goes to the fade, which leaves a delay of 0.
    quint32 time = 300, delay = 7;
    timer.pixelTiming(2, 2, time, delay);
    EXPECT_EQ(time, 300u);
    EXPECT_EQ(delay, 0u);

    // Iris open on 3 x 3: the centre starts at once, the corners last.
    timer.setUpPixels(2, 0, 50, 3, 3);
    // Percent 50 splits 200 into a fade of 100 and delays of up to 100. The centre gets none and
    // the corner all of it.
    time = 200, delay = 99;
    timer.pixelTiming(1, 1, time, delay);
    EXPECT_EQ(time, 100u);
    EXPECT_EQ(delay, 0u);
    time = 200, delay = 0;
    timer.pixelTiming(0, 0, time, delay);
    EXPECT_EQ(time, 100u);
    EXPECT_EQ(delay, 100u);

    // Radial wipe clockwise: straight above the centre first, to its right a quarter on.
    timer.setUpPixels(4, 0, 0, 3, 3);
    time = 360, delay = 0;
    timer.pixelTiming(1, 0, time, delay);
    EXPECT_EQ(delay, 0u);
    // A quarter of the way round gives 360 / 4 = 90.
    time = 360, delay = 0;
    timer.pixelTiming(2, 1, time, delay);
    EXPECT_EQ(delay, 90u);

    // A kind outside 1..7 leaves the timer inactive.
    timer.setUpPixels(8, 0, 0, 3, 3);
    // An inactive timer must leave both values untouched, so the delay of 5 stays instead of
    // becoming 0.
    time = 360, delay = 5;
    timer.pixelTiming(0, 0, time, delay);
    EXPECT_EQ(time, 360u);
    EXPECT_EQ(delay, 5u);
}

TEST(PresetsSpreadTimer, PixelContentReadsAngleAndPercent)
{
    TimelineEl content;
    content.setKind(207);
    content.skewType = 1;
    // For pixel content skewDirection packs two numbers, the percent in the upper 16 bits and the
    // angle in the lower.
    content.skewDirection = qint32(quint32(100) << 16); // angle 0, percent 100
    SpreadTimer timer;
    // With this kind and a 5 x 5 grid, setUp produces a pixel timer, so pixelTiming is the method
    // to ask from here on.
    timer.setUp(content, 0, 5, 5);
    EXPECT_TRUE(timer.isPixelTimer());
    quint32 time = 120, delay = 3;
    timer.pixelTiming(4, 4, time, delay);
    EXPECT_EQ(time, 120u);
    EXPECT_EQ(delay, 0u);
}

TEST(PresetsSpreadTimer, ChaseSpreadStyles)
{
    // Style 2 divides the period by the count, 100 / 4 = 25, and shifts index 3 by 3 * 25 = 75.
    const auto r = chaseSpread(2, 100, 3, 4);
    EXPECT_EQ(r.phase, 75u);
    EXPECT_EQ(r.period, 25u);
    EXPECT_EQ(r.once, 0u);
    struct Case
    {
        // Style 1 shifts the phase but keeps the full period, 3 only sets once, and 4 is style 2
        // with once set. An unknown style such as 9 behaves like 0.
        quint32 style, phase, period, once;
    } cases[] = {{0, 0, 100, 0}, {1, 75, 100, 0}, {3, 0, 100, 1}, {4, 75, 25, 1}, {9, 0, 100, 0}};
    for (const Case &c : cases) {
        const auto got = chaseSpread(c.style, 100, 3, 4);
        EXPECT_EQ(got.phase, c.phase) << c.style;
        EXPECT_EQ(got.period, c.period) << c.style;
        EXPECT_EQ(got.once, c.once) << c.style;
    }
    // A damaged count of 0 divides nothing.
    EXPECT_EQ(chaseSpread(2, 100, 3, 0).period, 100u);
}

TEST(PresetsSpreadTimer, LoopPeriod)
{
    // Without the flag the last argument is divided by 10 and then by the repeat count: 1000 / 3 =
    // 333.
    EXPECT_EQ(loopPeriod(false, 3, 10000), 333);
    // With the flag the second argument is itself the time, divided by 10. 5 / 10 would be 0, so
    // the result is raised to 1 and a period is never empty.
    EXPECT_EQ(loopPeriod(true, 5, 10000), 1);
    EXPECT_EQ(loopPeriod(true, 2500, 10000), 250);
    EXPECT_EQ(loopPeriod(false, 0, 10000), 1000); // a repeat count of 0 counts as one
}

TEST(PresetsSpreadTimer, NameContexts)
{
    // The numbers are the ones stored in skewType and skewDirection, so a shifted name table would
    // mislabel existing content.
    EXPECT_EQ(TimelineEl::skewTypeName(2), QStringLiteral("Individually"));
    EXPECT_EQ(TimelineEl::skewDirectionName(4), QStringLiteral("Shuffled"));
    EXPECT_EQ(TimelineEl::skewType2DName(7), QStringLiteral("Radial Wipe (CCW)"));
}

} // namespace
