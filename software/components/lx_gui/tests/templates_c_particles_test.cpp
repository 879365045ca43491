/*
 * Checks how the particle templates translate between user-facing properties and the fields of
 * their stored records. Each test applies a template to a fresh block, then writes through
 * setValue and reads either the raw record, to pin scaling and limits, or the property, to pin the
 * way back. Edits accumulate in that one block, so the order of the steps matters. Random draws
 * are repeated often enough to check the range of the results. The blending of two colours is
 * tested on its own, without a template.
 */
#include "lx_gui/presets/templates_particles.h"

#include "templates_common_support.h"

#include "lx_objects/programming/colour_gradient.h"

#include <set>

using namespace PresetTemplates;
using TemplatesTest::milliseconds;

namespace {

// The constructor has already run apply, so the first reads in a test see the template's defaults.
template <typename T> using ParticlesFixture = TemplatesTest::AppliedTemplate<T>;

} // namespace

TEST(TemplatesCParticles, EscapeVelocitySpeedAndCount)
{
    ParticlesFixture<EscapeVelocityPresetTemplate> f;
    // The speed is worked out from a stored whole number of milliseconds, hence a tolerance
    // instead of an exact match.
    EXPECT_NEAR(f.get(Speed).toDouble(), 0.9, 1e-12);
    EXPECT_EQ(f.get(Count).toInt(), 200);
    EXPECT_EQ(f.get(Colour, 7).value<RGBData>(), makeColour(255, 235, 185));
    const struct
    {
        PropertyId id;
        QVariant value;
        int stored;
    } rows[] = {{Speed, 1.0, 1000}, {Speed, 0.0, 20000}, {Speed, 0.5, 11000},
                {Count, 0, 1},      {Count, 5000, 1000}, {Count, 17, 17}};
    // The speed rows fit 21000 - 20000 * speed, held to at most 20000: 0.5 gives 11000, while 0.0
    // would give 21000 and is stored as 20000. Counts are held to 1 to 1000.
    for (const auto &row : rows) {
        f.set(row.id, row.value);
        const auto p = f.content.get<EscapeVelocityParameters>();
        EXPECT_EQ(row.id == Speed ? int(p.cycleMs) : int(p.count), row.stored)
            << row.value.toString().toStdString();
    }
}

TEST(TemplatesCParticles, OutbreakColoursLoopAndDensity)
{
    ParticlesFixture<OutbreakPresetTemplate> f;
    EXPECT_EQ(f.get(Colour, 0).value<RGBData>(), makeColour(0, 0, 0));
    EXPECT_EQ(f.get(Colour, 1).value<RGBData>(), makeColour(255, 0, 0));
    EXPECT_EQ(f.get(Colour, 2).value<RGBData>(), makeColour(255, 128, 0));
    EXPECT_FALSE(f.get(Colour, 3).isValid());
    const QByteArray bytes = TemplatesTest::streamedBytes(f.content);
    f.set(Colour, fromColour(makeColour(1, 2, 3)), 3);
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes);

    f.set(Density, 0.25);
    // Density is stored in thousandths, so 0.25 becomes 250.
    EXPECT_EQ(f.content.get<OutbreakParameters>().densityPermille, 250);
    f.set(Density, 2.5);
    EXPECT_EQ(f.content.get<OutbreakParameters>().densityPermille, 2500) << "no clamping";
    f.set(LoopTime, milliseconds(10));
    // Loop times are held to 1000 to 120000 ms, and text that is no time ends at the lower limit.
    EXPECT_EQ(f.get(LoopTime).toUInt(), 1000u);
    f.set(LoopTime, milliseconds(500000));
    EXPECT_EQ(f.get(LoopTime).toUInt(), 120000u);
    f.set(LoopTime, QStringLiteral("later"));
    EXPECT_EQ(f.get(LoopTime).toUInt(), 1000u);

    // 96 densities drawn: 500 draws missed an end about once in a hundred
    // runs; 5000 miss one about once in 10^22.
    std::set<int> counts;
    for (int i = 0; i < 5000; ++i) {
        f.preset.randomise(f.content);
        const auto p = f.content.get<OutbreakParameters>();
        counts.insert(p.densityPermille);
        EXPECT_EQ(p.densityPermille % 10, 0);
    }
    // A std::set is ordered, so its first and last elements are the smallest and largest density
    // drawn. Steps of 10 from 50 to 1000 give the 96 values.
    EXPECT_EQ(*counts.begin(), 50);
    EXPECT_EQ(*counts.rbegin(), 1000);
}

