/*
 * Pins down the exact numbers that the templates write into a block and read back from it. Tests
 * apply a template, change it through setValue or randomise, and then compare the typed record or
 * raw field in the block with what value reports. Some templates also keep colours in a memory of
 * their own outside the block, so the order of count and colour changes matters in those tests.
 * The bad-input tests go the other way: they edit a record directly, put it back with set, in
 * several cases stream and load it, and check that reads and sets cope with the result.
 */
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_two_colour.h"

#include "templates_common_support.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_core/util/colour.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace PresetTemplates;

namespace {

// A variant that holds no colour gives a default RGBData here instead of an error. Tests that care
// whether a colour exists therefore check isValid on the variant first.
RGBData templatesBColourOf(const QVariant &v)
{
    return v.value<RGBData>();
}

// Copies the points out with their colours unpacked, in the gradient's own order. Being a copy,
// the list stays unchanged when the block is edited later, which the before and after comparisons
// rely on.
std::vector<std::pair<quint16, RGBData>> templatesBPoints(const ColourGradient &g)
{
    std::vector<std::pair<quint16, RGBData>> points;
    for (const auto &[position, point] : g.points())
        points.emplace_back(position, RGBData::unpacked(point.colour));
    return points;
}

// Serves both as an expected default and as a colour to set, so check which of the two a test
// means before changing it.
const RGBData templatesBRed = makeColour(255, 0, 0);

// A failed apply is recorded but does not stop the caller, which then goes on with the block as it
// is.
ContentParameters templatesBValuesApplied(AbstractPresetTemplate &t)
{
    ContentParameters content;
    EXPECT_TRUE(t.apply(content));
    return content;
}

} // namespace

TEST(TemplatesBNoiseMesh, ColourStormCountsAndMemory)
{
    TemplatesTest::EmptyLibrary library;
    ColourStormPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    EXPECT_EQ(t.value(content, {ColourCount, 0}).toUInt(), 6u);
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 5})), templatesBRed);
    EXPECT_FALSE(t.value(content, {Colour, 6}).isValid());
    // This is a copy of the gradient, needed because the sets below replace the one in the block.
    const ColourGradient six = content.get<GradientNoiseParameters>().gradient;

    t.setValue(content, {ColourCount, 0}, 4);
    const auto four = templatesBPoints(content.get<GradientNoiseParameters>().gradient);
    ASSERT_EQ(four.size(), 4u);
    // The points are spread evenly over the 16-bit range: with four colours the step is 65535 / 3
    // = 21845, or 0x5555. The colours are the first four of the old six, not samples taken from
    // the old gradient at the new positions.
    const quint16 positions[] = {0, 0x5555, 0xAAAA, 0xFFFF};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i].first, positions[i]);
        EXPECT_EQ(four[i].second, RGBData::unpacked(std::next(six.points().begin(), long(i))->second.colour));
    }
    // The two colours cut off by the smaller count come out of the template's memory, not out of
    // the block, so this works only with the same template object.
    t.setValue(content, {ColourCount, 0}, 6);
    EXPECT_TRUE(content.get<GradientNoiseParameters>().gradient == six) << "the old six points come back";

    // Counts are clamped; new entries are black.
    t.setValue(content, {ColourCount, 0}, 40);
    EXPECT_EQ(t.value(content, {ColourCount, 0}).toUInt(), 10u);
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 9})), makeColour(0, 0, 0));
    // The allowed counts are 3 to 10, and a negative count ends at the lower limit instead of
    // wrapping to a large unsigned number.
    t.setValue(content, {ColourCount, 0}, -5);
    EXPECT_EQ(t.value(content, {ColourCount, 0}).toUInt(), 3u);

    // Durations and plain integers are both taken as milliseconds and limited to 30000 to 120000.
    // Text that is not a number ends at the lower limit.
    const struct
    {
        QVariant set;
        quint32 stored;
    } loops[] = {
        {TemplatesTest::milliseconds(10000), 30000}, {TemplatesTest::milliseconds(500000), 120000}, {45000, 45000}, {"soon", 30000}};
    for (const auto &c : loops) {
        t.setValue(content, {LoopTime, 0}, c.set);
        EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, c.stored);
    }
}

