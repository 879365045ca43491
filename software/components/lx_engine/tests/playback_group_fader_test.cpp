/*
 * Checks how group faders move over time and which change events the engine posts about them.
 * Commands are queued and executed by a frame, later frames step the fader, and an event filter on
 * the application object collects what the engine posted. Levels are fixed point with 0x10000 as
 * full, and times are hundredths of a second, so a frame at time t runs at t times 10
 * milliseconds. A fader that gets back to full is removed, and an absent fader counts as full. The
 * last two tests cover the rounding to percent and the layout of the keys.
 */
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playback_events.h"

#include "playback_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A plain copy of one event, needed because Qt deletes a posted event once it has been delivered.
// The kind is 1 for groups and 3 for spaces.
struct PlaybackFaderEvent
{
    int32_t kind;
    std::vector<size_t> bits;
    size_t bitCount;
    std::array<uint16_t, 30> levels;
};

// Takes the engine's posted fader events off the application object.
class PlaybackFaderEvents : public QObject
{
public:
    PlaybackFaderEvents()
    {
        // Events left over from earlier tests are not this test's.
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        // Installed after the flush above, so older events go to the application and are not
        // recorded here.
        PlaybackTest::application().installEventFilter(this);
    }
    ~PlaybackFaderEvents() override { PlaybackTest::application().removeEventFilter(this); }

    std::vector<PlaybackFaderEvent> take()
    {
        // Posted events wait in Qt's queue; sending them now runs them through eventFilter before
        // the list is handed out. Moving the vector out leaves it empty, so each call returns just
        // the events since the one before.
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        return std::move(m_events);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != PlaybackAPI::GroupFaderChangeEvent::eventType())
            return false;
        const auto *change = static_cast<PlaybackAPI::GroupFaderChangeEvent *>(event);
        PlaybackFaderEvent copy{change->kind, {}, change->changed.size(), change->spaceLevels};
        for (size_t bit = change->changed.find_first(); bit != bitvector::npos; bit = change->changed.find_next(bit))
            copy.bits.push_back(bit);
        m_events.push_back(copy);
        // Returning true ends the delivery here, so the application object itself does not handle
        // the fader event.
        return true;
    }

private:
    std::vector<PlaybackFaderEvent> m_events;
};

class PlaybackFaders : public ::testing::Test
{
protected:
    // Fixes the time base at 0, so that the engine clock is the frame's milliseconds divided by
    // 10.
    void SetUp() override { driver.runFrame(0); }

    // Runs the frame at the time of the last one: the command is executed but no fade time passes.
    void post(uint32_t code, uint32_t key, int32_t level, int32_t fade, int32_t delay = 0)
    {
        queue(code, key, level, fade, delay);
        driver.runFrame(driver.lastMilliseconds());
    }
    void queue(uint32_t code, uint32_t key, int32_t level, int32_t fade, int32_t delay = 0)
    {
        PlaybackCommand command(code);
        command.id = key;
        // The fade counts from the current clock, so the delay and fade in the tests are relative
        // to the last frame.
        command.setTime(engine.clock());
        command.param1 = level;
        command.param2 = fade;
        command.param3 = delay;
        engine.postCommand(command, false);
    }
    // Runs the frame at engine time t (hundredths) and answers the level.
    int32_t levelAt(int64_t t, uint32_t key)
    {
        driver.runFrame(uint64_t(t) * 10);
        const auto states = engine.groupFaderStates();
        const auto it = states.find(key);
        // -1 stands for a fader that does not exist, which keeps it apart from one at level 0.
        return it == states.end() ? -1 : it->second.level;
    }

    // Declared before the engine, so the filter is in place before the engine exists and is
    // removed after it is gone.
    PlaybackFaderEvents events;
    PlaybackEngine engine;
    EngineFrameDriver driver{engine};
};

} // namespace

