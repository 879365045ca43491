// The noise and mesh presets rendered ahead into frames, played on the wall's
// fixtures and edited on the properties page: at every held cursor time each
// pixel shows the frame of the loop that time falls in, its colour worked out
// here from the preset's settings as the user left them, on the engine, the
// wire and the plan; undo and redo bring back each earlier loop.

#include "frame_array_looks.h"
#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

using frame_looks::Mesh;
using frame_looks::MeshSettings;
using frame_looks::Noise;
using frame_looks::Ramp;

// What the wall's pixel (x, y) of width × height shows at loop phase t.
using FrameColour = std::function<Rgb(int x, int y, int width, int height, double t)>;

struct Loop
{
    int loopMs;
    FrameColour colour;
};

Loop noiseLoop(const Noise &noise, int loopMs)
{
    return {loopMs, [noise](int x, int y, int w, int h, double t) { return noise.at(x, y, w, h, t); }};
}
Loop meshLoop(const MeshSettings &settings, int loopMs)
{
    const auto mesh = std::make_shared<Mesh>(settings);
    return {loopMs, [mesh](int x, int y, int w, int h, double t) { return mesh->at(x, y, w, h, t); }};
}

const Ramp ColdWaterRamp{{0, {0, 17, 255}}, {0x3FFF, {37, 142, 255}}, {0x7FFF, {59, 203, 255}},
                         {0xB332, {40, 137, 255}}, {0xE665, White}};
const Noise ColdWater{ColdWaterRamp, 2.0f, 2.0f, 8.0f, 2, true, 7463, 0};

const std::vector<Rgb> StormColours{{166, 0, 255}, {55, 0, 255}, Red, {242, 255, 0}, {0, 112, 255}, Red};
// The storm's first count colours spread evenly over the ramp.
Noise storm(std::vector<Rgb> colours)
{
    Ramp ramp;
    for (size_t i = 0; i < colours.size(); ++i)
        ramp[int(i * 0xFFFF / (colours.size() - 1))] = colours[i];
    return {ramp, 2.0f, 2.0f, 24.0f, 1, true, 1015, 0};
}

// The magma's nine colours, each pushed along the ramp by the strength.
Noise magma(double strength)
{
    const std::pair<double, Rgb> bases[] = {
        {0.12336919203479058, White},     {0.18831158922713054, {255, 252, 198}}, {0.26297398336766614, {255, 238, 54}},
        {0.34090180819409477, {255, 158, 32}}, {0.42319371328297856, Red},        {0.503242542153048, Unlit},
        {0.5681696803234912, Unlit},      {0.6395971618219272, {58, 46, 84}},     {0.983764400701915, {188, 165, 187}}};
    const double power = std::pow(2.0, 0.5 - strength);
    Ramp ramp;
    for (const auto &base : bases)
        ramp[int(std::pow(base.first, power) * 65535)] = base.second;
    return {ramp, 3.0f, 3.0f, float(strength * 100) + 20, 4, false, 1, 0};
}

// Neon: the colour at the ramp's ends and middle, each followed by a dim
// copy of itself.
Noise neo(const Rgb &c)
{
    const Rgb dim{(c[0] * 10280 + 32768) >> 16, (c[1] * 10280 + 32768) >> 16, (c[2] * 10280 + 32768) >> 16};
    return {{{0, c}, {0x7FFF, dim}, {0x8000, c}, {0xFFFF, dim}}, -1.0f, 0.5f, 26.0f, 1, true, 33807, 0};
}

// The web's colours mirrored about the middle of the ramp, black between.
Noise plasma(const Rgb &middle, const Rgb &inner, const Rgb &outer)
{
    Ramp ramp{{24681, Unlit}, {65535 - 24681, Unlit}, {32768, middle}, {28937, inner}, {65535 - 28937, inner},
              {12341, outer}, {65535 - 12341, outer}};
    return {ramp, 3.0f, 3.0f, 10.0f, 1, false, 1, 0};
}
const Rgb PlasmaMiddle{0, 245, 255}, PlasmaInner{0, 0, 255}, PlasmaOuter{0, 0, 101};

MeshSettings barcode(int columns, int rows)
{
    MeshSettings s;
    s.colours = {Unlit, Unlit, Unlit, White, White};
    s.palette = true;
    s.points = 32;
    s.jitter = s.variation = 0x10000;
    s.cycles = 16;
    s.columns = columns;
    s.rows = rows;
    return s;
}
MeshSettings curtains(const Rgb &c)
{
    MeshSettings s = barcode(16, 2);
    s.colours = {c, Unlit};
    s.points = 4;
    return s;
}
MeshSettings fluctuation(const std::vector<Rgb> &colours)
{
    MeshSettings s;
    s.colours = colours;
    s.points = 32;
    s.jitter = 0x3931;
    s.variation = 0xF2DF;
    s.waves = false;
    s.cycles = 1;
    s.columns = s.rows = 1;
    s.seed = 15611;
    return s;
}
const std::vector<Rgb> FluctuationColours{{84, 255, 45}, {54, 255, 185}, {62, 106, 255}};

// Cursor times: early, inside and near the end of the shortest loops, and
// past one or more ends of each.
const qint64 CursorTimes[] = {0, 4170, 14990, 31210, 59230};

} // namespace

