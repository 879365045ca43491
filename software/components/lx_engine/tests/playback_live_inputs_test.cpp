// The record of live input readings as the engine reads it: timecode
// positions and rates, audio band levels, and what the engine makes of them.

#include "lx_engine/playback/live_input_readings.h"
#include "lx_engine/playback/playback_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace LiveInputReadings;

// Builds the raw byte record that the readers parse, one field at a time. It starts zeroed, so a
// bus that was not set has state 0 and rate code 0.
class LiveInputsRecord
{
public:
    LiveInputsRecord() : bytes(RECORD_SIZE, 0) {}

    // An entry holds the state in byte 0, the rate code in bytes 4 to 7 and the frame count in
    // bytes 8 to 11.
    void setTimecode(int bus, uint8_t state, int32_t rateCode, uint32_t frames)
    {
        uint8_t *entry = bytes.data() + bus * TIMECODE_ENTRY;
        entry[0] = state;
        put(entry + 4, uint32_t(rateCode));
        put(entry + 8, frames);
    }
    // array 0 and 1: the first set's left and right, 2 and 3 the second's.
    void setBand(int bus, int array, int band, uint8_t level)
    {
        bytes[size_t(AUDIO_OFFSET + bus * AUDIO_ENTRY + array * AUDIO_BANDS + band)] = level;
    }

    std::vector<uint8_t> bytes;

private:
    // Writes the least significant byte first, whatever the byte order of the host.
    static void put(uint8_t *at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(value >> (8 * i));
    }
};

} // namespace

TEST(PlaybackLiveInputs, TimecodePositionsSplitByTheBusRate)
{
    LiveInputsRecord record;
    // Rate code 1 is 25 fps: 90061 frames are 3602 seconds and 11 frames, or 1:00:02:11.
    record.setTimecode(3, 1, 1, 90061);
    record.setTimecode(11, 2, 0, 0xFFFFFFFFu);
    const TimecodePosition position = timecodePosition(record.bytes.data(), 3);
    EXPECT_EQ(position.hours, 1);
    EXPECT_EQ(position.minutes, 0);
    EXPECT_EQ(position.seconds, 2);
    EXPECT_EQ(position.frames, 11);
    // 4294967295 frames at 24 fps are 49710 hours; the hours field is a byte.
    const TimecodePosition last = timecodePosition(record.bytes.data(), 11);
    // The hours wrap in their byte: 49710 modulo 256 is 46. The remaining 970 seconds are 16
    // minutes and 10 seconds.
    EXPECT_EQ(last.hours, uint8_t(49710));
    EXPECT_EQ(last.minutes, 16);
    EXPECT_EQ(last.seconds, 10);
    EXPECT_EQ(last.frames, 15);

    PlaybackEngine engine;
    engine.setLiveInputs(std::make_unique<LiveInputRecord>(record.bytes.data()));
    // In hundredths: 3602 seconds give 360200 and 11 of 25 frames add 44.
    EXPECT_EQ(engine.timecodeTime(3), 360244);
}

TEST(PlaybackLiveInputs, RateCodesAndBusesOutsideTheTablesReadSafely)
{
    struct Case
    {
        int32_t code;
        int fps;
    };
    // Just codes 0 and 1 have rates of their own here; the others, negative and huge ones
    // included, fall back to 30.
    const Case cases[] = {{0, 24}, {1, 25}, {2, 30}, {3, 30}, {4, 30}, {5, 30}, {-1, 30}, {1 << 30, 30}};
    LiveInputsRecord record;
    for (const Case &c : cases) {
        record.setTimecode(0, 1, c.code, 100);
        EXPECT_EQ(timecodeFrameRate(record.bytes.data(), 0), c.fps) << c.code;
    }

    record.setTimecode(0, 1, 1, 0);
    record.setTimecode(1, 2, 1, 0);
    record.setTimecode(2, 3, 1, 0);
    LiveInputRecord inputs(record.bytes.data());
    int h, m, s, f, fps;
    EXPECT_TRUE(inputs.timecode(0, h, m, s, f, fps));
    EXPECT_TRUE(inputs.timecode(1, h, m, s, f, fps));
    EXPECT_FALSE(inputs.timecode(2, h, m, s, f, fps)) << "only states 1 and 2 are usable";
    EXPECT_EQ(fps, 25);

    // One below, one past the end and far outside: such a bus reads as state 0, 30 fps and
    // position 0, and is not usable.
    for (int bus : {-1, TIMECODE_BUSES, 1000}) {
        EXPECT_EQ(timecodeBusState(record.bytes.data(), bus), 0) << bus;
        EXPECT_EQ(timecodeFrameRate(record.bytes.data(), bus), 30) << bus;
        EXPECT_EQ(timecodePosition(record.bytes.data(), bus).frames, 0) << bus;
        EXPECT_FALSE(inputs.timecode(bus, h, m, s, f, fps)) << bus;
    }
    EXPECT_FALSE(LiveInputRecord(nullptr).timecode(0, h, m, s, f, fps));
}

// Channel 0 is left, 1 is right and 2 their mean, rounded down: (255 + 0) / 2 = 127 and (10 + 21)
// / 2 = 15. Another channel, or a bus or band out of range, reads 0.
TEST(PlaybackLiveInputs, AudioBandsReadTheSetsArraysAndTheirMean)
{
    LiveInputsRecord record;
    record.setBand(1, 0, 4, 255);
    record.setBand(1, 1, 4, 0);
    record.setBand(1, 2, 4, 10);
    record.setBand(1, 3, 4, 21);
    // The last byte of the record.
    record.setBand(AUDIO_BUSES - 1, 3, AUDIO_BANDS - 1, 99);
    struct Case
    {
        int bus, band, channel, set;
        uint8_t level;
    };
    const Case cases[] = {
        {1, 4, 2, 0, 127}, {1, 4, 0, 0, 255}, {1, 4, 1, 0, 0},   {1, 4, 7, 0, 0},
        {1, 4, 2, 1, 15},  {1, 4, 0, 1, 10},  {1, 4, 1, 1, 21},  {3, 30, 1, 1, 99},
        {1, 31, 0, 0, 0},  {1, -1, 0, 0, 0},  {4, 4, 0, 0, 0},   {-1, 4, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(audioBandLevel(record.bytes.data(), c.bus, c.band, c.channel, c.set), c.level)
            << c.bus << " " << c.band << " " << c.channel << " " << c.set;

    // The engine scales a byte level to fixed point, where 255 becomes 0x10000. The mean 127 gives
    // 127 * 65536 / 255 = 32639, rounded down.
    PlaybackEngine engine;
    engine.setLiveInputs(std::make_unique<LiveInputRecord>(record.bytes.data()));
    // input bus, band, audio channel, set: as a timeline's audio source asks.
    EXPECT_EQ(engine.inputLevel(1, 4, 2, 0), int32_t(127u * 0x10000u / 255u));
    EXPECT_EQ(engine.inputLevel(1, 4, 0, 0), 0x10000);
}
