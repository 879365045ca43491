// The live editor's queries of what the live-edit playback plays, answered
// by the engine's own fixture elements over a real project.

#include "playback_project.h"

#include "lx_engine/editor/param_edit.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

Lkel liveparamLevel(quint16 fixel, quint8 function, quint16 value, int fade = 0, quint16 order = 0)
{
    Lkel e(function, value);
    e.setFixelId(fixel);
    e.setFirstTime(fade);
    e.setSourceIndex(order);
    e.setSourceFlags(1);
    return e;
}

// A level with an effect of FX table `kind`.
Lkel liveparamEffect(quint16 fixel, quint8 function, quint16 value, quint8 kind, quint8 depth, quint32 cycle,
                     quint32 offset, quint32 length, quint8 spread, quint8 flags, quint16 order)
{
    Lkel e = liveparamLevel(fixel, function, value, 0, order);
    e.setFiveBitField(kind);
    e.setParam(depth);
    e.setScaledValues(cycle, offset, length);
    e.setNibble(spread);
    e.setLowBits(flags);
    return e;
}

class LiveParamEngine : public PlaybackTest::EngineProject
{
};

} // namespace

TEST_F(LiveParamEngine, AnswersTheLiveLooksLevelsAndEffects)
{
    const quint32 id = addIntensityCyanElement();
    load();
    runTo(10);
    EXPECT_EQ(PlaybackAPI::liveParamValue(id, 0), std::make_pair(false, quint16(0))) << "nothing played yet";

    Look look;
    look.appendElement(liveparamLevel(quint16(id), 0, 0x4000, 0, 0));
    look.appendElement(liveparamEffect(quint16(id), 1, 200, 1, 128, 400, 100, 133, 2, 0x03, 1));
    PlaybackAPI::setLiveLook(look);
    runTo(16);
    runTo(22);

    EXPECT_EQ(PlaybackAPI::liveParamValue(id, 0), std::make_pair(true, quint16(0x4000)));
    EXPECT_EQ(PlaybackAPI::liveParamValue(id, 1), std::make_pair(true, quint16(200))) << "8-bit channels in their units";

    ParamEdit level;
    level.effectKind = 9;
    PlaybackAPI::liveParamState(id, 0, level);
    EXPECT_EQ(level.state, ParamEdit::Set);
    EXPECT_EQ(level.value, 0x4000);
    EXPECT_EQ(level.effectKind, 0u) << "a plain level clears the effect kind";

    ParamEdit effect;
    PlaybackAPI::liveParamState(id, 1, effect);
    EXPECT_EQ(effect.state, ParamEdit::Set);
    EXPECT_EQ(effect.value, 200);
    EXPECT_EQ(effect.effectKind, 1u);
    EXPECT_EQ(effect.depth, 128 << 8);
    EXPECT_EQ(effect.cycle, 400u);
    EXPECT_EQ(effect.length, 133u) << "cycle times the length fraction, rounded";
    EXPECT_EQ(effect.spreadMode, 2);
    EXPECT_EQ(effect.direction, 0);
    EXPECT_TRUE(effect.flagA);
    EXPECT_TRUE(effect.flagB);
    EXPECT_FALSE(effect.flagC);
    EXPECT_EQ(effect.offset, (400u - 16u + 100u) % 400u) << "the running phase counts from the look's start at 16";
    EXPECT_EQ(level.layer, 1) << "the programmed path";
    EXPECT_EQ(effect.layer, 0) << "the colour fades up on a path the engine chose: none of its own";

    // A 16-bit channel holds the depth times 257; the edit gets it back as 8 bits.
    Look wide;
    wide.appendElement(liveparamEffect(quint16(id), 0, 0x8000, 2, 0x7F, 1000, 0, 250, 0, 0x01, 2));
    PlaybackAPI::setLiveLook(wide);
    runTo(28);
    runTo(34);
    ParamEdit deep;
    PlaybackAPI::liveParamState(id, 0, deep);
    EXPECT_EQ(deep.value, 0x8000);
    EXPECT_EQ(deep.effectKind, 2u);
    EXPECT_EQ(deep.depth, 0x7F << 8);
    EXPECT_EQ(deep.cycle, 1000u);
    EXPECT_EQ(deep.length, 250u);
    EXPECT_TRUE(deep.flagA);
    EXPECT_FALSE(deep.flagB);
}

TEST_F(LiveParamEngine, AFadingLevelAnswersWhereTheFadeIsNow)
{
    const quint32 id = addIntensityCyanElement();
    load();
    runTo(10);
    Look look;
    look.appendElement(liveparamLevel(quint16(id), 1, 200, 100, 0));
    PlaybackAPI::setLiveLook(look);
    runTo(16);
    runTo(22);
    const auto early = PlaybackAPI::liveParamValue(id, 1);
    runTo(70);
    const auto middle = PlaybackAPI::liveParamValue(id, 1);
    ASSERT_TRUE(early.first);
    ASSERT_TRUE(middle.first);
    EXPECT_LT(early.second, middle.second);
    EXPECT_LT(middle.second, 200);
    // Asking twice between frames moves nothing.
    EXPECT_EQ(PlaybackAPI::liveParamValue(id, 1), middle);
    runTo(200);
    EXPECT_EQ(PlaybackAPI::liveParamValue(id, 1), std::make_pair(true, quint16(200)));
}

TEST_F(LiveParamEngine, NothingFoundLeavesTheRecordAsItWas)
{
    const quint32 id = addIntensityCyanElement();
    Look played;
    played.appendElement(liveparamLevel(quint16(id), 1, 99, 0, 0));
    auto *scene = new StaticScene;
    scene->look = played;
    const Archive::ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);
    load();
    runTo(10);
    // Another playback's level on a channel is not the live look's.
    PlaybackBase *other = engine().staticScenePlayback(sceneId);
    ASSERT_NE(other, nullptr);
    other->startScene(engine().clock(), INT_MAX, true);
    Look look;
    look.appendElement(liveparamLevel(quint16(id), 0, 0x1234, 0, 0));
    PlaybackAPI::setLiveLook(look);
    runTo(16);
    runTo(22);

    struct Case
    {
        const char *what;
        quint32 element;
        quint32 function;
    };
    const Case cases[] = {
        {"a function only a scene plays", id, 1},
        {"a function the element lacks", id, 9},
        {"an element the engine does not play", 1999, 0},
    };
    const auto *element = dynamic_cast<const PlayFixElement *>(engine().element(id));
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->params().at(1)->lastValue, 99) << "the scene plays the channel";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaybackAPI::liveParamValue(c.element, c.function), std::make_pair(false, quint16(0)));
        ParamEdit edit;
        edit.layer = 3;
        edit.value = 77;
        edit.effectKind = 4;
        const ParamEdit before = edit;
        PlaybackAPI::liveParamState(c.element, c.function, edit);
        EXPECT_EQ(edit, before);
    }

    EXPECT_TRUE(PlaybackAPI::liveParamValue(id, 0).first);
    PlaybackAPI::stopLiveLook();
    runTo(28);
    runTo(34);
    EXPECT_FALSE(PlaybackAPI::liveParamValue(id, 0).first) << "released from the live-edit playback";
}