// With delay 50 and fade 100 the level is full until 50 and reaches 0 at 150. At 100 half the fade
// is done: 0x10000 - 0x10000 * 50 / 100 = 0x8000.
TEST_F(PlaybackFaders, SetHoldsDuringTheDelayFadesLinearlyAndIsRemovedBackAtFull)
{
    const uint32_t key = GroupFaderKey::groupKey(5);
    post(PlaybackCommand::SetGroupFader, key, 0, 100, 50);
    EXPECT_EQ(levelAt(20, key), 0x10000) << "still in the delay";
    EXPECT_EQ(levelAt(100, key), 0x8000) << "half way through the fade";
    EXPECT_EQ(engine.groupFaderPercent(key), 50);
    EXPECT_EQ(levelAt(150, key), 0);
    EXPECT_EQ(engine.groupFaderPercent(key), 0);
    std::vector<PlaybackFaderEvent> seen = events.take();
    // The posting frame adds no event, so the three come from the frames at 20, 100 and 150.
    ASSERT_EQ(seen.size(), 3u) << "one event per frame that moved it";
    EXPECT_EQ(seen[0].kind, 1);
    EXPECT_EQ(seen[0].bitCount, 64u);
    EXPECT_EQ(seen[0].bits, std::vector<size_t>{5});

    EXPECT_EQ(levelAt(200, key), 0);
    EXPECT_TRUE(events.take().empty()) << "a settled fader is quiet";

    // Posted at clock 200, so half way is 250 and full is reached at 300.
    post(PlaybackCommand::SetGroupFader, key, 0x10000, 100);
    EXPECT_EQ(levelAt(250, key), 0x8000);
    EXPECT_EQ(levelAt(300, key), -1) << "removed in the frame that reaches full";
    EXPECT_EQ(events.take().size(), 2u) << "the last event reports the removal";
    EXPECT_EQ(engine.groupFaderPercent(key), 100) << "an absent fader is full";
}

// Lower and raise are relative and clamped to 0 to 0x10000. From full, lowering by 0x4000 gives
// the target 0xC000; lowering that by 0xD000 would go negative and stops at 0.
TEST_F(PlaybackFaders, LowerRaiseAndTheRefusedKind)
{
    const uint32_t key = GroupFaderKey::groupKey(3);
    post(PlaybackCommand::RaiseGroupFader, key, 0x1000, 0);
    EXPECT_TRUE(engine.groupFaderStates().empty()) << "raising an absent fader does nothing";

    post(PlaybackCommand::LowerGroupFader, key, 0x4000, 0);
    auto state = engine.groupFaderStates().at(key);
    EXPECT_EQ(state.target, 0xC000);
    EXPECT_EQ(state.level, 0x10000) << "fades from full";
    EXPECT_EQ(levelAt(10, key), 0xC000) << "fade time 0 jumps once the delay passed";

    post(PlaybackCommand::LowerGroupFader, key, 0xD000, 0);
    EXPECT_EQ(engine.groupFaderStates().at(key).target, 0) << "lowering past zero stops at 0";
    post(PlaybackCommand::RaiseGroupFader, key, 0x8000, 0);
    EXPECT_EQ(engine.groupFaderStates().at(key).target, 0x8000);
    post(PlaybackCommand::RaiseGroupFader, key, 0x20000, 0);
    EXPECT_EQ(engine.groupFaderStates().at(key).target, 0x10000) << "raising past full stops at full";

    // A fader of the content kind is not created by either command; raising is left out since it
    // creates no absent fader anyway.
    const uint32_t content = GroupFaderKey::make(GroupFaderKey::ContentKind, 0, 3);
    for (uint32_t code : {PlaybackCommand::SetGroupFader, PlaybackCommand::LowerGroupFader})
        post(code, content, 0, 0);
    EXPECT_EQ(engine.groupFaderStates().count(content), 0u);
}

// Space 29 is the last of the 30 that an event has room for. Half way through lowering by 0x4000
// it stands at 0xE000, or 57344, which is reported as 57343 on the 65535 scale.
TEST_F(PlaybackFaders, SpaceFaderEventsCarryThirtyBitsAndSixteenBitLevels)
{
    queue(PlaybackCommand::SetGroupFader, GroupFaderKey::spaceKey(2), 0, 0);
    queue(PlaybackCommand::LowerGroupFader, GroupFaderKey::spaceKey(29), 0x10000 / 4, 100);
    driver.runFrame(0);
    EXPECT_TRUE(events.take().empty()) << "created after this frame's step";
    levelAt(50, GroupFaderKey::spaceKey(2));
    std::vector<PlaybackFaderEvent> seen = events.take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 3);
    EXPECT_EQ(seen[0].bitCount, 30u);
    EXPECT_EQ(seen[0].bits, (std::vector<size_t>{2, 29}));
    EXPECT_EQ(seen[0].levels[2], 0);
    // 0x10000 - 0x4000 / 2 = 0xE000 → (0xE000 × 65535 + 0x8000) / 0x10000
    EXPECT_EQ(seen[0].levels[29], uint16_t((uint64_t(0xE000) * 65535 + 0x8000) / 0x10000));
    // An unchanged space reads 0 and not full, so a level means something just where its bit is
    // set.
    EXPECT_EQ(seen[0].levels[0], 0) << "spaces that did not change";

    post(PlaybackCommand::SetGroupFader, GroupFaderKey::spaceKey(2), 0x10000, 100);
    // Drops the events of the posting frame; the frame at 200 is past the end of the fade at 150.
    events.take();
    levelAt(200, GroupFaderKey::spaceKey(2));
    seen = events.take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().levels[2], 65535) << "a full space reports 65535";
}

