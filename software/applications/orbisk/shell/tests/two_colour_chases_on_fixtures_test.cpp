// Two colours swinging on every fixture of the wall, in step or chasing
// along the fixtures in their order: each pixel's colour at a held moment
// is worked out here from the preset's settings, the fixture's order
// number and the effect clock, and compared with the engine, the wire and
// the plan, also as the preset is edited on the page, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid OscillatePreset("{746C7D05-A216-4811-805D-B1895E4930DA}");
const QUuid ChasePreset("{43904DD5-7170-47A6-8DAF-DF0E7C506A5A}");

const Rgb Yellow{255, 255, 0};

// From the second colour to the first and back along a waveform, the
// lit part centred on each fixture's place in the loop.
struct Swing
{
    Rgb first = Red, second = Yellow;
    int loopMs = 4000, widthPercent = 100;
    // The project's waveform the style picks.
    int table = 14;
    bool spread = false, backwards = false;

    Lit at(const CurveTable &shape, qint64 place, qint64 count, qint64 c) const
    {
        const qint64 P = loopMs / 10, W = P * widthPercent / 100, Q = P;
        qint64 o = spread ? P * place / count : 0;
        // The plain ramp alone starts at the place; every other shape is
        // centred on it.
        if (table != 15)
            o += P - W / 2;
        qint64 u = (o + Q) % P;
        if (spread && !backwards)
            u = P - u;
        const qint64 w = W > 0 ? (W << 16) / P : 0x10000;
        const qint64 p = cyclePhase(c, P, u);
        const qint64 f = w >= 0x10000 ? p : p < w ? (p << 16) / w : 0x10000;
        return {mix(first, second, sample(shape, f)), 1.0};
    }
};

} // namespace

class TwoColourChasesOnFixtures : public RowPresetsOnFixtures
{
protected:
    LitLook look(const Swing &swing) const
    {
        const auto table = Archive::getObject<FxTable>(Archive::ObjectId(swing.table), db);
        EXPECT_TRUE(table) << "waveform " << swing.table;
        const CurveTable shape = table ? table->table() : CurveTable{};
        return along(
            [swing, shape](qint64 place, qint64 n, qint64 c) { return swing.at(shape, place, n, c); });
    }
};

// Played from the start and held at a few moments: the defaults and the
// properties a person changes first.
TEST_F(TwoColourChasesOnFixtures, ColoursSwingInStepOrChaseAlongTheFixtures)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey style{PresetTemplates::Style, 0}, loopTime{PresetTemplates::LoopTime, 0},
        density{PresetTemplates::Density, 0}, direction{PresetTemplates::Direction, 0};
    Swing snap, bounce, ramp, quick;
    snap.table = 1;
    bounce.table = 13;
    ramp.table = 15;
    quick.loopMs = 1000;
    Swing chase;
    chase.loopMs = 10000;
    chase.spread = true;
    Swing narrow = chase, back = chase;
    narrow.widthPercent = 50;
    back.backwards = true;
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        Swing swing;
    } cases[] = {
        {"oscillate", OscillatePreset, {}, Swing()},
        {"oscillate snapping", OscillatePreset, {{style, 1}}, snap},
        {"oscillate bouncing", OscillatePreset, {{style, 2}}, bounce},
        {"oscillate ramping", OscillatePreset, {{style, 3}}, ramp},
        {"oscillate quickly", OscillatePreset, {{loopTime, 1000}}, quick},
        {"chase", ChasePreset, {}, chase},
        {"chase half wide", ChasePreset, {{density, 0.5}}, narrow},
        {"chase backwards", ChasePreset, {{direction, 1}}, back},
    };
    for (const auto &c : cases)
        playedAndHeld(c.what, c.preset, c.values, look(c.swing), QStringLiteral("swing_"));
}

// The chase edited on the page while the cursor is held on the timeline:
// each edit plays at once, undo brings each earlier state back, redo the
// last.
TEST_F(TwoColourChasesOnFixtures, ChaseEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Swing made;
    made.loopMs = 10000;
    made.spread = true;
    Swing quick = made;
    quick.loopMs = 2000;
    Swing narrow = quick;
    narrow.widthPercent = 30;
    Swing blue = narrow;
    blue.second = Blue;
    const std::vector<Swing> states{made, quick, narrow, blue};
    editedOnThePage(ChasePreset,
                    {{"loop 2 s", typeTime(LoopTime, "2s")},
                     {"density 0.3", typeNumber(Density, "0.3")},
                     {"from blue", paint(0, Blue)}},
                    [&](const std::string &step, size_t state) {
                        for (qint64 ms : {0, 730, 1450, 6120})
                            expectLitAtCursor(step, ms, look(states[state]));
                    },
                    QStringLiteral("chase"));
}

} // namespace editing_while_simulated