// The hue walk steps between 1/6 and 5/6 of a turn, at full saturation and value.
TEST(TemplatesBNoiseMesh, ColourStormHueWalk)
{
    TemplatesTest::EmptyLibrary library;
    ColourStormPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    for (int run = 0; run < 50; ++run) {
        t.randomise(content);
        // The memory holds at least six colours even when the drawn count is smaller, so the walk
        // is checked beyond the colours that reach the gradient.
        const std::vector<RGBData> &memory = t.memory();
        ASSERT_GE(memory.size(), 6u);
        // Hues are never negative, so -1 marks the first colour, which has no predecessor to
        // compare with.
        float previous = -1;
        for (const RGBData &c : memory) {
            // One channel at 255 means full value and one at 0 means full saturation, which leaves
            // the hue as the only thing that varies.
            EXPECT_EQ(std::max({c.red, c.green, c.blue}), 255);
            EXPECT_EQ(std::min({c.red, c.green, c.blue}), 0);
            EXPECT_EQ(c.mask, 0x1F);
            float r = c.red / 255.0f, g = c.green / 255.0f, b = c.blue / 255.0f, h = 0, s = 0, v = 0;
            Tarnix::rgbToHsvF(r, g, b, h, s, v);
            if (previous >= 0) {
                // Adding 2 keeps the operand of fmod positive, so a step across the end of the hue
                // circle comes out right: from 0.9 to 0.2 gives fmod(1.3, 1) = 0.3. The 0.01 of
                // slack below allows for hues computed from 8-bit channels.
                const float step = std::fmod(h - previous + 2.0f, 1.0f);
                EXPECT_GE(step, 1.0f / 6.0f - 0.01f);
                EXPECT_LE(step, 5.0f / 6.0f + 0.01f);
            }
            previous = h;
        }
        // The gradient holds the first count colours of the memory.
        const auto points = templatesBPoints(content.get<GradientNoiseParameters>().gradient);
        // The sizes must match before the loop, as the points index into the memory colour by
        // colour.
        ASSERT_EQ(points.size(), t.value(content, {ColourCount, 0}).toUInt());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(points[i].second, memory[i]);
    }
}

TEST(TemplatesBNoiseMesh, MagmaFlowStrength)
{
    TemplatesTest::EmptyLibrary library;
    MagmaFlowPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    EXPECT_EQ(t.value(content, {Strength, 0}).toDouble(), 0.5);
    // Strength is limited to 0.01 to 1 and gives a loop depth of 20 + 100 * strength: 0.5 gives
    // 70, 0 is raised to 0.01 and gives 21, and 3 is cut to 1 and gives 120. Not-a-number takes
    // the lower limit. Strength also moves the gradient's points, while the end colours stay the
    // same.
    const struct
    {
        double set;
        float depth;
        quint16 first, last;
    } cases[] = {{0.5, 70.0f, 8085, 64471},
                 {0.0, 21.0f, 3468, 64045},
                 {3.0, 120.0f, 14923, 64780},
                 {std::numeric_limits<double>::quiet_NaN(), 21.0f, 3468, 64045}};
    for (const auto &c : cases) {
        t.setValue(content, {Strength, 0}, c.set);
        const auto p = content.get<GradientNoiseParameters>();
        EXPECT_EQ(p.loopDepth, c.depth) << c.set;
        const auto points = templatesBPoints(p.gradient);
        ASSERT_EQ(points.size(), 9u);
        EXPECT_EQ(points.front().first, c.first);
        EXPECT_EQ(points.front().second, makeColour(255, 255, 255));
        EXPECT_EQ(points.back().first, c.last);
        EXPECT_EQ(points.back().second, makeColour(188, 165, 187));
    }
    // The last case left a depth of 21 in the block, which reads back as (21 - 20) / 100 = 0.01.
    // The strength is thus derived from the depth and not remembered as it was set.
    EXPECT_NEAR(t.value(content, {Strength, 0}).toDouble(), 0.01, 1e-6);
}