// A reset drops every fader at once: the GUI hears that each is full again,
// and of nothing when there was none.
TEST_F(PlaybackFaders, AResetReportsEveryDroppedFaderAtFull)
{
    post(PlaybackCommand::SetGroupFader, GroupFaderKey::spaceKey(4), 0x4000, 0);
    post(PlaybackCommand::SetGroupFader, GroupFaderKey::groupKey(7), 0, 0);
    levelAt(10, GroupFaderKey::spaceKey(4));
    ASSERT_EQ(engine.groupFaderStates().size(), 2u);
    events.take();

    // Called directly: the events are posted by the reset itself, without a frame. There is one
    // per kind, groups before spaces, although the space fader was created first.
    engine.reset();
    EXPECT_TRUE(engine.groupFaderStates().empty());
    std::vector<PlaybackFaderEvent> seen = events.take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 1);
    EXPECT_EQ(seen[0].bits, std::vector<size_t>{7});
    EXPECT_EQ(seen[1].kind, 3);
    EXPECT_EQ(seen[1].bits, std::vector<size_t>{4});
    EXPECT_EQ(seen[1].levels[4], 65535);

    engine.reset();
    EXPECT_TRUE(events.take().empty());
}

// The event sets hold 64 groups and 30 spaces. Group 700 and space 200 are valid keys and still
// fade, but have no bit to be reported with.
TEST_F(PlaybackFaders, KeysOutsideTheEventSetsAreSteppedButNotReported)
{
    const uint32_t far = GroupFaderKey::groupKey(700);
    post(PlaybackCommand::SetGroupFader, far, 0, 0);
    post(PlaybackCommand::SetGroupFader, GroupFaderKey::spaceKey(200), 0, 0);
    EXPECT_EQ(levelAt(10, far), 0);
    EXPECT_TRUE(events.take().empty());
}

TEST(PlaybackFaderPercent, RoundsTheLevelToAWholePercent)
{
    struct Case
    {
        int32_t level;
        int percent;
    };
    // The pair around one half shows the rounding: 0x147 is 327 * 100 / 65536 = 0.499 and gives 0,
    // 0x148 is 0.5005 and gives 1. 0xFFFF is 99.998 and rounds up to 100.
    const Case cases[] = {{0, 0}, {0x8000, 50}, {0x10000, 100}, {0x147, 0}, {0x148, 1}, {0xFFFF, 100}};
    for (const Case &c : cases) {
        PlaybackEngine engine;
        engine.setGroupFader(GroupFaderKey::groupKey(1), 0, c.level, 0, 0);
        {
            EngineFrameDriver driver(engine);
            driver.runFrame(10);
        }
        EXPECT_EQ(engine.groupFaderPercent(GroupFaderKey::groupKey(1)), c.percent) << c.level;
    }
}

TEST(PlaybackFaderKey, KindSpaceAndGroupBits)
{
    static_assert(GroupFaderKey::groupKey(5) == 0x00050001u, "group in bits 16-31, kind in 0-7");
    static_assert(GroupFaderKey::spaceKey(29) == 0x00001D03u, "space in bits 8-15");
    const uint32_t key = 0xABCD1203u;
    EXPECT_EQ(GroupFaderKey::kind(key), 3u);
    EXPECT_EQ(GroupFaderKey::space(key), 0x12u);
    EXPECT_EQ(GroupFaderKey::group(key), 0xABCDu);
}
