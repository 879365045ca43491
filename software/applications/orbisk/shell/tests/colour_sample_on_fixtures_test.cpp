// A run of related colours stepped through on every fixture of the wall:
// the samples are derived here from the base colour and the seed, each
// pixel's colour at a time of the timeline from the count, the step time
// and the fade, and compared with the engine, the wire and the plan, also
// as the preset is edited on the page, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid ColourSamplePreset("{989649F6-565B-4D2F-8E0A-C6821AF36A79}");

// The samples stepped through once a loop, each for a step time, at the
// base colour's brightness whatever their own.
struct Samples
{
    Rgb base{23, 131, 255};
    int count = 20, stepMs = 2000;
    double fadeFraction = 0;

    // From the base colour on, each sample's hue a seeded step further
    // round the wheel at the base colour's saturation and value.
    std::vector<Rgb> colours() const
    {
        const Hsv first = hsvOf(base);
        MinStd steps(14375);
        std::vector<Rgb> made{base};
        quint32 hue = first.hue;
        for (int i = 1; i < count; ++i) {
            hue = (hue + quint32(steps.intIn(4096, 61440))) & 0xFFFF;
            made.push_back(rgbOf(hue, first.saturation, first.value));
        }
        return made;
    }

    LitLook look() const
    {
        Steps steps;
        steps.colours.clear();
        // Only the hue steps; the dimmer stays.
        for (const Rgb &c : colours()) {
            const Hsv hsv = hsvOf(c);
            steps.colours.push_back(rgbOf(hsv.hue, hsv.saturation, 65536));
        }
        steps.loopMs = count * stepMs;
        steps.fadeMs = int(fadeFraction * stepMs);
        steps.offset = [](int, int, qint64) { return qint64(0); };
        const Look hues = steps.look();
        const double level = double(wideAt(hsvOf(base).value)) / 65535;
        return [hues, level](int x, int y, int w, int h, qint64 c) {
            return Lit{hues(x, y, w, h, c), level};
        };
    }
};

} // namespace

class ColourSampleOnFixtures : public PatternPresetsOnArrays
{
};

// Played from the start and held at a few moments, with steps short
// enough that the moments reach the second sample: every fixture shows
// the same sample.
TEST_F(ColourSampleOnFixtures, SamplesStepTogether)
{
    using PresetTemplates::PropertyKey;
    Samples short3;
    short3.count = 3;
    short3.stepMs = 1000;
    playedAndHeld(
        "colour sample", ColourSamplePreset,
        {{PropertyKey{PresetTemplates::Count, 0}, 3}, {PropertyKey{PresetTemplates::StepTime, 0}, 1000}},
        short3.look());
}

// Edited on the page while the cursor is held on the timeline: fewer
// samples, shorter steps, a fade and a dark base colour, each playing at
// once; undo brings each earlier state back, redo the last.
TEST_F(ColourSampleOnFixtures, EditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    const Samples made;
    Samples few = made;
    few.count = 5;
    Samples quick = few;
    quick.stepMs = 1000;
    Samples fading = quick;
    fading.fadeFraction = 0.5;
    // A dark base dims every fixture while the hues stay full.
    Samples dark = fading;
    dark.base = {0, 64, 128};
    const std::vector<Samples> states{made, few, quick, fading, dark};
    editedOnThePage(
        ColourSamplePreset,
        {{"count 5", typeWhole(PresetTemplates::Count, "5")},
         {"step 1 s", typeTime(PresetTemplates::StepTime, "1s")},
         {"fade half", typeNumber(PresetTemplates::FadeFraction, "0.5")},
         {"dark base", paint(0, dark.base)}},
        [&](const std::string &step, size_t state) {
            for (qint64 ms : {0, 1450, 2730, 6120, 23500, 37900})
                expectLitAtCursor(step, ms, states[state].look());
        },
        QStringLiteral("colour_sample"));
}

} // namespace editing_while_simulated