class FramePresetsOnFixtures : public PatternPresetsOnArrays
{
protected:
    struct Played
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        // The loop as made, then after each edit.
        std::vector<Loop> states;
    };

    // The frame the loop is at when the cursor is held at ms, a frame
    // either side for the clock's hundredth.
    void expectFrameAtCursor(const std::string &step, const Loop &loop, qint64 ms)
    {
        atCursor(step, ms, [&] {
            const int count = frameCount(loop.loopMs);
            const int near = frameAt(ms % loop.loopMs, loop.loopMs, count);
            std::string wrong;
            const qint64 shown = firstShown(near, 1, [&](qint64 frame, size_t p) {
                const double t = double((frame + count) % count) / count;
                return loop.colour(int(p % 4), int(p / 4), 4, 2, t);
            }, &wrong);
            EXPECT_GE(shown, 0) << step << " at " << ms << " ms (frame " << near << " of " << count << "): " << wrong;
        });
    }

    void play(const std::vector<Played> &cases)
    {
        for (const Played &c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(c.states.size(), c.edits.size() + 1);
            editedOnThePage(c.preset, c.edits,
                            [&](const std::string &step, size_t state) {
                                for (qint64 ms : CursorTimes)
                                    expectFrameAtCursor(std::string(c.what) + ", " + step, c.states[state], ms);
                            },
                            QStringLiteral("frame_presets_%1").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        }
    }
};

TEST_F(FramePresetsOnFixtures, NoiseLoopsFollowTheirTimeSpeedAndColoursAsEdited)
{
    using namespace PresetTemplates;
    play({
        {"cold water",
         QUuid("{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}"),
         {{"loop 90 s", typeTime(LoopTime, "90s")}},
         {noiseLoop(ColdWater, 60000), noiseLoop(ColdWater, 90000)}},
        {"cold water below its least loop",
         QUuid("{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}"),
         {{"loop 10 s", typeTime(LoopTime, "10s")}},
         {noiseLoop(ColdWater, 60000), noiseLoop(ColdWater, 30000)}},
        {"colour storm",
         QUuid("{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}"),
         {{"three colours", typeWhole(ColourCount, "3")}, {"second colour green", paint(1, Green)}},
         {noiseLoop(storm(StormColours), 60000), noiseLoop(storm({StormColours[0], StormColours[1], StormColours[2]}), 60000),
          noiseLoop(storm({StormColours[0], Green, StormColours[2]}), 60000)}},
        {"magma flow",
         QUuid("{DF214CC0-B3C1-427C-9D63-4FC53901F346}"),
         {{"full strength", typeNumber(Strength, "1")}},
         {noiseLoop(magma(0.5), 60000), noiseLoop(magma(1.0), 60000)}},
        {"neo",
         QUuid("{1CCC954E-986B-4BA5-BB16-DC42FB63EBAC}"),
         {{"red", paint(0, Red)}, {"full speed", typeNumber(Speed, "1")}},
         {noiseLoop(neo(Green), 80000), noiseLoop(neo(Red), 80000), noiseLoop(neo(Red), 30000)}},
        {"plasma web",
         QUuid("{D151AE10-BF09-4E8B-B0D7-88AA9DD5D6A6}"),
         {{"full speed", typeNumber(Speed, "1")}, {"inner colour red", paint(1, Red)}},
         {noiseLoop(plasma(PlasmaMiddle, PlasmaInner, PlasmaOuter), 15000),
          noiseLoop(plasma(PlasmaMiddle, PlasmaInner, PlasmaOuter), 5000),
          noiseLoop(plasma(PlasmaMiddle, Red, PlasmaOuter), 5000)}},
    });
}

TEST_F(FramePresetsOnFixtures, MeshLoopsFollowTheirCellsSpeedAndColoursAsEdited)
{
    using namespace PresetTemplates;
    play({
        {"barcode",
         QUuid("{8A8BDF62-5AD0-42A5-8494-3E839BB442DF}"),
         {{"horizontal", pick(Orientation, "Horizontal")}, {"full speed", typeNumber(Speed, "1")}},
         {meshLoop(barcode(10, 1), 60000), meshLoop(barcode(1, 10), 60000), meshLoop(barcode(1, 10), 20000)}},
        {"curtains in the breeze",
         QUuid("{53E082E4-4066-4627-99BF-2F436BBB14B9}"),
         {{"blue", paint(0, Blue)}},
         {meshLoop(curtains(Red), 60000), meshLoop(curtains(Blue), 60000)}},
        {"fluctuation",
         QUuid("{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}"),
         {{"loop 20 s", typeTime(LoopTime, "20s")}, {"first colour red", paint(0, Red)}},
         {meshLoop(fluctuation(FluctuationColours), 64000), meshLoop(fluctuation(FluctuationColours), 20000),
          meshLoop(fluctuation({Red, FluctuationColours[1], FluctuationColours[2]}), 20000)}},
    });
}

// Two loop times typed one after the other are one step: its undo goes back
// to the loop from before the first, its redo to the last.
TEST_F(FramePresetsOnFixtures, LoopTimesTypedInTurnAreUndoneAsOne)
{
    using namespace PresetTemplates;
    addPresetScene(QUuid("{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}"), {});
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    const Loop made = meshLoop(fluctuation(FluctuationColours), 64000);
    const Loop last = meshLoop(fluctuation(FluctuationColours), 20000);
    typeTime(LoopTime, "30s")();
    typeTime(LoopTime, "20s")();
    QCoreApplication::processEvents();
    expectFrameAtCursor("typed twice", last, 31210);
    undo();
    for (qint64 ms : {4170, 31210})
        expectFrameAtCursor("undone", made, ms);
    redo();
    expectFrameAtCursor("redone", last, 31210);
    closeEditor();
}

} // namespace editing_while_simulated