TEST(TemplatesCParticles, BlendColours)
{
    const RGBData a = makeColour(0, 100, 200), b = makeColour(200, 100, 0);
    RGBData partial = makeColour(10, 20, 30);
    // Only the three low mask bits stay set, against the 0x1F that makeColour gives.
    partial.mask = 0x07;
    const struct
    {
        RGBData a, b;
        double x;
        RGBData expected;
    } rows[] = {
        {a, b, 0.0, a},
        {a, b, -1.0, a},
        {a, b, 1.0, b},
        {a, a, 0.5, a},
        {a, b, 0.5, makeColour(100, 100, 100)},
        {a, partial, 0.25, RGBData{0, 100, 200, 191, 128, 0x1F}},
        {partial, b, 0.25, RGBData{200, 100, 0, 63, 128, 0x1F}},
        {partial, RGBData{1, 1, 1, 255, 128, 0x07}, 0.5, RGBData{1, 1, 1, 255, 128, 0x07}},
    };
    // Factors below 0 act as 0. Two full colours mix per channel, so 0 and 200 at 0.5 give 100.
    // When just one has the full mask, the result takes its red, green and blue, and its fourth
    // field is scaled by its share: 255 * 0.75 = 191.25 is stored as 191, and 255 * 0.25 = 63.75
    // as 63.
    for (const auto &row : rows)
        EXPECT_EQ(blendColours(row.a, row.b, row.x), row.expected) << row.x;
}

TEST(TemplatesCParticles, RingTemplatesColoursAndDensity)
{
    ParticlesFixture<RaindropsPresetTemplate> rain;
    EXPECT_EQ(rain.get(Colour, 0).value<RGBData>(), makeColour(32, 70, 218));
    EXPECT_EQ(rain.get(Colour, 1).value<RGBData>(), makeColour(38, 208, 255));
    EXPECT_EQ(rain.get(Colour, 2).value<RGBData>(), makeColour(34, 123, 229));
    EXPECT_FALSE(rain.get(Colour, 3).isValid());
    EXPECT_DOUBLE_EQ(rain.get(Density).toDouble(), 1.0);
    rain.set(Density, 0.5);
    // Here a higher density means a shorter time. Both results fit 110000 - 100000 * density with
    // 0 raised to 0.01, which gives 109000 instead of 110000.
    EXPECT_EQ(rain.content.get<RaindropsParameters>().timeMs, 60000u);
    rain.set(Density, 0.0);
    EXPECT_EQ(rain.content.get<RaindropsParameters>().timeMs, 109000u);
    rain.set(Colour, fromColour(makeColour(1, 2, 3)), 2);
    EXPECT_EQ(rain.get(Colour, 2).value<RGBData>(), makeColour(1, 2, 3));
    const auto before = rain.content.get<RaindropsParameters>();
    for (int i = 0; i < 20; ++i)
        rain.preset.randomise(rain.content);
    EXPECT_EQ(rain.content.get<RaindropsParameters>().gradient, before.gradient) << "colours are not drawn";

    // This template uses the same record type as the raindrops but keeps its density in count, as
    // a percentage held to at most 100.
    ParticlesFixture<SteamCloudPresetTemplate> steam;
    EXPECT_DOUBLE_EQ(steam.get(Density).toDouble(), 0.5);
    EXPECT_EQ(steam.get(Colour, 1).value<RGBData>(), makeColour(124, 221, 255));
    EXPECT_EQ(steam.get(Colour, 2).value<RGBData>(), makeColour(0, 157, 211));
    steam.set(Density, 0.37);
    EXPECT_EQ(steam.content.get<RaindropsParameters>().count, 37);
    steam.set(Density, 4.0);
    EXPECT_EQ(steam.content.get<RaindropsParameters>().count, 100);

    ParticlesFixture<SunshotPresetTemplate> sun;
    sun.set(Colour, fromColour(makeColour(0, 255, 0)), 0);
    const auto p = sun.content.get<RaindropsParameters>();
    // Colour 0 is held twice, in the colour field and at the start of the gradient, and a write
    // must reach both. The far end stays red.
    EXPECT_EQ(p.colour, makeColour(0, 255, 0));
    EXPECT_EQ(p.gradient.getColourAt(0, false), makeColour(0, 255, 0));
    EXPECT_EQ(p.gradient.getColourAt(0xFFFF, false), makeColour(255, 0, 0));
    sun.set(Count, 20);
    EXPECT_EQ(sun.get(Count).toInt(), 16);
    sun.set(Count, 0);
    EXPECT_EQ(sun.get(Count).toInt(), 3);
    sun.set(LoopTime, QStringLiteral("never"));
    // Text that is no time gives 10000, which is also the shortest loop the draws below may
    // produce.
    EXPECT_EQ(sun.get(LoopTime).toUInt(), 10000u);

    // Longer loops get more drops.
    for (int i = 0; i < 2000; ++i) {
        sun.preset.randomise(sun.content);
        const auto r = sun.content.get<RaindropsParameters>();
        ASSERT_GE(r.timeMs, 10000u);
        ASSERT_LE(r.timeMs, 120000u);
        // Maps 10000 to 120000 ms onto a centre of 5 to 14 drops, with about two either way. At
        // 65000 ms the centre is 9.5, so 7 to 12 drops are accepted; at 120000 ms it is 14, which
        // gives 12 to 16.
        const double centre = (r.timeMs - 10000.0) / 110000.0 * 9 + 5;
        EXPECT_GE(r.count, std::max(3, int(centre - 2))) << r.timeMs;
        EXPECT_LE(r.count, std::min(16, int(centre + 2) + 1)) << r.timeMs;
        if (r.timeMs == 120000) {
            EXPECT_GE(r.count, 12);
        }
        // A random draw must keep the colour field and the start of the gradient equal, just as
        // setting the colour does.
        EXPECT_EQ(r.gradient.getColourAt(0, false), r.colour);
    }
}

