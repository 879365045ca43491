// A hue turned round the wheel over the wall's pixels by a spatial pattern:
// each pixel's colour at a time of the timeline is worked out here from the
// pattern's value at the pixel, the loop and the direction, and compared
// with the engine, the wire and the plan, played from the start and edited
// on the page while the cursor is held, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid RainbowHaloPreset("{2A556493-0F2C-4BD7-85B2-C989339615C3}");
const QUuid RainbowWipePreset("{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}");

// Red turned once a loop, each pixel starting as far round as the pattern
// places it; backwards lays the starts the other way over the pattern, the
// hue still turning the same way in time.
struct HueSpread
{
    Pattern pattern;
    int loopMs = 10000;
    bool backwards = false;

    Lit at(const std::array<CurveTable, 3> &waves, int x, int y, int w, int h, qint64 c) const
    {
        const qint64 P = loopMs / 10;
        const qint64 k = qint64(std::trunc(double(P) * std::clamp(pattern.at(x, y, w, h), 0.0, 1.0)));
        const qint64 start = backwards ? k : P - k;
        // Red stands at hue 0, so the start is the pixel's phase.
        const Stored kept = stored(P, start % P, P);
        return hueTurned(waves, Red, cyclePhase(c, kept.period, kept.phase));
    }
};

// Rings from the centre, twice as wide as the wall is high.
HueSpread halo()
{
    return {};
}

// A ramp across the wall that repeats ten times over its width, turned by
// the angle a person sets: stored the other way round, 0 as made.
HueSpread wipe(int angle = 360)
{
    HueSpread s;
    s.pattern.kind = Pattern::Linear;
    s.pattern.angle = 360 - angle;
    s.pattern.repeatCount = 6553;
    return s;
}

HueSpread with(HueSpread s, int loopMs, bool backwards)
{
    s.loopMs = loopMs;
    s.backwards = backwards;
    return s;
}

} // namespace

class RainbowHaloAndWipeOnFixtures : public PatternPresetsOnArrays
{
protected:
    void SetUp() override
    {
        PatternPresetsOnArrays::SetUp();
        waves = hueWaves();
    }

    LitLook turning(const HueSpread &spread) const
    {
        return [spread, tables = waves](int x, int y, int w, int h, qint64 c) { return spread.at(tables, x, y, w, h, c); };
    }

    std::array<CurveTable, 3> waves;
};

// Where the pattern puts each pixel, from the pattern's own rules: what the
// expectations below stand on.
TEST_F(RainbowHaloAndWipeOnFixtures, PatternsPlaceThePixels)
{
    const HueSpread rings = halo(), across = wipe(), down = wipe(90);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool middle = x == 1 || x == 2;
            // Half the distance from the centre, the wall's half height
            // the radius.
            EXPECT_NEAR(rings.pattern.at(x, y, 4, 2), middle ? std::sqrt(0.5) / 2 : std::sqrt(2.5) / 2, 1e-9);
            EXPECT_NEAR(across.pattern.at(x, y, 4, 2), (0.125 + 0.25 * x) * 6553 / 65536, 1e-6);
            EXPECT_NEAR(down.pattern.at(x, y, 4, 2), (y == 0 ? 0.75 : 0.25) * 6553 / 65536, 1e-6);
        }
}

// Played from the start and held at a few moments, with the settings a
// person changes first.
TEST_F(RainbowHaloAndWipeOnFixtures, HuesTurnOverThePattern)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey loopTime{PresetTemplates::LoopTime, 0}, direction{PresetTemplates::Direction, 0},
        angle{PresetTemplates::Angle, 0};
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        HueSpread spread;
    } cases[] = {
        {"rainbow halo", RainbowHaloPreset, {}, halo()},
        {"rainbow halo backwards", RainbowHaloPreset, {{direction, 1}}, with(halo(), 10000, true)},
        // A loop past 4095 hundredths is kept in tens.
        {"rainbow halo slowly", RainbowHaloPreset, {{loopTime, 120000}}, with(halo(), 120000, false)},
        {"rainbow wipe", RainbowWipePreset, {}, wipe()},
        {"rainbow wipe backwards", RainbowWipePreset, {{direction, 1}}, with(wipe(), 10000, true)},
        {"rainbow wipe down", RainbowWipePreset, {{angle, 90u}}, wipe(90)},
        {"rainbow wipe aslant quickly", RainbowWipePreset, {{angle, 45u}, {loopTime, 2000}}, with(wipe(45), 2000, false)},
    };
    for (const auto &c : cases)
        playedAndHeld(c.what, c.preset, c.values, turning(c.spread));
}

// Edited on the page while the cursor is held on the timeline: each edit
// plays at once, undo brings each earlier state back, redo the last.
TEST_F(RainbowHaloAndWipeOnFixtures, EditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    const struct
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        std::vector<HueSpread> states;
    } cases[] = {
        {"rainbow halo",
         RainbowHaloPreset,
         {{"loop 4 s", typeTime(LoopTime, "4s")}, {"backwards", pick(Direction, "Backwards")}},
         {halo(), with(halo(), 4000, false), with(halo(), 4000, true)}},
        {"rainbow wipe",
         RainbowWipePreset,
         {{"angle 90", typeWhole(Angle, "90")},
          {"loop 2 s", typeTime(LoopTime, "2s")},
          {"backwards", pick(Direction, "Backwards")}},
         {wipe(), wipe(90), with(wipe(90), 2000, false), with(wipe(90), 2000, true)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editedOnThePage(
            c.preset, c.edits,
            [&](const std::string &step, size_t state) {
                for (qint64 ms : {0, 730, 1450, 6120, 59000})
                    expectLitAtCursor(step, ms, turning(c.states[state]));
            },
            QString::fromLatin1(c.what).replace(' ', '_'));
    }
}

// The angle on the page is the one the pattern runs at: as made 0 (kept
// as 360), and a step up from there turns it by a degree.
TEST_F(RainbowHaloAndWipeOnFixtures, ThePageShowsTheAngleThePatternRunsAt)
{
    const PresetTemplates::PropertyKey angle{PresetTemplates::Angle, 0};
    for (const QUuid &preset : {RainbowWipePreset, GradientPreset}) {
        SCOPED_TRACE(preset.toString().toStdString());
        addPresetScene(preset, {});
        ASSERT_NO_FATAL_FAILURE(openEditor());
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        auto *spin = editorOf<QSpinBox>(PresetTemplates::Angle);
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->value(), 0);
        EXPECT_EQ(presetEditor()->presetPropertyValue(angle).toInt() % 360, 0);
        spin->stepUp();
        QCoreApplication::processEvents();
        EXPECT_EQ(spin->value(), 1);
        EXPECT_EQ(presetEditor()->presetPropertyValue(angle).toInt(), 1);
        closeEditor();
    }
}

} // namespace editing_while_simulated
