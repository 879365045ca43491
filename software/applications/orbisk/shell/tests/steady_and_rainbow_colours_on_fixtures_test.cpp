// Steady colours and turning hues on every fixture of the wall: each
// pixel's colour and brightness at a time of the timeline is worked out
// here from the preset's colour, its loop and the fixture's order number,
// and compared with the engine, the wire and the plan, also as the preset
// is edited on the page, undone and redone.

#include "pattern_presets_fixture.h"
#include "timeline_spans.h"

namespace editing_while_simulated {

namespace {

const QUuid WhitePreset("{14DEE066-6E25-4282-B443-58FE721A7D03}");
const QUuid RainbowPreset("{CD5E471E-C1CA-433C-9210-35E7A716057C}");
const QUuid RainbowChasePreset("{CE4A927F-172A-41AF-90A6-7FFA9E69B422}");

// The hue of a colour turned around the wheel once a loop, all fixtures
// together or spread along their order.
struct Turn
{
    Rgb colour = Red;
    int loopMs = 10000;
    bool spread = false, backwards = false;

    // From the colour's own hue on, as far round as the fixture's place puts
    // it when spread.
    Lit at(const std::array<CurveTable, 3> &waves, qint64 place, qint64 count, qint64 c) const
    {
        const Hsv hsv = hsvOf(colour);
        const qint64 P = loopMs / 10;
        const qint64 o = spread ? qint64(double(P * place) / double(count)) : 0;
        // Backwards takes each fixture's place as it is and turns the hue
        // the other way.
        const qint64 E = backwards ? o : P - o;
        const Stored kept = stored(P, (E + P * qint64(hsv.hue) / 65536) % P, P);
        const qint64 p = cyclePhase(c, kept.period, kept.phase);
        return hueTurned(waves, colour, backwards ? 0x10000 - p : p);
    }
};

// Where a fully saturated colour stands on the wheel, in degrees.
double degreesOf(const Rgb &c)
{
    return QColor(c[0], c[1], c[2]).hsvHueF() * 360;
}

} // namespace

class SteadyAndRainbowColoursOnFixtures : public RowPresetsOnFixtures
{
protected:
    void SetUp() override
    {
        RowPresetsOnFixtures::SetUp();
        waves = hueWaves();
    }

    LitLook turning(const Turn &turn) const
    {
        return along([turn, tables = waves](qint64 place, qint64 n, qint64 c) {
            return turn.at(tables, place, n, c);
        });
    }
    static LitLook steady(const Rgb &colour)
    {
        return [colour](int, int, int, int, qint64) { return litOf(colour); };
    }

