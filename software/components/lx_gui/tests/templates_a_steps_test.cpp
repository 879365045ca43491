/*
 * Checks four presets, each working on its own choice of block: FlickerParameters,
 * ChaseParameters, ColourSampleParameters or ColourSequenceParameters. User values go in through
 * the preset and the stored fields are read back, which exposes the limits, the truncation and the
 * values that are derived instead of stored. Step times depend on both loop time and colour count,
 * so changing one has to carry the others along. Further tests cover randomising, damaged blocks
 * and previews.
 */
#include "lx_gui/presets/templates_steps.h"

#include "templates_common_support.h"

#include "lx_objects/programming/colour_gradient.h"
#include "tarnix_core/util/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace PresetTemplates;

namespace {

template <typename T> using StepsFixture = TemplatesTest::AppliedTemplate<T>;

// The hue of each sample, 16-bit.
std::vector<quint32> stepsHues(const QVector<RGBData> &colours)
{
    // Hues alone are collected, so that two palettes can be compared by their hue spacing whatever
    // their saturation and brightness.
    std::vector<quint32> hues;
    for (const RGBData &c : colours) {
        quint32 h = 0, s = 0, v = 0;
        Tarnix::rgbToHsv(c.red, c.green, c.blue, h, s, v);
        hues.push_back(h);
    }
    return hues;
}

} // namespace

TEST(TemplatesASteps, BrimstoneStyles)
{
    StepsFixture<BrimstonePresetTemplate> f;
    auto p = f.content.get<FlickerParameters>();
    EXPECT_EQ(p.gradient.points().size(), 4u);
    EXPECT_EQ(p.gradient.getColourAt(0xA9B9, false), makeColour(255, 0, 0));
    EXPECT_EQ(p.seed, 23527);
    EXPECT_EQ(f.get(Style).toInt(), 0);

    // A style is a fixed set of five numbers: the flicker time and the four values B to E. Setting
    // a style writes them all, and reading it must lead back to the same style number.
    const struct
    {
        int style;
        qint32 flickerMs;
        quint16 values[4];
    } styles[] = {
        {0, 600000, {33, 128, 106, 51}}, {1, 240000, {87, 55, 119, 77}}, {2, 45000, {154, 112, 89, 65}}};
    for (const auto &row : styles) {
        f.set(Style, row.style);
        p = f.content.get<FlickerParameters>();
        EXPECT_EQ(p.cycleMs, row.flickerMs);
        EXPECT_EQ((std::vector<quint16>{p.valueB, p.valueC, p.valueD, p.valueE}),
                  std::vector<quint16>(row.values, row.values + 4));
        EXPECT_EQ(f.get(Style).toInt(), row.style);
    }
    // The loop above leaves style 2 active. That matters for the text case: "lava" converts to the
    // integer 0, so a setter that ignored the failed conversion would switch to style 0 and change
    // the bytes.
    const QByteArray bytes = TemplatesTest::streamedBytes(f.content);
    f.set(Style, 3);
    f.set(Style, -1);
    f.set(Style, QStringLiteral("lava"));
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes);

    // From each style the randomiser moves to one of the other two; from no known style, to any.
    p.cycleMs = 100000;
    ContentParameters unknown = f.content;
    unknown.set(p);
    EXPECT_FALSE(f.preset.value(unknown, {Style, 0}).isValid());
    for (int from : {0, 1, 2, -1}) {
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            // Each round starts from a fresh copy, since randomising would otherwise make the next
            // start depend on the last result. The start value -1 stands for the block without a
            // known style.
            ContentParameters c = from < 0 ? unknown : f.content;
            if (from >= 0)
                f.preset.setValue(c, {Style, 0}, from);
            f.preset.randomise(c);
            ++seen[f.preset.value(c, {Style, 0}).toInt()];
            // Only the flicker time and the style values move.
            auto after = c.get<FlickerParameters>();
            const auto before = (from < 0 ? unknown : f.content).get<FlickerParameters>();
            // Copying these five fields back from the starting content undoes both the chosen
            // style and the random draw. If the bytes still differ afterwards, something else was
            // changed.
            after.cycleMs = before.cycleMs;
            after.valueB = before.valueB;
            after.valueC = before.valueC;
            after.valueD = before.valueD;
            after.valueE = before.valueE;
            c.set(after);
            if (i == 0) {
                EXPECT_EQ(TemplatesTest::streamedBytes(c),
                          TemplatesTest::streamedBytes(from < 0 ? unknown : f.content));
            }
        }
        // Two results are expected from a known style, because the current one is never drawn
        // again, and all three from an unknown one.
        EXPECT_EQ(seen.size(), from < 0 ? 3u : 2u) << from;
        EXPECT_EQ(seen.count(from), 0u) << from;
    }
}

