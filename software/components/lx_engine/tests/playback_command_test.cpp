/*
 * Checks how a playback command record is laid out, how its fields overlap, and who frees the
 * payload it may carry. The ownership tests take a reading of the live payload count first and
 * compare later readings with it, so payloads that already exist do not matter. Ownership is
 * followed from the factory functions through moves and postCommand to the frame that executes the
 * command, or to the end of the frame driver with the command still queued.
 */
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/programming/look.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(PlaybackCommandRecord, LayoutIsFortyBytesWithTheLookPointerInIdAndParam1)
{
    EXPECT_EQ(sizeof(PlaybackCommand), 40u);
    EXPECT_EQ(offsetof(PlaybackCommand, code), 0u);
    EXPECT_EQ(offsetof(PlaybackCommand, value), 8u);
    EXPECT_EQ(offsetof(PlaybackCommand, id), 16u);
    EXPECT_EQ(offsetof(PlaybackCommand, param1), 20u);
    EXPECT_EQ(offsetof(PlaybackCommand, param2), 24u);
    EXPECT_EQ(offsetof(PlaybackCommand, param3), 28u);
    EXPECT_EQ(offsetof(PlaybackCommand, buffer), 32u);

    Look look;
    look.setFadeTime(150);
    PlaybackCommand command = PlaybackCommand::liveLook(1, look, 300);
    // The look pointer lies over id and param1, offsets 16 to 23: id gives the low 32 bits and
    // param1 the high 32. This holds for 64-bit little-endian builds.
    const uint64_t bits = uint64_t(command.id) | uint64_t(uint32_t(command.param1)) << 32;
    EXPECT_EQ(bits, uint64_t(reinterpret_cast<uintptr_t>(command.lookPointer())));
    ASSERT_NE(command.lookPointer(), nullptr);
    EXPECT_EQ(command.lookPointer()->fadeTime(), 150);
    EXPECT_EQ(command.first(), 1);
    EXPECT_EQ(command.second(), 300);
}

TEST(PlaybackCommandRecord, WordsAndTimeShareTheValueField)
{
    PlaybackCommand command(PlaybackCommand::ShiftClock);
    command.setWords(-5, 7);
    EXPECT_EQ(command.first(), -5);
    EXPECT_EQ(command.second(), 7);
    // This value does not fit in 32 bits, so it reads back whole only if the time spans both words
    // set above.
    command.setTime(-123456789012LL);
    EXPECT_EQ(command.time(), -123456789012LL);
}

TEST(PlaybackCommandRecord, EveryPayloadKindIsFreedOnceWhenTheRecordDies)
{
    const int64_t before = PlaybackCommand::livePayloadCount();
    {
        const uint8_t bytes[3] = {1, 2, 3};
        PlaybackCommand look = PlaybackCommand::liveLook(0, Look(), 0);
        PlaybackCommand fixture = PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, 4, {});
        PlaybackCommand group = PlaybackCommand::override(PlaybackCommand::SetGroupOverride, 2, {});
        PlaybackCommand space = PlaybackCommand::override(PlaybackCommand::SetSpaceOverride, 1, {});
        PlaybackCommand unused = PlaybackCommand::override(PlaybackCommand::Unused15, 1, {});
        PlaybackCommand set = PlaybackCommand::fixtureSetOverride(bitvector(2000, 5), {});
        PlaybackCommand buffer = PlaybackCommand::withBuffer(PlaybackCommand::Buffer26, bytes, sizeof bytes);
        EXPECT_EQ(buffer.buffer[2], 3);
        // Seven records hold one payload each, the look, the overrides and the raw buffer alike.
        EXPECT_EQ(PlaybackCommand::livePayloadCount(), before + 7);

        // Moving hands the payload on; the emptied record frees nothing.
        PlaybackCommand moved(std::move(fixture));
        EXPECT_FALSE(fixture.ownsPayload());
        EXPECT_TRUE(moved.ownsPayload());
        EXPECT_EQ(moved.overridePayload()->objectId, 4);
        // The payload for object 4 is freed here and the group's takes its place, so seven become
        // six.
        moved = std::move(group);
        EXPECT_EQ(PlaybackCommand::livePayloadCount(), before + 6) << "the overwritten payload is freed";
    }
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);
}

TEST(PlaybackCommandRecord, PostingWithoutAThreadLeavesThePayloadWithTheCaller)
{
    PlaybackEngine engine;
    const int64_t before = PlaybackCommand::livePayloadCount();
    {
        PlaybackCommand command = PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, 3, {});
        engine.postCommand(command, true); // would hang if it waited without a thread
        // The refused command still owns its payload, which is freed when the record leaves this
        // block.
        EXPECT_TRUE(command.ownsPayload());
        EXPECT_EQ(engine.queuedCommandCount(), 0u);
    }
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);
}

TEST(PlaybackCommandRecord, QueuedPayloadsAreFreedByExecutionOrByDroppingTheQueue)
{
    const int64_t before = PlaybackCommand::livePayloadCount();
    PlaybackEngine engine;
    {
        EngineFrameDriver driver(engine);
        PlaybackCommand executed = PlaybackCommand::liveLook(1, Look(), 0);
        engine.postCommand(executed, false);
        EXPECT_FALSE(executed.ownsPayload()) << "the queue owns it now";
        EXPECT_EQ(PlaybackCommand::livePayloadCount(), before + 1);
        // The frame executes the queued look and frees its payload while the emptied record is
        // still in scope.
        driver.runFrame(0);
        EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);

        PlaybackCommand pending = PlaybackCommand::override(PlaybackCommand::SetGroupOverride, 1, {});
        engine.postCommand(pending, false);
        // No frame runs after this post, so the command is still queued when the driver is
        // destroyed at the end of the block.
        EXPECT_EQ(engine.queuedCommandCount(), 1u);
    }
    // The engine is still alive here, so the queue was emptied without its destructor.
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);
}
