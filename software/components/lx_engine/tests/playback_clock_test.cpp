/*
 * Checks how the engine's clock follows ticks, where one tick is ten milliseconds of driver time,
 * through rate changes, pauses, shifts, resets, a reload and very large tick counts. Each test
 * drives a PlaybackEngine through an EngineFrameDriver. A posted command takes effect at the end
 * of the next frame, so the tests run a frame at an unchanged time to apply it, then a later one
 * to see the clock move.
 */
#include "lx_engine/playback/playback_engine.h"

#include <gtest/gtest.h>

namespace {

PlaybackCommand playbackClockCommand(uint32_t code, int32_t first = 0)
{
    PlaybackCommand command(code);
    command.setWords(first, 0);
    return command;
}

// The clock at the current tick, recomputed from the formula.
int64_t playbackClockFormula(int64_t offset, int32_t rate, uint64_t tick)
{
    // Rate is 16.16 fixed point, so 0x10000 is one clock unit per tick. Adding 0x8000 before the
    // shift rounds to nearest: rate 0x8000 at tick 3 gives 1.5, which becomes 2. Both factors are
    // cast to signed 64 bits, since a negative rate multiplied by an unsigned tick would wrap.
    return offset + ((int64_t(rate) * int64_t(tick) + 0x8000) >> 16);
}

} // namespace

TEST(PlaybackClock, FollowsTheTickAtRealTimeFromConstruction)
{
    PlaybackEngine engine;
    EngineFrameDriver driver(engine);
    EXPECT_EQ(engine.clockRate(), 0x10000);
    // 12345 ms is tick 1234: the odd 5 ms are dropped, not rounded up.
    driver.runFrame(12345);
    EXPECT_EQ(engine.tick(), 1234u);
    EXPECT_EQ(engine.clock(), 1234);
    EXPECT_EQ(engine.clock(), playbackClockFormula(0, 0x10000, 1234));
}

TEST(PlaybackClock, PauseRateAndResumeNeverJump)
{
    struct Step
    {
        uint32_t code;
        int32_t argument;
        uint64_t nextMs; // the frame after the command
        int64_t expected;
    };
    // Each command runs at the end of the frame before it; the clock is
    // continuous there and moves at the new rate afterwards.
    const Step steps[] = {
        {PlaybackCommand::PauseClock, 0, 2000, 100},        // paused at 100
        {PlaybackCommand::SetClockRate, 0x20000, 3000, 100}, // rate saved while paused
        {PlaybackCommand::ResumeClock, 0, 4000, 300},        // runs at double speed
        {PlaybackCommand::SetClockRate, 0x8000, 6000, 400},  // half speed from 300
        {PlaybackCommand::SetClockRate, -0x10000, 7000, 300}, // backwards
        {PlaybackCommand::PauseClock, 0, 9000, 300},
        {PlaybackCommand::PauseClock, 0, 9500, 300}, // a second pause changes nothing
        {PlaybackCommand::ResumeClock, 0, 10000, 250},
    };
    PlaybackEngine engine;
    EngineFrameDriver driver(engine);
    driver.runFrame(1000);
    ASSERT_EQ(engine.clock(), 100);
    for (const Step &step : steps) {
        const int64_t before = engine.clock();
        PlaybackCommand command = playbackClockCommand(step.code, step.argument);
        engine.postCommand(command, false);
        driver.runFrame(driver.lastMilliseconds()); // same tick: commands run after the step
        EXPECT_EQ(engine.clock(), before) << "code " << step.code << " jumped";
        driver.runFrame(step.nextMs);
        EXPECT_EQ(engine.clock(), step.expected) << "after code " << step.code;
    }
}

TEST(PlaybackClock, ShiftAddsAndALargeNegativeShiftStopsAtZero)
{
    PlaybackEngine engine;
    EngineFrameDriver driver(engine);
    driver.runFrame(5000);
    PlaybackCommand forward = playbackClockCommand(PlaybackCommand::ShiftClock, 250);
    engine.postCommand(forward, false);
    driver.runFrame(5000);
    EXPECT_EQ(engine.clock(), 750);
    // 750 - 100000 would be far below zero, so the clock is held at 0.
    PlaybackCommand back = playbackClockCommand(PlaybackCommand::ShiftClock, -100000);
    engine.postCommand(back, false);
    driver.runFrame(5000);
    EXPECT_EQ(engine.clock(), 0);
    driver.runFrame(6000);
    EXPECT_EQ(engine.clock(), 100) << "and runs on from 0";
}

TEST(PlaybackClock, ResetGivesZeroPausedAndRestartRunsFromZero)
{
    for (uint32_t code : {uint32_t(PlaybackCommand::Reset), uint32_t(PlaybackCommand::Restart)}) {
        PlaybackEngine engine;
        EngineFrameDriver driver(engine);
        driver.runFrame(8000);
        PlaybackCommand command = playbackClockCommand(code);
        engine.postCommand(command, false);
        driver.runFrame(8000);
        EXPECT_EQ(engine.clock(), 0);
        // Both commands leave the clock at 0 at 8000 ms; only a later frame tells the paused
        // engine from the running one.
        driver.runFrame(9000);
        if (code == PlaybackCommand::Reset) {
            EXPECT_TRUE(engine.isPaused());
            EXPECT_EQ(engine.clock(), 0);
        } else {
            EXPECT_FALSE(engine.isPaused());
            EXPECT_EQ(engine.clock(), 100);
        }
    }
}

TEST(PlaybackClock, ReloadReturnsToRealTimeWithoutAJump)
{
    PlaybackEngine engine;
    {
        EngineFrameDriver driver(engine);
        driver.runFrame(1000);
        PlaybackCommand rate = playbackClockCommand(PlaybackCommand::SetClockRate, 0x30000);
        engine.postCommand(rate, false);
        driver.runFrame(1000);
        driver.runFrame(2000);
        // 100 at the rate change, plus 100 ticks at triple speed.
        ASSERT_EQ(engine.clock(), 400);
    }
    engine.reload(QString(), false);
    EXPECT_EQ(engine.clockRate(), 0x10000);
    EXPECT_EQ(engine.clock(), 400);
    engine.resume();
    EngineFrameDriver driver(engine);
    driver.runFrame(3000);
    // Another 100 ticks add only 100, so the triple rate is gone while the 400 is kept.
    EXPECT_EQ(engine.clock(), 500);
}

TEST(PlaybackClock, StaysContinuousPastThirtyOneBitsOfTicks)
{
    PlaybackEngine engine;
    EngineFrameDriver driver(engine);
    // 2^31 hundredths is about 248 days of uptime.
    const uint64_t ms = (uint64_t(1) << 31) * 10 + 10000;
    // The two frames fall on ticks 2^31 - 1000 and 2^31 + 1000, so the step crosses the signed
    // 32-bit limit; a clock truncated to that width would turn negative.
    driver.runFrame(ms - 20000);
    const int64_t before = engine.clock();
    driver.runFrame(ms);
    EXPECT_EQ(engine.clock() - before, 2000);
    EXPECT_GT(engine.clock(), 0);
}