TEST(TemplatesASteps, Chase)
{
    StepsFixture<ChasePresetTemplate> f;
    auto p = f.content.get<ChaseParameters>();
    EXPECT_EQ(p.colourB, makeColour(255, 0, 0)) << "first colour";
    EXPECT_EQ(p.colourA, makeColour(255, 255, 0)) << "second colour";
    EXPECT_EQ(p.loopTimeMs, 10000u);
    EXPECT_EQ(p.phaseSpread, 1u);
    EXPECT_EQ(p.style, 1);
    EXPECT_EQ(p.densityPercent, 100);
    // Index 0 addresses colourA; the other indexes used here, 5 and 2, both reach colourB.
    EXPECT_EQ(toColour(f.get(Colour, 0)), makeColour(255, 255, 0));
    EXPECT_EQ(toColour(f.get(Colour, 5)), makeColour(255, 0, 0));

    // The density is stored as a whole percentage, cut and not rounded: 0.29 × 100 is slightly
    // below 29 and becomes 28. A negative density ends at 0.
    for (const auto &[density, width] :
         std::vector<std::pair<double, quint16>>{{0.29, 28}, {0.5, 50}, {1, 100}, {-2, 0}}) {
        f.set(Density, density);
        EXPECT_EQ(f.content.get<ChaseParameters>().densityPercent, width) << density;
    }
    EXPECT_DOUBLE_EQ(f.get(Density).toDouble(), 0.0);
    // The direction is reduced to 0 or 1 before it is stored, so 7 becomes 1.
    for (const auto &[set, byte] : std::vector<std::pair<int, int>>{{7, 1}, {0, 0}, {1, 1}}) {
        f.set(Direction, set);
        EXPECT_EQ(f.content.get<ChaseParameters>().reverse, byte);
        EXPECT_EQ(f.get(Direction).toInt(), byte);
    }
    f.set(LoopTime, TemplatesTest::milliseconds(120));
    EXPECT_EQ(f.get(LoopTime).toUInt(), 120u);
    // Text converts to 0, and this preset stores that 0 because it applies no lower limit to the
    // loop time.
    f.set(LoopTime, QVariant(QStringLiteral("x")));
    EXPECT_EQ(f.get(LoopTime).toUInt(), 0u);
    f.set(Colour, fromColour(makeColour(1, 2, 3)), 0);
    f.set(Colour, fromColour(makeColour(4, 5, 6)), 2);
    p = f.content.get<ChaseParameters>();
    EXPECT_EQ(p.colourA, makeColour(1, 2, 3));
    EXPECT_EQ(p.colourB, makeColour(4, 5, 6));

    ChasePresetTemplate chase(f.library);
    std::set<quint16> widths;
    std::set<quint32> loops;
    TemplatesTest::expectRandomiseTouchesOnly<ChaseParameters>(
        chase, 2000,
        [](ChaseParameters &a, const ChaseParameters &b) {
            a.colourA = b.colourA;
            a.colourB = b.colourB;
            a.loopTimeMs = b.loopTimeMs;
            a.densityPercent = b.densityPercent;
            a.reverse = b.reverse;
        },
        [&](const ContentParameters &c) {
            const auto r = c.get<ChaseParameters>();
            widths.insert(r.densityPercent);
            loops.insert(r.loopTimeMs);
            ASSERT_LE(r.reverse, 1);
        });
    EXPECT_GE(*widths.begin(), 1);
    EXPECT_LE(*widths.rbegin(), 100);
    // The missing 29 shows that the random density takes the same truncating path as a value set
    // by hand.
    EXPECT_EQ(widths.count(29), 0u) << "0.29 × 100 truncates to 28";
    EXPECT_EQ(loops.size(), 30u);
    EXPECT_EQ(*loops.rbegin(), 30000u);
}

