// A beam sweeping around the centre of a pixel wall and fading to black
// behind it, played by the running program: each pixel's brightness at a
// held moment is worked out here from the preset's settings, the pattern's
// value at the pixel and the effect clock, and compared with the engine's
// dimmer, the wire and the plan.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid RadarPreset("{803A0192-B801-4DFF-A794-46DD855F7498}");

// One colour over black: the beam lights a pixel fully as it passes and
// the light falls away along the ramp for the width's share of the loop.
struct Sweep
{
    Rgb colour = Green;
    int loopMs = 2000, widthPercent = 25;
    bool anticlockwise = false;

    Lit at(const CurveTable &ramp, int x, int y, int w, int h, qint64 c) const
    {
        Pattern around;
        around.kind = Pattern::Angular;
        around.angle = 90;
        around.repeatCount = 0x10000;
        around.repeatMode = 2;
        const qint64 P = loopMs / 10, Q = P;
        const qint64 k = qint64(unsigned(around.at(x, y, w, h) * double(P)));
        const qint64 u = anticlockwise ? (Q + k) % P : P - (Q + k) % P;
        const qint64 W = P * widthPercent / 100, width = W > 0 ? (W << 16) / P : 0x10000;
        const qint64 p = cyclePhase(c, P, u);
        const qint64 rising = width >= 0x10000 ? p : p < width ? (p << 16) / width : 0x10000;
        // The beam's shape runs backwards: full as it arrives, then falling.
        return {colour, double(sample(ramp, 0x10000 - rising)) / 65536};
    }
};

} // namespace

class FadingPatternPresets : public PatternPresetsOnArrays
{
protected:
    LitLook look(const Sweep &sweep) const
    {
        const CurveTable shape = ramp();
        return [sweep, shape](int x, int y, int w, int h, qint64 c) { return sweep.at(shape, x, y, w, h, c); };
    }

    // Between black and full: at every held moment some pixel is part way,
    // so a level compared only as lit or unlit would not pass.
    void expectSomeHalfLit(const LitLook &look, qint64 clock, const std::string &step)
    {
        int between = 0;
        for (int p = 0; p < 8; ++p) {
            const double level = look(p % 4, p / 4, 4, 2, clock).level;
            between += level > 0.1 && level < 0.9;
        }
        EXPECT_GT(between, 0) << step;
    }
};

// The sweep played from its start and held at a few moments: its defaults
// and the properties a person changes first.
TEST_F(FadingPatternPresets, SweepFadesBehindTheBeam)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey loopTime{PresetTemplates::LoopTime, 0}, density{PresetTemplates::Density, 0},
        rotation{PresetTemplates::RotationDirection, 0}, colour{PresetTemplates::Colour, 1};
    Sweep anticlockwise, wide, slowRed;
    anticlockwise.anticlockwise = true;
    // 0.29 is just below 29 hundredths: the width is cut to 28.
    wide.widthPercent = 28;
    slowRed.loopMs = 4000;
    slowRed.colour = Red;
    const struct
    {
        const char *what;
        Values values;
        Sweep sweep;
    } cases[] = {
        {"radar", {}, Sweep()},
        {"radar anticlockwise", {{rotation, 1}}, anticlockwise},
        {"radar wider", {{density, 0.29}}, wide},
        {"radar slow red", {{loopTime, 4000}, {colour, PresetTemplates::fromColour(PresetTemplates::makeColour(255, 0, 0))}},
         slowRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const LitLook shown = look(c.sweep);
        addPresetScene(RadarPreset, c.values);
        start();
        for (int moment = 0; moment < 3; ++moment) {
            const std::string step = std::string(c.what) + ", moment " + std::to_string(moment + 1);
            held(
                [&](qint64 clock) {
                    const qint64 at = expectLit(step, shown, clock);
                    if (at >= 0)
                        expectSomeHalfLit(shown, at, step);
                },
                43);
        }
        wallShot(QStringLiteral("fading_presets_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// Edited on the properties page while it plays, the cursor held at a few
// times: each edit plays at once, undo plays each earlier step again and
// redo the last.
TEST_F(FadingPatternPresets, SweepEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Sweep made, wider, backwards, slower, red;
    wider.widthPercent = 50;
    backwards = wider;
    backwards.anticlockwise = true;
    slower = backwards;
    slower.loopMs = 3000;
    red = slower;
    red.colour = Red;
    const std::vector<Sweep> states{made, wider, backwards, slower, red};
    editedOnThePage(RadarPreset,
                    {{"half density", typeNumber(Density, "0.5")},
                     {"anticlockwise", pick(RotationDirection, "Anticlockwise")},
                     {"three second loop", typeTime(LoopTime, "3s")},
                     {"red", paint(1, Red)}},
                    [&](const std::string &step, size_t state) {
                        for (qint64 ms : {1230, 2770, 4120})
                            expectLitAtCursor(step, ms, look(states[state]));
                    },
                    QStringLiteral("fading_presets_radar"));
}

} // namespace editing_while_simulated
