// Frames with nothing to play pass the fixture elements by: what would
// change them still reaches their outputs and the plan's hook in the frame
// that takes it.

#include "playback_project.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/programming/look.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct RestHookLog
{
    std::vector<int32_t> elements;
};

void restHook(int32_t elementId, uint32_t, void *context)
{
    static_cast<RestHookLog *>(context)->elements.push_back(elementId);
}

class RestFrames : public PlaybackTest::EngineProject
{
protected:
    void TearDown() override
    {
        setParamChangeHook(nullptr, nullptr);
        EngineProject::TearDown();
    }

    PlayParam *intensity(quint32 id) const
    {
        auto *element = dynamic_cast<PlayFixElement *>(engine().element(id));
        return element ? element->param(0) : nullptr;
    }
    // As the plan does when told: reads the value, which lets the next
    // change be reported.
    void read(quint32 id) const
    {
        PlanFeedback record;
        PlaybackAPI::feedbackState(id, 0, record);
        intensity(id)->clearNotified();
    }
    static void playLevel(quint32 id, quint16 level)
    {
        Look look;
        Lkel e(0, level);
        e.setFixelId(quint16(id));
        e.setSourceFlags(1);
        look.appendElement(e);
        PlaybackAPI::setLiveLook(look);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runTo(m_clock += 6);
    }

    int64_t m_clock = 10;
};

} // namespace

TEST_F(RestFrames, AChangeFromRestReachesTheOutputAndTheHookInTheFrameThatTakesIt)
{
    const quint32 id = addIntensityCyanElement();
    RestHookLog log;
    setParamChangeHook(restHook, &log);
    load();
    frames(3);
    read(id);
    frames(2);
    ASSERT_TRUE(engine().elementsRested()) << "nothing plays: the elements are passed by";
    log.elements.clear();
    frames(5);
    EXPECT_TRUE(log.elements.empty()) << "frames at rest report nothing";

    // Each change is posted while the elements rest; its command runs at
    // the end of the next frame, and the frame after computes it.
    const struct
    {
        const char *what;
        std::function<void()> change;
        uint16_t output;
    } changes[] = {
        {"a look started", [&] { playLevel(id, 0x8000); }, 0x8000},
        {"another level", [&] { playLevel(id, 0xFFFF); }, 0xFFFF},
        {"the look cleared", [] { PlaybackAPI::clearLiveLook(); }, 0},
        {"a look after the rest that followed the clear", [&] { playLevel(id, 0x4000); }, 0x4000},
    };
    for (const auto &c : changes) {
        log.elements.clear();
        c.change();
        frames(2);
        EXPECT_EQ(intensity(id)->published(), c.output) << c.what;
        EXPECT_EQ(log.elements, std::vector<int32_t>{int32_t(id)}) << c.what;
        read(id);
        // Back at rest once nothing plays; a playing look keeps computing.
        frames(3);
        EXPECT_EQ(engine().elementsRested(), c.output == 0) << c.what;
        EXPECT_EQ(intensity(id)->published(), c.output) << c.what << ": the frames after keep it";
    }
}

TEST_F(RestFrames, ElementsThatSendOnTheirOwnNeverRest)
{
    // A DALI fixture resends its levels on a clock of its own.
    addFixture(1, 1, true);
    load();
    frames(6);
    EXPECT_FALSE(engine().elementsRested());
}

TEST_F(RestFrames, OnlyFramesForAHookRestAndANewHookComputesAFrame)
{
    const quint32 id = addIntensityCyanElement();
    load();
    frames(4);
    // Without a hook the batches play what starts from the last frame's walk.
    EXPECT_FALSE(engine().elementsRested()) << "without a hook the frames compute";
    RestHookLog first;
    setParamChangeHook(restHook, &first);
    frames(3);
    ASSERT_TRUE(engine().elementsRested());
    RestHookLog second;
    setParamChangeHook(restHook, &second);
    frames(1);
    EXPECT_FALSE(engine().elementsRested()) << "a frame for the new hook's comparisons";
    playLevel(id, 0x8000);
    frames(2);
    EXPECT_TRUE(first.elements.empty());
    EXPECT_EQ(second.elements, std::vector<int32_t>{int32_t(id)});
    EXPECT_EQ(intensity(id)->published(), 0x8000);
}
