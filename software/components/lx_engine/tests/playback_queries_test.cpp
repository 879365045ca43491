/*
 * Checks values the playback engine reports against results worked out by hand. A stub input
 * source handed to the engine supplies one adjustable byte and a fixed timecode, which two tests
 * read back through the engine's own queries. The remaining tests need no inputs: one compares the
 * time of day with the system clock, the other watches the change flags around start and stop.
 */
#include "lx_engine/playback/playback_engine.h"

#include "os/tests/scoped_environment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class PlaybackFixedInputs : public AbstractLiveInputs
{
public:
    uint8_t channelByte(int input, int channel, int bank, int mode) const override
    {
        // The four expected arguments all differ, so a caller that swapped two of them would read
        // 0 instead of the byte.
        return uint8_t(input == 1 && channel == 2 && bank == 3 && mode == 0 ? value : 0);
    }
    bool timecode(int source, int &h, int &m, int &s, int &f, int &rate) const override
    {
        h = 1;
        m = 2;
        s = 3;
        f = 15;
        rate = source == 0 ? 30 : source == 1 ? 25 : 0;
        return true;
    }
    int value = 0;
};

} // namespace

TEST(PlaybackQueries, InputLevelsScaleTheByteToAFraction)
{
    PlaybackEngine engine;
    EXPECT_EQ(engine.inputLevel(1, 2, 3, 0), 0) << "no live inputs: every byte reads 0";
    auto inputs = std::make_unique<PlaybackFixedInputs>();
    PlaybackFixedInputs *raw = inputs.get();
    // Moving the unique_ptr keeps the object's address, so raw can still change the byte while the
    // engine holds the inputs.
    engine.setLiveInputs(std::move(inputs));
    for (int byte : {0, 1, 128, 254, 255}) {
        raw->value = byte;
        EXPECT_EQ(engine.inputLevel(1, 2, 3, 0), byte * 0x10000 / 255) << byte;
    }
}

TEST(PlaybackQueries, TimecodeTimeInHundredths)
{
    PlaybackEngine engine;
    engine.setLiveInputs(std::make_unique<PlaybackFixedInputs>());
    EXPECT_EQ(engine.timecodeTime(0), 360000 + 2 * 6000 + 300 + 50);
    // Fifteen frames at 25 a second are 60 hundredths; at 30 a second they are 50.
    EXPECT_EQ(engine.timecodeTime(1), 360000 + 2 * 6000 + 300 + 60);
    EXPECT_EQ(engine.timecodeTime(2), 360000 + 2 * 6000 + 300) << "a source without a rate counts no frames";
}

TEST(PlaybackQueries, TimeOfDayIsLocalWallClockTime)
{
    ScopedEnvironment zone("TZ", "UTC0");
    PlaybackEngine engine;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t expected = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 86400000 / 10;
    const int32_t now = engine.timeOfDay();
    // Midnight may pass between the two readings.
    const int64_t difference = (int64_t(now) - expected + 8640000) % 8640000;
    EXPECT_LT(difference, 100);
    {
        // POSIX TZ offsets count west as positive, so -3 puts local time three hours ahead of UTC.
        ScopedEnvironment east("TZ", "XST-3");
        const int64_t shifted = (int64_t(engine.timeOfDay()) - now + 8640000) % 8640000;
        EXPECT_NEAR(double(shifted), 3 * 360000.0, 100.0);
    }
}

TEST(PlaybackQueries, TheFrameArrayFolderIsMarkedChangedOnlyWhileRunning)
{
    PlaybackEngine engine;
    engine.setFrameArrayFolder(QStringLiteral("/p"));
    EXPECT_EQ(engine.frameArrayFolder(), QStringLiteral("/p/framearrays/"));
    EXPECT_EQ(engine.changeFlags(), 0u);
    engine.start();
    engine.setFrameArrayFolder(QStringLiteral("/q"));
    EXPECT_EQ(engine.changeFlags() & PlaybackEngine::FRAME_ARRAY_CHANGED, PlaybackEngine::FRAME_ARRAY_CHANGED);
    engine.stop();
}
