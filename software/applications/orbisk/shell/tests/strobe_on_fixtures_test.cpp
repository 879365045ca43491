// A strobe flashing every fixture of the wall: each pixel's dimmer at a
// time of the timeline is worked out here from the rate, the on time and
// the colour the user set, and compared with the engine, the wire and the
// plan while the preset is edited on the page, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid StrobePreset("{428C3902-A7E7-428D-8B04-35985E62A588}");

// A flash of the colour at the start of every period, the colour's hue
// held steady in between.
struct Flashes
{
    Rgb colour = White;
    int rateMs = 1000, onMs = 100;

    // The dimmer rides a square wave whose ramp spans twice the on time,
    // so the wave's lit half is the on time itself.
    Lit at(const CurveTable &square, qint64 c) const
    {
        const qint64 P = rateMs / 10, W = onMs / 5;
        const qint64 w = W > 0 ? (W << 16) / P : 0x10000;
        const qint64 p = cyclePhase(c, P, 0);
        const qint64 f = w == 0x10000 ? p : p < w ? (p << 16) / w : 0x10000;
        const Lit lit = litOf(colour);
        const qint64 amplitude = (std::min<qint64>(qint64(std::lround(lit.level * 65535)), 65535) >> 8) * 257;
        return {lit.hue, double((amplitude * sample(square, f) + 0x8000) >> 16) / 65535};
    }
};

} // namespace

class StrobeOnFixtures : public PatternPresetsOnArrays
{
protected:
    // Every pixel at the cursor's time, a hundredth either side for the
    // clock's step: a strobe's edges leave no more slack than that.
    void expectFlashes(const std::string &step, const Flashes &flashes, qint64 ms)
    {
        const CurveTable shape = square();
        std::string wrong;
        const qint64 shown = firstLit(ms / 10, 1, [&](qint64 c, size_t) { return flashes.at(shape, c); }, &wrong);
        EXPECT_GE(shown, 0) << step << " at " << ms << " ms: " << wrong;
    }
};

// Played from the defaults, then a longer rate, a longer share lit, fully
// lit and another colour typed on the page; each undone and redone.
TEST_F(StrobeOnFixtures, FlashesFollowTheRateAndTheShareLitAsEdited)
{
    using namespace PresetTemplates;
    const Flashes made;
    Flashes slower = made;
    // The share lit is kept as the rate changes.
    slower.rateMs = 2000;
    slower.onMs = 200;
    Flashes half = slower;
    half.onMs = 1000;
    Flashes always = slower;
    always.onMs = 2000;
    Flashes red = always;
    red.colour = Red;
    Flashes redHalf = half;
    redHalf.colour = Red;
    const std::vector<Flashes> states{made, slower, half, always, red, redHalf};
    // Clear of every edge: the defaults are lit for 30 and 60 and 1030
    // only; at two seconds a 200 ms flash covers 30, 60, 150 and 2060.
    const qint64 times[] = {30, 60, 150, 450, 1030, 1130, 1500, 1900, 2060, 2560};
    editedOnThePage(StrobePreset,
                    {{"rate 2 s", typeTime(LoopTime, "2s")},
                     {"half lit", typeNumber(Density, "0.5")},
                     {"always lit", afterAPause(typeNumber(Density, "1"))},
                     {"red", paint(0, Red)},
                     {"half lit in red", typeNumber(Density, "0.5")}},
                    [&](const std::string &step, size_t state) {
                        for (qint64 ms : times)
                            atCursor(step, ms, [&] { expectFlashes(step, states[state], ms); });
                    },
                    QStringLiteral("strobe"));
}

// The flashes as they run, without the cursor: over a hundred of the
// engine's frames of the defaults each pixel is lit in about a tenth of
// them, all pixels together. One look a frame, just after it is done: the
// share counts frames, so a loaded machine that runs the test late reads
// the same frames, where looks at wall-clock moments would not.
TEST_F(StrobeOnFixtures, FlashesRunTogetherForTheirShareOfThePeriod)
{
    addPresetScene(StrobePreset, {});
    start();
    PlaybackEngine &playback = PlaybackEngine::instance();
    int samples = 0, lit = 0, apart = 0;
    uint32_t seen = playback.frameCount();
    while (samples < 100) {
        ASSERT_TRUE(within([&] { return playback.frameCount() != seen; })) << "the engine stopped framing";
        seen = playback.frameCount();
        int on = 0;
        for (size_t p = 0; p < pixels.size(); ++p)
            on += playedLevel(pixels[p].element) > 0.5;
        lit += on == int(pixels.size());
        apart += on != 0 && on != int(pixels.size());
        ++samples;
    }
    EXPECT_NEAR(double(lit) / samples, 0.1, 0.05);
    EXPECT_LE(apart, samples / 50) << "pixels flashed out of step";
    stop();
}

} // namespace editing_while_simulated