TEST(TemplatesBNoiseMesh, NeoColoursAndSpeed)
{
    TemplatesTest::EmptyLibrary library;
    NeoPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    // Looks points up by id and fetches the record anew on each call, so it shows the block's
    // current state after every set.
    auto at = [&](quint32 id) { return content.get<GradientNoiseParameters>().gradient.colourOf(id); };
    // Neo has a single user colour: index 3 still reads the full green, although the point with id
    // 3 holds a dimmed one.
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 3})), makeColour(0, 255, 0));
    EXPECT_EQ(at(1), makeColour(0, 40, 0));
    EXPECT_EQ(t.value(content, {Speed, 0}).toDouble(), 0.5);

    t.setValue(content, {Colour, 0}, fromColour(makeColour(100, 200, 50)));
    // The colour goes to points 0 and 2 as it is, and to points 1 and 3 dimmed by about 40 / 255
    // and rounded. So 100, 200 and 50 become 16, 31 and 8, in line with the default green, where
    // 255 becomes 40.
    EXPECT_EQ(at(0), makeColour(100, 200, 50));
    EXPECT_EQ(at(2), makeColour(100, 200, 50));
    EXPECT_EQ(at(1), makeColour(16, 31, 8));
    EXPECT_EQ(at(3), makeColour(16, 31, 8));
    // A colour without its red, green and blue is not dimmed.
    t.setValue(content, {Colour, 0}, QVariant());
    EXPECT_EQ(at(1), RGBData());

    // A speed of 0.05 is raised to 0.1, the slowest allowed, which is a loop of 120000 ms. The
    // read below converts that time back into a speed.
    t.setValue(content, {Speed, 0}, 0.05);
    EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, 120000u);
    EXPECT_NEAR(t.value(content, {Speed, 0}).toDouble(), 0.1, 1e-12);
}

// A Neo block from a file whose gradient lacks the points 0 to 3.
TEST(TemplatesBBadInput, NeoWithoutItsPoints)
{
    TemplatesTest::EmptyLibrary library;
    NeoPresetTemplate t(library);
    // Neo writes to four points, so these cases stand for none, one and one too few.
    for (int keep : {0, 1, 3}) {
        ContentParameters content = templatesBValuesApplied(t);
        auto p = content.get<GradientNoiseParameters>();
        p.gradient.clear();
        for (int i = 0; i < keep; ++i)
            p.gradient.setPoint(quint16(i * 100), makeColour(1, 2, 3));
        content.set(p);
        // Streaming and then loading brings the block in by the route a saved project would take,
        // not just as an edited record in memory.
        content = TemplatesTest::streamedCopy(content);
        ASSERT_TRUE(t.load(content));
        // Reading needs only some point to exist, while the set below does nothing unless all four
        // are there. Missing points are not created by a set or by randomise.
        EXPECT_EQ(t.value(content, {Colour, 0}).isValid(), keep > 0) << keep;
        const QByteArray before = TemplatesTest::streamedBytes(content);
        t.setValue(content, {Colour, 0}, fromColour(templatesBRed));
        EXPECT_EQ(TemplatesTest::streamedBytes(content), before) << keep;
        t.randomise(content);
        EXPECT_EQ(content.get<GradientNoiseParameters>().gradient.points().size(), size_t(keep));
    }
}