TEST(TemplatesCParticles, BenthorelTilesAndFade)
{
    ParticlesFixture<BenthorelPresetTemplate> f;
    EXPECT_DOUBLE_EQ(f.get(FadeFraction).toDouble(), 0.5);
    EXPECT_EQ(f.get(Colour, 1).value<RGBData>(), makeColour(0, 0, 255));
    // 43690 is two thirds of 65535. Colour 1 is read at that position, and colour 2 covers 43691
    // to the end, as the checks further down show.
    EXPECT_EQ(f.content.get<BenthorelParameters>().gradient.getColourAt(43690, false), makeColour(0, 0, 255));
    EXPECT_FALSE(f.get(Colour, 3).isValid());
    f.set(FadeFraction, 1.0);
    EXPECT_EQ(f.content.get<BenthorelParameters>().fadeMs, 15000);
    f.set(LoopTime, milliseconds(20000));
    // Changing the loop time keeps the fraction and works out the fade again: at 1.0 a 20000 ms
    // loop has a fade of 5000.
    EXPECT_EQ(f.content.get<BenthorelParameters>().fadeMs, 5000);
    f.set(FadeFraction, -3.0);
    EXPECT_EQ(f.content.get<BenthorelParameters>().fadeMs, 0);
    const struct
    {
        PropertyId id;
        int value, stored;
    } sizes[] = {{Width, 0, 1}, {Width, 250, 100}, {Height, 0, 1}, {Height, 42, 42}};
    for (const auto &row : sizes) {
        f.set(row.id, row.value);
        EXPECT_EQ(f.get(row.id).toInt(), row.stored);
    }
    f.set(Colour, fromColour(makeColour(9, 9, 9)), 2);
    const auto g = f.content.get<BenthorelParameters>().gradient;
    EXPECT_EQ(g.getColourAt(43691, false), makeColour(9, 9, 9));
    EXPECT_EQ(g.getColourAt(65535, false), makeColour(9, 9, 9));

    // A block from a file with a loop value or a step count of 0 loads as a finite 0.
    for (auto zero :
         {&BenthorelParameters::loopTimeMs, static_cast<quint32 BenthorelParameters::*>(nullptr)}) {
        // The null member pointer stands for the step count. Writing the record directly gets a
        // zero into the block without passing through setValue.
        auto p = f.content.get<BenthorelParameters>();
        if (zero)
            p.*zero = 0;
        else
            p.count = 0;
        f.content.set(p);
        EXPECT_TRUE(f.preset.load(f.content));
        // A plain division by zero would give infinity or NaN, and neither equals 0.0.
        EXPECT_EQ(f.get(FadeFraction).toDouble(), 0.0);
        f.set(FadeFraction, 0.5);
        EXPECT_EQ(f.content.get<BenthorelParameters>().fadeMs, 0);
        EXPECT_FALSE(f.preset.preview(f.content, QSize(16, 16)).isNull());
        // Applying again restores the defaults, so the second pass has a zero count but a normal
        // loop time.
        ASSERT_TRUE(f.preset.apply(f.content));
    }
}