TEST(TemplatesASteps, ColourSample)
{
    StepsFixture<ColourSamplePresetTemplate> f;
    auto p = f.content.get<ColourSampleParameters>();
    EXPECT_EQ(p.seed, 14375);
    EXPECT_EQ(p.colourCount, 20);
    ASSERT_EQ(p.colours.size(), 20);
    EXPECT_EQ(p.colours[0], makeColour(23, 131, 255));
    EXPECT_EQ(p.timeMs, 40000u);
    // Derived from the block: 40000 ms over 20 samples is 2000 ms each.
    EXPECT_DOUBLE_EQ(f.get(StepTime).toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(f.get(FadeFraction).toDouble(), 0.0);

    // A new base colour moves every sample but keeps the hue steps, which the seed alone gives.
    const auto steps = [](const QVector<RGBData> &colours) {
        std::vector<int> d;
        const auto hues = stepsHues(colours);
        // Adding 0x10000 and taking the remainder handles a hue that wraps past the end of the
        // circle: from 0xFF00 to 0x0100 gives 0x0200, not a negative step. Dividing by 256 leaves
        // coarse units, here 2.
        for (size_t i = 1; i < hues.size(); ++i)
            d.push_back(int((hues[i] - hues[i - 1] + 0x10000) % 0x10000) / 256);
        return d;
    };
    // The colour is a base for the whole palette, so index 9 does not single out one sample; all
    // twenty must move.
    f.set(Colour, fromColour(makeColour(255, 40, 40)), 9);
    const auto moved = f.content.get<ColourSampleParameters>().colours;
    ASSERT_EQ(moved.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(moved[i], p.colours[i]) << i;
    const auto a = steps(p.colours), b = steps(moved);
    // A tolerance of 2 coarse units is left because the samples are stored with 8-bit channels,
    // which blurs the hue computed back from them.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_LE(std::abs(a[i] - b[i]), 2) << i;

    // The count is held between 3 and 40. The time per sample survives the change, so the total
    // follows it: 2 is raised to 3 and gives 3 × 2000 = 6000 ms.
    for (const auto &[count, stored] : std::vector<std::pair<int, int>>{{2, 3}, {41, 40}, {10, 10}}) {
        f.set(Count, count);
        p = f.content.get<ColourSampleParameters>();
        EXPECT_EQ(p.colourCount, stored);
        EXPECT_EQ(p.colours.size(), stored);
        EXPECT_EQ(p.timeMs, quint32(stored * 2000));
    }
    f.set(FadeFraction, 0.5);
    // Ten samples remain from the loop above. 500 ms is raised to the minimum of 1000 ms, giving
    // 10 × 1000 in total, and the fade of one half follows to 500 ms.
    f.set(StepTime, TemplatesTest::milliseconds(500));
    p = f.content.get<ColourSampleParameters>();
    EXPECT_EQ(p.timeMs, 10000u);
    EXPECT_EQ(p.fadeMs, 500);
    f.set(StepTime, QVariant(QStringLiteral("x")));
    EXPECT_DOUBLE_EQ(f.get(StepTime).toDouble(), 1000.0);

    ColourSamplePresetTemplate sample(f.library);
    std::set<quint16> counts;
    std::set<double> fractions;
    TemplatesTest::expectRandomiseTouchesOnly<ColourSampleParameters>(
        sample, 2000,
        [](ColourSampleParameters &a, const ColourSampleParameters &b) {
            a.colours = b.colours;
            a.colourCount = b.colourCount;
            a.timeMs = b.timeMs;
            a.fadeMs = b.fadeMs;
        },
        [&](const ContentParameters &c) {
            const auto r = c.get<ColourSampleParameters>();
            ASSERT_EQ(r.colours.size(), r.colourCount);
            counts.insert(r.colourCount);
            const double step = double(r.timeMs) / r.colourCount;
            ASSERT_GE(step, 999.0);
            ASSERT_LE(step, 60000.0);
            // Rounding to the nearest eighth removes the error from storing whole milliseconds, so
            // the fractions can be compared exactly.
            fractions.insert(std::round(r.fadeMs / step * 8) / 8);
        });
    EXPECT_EQ(counts.size(), 38u);
    EXPECT_EQ(*counts.begin(), 3);
    EXPECT_EQ(*counts.rbegin(), 40);
    EXPECT_EQ(fractions, (std::set<double>{0, 0.125, 0.25, 0.375, 0.5, 1.0}));
}

TEST(TemplatesASteps, ColourSequenceChaseMemory)
{
    StepsFixture<ColourSequenceChasePresetTemplate> f;
    auto p = f.content.get<ColourSequenceParameters>();
    ASSERT_EQ(p.colours.size(), 4);
    EXPECT_EQ(p.colours[1], makeColour(175, 87, 255));
    EXPECT_EQ(p.loopTimeMs, 32000u);
    EXPECT_EQ(p.phaseSpread, 1u);
    EXPECT_DOUBLE_EQ(f.get(StepTime).toDouble(), 8000.0);

    // Here the step time is kept and the loop grows with the count: 6 × 8000 = 48000 ms.
    f.set(ColourCount, 6);
    EXPECT_EQ(toColour(f.get(Colour, 5)), makeColour(0, 0, 0));
    EXPECT_EQ(f.content.get<ColourSequenceParameters>().loopTimeMs, 48000u);
    f.set(Colour, fromColour(makeColour(1, 1, 1)), 4);
    f.set(Colour, fromColour(makeColour(2, 2, 2)), 5);
    // Shrinking hides entries 4 and 5 without losing them. The write that follows must be ignored,
    // so growing again brings back (2, 2, 2) and not (9, 9, 9).
    f.set(ColourCount, 4);
    // At or beyond the count nothing changes, not even the memory.
    f.set(Colour, fromColour(makeColour(9, 9, 9)), 5);
    EXPECT_FALSE(f.get(Colour, 5).isValid());
    f.set(ColourCount, 6);
    p = f.content.get<ColourSequenceParameters>();
    EXPECT_EQ(p.colours[4], makeColour(1, 1, 1));
    EXPECT_EQ(p.colours[5], makeColour(2, 2, 2));

    // Twelve is cut to the maximum of ten colours. With ten colours, a step of 50 ms raised to 100
    // ms then makes a loop of 1000 ms.
    f.set(ColourCount, 12);
    EXPECT_EQ(f.get(ColourCount).toUInt(), 10u);
    f.set(StepTime, TemplatesTest::milliseconds(50));
    EXPECT_DOUBLE_EQ(f.get(StepTime).toDouble(), 100.0);
    EXPECT_EQ(f.content.get<ColourSequenceParameters>().loopTimeMs, 1000u);
    f.set(FadeFraction, 0.5);
    EXPECT_EQ(f.content.get<ColourSequenceParameters>().fadeMs, 50);

    ColourSequenceChasePresetTemplate chase(f.library);
    std::set<int> counts;
    TemplatesTest::expectRandomiseTouchesOnly<ColourSequenceParameters>(
        chase, 2000,
        [](ColourSequenceParameters &a, const ColourSequenceParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
        },
        [&](const ContentParameters &c) {
            const auto r = c.get<ColourSequenceParameters>();
            counts.insert(r.colours.size());
            for (const RGBData &colour : r.colours)
                ASSERT_EQ(colour.mask, 0x1F);
            // The loop is a whole number of milliseconds per colour times the count, so it must
            // divide without remainder.
            ASSERT_EQ(r.loopTimeMs % r.colours.size(), 0u);
        });
    EXPECT_EQ(counts, (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(TemplatesASteps, DamagedBlocksReadFiniteValues)
{
    StepsFixture<ColourSamplePresetTemplate> s;
    auto p = s.content.get<ColourSampleParameters>();
    // Count, time and list are all emptied together, so every derived value would divide by zero;
    // the results must be 0 or, for the colour, invalid.
    p.colourCount = 0;
    p.timeMs = 0;
    p.colours.clear();
    s.content.set(p);
    s.preset.load(s.content);
    EXPECT_EQ(s.get(StepTime).toDouble(), 0.0);
    EXPECT_EQ(s.get(FadeFraction).toDouble(), 0.0);
    EXPECT_FALSE(s.get(Colour).isValid());
    s.set(FadeFraction, 1.0);
    EXPECT_EQ(s.content.get<ColourSampleParameters>().fadeMs, 0);
    EXPECT_FALSE(s.preset.preview(s.content, QSize(64, 64)).isNull());

    StepsFixture<ColourSequenceChasePresetTemplate> c;
    auto q = c.content.get<ColourSequenceParameters>();
    q.colours.clear();
    q.loopTimeMs = 0;
    c.content.set(q);
    c.preset.load(c.content);
    EXPECT_EQ(c.get(StepTime).toDouble(), 0.0);
    EXPECT_EQ(c.get(FadeFraction).toDouble(), 0.0);
    // Half of a step time of 0 is 0, so no fade may be stored.
    c.set(FadeFraction, 0.5);
    EXPECT_EQ(c.content.get<ColourSequenceParameters>().fadeMs, 0);
    EXPECT_FALSE(c.preset.preview(c.content, QSize(64, 64)).isNull());

    StepsFixture<ChasePresetTemplate> h;
    auto r = h.content.get<ChaseParameters>();
    // A byte other than 0 or 1 can stand in a stored block, because content.set() bypasses the
    // preset; reading must still give 1.
    r.reverse = 200;
    h.content.set(r);
    EXPECT_EQ(h.get(Direction).toInt(), 1);
}

TEST(TemplatesASteps, PreviewsMatchTheirReferences)
{
    const QSize size(64, 64);
    StepsFixture<BrimstonePresetTemplate> brimstone;
    // Points are given as x, y and 0xRRGGBB, next to the name of the reference. The previews show
    // the default content, so a changed default can alter them too.
    TemplatesTest::expectPreview(brimstone.preset.preview(brimstone.content, size), size,
                                 "templates_a_brimstone", {{0, 0, 0x000000}, {32, 32, 0xa20300}});
    StepsFixture<ChasePresetTemplate> chase;
    TemplatesTest::expectPreview(chase.preset.preview(chase.content, size), size, "templates_a_chase",
                                 {{0, 0, 0xfffb00}, {32, 32, 0xff0300}});
    StepsFixture<ColourSamplePresetTemplate> sample;
    TemplatesTest::expectPreview(sample.preset.preview(sample.content, size), size,
                                 "templates_a_colour_sample", {{0, 0, 0x1783ff}, {63, 63, 0xff1775}});
    StepsFixture<ColourSequenceChasePresetTemplate> sequence;
    TemplatesTest::expectPreview(sequence.preset.preview(sequence.content, size), size,
                                 "templates_a_colour_sequence_chase", {{0, 0, 0xbee5ff}, {63, 63, 0xff4261}});
}