TEST(TemplatesBNoiseMesh, PlasmaWebMirroredPoints)
{
    TemplatesTest::EmptyLibrary library;
    PlasmaWebPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    const auto before = templatesBPoints(content.get<GradientNoiseParameters>().gradient);
    // Seven points carry just three user colours, because the gradient is mirrored and a colour
    // can sit on more than one point.
    ASSERT_EQ(before.size(), 7u);
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 0})), makeColour(0, 245, 255));
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 1})), makeColour(0, 0, 255));
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 2})), makeColour(0, 0, 101));
    EXPECT_FALSE(t.value(content, {Colour, 3}).isValid());
    EXPECT_EQ(t.value(content, {ColourCount, 0}).toInt(), 3);

    const RGBData green = makeColour(0, 255, 0);
    t.setValue(content, {Colour, 1}, fromColour(green));
    const auto after = templatesBPoints(content.get<GradientNoiseParameters>().gradient);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // These two positions mirror each other, as 28937 + 36598 = 65535. Setting colour 1 has to
        // change both and leave the other five points alone, or the gradient loses its symmetry.
        const bool moved = after[i].first == 28937 || after[i].first == 36598;
        EXPECT_EQ(after[i].second, moved ? green : before[i].second) << after[i].first;
    }
    // The number of colours is fixed at three, so a write to index 3 is dropped instead of adding
    // a point or landing on the last colour.
    t.setValue(content, {Colour, 3}, fromColour(green));
    EXPECT_EQ(templatesBPoints(content.get<GradientNoiseParameters>().gradient), after);

    // A higher speed means a shorter loop: 1 gives 5000 ms and 0 gives 100000 ms, so the zero case
    // does not lead to a division by zero or an endless loop time.
    t.setValue(content, {Speed, 0}, 1.0);
    EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, 5000u);
    t.setValue(content, {Speed, 0}, 0.0);
    EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, 100000u);
}

TEST(TemplatesBNoiseMesh, CurtainsAndFluctuationLists)
{
    TemplatesTest::EmptyLibrary library;
    CurtainsInTheBreezePresetTemplate curtains(library);
    ContentParameters content = templatesBValuesApplied(curtains);
    EXPECT_EQ(content.get<AuroraParameters>().colours,
              (QVector<RGBData>{templatesBRed, makeColour(0, 0, 0)}));
    // The list has two entries, but the count reported to the editors is 1, since the trailing
    // black one is not a user colour. Randomise must keep both the length and that entry.
    EXPECT_EQ(curtains.value(content, {ColourCount, 0}).toInt(), 1);
    EXPECT_FALSE(curtains.value(content, {Colour, 2}).isValid());
    for (int run = 0; run < 20; ++run) {
        curtains.randomise(content);
        EXPECT_EQ(content.get<AuroraParameters>().colours.size(), 2);
        EXPECT_EQ(content.get<AuroraParameters>().colours[1], makeColour(0, 0, 0)) << "the black entry stays";
    }

    FluctuationPresetTemplate t(library);
    content = templatesBValuesApplied(t);
    const QVector<RGBData> defaults = content.get<AuroraParameters>().colours;
    ASSERT_EQ(defaults.size(), 3);
    t.setValue(content, {ColourCount, 0}, 12);
    EXPECT_EQ(t.value(content, {ColourCount, 0}).toUInt(), 10u);
    EXPECT_EQ(content.get<AuroraParameters>().colours[9], makeColour(0, 0, 0));
    // Colour 5 is set while the count is 6, then hidden by going back to 3. The block then equals
    // the defaults again, and the red survives only in the template's memory until the count
    // grows.
    t.setValue(content, {ColourCount, 0}, 6);
    t.setValue(content, {Colour, 5}, fromColour(templatesBRed));
    t.setValue(content, {ColourCount, 0}, 3);
    EXPECT_EQ(content.get<AuroraParameters>().colours, defaults);
    EXPECT_FALSE(t.value(content, {Colour, 5}).isValid());
    // A colour beyond the count goes to the memory only.
    t.setValue(content, {Colour, 4}, fromColour(makeColour(1, 2, 3)));
    EXPECT_EQ(content.get<AuroraParameters>().colours, defaults);
    t.setValue(content, {ColourCount, 0}, 6);
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 5})), templatesBRed);
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 4})), makeColour(1, 2, 3));

    // Unlike Colour Storm, this loop time has no 30-second minimum: 5000 is kept, and text that
    // does not convert is stored as 0.
    t.setValue(content, {LoopTime, 0}, TemplatesTest::milliseconds(5000));
    EXPECT_EQ(content.get<AuroraParameters>().loopTimeMs, 5000u);
    t.setValue(content, {LoopTime, 0}, "never");
    EXPECT_EQ(content.get<AuroraParameters>().loopTimeMs, 0u);
}