    std::array<CurveTable, 3> waves;
};

// The three waveforms together turn red once around the colour wheel over
// a loop, forwards one way and backwards the other: what the rainbow's
// expectations below stand on.
TEST_F(SteadyAndRainbowColoursOnFixtures, HueWaveformsTurnTheColourWheel)
{
    Turn forwards, backwards;
    backwards.backwards = true;
    for (qint64 eighth = 0; eighth < 8; ++eighth) {
        // One fixture alone, its loop of 80 hundredths in eighths.
        forwards.loopMs = backwards.loopMs = 800;
        const double there = degreesOf(forwards.at(waves, 0, 1, 10 * eighth).hue);
        const double back = degreesOf(backwards.at(waves, 0, 1, 10 * eighth).hue);
        const double want = 45.0 * double(eighth);
        EXPECT_NEAR(std::remainder(there - want, 360), 0, 4) << "forwards, eighth " << eighth;
        EXPECT_NEAR(std::remainder(back + want, 360), 0, 4) << "backwards, eighth " << eighth;
        EXPECT_EQ(forwards.at(waves, 0, 1, 10 * eighth).level, 1.0);
    }
}

// White and a single colour edited on the page: the colour holds still at
// every time of the timeline, its brightness on the dimmer.
TEST_F(SteadyAndRainbowColoursOnFixtures, SteadyColoursHoldAsEdited)
{
    using namespace PresetTemplates;
    const Rgb grey{128, 128, 128}, amber{128, 64, 0};
    const struct
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        std::vector<Rgb> states;
    } cases[] = {
        {"white",
         WhitePreset,
         {{"intensity 128", typeWhole(PresetTemplates::Intensity, "128")},
          {"intensity 0", afterAPause(typeWhole(PresetTemplates::Intensity, "0"))}},
         {White, grey, Unlit}},
        {"single colour",
         SingleColourPreset,
         {{"amber", paint(0, amber)}, {"blue", afterAPause(paint(0, Blue))}},
         {Red, amber, Blue}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editedOnThePage(
            c.preset, c.edits,
            [&](const std::string &step, size_t state) {
                for (qint64 ms : {0, 730, 4120, 59000})
                    expectLitAtCursor(step, ms, steady(c.states[state]));
            },
            QString::fromLatin1(c.what).replace(' ', '_'));
    }
}

// Played from the start and held at a few moments: the rainbow in step
// and spread along the fixtures, with the settings a person changes first.
TEST_F(SteadyAndRainbowColoursOnFixtures, HuesTurnInStepOrAlongTheFixtures)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey colour{PresetTemplates::Colour, 0}, loopTime{PresetTemplates::LoopTime, 0},
        direction{PresetTemplates::Direction, 0};
    const auto rgb = [](const Rgb &c) {
        return PresetTemplates::fromColour(PresetTemplates::makeColour(c[0], c[1], c[2]));
    };
    Turn quick, pale, grey;
    quick.loopMs = 3000;
    // Without saturation there is no hue to turn.
    grey.colour = {128, 128, 128};
    // Half saturated and half bright: the hue turns half as far from
    // white, on half the light.
    pale.colour = {128, 64, 64};
    Turn chase;
    chase.spread = true;
    Turn back = chase, quickChase = chase, slowChase = chase;
    back.backwards = true;
    quickChase.loopMs = 2000;
    slowChase.loopMs = 60000;
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        Turn turn;
    } cases[] = {
        {"rainbow", RainbowPreset, {}, Turn()},
        {"rainbow quickly", RainbowPreset, {{loopTime, 3000}}, quick},
        {"rainbow pale", RainbowPreset, {{colour, rgb(pale.colour)}}, pale},
        {"rainbow grey", RainbowPreset, {{colour, rgb(grey.colour)}}, grey},
        {"rainbow chase", RainbowChasePreset, {}, chase},
        {"rainbow chase backwards", RainbowChasePreset, {{direction, 1}}, back},
        {"rainbow chase quickly", RainbowChasePreset, {{loopTime, 2000}}, quickChase},
        {"rainbow chase slowly", RainbowChasePreset, {{loopTime, 60000}}, slowChase},
    };
    for (const auto &c : cases)
        playedAndHeld(c.what, c.preset, c.values, turning(c.turn));
}

// Both rainbows edited on the page while the cursor is held on the
// timeline: each edit plays at once, undo brings each earlier state back,
// redo the last.
TEST_F(SteadyAndRainbowColoursOnFixtures, RainbowsEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Turn made;
    Turn orange = made;
    orange.colour = {255, 128, 0};
    Turn quick = orange;
    quick.loopMs = 4000;
    Turn chase;
    chase.spread = true;
    Turn chaseQuick = chase;
    chaseQuick.loopMs = 3000;
    Turn chaseBack = chaseQuick;
    chaseBack.backwards = true;
    const struct
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        std::vector<Turn> states;
    } cases[] = {
        {"rainbow",
         RainbowPreset,
         {{"orange", paint(0, orange.colour)}, {"loop 4 s", typeTime(LoopTime, "4s")}},
         {made, orange, quick}},
        {"rainbow chase",
         RainbowChasePreset,
         {{"loop 3 s", typeTime(LoopTime, "3s")}, {"backwards", pick(Direction, "Backwards")}},
         {chase, chaseQuick, chaseBack}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editedOnThePage(
            c.preset, c.edits,
            [&](const std::string &step, size_t state) {
                for (qint64 ms : {0, 730, 1450, 6120})
                    expectLitAtCursor(step, ms, turning(c.states[state]));
            },
            QString::fromLatin1(c.what).replace(' ', '_'));
    }
}

} // namespace editing_while_simulated
