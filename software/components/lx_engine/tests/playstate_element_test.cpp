// The play and effect state of one channel, read through the playback API
// from the engine's own fixture elements over a real project.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include <gtest/gtest.h>

namespace {

// Functions of the test element and their channel types.
enum : quint8
{
    PlaystateNarrow = 8,     // 8-bit LTP
    PlaystateNarrowHtp = 9,  // 8-bit HTP
    PlaystateWide = 10,      // 16-bit LTP
    PlaystateWideHtp = 12,   // 16-bit HTP
    PlaystatePlain = 15,     // 8-bit LTP, never given an effect
    PlaystateUnlimited = 16, // 8-bit LTP with an effect that loops for ever
};

Lkel playstateLevel(quint16 fixel, quint8 function, quint16 value, quint8 path)
{
    Lkel e(function, value);
    e.setFixelId(fixel);
    e.setSourceFlags(path);
    return e;
}

struct PlaystateFx
{
    quint8 kind;
    quint8 depth;
    quint32 cycle;
    quint32 offset;
    quint32 length;
    quint8 spread;
    quint8 flags;
    quint8 loops;
};

Lkel playstateEffect(quint16 fixel, quint8 function, quint16 value, quint8 path, const PlaystateFx &fx)
{
    Lkel e = playstateLevel(fixel, function, value, path);
    e.setFiveBitField(fx.kind);
    e.setParam(fx.depth);
    e.setScaledValues(fx.cycle, fx.offset, fx.length);
    e.setNibble(fx.spread);
    e.setLowBits(fx.flags);
    e.setSmallField(fx.loops);
    return e;
}

class PlaystateElement : public PlaybackTest::EngineProject
{
protected:
    // One element with a channel of each function above; answers its id.
    quint32 fixel()
    {
        const std::pair<quint8, qint32> channels[] = {
            {PlaystateNarrow, Parameter::Ltp8},   {PlaystateNarrowHtp, Parameter::Htp8},
            {PlaystateWide, Parameter::Ltp16},    {PlaystateWideHtp, Parameter::Htp16},
            {PlaystatePlain, Parameter::Ltp8},    {PlaystateUnlimited, Parameter::Ltp8},
        };
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.clear();
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.index = 0;
        quint16 offset = 0;
        for (const auto &c : channels) {
            Parameter p;
            p.type = c.second;
            p.offset = offset;
            offset = quint16(offset + (p.isSixteenBit() ? 2 : 1));
            ParamRange all;
            all.low = 0;
            all.high = p.fullScale();
            p.ranges.append(all);
            element.parameters.insert(c.first, p);
        }
        element.patchPoints.append(PatchPointData{0, offset});
        model->elements.append(element);
        const Archive::ObjectId modelId = add(34, model);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        auto *f = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(f, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        f->setFixtureModel(modelId, db);
        const QVector<quint32> ids = f->elementIds();
        edit.commit();
        return ids.value(0);
    }

    uint16_t lastValue(quint32 element, quint32 function) const
    {
        const auto *e = dynamic_cast<const PlayFixElement *>(engine().element(element));
        return e ? e->params().at(function)->lastValue : 0;
    }

    // A record whose every field differs from what the engine gives.
    static PlaybackAPI::ElementPlayState stale()
    {
        PlaybackAPI::ElementPlayState s;
        s.value = 0xBEEF;
        s.path = 9;
        s.amplitude = 0x5555;
        s.startLevel = 0xDEAD;
        s.cycleLength = -7;
        s.offset = -8;
        s.cycleWidth = -9;
        s.nibble = 0x77;
        s.reserved = 0x66;
        s.inverted = true;
        s.reversed = true;
        return s;
    }
};

} // namespace

TEST_F(PlaystateElement, ReportsTheOwningLevelAndItsEffect)
{
    const quint32 id = fixel();
    const quint16 fixelId = quint16(id);
    load();
    runTo(10);

    // The levels the effects start from.
    Look first;
    first.appendElement(playstateLevel(fixelId, PlaystateNarrow, 0x40, 1));
    first.appendElement(playstateLevel(fixelId, PlaystateNarrowHtp, 0x41, 1));
    first.appendElement(playstateLevel(fixelId, PlaystateWide, 0x1234, 1));
    first.appendElement(playstateLevel(fixelId, PlaystateWideHtp, 0x2345, 1));
    PlaybackAPI::setLiveLook(first);
    runTo(16);
    runTo(22);

    Look look;
    look.appendElement(playstateEffect(fixelId, PlaystateNarrow, 0x80, 5, {1, 128, 400, 100, 133, 2, 0x03, 3}));
    look.appendElement(playstateEffect(fixelId, PlaystateNarrowHtp, 0x81, 6, {1, 200, 400, 0, 200, 1, 0x01, 1}));
    // 333/1000 of the cycle: the width truncates, the product rounds back to 333.
    look.appendElement(playstateEffect(fixelId, PlaystateWide, 0x8000, 0, {2, 0x7F, 1000, 0, 333, 0, 0x02, 7}));
    look.appendElement(playstateEffect(fixelId, PlaystateWideHtp, 0x9000, 3, {1, 0x10, 400, 50, 200, 4, 0x00, 2}));
    look.appendElement(playstateLevel(fixelId, PlaystatePlain, 0x60, 4));
    look.appendElement(playstateEffect(fixelId, PlaystateUnlimited, 0x70, 2, {1, 100, 400, 0, 200, 3, 0x03, 0}));
    PlaybackAPI::setLiveLook(look);
    runTo(28);
    runTo(34);

    using State = PlaybackAPI::ElementPlayState;
    const auto effect = [](uint8_t path, uint16_t amplitude, uint32_t start, int32_t cycle, int32_t offset,
                           int32_t cycleWidth, uint16_t nibble, bool inverted, bool reversed) {
        State s;
        s.valid = true;
        s.path = path;
        s.amplitude = amplitude;
        s.startLevel = start;
        s.cycleLength = cycle;
        s.offset = offset;
        s.cycleWidth = cycleWidth;
        s.nibble = nibble;
        s.reserved = 0;
        s.inverted = inverted;
        s.reversed = reversed;
        return s;
    };
    // The effect's phase counts from the look's start at 28.
    struct Case
    {
        const char *what;
        quint8 function;
        State expected;
    };
    const Case cases[] = {
        {"8-bit level with effect", PlaystateNarrow,
         effect(5, 128, 0x40 << 8, 400, (400 - 28 + 100) % 400, 133, 2, true, true)},
        {"8-bit HTP channel", PlaystateNarrowHtp, effect(6, 200, 0x41 << 8, 400, 400 - 28, 200, 1, true, false)},
        {"16-bit: depth times 257, path chosen by the system", PlaystateWide,
         effect(0, 0x7F * 257, 0x1234 << 8, 1000, 1000 - 28, 333, 0, false, true)},
        {"16-bit HTP channel", PlaystateWideHtp,
         effect(3, 0x1010, 0x2345 << 8, 400, (400 - 28 + 50) % 400, 200, 4, false, false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        State state = stale();
        PlaybackAPI::elementPlayState(id, c.function, state);
        State expected = c.expected;
        expected.value = lastValue(id, c.function);
        EXPECT_EQ(state.valid, expected.valid);
        EXPECT_EQ(state.value, expected.value);
        EXPECT_EQ(state.path, expected.path);
        EXPECT_EQ(state.amplitude, expected.amplitude);
        EXPECT_EQ(state.startLevel, expected.startLevel);
        EXPECT_EQ(state.cycleLength, expected.cycleLength);
        EXPECT_EQ(state.offset, expected.offset);
        EXPECT_EQ(state.cycleWidth, expected.cycleWidth);
        EXPECT_EQ(state.nibble, expected.nibble);
        EXPECT_EQ(state.reserved, 0);
        EXPECT_EQ(state.inverted, expected.inverted);
        EXPECT_EQ(state.reversed, expected.reversed);
    }

    // Without a running limited effect only the value, the path and a zero
    // amplitude are written.
    const struct
    {
        const char *what;
        quint8 function;
        uint16_t value;
        uint8_t path;
    } plain[] = {
        {"plain level", PlaystatePlain, 0x60, 4},
        {"effect with no loop count", PlaystateUnlimited, lastValue(id, PlaystateUnlimited), 2},
    };
    for (const auto &c : plain) {
        SCOPED_TRACE(c.what);
        State state = stale();
        State expected = stale();
        expected.valid = true;
        expected.value = c.value;
        expected.path = c.path;
        expected.amplitude = 0;
        PlaybackAPI::elementPlayState(id, c.function, state);
        EXPECT_EQ(state, expected);
    }
}

TEST_F(PlaystateElement, WithoutAParameterTheRecordStaysAsItWas)
{
    const quint32 id = fixel();
    load();
    runTo(10);

    const struct
    {
        const char *what;
        quint32 element;
        quint32 function;
    } cases[] = {
        {"a function the element lacks", id, 40},
        {"an element the engine does not play", 1999, PlaystateNarrow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlaybackAPI::ElementPlayState state = stale();
        PlaybackAPI::elementPlayState(c.element, c.function, state);
        EXPECT_EQ(state, stale());
    }

    // A parameter nothing plays is still found: its resting value, no owner.
    PlaybackAPI::ElementPlayState idle = stale();
    PlaybackAPI::elementPlayState(id, PlaystateWide, idle);
    EXPECT_TRUE(idle.valid);
    EXPECT_EQ(idle.value, 0);
    EXPECT_EQ(idle.path, 0);
    EXPECT_EQ(idle.amplitude, 0);
    EXPECT_EQ(idle.cycleLength, -7) << "nothing more is copied";
}

TEST_F(PlaystateElement, AnEffectThatHasRunItsLoopsReportsNoAmplitude)
{
    const quint32 id = fixel();
    load();
    runTo(10);
    Look look;
    look.appendElement(playstateEffect(quint16(id), PlaystateNarrow, 0x80, 1, {1, 128, 20, 0, 20, 0, 0x00, 2}));
    PlaybackAPI::setLiveLook(look);
    runTo(16);
    runTo(17);

    PlaybackAPI::ElementPlayState running = stale();
    PlaybackAPI::elementPlayState(id, PlaystateNarrow, running);
    EXPECT_EQ(running.amplitude, 128);
    EXPECT_EQ(running.cycleLength, 20);

    // Two cycles of 20 hundredths, seen in frames of 7.
    for (int64_t t = 24; t <= 100; t += 7)
        runTo(t);
    PlaybackAPI::ElementPlayState done = stale();
    PlaybackAPI::elementPlayState(id, PlaystateNarrow, done);
    EXPECT_TRUE(done.valid);
    EXPECT_EQ(done.path, 1);
    EXPECT_EQ(done.amplitude, 0);
    EXPECT_EQ(done.cycleLength, -7) << "nothing more is copied";
}