TEST(TemplatesBTwoColour, ColoursLoopsAndAngles)
{
    TemplatesTest::EmptyLibrary library;
    HaloPresetTemplate halo(library);
    ContentParameters content = templatesBValuesApplied(halo);
    // Colour index 0 is the block's second colour.
    halo.setValue(content, {Colour, 0}, fromColour(templatesBRed));
    EXPECT_EQ(content.colour(1), templatesBRed);
    // The block's first colour must still be white, which shows that the set reached one slot
    // only. Index 5 below then goes to this other slot instead of being rejected.
    EXPECT_EQ(content.colour(0), makeColour(255, 255, 255));
    halo.setValue(content, {Colour, 5}, fromColour(makeColour(1, 2, 3)));
    EXPECT_EQ(content.colour(0), makeColour(1, 2, 3));
    EXPECT_EQ(halo.value(content, {ColourCount, 0}).toInt(), 2);

    struct Loop
    {
        AbstractPresetTemplate *t;
        QVariant set;
        quint32 stored;
    };
    RadarPresetTemplate radar(library);
    YinYangPresetTemplate yinYang(library);
    SingleHaloPresetTemplate singleHalo(library);
    WipePresetTemplate wipe(library);
    // Halo, Single Halo and Wipe raise short or unreadable times to 1000 ms, and Halo is also
    // shown to cut long ones to 120000. Radar and Yin Yang store the time as given and turn
    // unreadable text into 0.
    const Loop loops[] = {
        {&halo, TemplatesTest::milliseconds(500), 1000},
        {&halo, TemplatesTest::milliseconds(200000), 120000},
        {&halo, "x", 1000},
        {&singleHalo, TemplatesTest::milliseconds(500), 1000},
        {&wipe, "x", 1000},
        {&radar, 500000, 500000},
        {&radar, "x", 0},
        {&yinYang, TemplatesTest::milliseconds(500000), 500000},
        {&yinYang, "x", 0},
    };
    for (const Loop &l : loops) {
        ContentParameters c = templatesBValuesApplied(*l.t);
        l.t->setValue(c, {LoopTime, 0}, l.set);
        // All five templates keep their loop time in field 3, so one raw read serves the whole
        // table.
        EXPECT_EQ(c.field(3), l.stored)
            << l.t->uuid().toString().toStdString() << " " << l.set.toString().toStdString();
    }

    content = templatesBValuesApplied(radar);
    // In floating point 0.29 * 100 lies just under 29, and the percentage is cut off and not
    // rounded, hence 28. Infinity is held at the largest 16-bit value instead of at 100 percent.
    radar.setValue(content, {Density, 0}, 0.29);
    EXPECT_EQ(content.get<HaloParameters>().densityPercent, 28u);
    radar.setValue(content, {Density, 0}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(content.get<HaloParameters>().densityPercent, 0xFFFFu) << "kept inside the field";
    radar.setValue(content, {RotationDirection, 0}, 7);
    EXPECT_EQ(content.get<HaloParameters>().rotation, 1u);
    EXPECT_EQ(radar.value(content, {RotationDirection, 0}).toInt(), 1);

    SingleWipePresetTemplate singleWipe(library);
    for (AbstractPresetTemplate *t : std::initializer_list<AbstractPresetTemplate *>{&wipe, &singleWipe}) {
        content = templatesBValuesApplied(*t);
        EXPECT_EQ(t->value(content, {Angle, 0}).toInt(), 360);
        t->setValue(content, {Angle, 0}, 45);
        // The angle is stored as 360 - 45 = 315 and turned back on reading, so the stored field
        // and the value shown to the user differ.
        EXPECT_EQ(content.contour().angle, 315u);
        EXPECT_EQ(t->value(content, {Angle, 0}).toInt(), 45);
    }
}

TEST(TemplatesBTwoColour, RadioactiveDecayFollowsTheTemperature)
{
    TemplatesTest::EmptyLibrary library;
    RadioactiveDecayPresetTemplate t(library);
    ContentParameters content = templatesBValuesApplied(t);
    // The colour count and loop time are not offered as properties of this template, so reading
    // them gives an invalid value.
    EXPECT_FALSE(t.value(content, {ColourCount, 0}).isValid());
    EXPECT_FALSE(t.value(content, {LoopTime, 0}).isValid());
    EXPECT_EQ(content.contour().paramD, 0u) << "the repeat mode is left alone";
    const RGBData warm{10, 20, 30, 255, 40, 0x1F};
    t.setValue(content, {Colour, 3}, fromColour(warm));
    const auto p = content.get<HaloParameters>();
    EXPECT_EQ(p.colourB, warm);
    // The second colour is derived from the one that was set: its first three values are fixed at
    // 0, 0 and 10, and the rest are taken over from warm. A set that wrote only colourB would
    // leave the two out of step.
    EXPECT_EQ(p.colourA, (RGBData{0, 0, 10, 255, 40, 0x1F}));
    EXPECT_EQ(templatesBColourOf(t.value(content, {Colour, 0})), warm);

    // The density is limited to 0.1 to 1 before it becomes a percentage, so 7 gives 100, and
    // not-a-number gives the minimum of 10. Radar has no such upper limit.
    const struct
    {
        double set;
        quint16 width;
    } widths[] = {{0.05, 10}, {0.5, 50}, {7.0, 100}, {std::numeric_limits<double>::quiet_NaN(), 10}};
    for (const auto &w : widths) {
        t.setValue(content, {Density, 0}, w.set);
        EXPECT_EQ(content.get<HaloParameters>().densityPercent, w.width) << w.set;
    }
    for (int run = 0; run < 20; ++run) {
        t.randomise(content);
        const auto r = content.get<HaloParameters>();
        // Randomise has to keep the two temperatures equal, as a set does, and must leave the loop
        // time alone because it is not a listed property.
        EXPECT_EQ(r.colourA.temperature, r.colourB.temperature);
        EXPECT_EQ(r.loopTimeMs, 10000u);
    }
}

TEST(TemplatesBRainbow, GradientsAnglesAndDirections)
{
    TemplatesTest::EmptyLibrary library;
    GradientPresetTemplate gradient(library);
    ContentParameters content = templatesBValuesApplied(gradient);
    EXPECT_EQ(templatesBColourOf(gradient.value(content, {Colour, 0})), makeColour(255, 255, 0));
    EXPECT_EQ(templatesBColourOf(gradient.value(content, {Colour, 1})), templatesBRed);
    // Colour 0 belongs to the far end of the gradient at 0xFFFF and colour 1 to the start at 0, so
    // the indices run against the positions.
    gradient.setValue(content, {Colour, 0}, fromColour(makeColour(0, 0, 255)));
    EXPECT_EQ(content.get<GradientPresetParameters>().gradient.getColourAt(0xFFFF, false),
              makeColour(0, 0, 255));
    // A colour that does not convert leaves the point as it was.
    gradient.setValue(content, {Colour, 1}, QStringLiteral("red"));
    EXPECT_EQ(content.get<GradientPresetParameters>().gradient.getColourAt(0, false), templatesBRed);

    RainbowWipePresetTemplate rainbowWipe(library);
    for (AbstractPresetTemplate *t :
         std::initializer_list<AbstractPresetTemplate *>{&gradient, &rainbowWipe}) {
        content = templatesBValuesApplied(*t);
        EXPECT_EQ(t->value(content, {Angle, 0}).toInt(), 360);
        t->setValue(content, {Angle, 0}, 90);
        EXPECT_EQ(content.contour().angle, 270u);
        EXPECT_EQ(t->value(content, {Angle, 0}).toInt(), 90);
    }

    VignettePresetTemplate vignette(library);
    content = templatesBValuesApplied(vignette);
    EXPECT_EQ(templatesBColourOf(vignette.value(content, {Colour, 0})), makeColour(255, 255, 0));
    EXPECT_EQ(vignette.value(content, {Strength, 0}).toDouble(), 0.5);
    // Strength is kept as a 16.16 fraction spread over two 16-bit fields. A strength of 1 is
    // 0x10000, so the low half in angle is 0 and the high half in paramB is 1. A strength of 0.25
    // is 0x4000 and fits in the low half.
    vignette.setValue(content, {Strength, 0}, 1.0);
    EXPECT_EQ(content.contour().angle, 0u);
    EXPECT_EQ(content.contour().paramB, 1u);
    EXPECT_EQ(vignette.value(content, {Strength, 0}).toDouble(), 1.0);
    vignette.setValue(content, {Strength, 0}, 0.25);
    EXPECT_EQ(content.contour().value(), 0x4000u);

    RainbowChasePresetTemplate chase(library);
    RainbowHaloPresetTemplate halo(library);
    for (AbstractPresetTemplate *t : std::initializer_list<AbstractPresetTemplate *>{&chase, &halo}) {
        content = templatesBValuesApplied(*t);
        EXPECT_FALSE(t->value(content, {Colour, 0}).isValid());
        // The direction has two options, and the out-of-range 5 is stored so that it reads as 1.
        t->setValue(content, {Direction, 0}, 5);
        EXPECT_EQ(t->value(content, {Direction, 0}).toInt(), 1);
        for (int run = 0; run < 50; ++run) {
            t->randomise(content);
            EXPECT_EQ(content.colour(0), templatesBRed) << "the starting colour stays red";
        }
    }
    content = templatesBValuesApplied(chase);
    // Rainbow and Rainbow Chase share an engine type, and this field tells their blocks apart: 1
    // for the chase and 0 for the plain rainbow below.
    EXPECT_EQ(content.get<RainbowParameters>().phaseSpread, 1u) << "offset style";
    RainbowPresetTemplate rainbow(library);
    content = templatesBValuesApplied(rainbow);
    EXPECT_EQ(content.get<RainbowParameters>().phaseSpread, 0u);
    EXPECT_EQ(rainbow.value(content, {ColourCount, 0}).toInt(), 1);
    // Rainbow has one colour, so index 4 writes the same colour that index 0 reads.
    rainbow.setValue(content, {Colour, 4}, fromColour(makeColour(0, 9, 0)));
    EXPECT_EQ(templatesBColourOf(rainbow.value(content, {Colour, 0})), makeColour(0, 9, 0));
}

// Angles are stored the other way round (360 - angle in 16 bits). Values far
// outside the range, not finite or at the integer limits wrap as any other
// angle does, with no signed overflow on the way.
TEST(TemplatesBBadInput, AnglesOfAnySizeWrapWithoutOverflow)
{
    TemplatesTest::EmptyLibrary library;
    WipePresetTemplate wipe(library);
    GradientPresetTemplate gradient(library);
    RainbowWipePresetTemplate rainbowWipe(library);
    ColourSequenceWipePresetTemplate sequenceWipe(library);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ordinary cases are 360 - angle modulo 65536: 405 gives -45, stored as 65491, and -90.4
    // counts as -90 and gives 450. Huge values are first held at plus or minus 2^63 - 1, whose low
    // 16 bits act as -1 and 1, giving 361 and 359. The 64-bit minimum is held at the same lower
    // bound, so it also gives 359. Infinities, not-a-number and text that is no number count as 0
    // and give 360.
    const struct
    {
        QVariant set;
        quint16 stored;
    } cases[] = {
        {90, 270},
        {405, 65491},
        {-90.4, 450},
        {1e300, 361},
        {-1e300, 359},
        {9.3e18, 361},
        {nan, 360},
        {inf, 360},
        {-inf, 360},
        {QStringLiteral("-9223372036854775808"), 359},
        {QStringLiteral("9223372036854775807"), 361},
        {QVariant(qlonglong(std::numeric_limits<qint64>::min())), 359},
        {QStringLiteral("wide"), 360},
    };
    for (AbstractPresetTemplate *t :
         std::initializer_list<AbstractPresetTemplate *>{&wipe, &gradient, &rainbowWipe, &sequenceWipe}) {
        for (const auto &c : cases) {
            // A fresh block for each case keeps an earlier angle from passing for the expected one
            // when a set does nothing.
            ContentParameters content = templatesBValuesApplied(*t);
            t->setValue(content, {Angle, 0}, c.set);
            EXPECT_EQ(content.contour().angle, c.stored)
                << t->uuid().toString().toStdString() << " " << c.set.toString().toStdString();
        }
    }
}

// Blocks from a project file with empty lists, single points, zero loops and
// bytes outside their options read finite values and take sets safely.
TEST(TemplatesBBadInput, EmptyAndOddBlocks)
{
    TemplatesTest::EmptyLibrary library;

    ColourStormPresetTemplate storm(library);
    ContentParameters content = templatesBValuesApplied(storm);
    auto noise = content.get<GradientNoiseParameters>();
    noise.gradient.clear();
    noise.timeMs = 0;
    content.set(noise);
    content = TemplatesTest::streamedCopy(content);
    ASSERT_TRUE(storm.load(content));
    // The count reads as the true 0 and is not raised to the minimum of 3, which applies to sets
    // only. Setting a colour then must not add a point to the empty gradient.
    EXPECT_EQ(storm.value(content, {ColourCount, 0}).toUInt(), 0u);
    EXPECT_FALSE(storm.value(content, {Colour, 0}).isValid());
    storm.setValue(content, {Colour, 0}, fromColour(templatesBRed));
    EXPECT_TRUE(content.get<GradientNoiseParameters>().gradient.isEmpty());
    // The local record still has the cleared gradient and the zero loop time, so this makes a
    // gradient of exactly one point. Spacing points evenly divides by the count less one, which
    // makes a single point a case worth its own check.
    noise.gradient.setPoint(0x4000, templatesBRed);
    content.set(noise);
    ASSERT_TRUE(storm.load(content));
    storm.setValue(content, {Colour, 0}, fromColour(makeColour(0, 0, 255)));
    const auto single = templatesBPoints(content.get<GradientNoiseParameters>().gradient);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].second, makeColour(0, 0, 255));

    MagmaFlowPresetTemplate magma(library);
    content = templatesBValuesApplied(magma);
    noise = content.get<GradientNoiseParameters>();
    noise.loopDepth = std::numeric_limits<float>::quiet_NaN();
    content.set(noise);
    // A depth that is not a number gives no strength at all, so an editor never receives a
    // not-a-number value.
    EXPECT_FALSE(magma.value(content, {Strength, 0}).isValid());

    FluctuationPresetTemplate fluctuation(library);
    CurtainsInTheBreezePresetTemplate curtains(library);
    for (AbstractPresetTemplate *t :
         std::initializer_list<AbstractPresetTemplate *>{&fluctuation, &curtains}) {
        content = templatesBValuesApplied(*t);
        auto mesh = content.get<AuroraParameters>();
        mesh.colours.clear();
        mesh.loopTimeMs = 0;
        content.set(mesh);
        content = TemplatesTest::streamedCopy(content);
        ASSERT_TRUE(t->load(content));
        EXPECT_FALSE(t->value(content, {Colour, 0}).isValid());
        t->setValue(content, {Colour, 0}, fromColour(templatesBRed));
        // Randomise has to work from an empty list too. The check below sets only the upper limit
        // of ten colours, because the two templates may end with different lengths.
        t->randomise(content);
        EXPECT_LE(content.get<AuroraParameters>().colours.size(), 10);
    }
    // Curtains comes last in the loop, so the content still holds its block here. Its list gained
    // no colour from the set or from randomise.
    EXPECT_TRUE(curtains.value(content, {Colour, 0}).isValid() == false);

    // Direction and option bytes outside their options read as an option.
    RadarPresetTemplate radar(library);
    content = templatesBValuesApplied(radar);
    auto wave = content.get<HaloParameters>();
    wave.rotation = 9;
    wave.style = 77;
    content.set(wave);
    // The stored 9 is mapped to an option only on reading, so the editor can always show a
    // selection.
    EXPECT_EQ(radar.value(content, {RotationDirection, 0}).toInt(), 1);
    RainbowHaloPresetTemplate rainbowHalo(library);
    content = templatesBValuesApplied(rainbowHalo);
    auto halo = content.get<RainbowHaloParameters>();
    halo.direction = 200;
    halo.loopTimeMs = 0;
    content.set(halo);
    EXPECT_EQ(rainbowHalo.value(content, {Direction, 0}).toInt(), 1);
    // A loop time of 0 from a block is reported as it is, without being raised to a minimum.
    EXPECT_EQ(rainbowHalo.value(content, {LoopTime, 0}).toUInt(), 0u);
}
