/*
 * Checks the templates that light a whole prop evenly or with a simple pattern, comparing property
 * values with the records they are stored in. The shared fixture applies the defaults first; the
 * tests then write properties, or put unusual values straight into the record, and look at the
 * opposite side. Much of it concerns conversion: limits, truncation, wrapping to a narrower field
 * and stored zeros that would otherwise be divisors. Later steps start from what earlier ones left
 * in the block.
 */
#include "lx_gui/presets/templates_uniform.h"

#include "templates_common_support.h"

#include <set>

using namespace PresetTemplates;
using TemplatesTest::milliseconds;

namespace {

template <typename T> using UniformFixture = TemplatesTest::AppliedTemplate<T>;

} // namespace

TEST(TemplatesCUniform, OscillateStylesAndColours)
{
    UniformFixture<OscillatePresetTemplate> f;
    EXPECT_EQ(f.get(Style).toInt(), 0);
    EXPECT_EQ(f.get(LoopTime).toUInt(), 4000u);
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content).isEmpty(), false);
    const auto defaults = f.content.get<ChaseParameters>();
    EXPECT_EQ(defaults.colourB, makeColour(255, 0, 0));
    EXPECT_EQ(f.get(Colour, 0).value<RGBData>(), makeColour(255, 255, 0)) << "index 0 is the second colour";
    EXPECT_EQ(defaults.phaseSpread, 0u);

    // Style numbers are positions in this table, and the record stores the shape: style 2 is
    // stored as 4. Shape 2 is absent, which is why it reads as invalid below.
    const int shapes[] = {1, 3, 4, 5};
    for (int style = 0; style < 4; ++style) {
        f.set(Style, style);
        EXPECT_EQ(f.content.get<ChaseParameters>().style, shapes[style]);
        EXPECT_EQ(f.get(Style).toInt(), style);
    }
    f.set(Style, 2);
    f.set(Style, 9);
    EXPECT_EQ(f.content.get<ChaseParameters>().style, 4) << "style 9 is ignored";
    auto p = f.content.get<ChaseParameters>();
    p.style = 2;
    f.content.set(p);
    EXPECT_FALSE(f.get(Style).isValid()) << "shape 2 is no style";

    f.set(LoopTime, QStringLiteral("soon"));
    // Unlike many loop times, this one has no lower limit when set: unreadable text is stored as
    // 0.
    EXPECT_EQ(f.get(LoopTime).toUInt(), 0u);

    // The fifth draw keeps the style, the others pick theirs.
    std::set<int> styles, loops;
    for (int i = 0; i < 400; ++i) {
        f.preset.randomise(f.content);
        // The block starts with shape 2, and a draw may keep it. Without this check the invalid
        // value would convert to 0 and be counted as style 0.
        if (f.get(Style).isValid())
            styles.insert(f.get(Style).toInt());
        loops.insert(f.get(LoopTime).toInt());
    }
    EXPECT_EQ(styles, (std::set<int>{0, 1, 2, 3}));
    // The draws yield ten different times. If they are equally likely, 400 draws miss one of them
    // about once in 10^17 runs.
    EXPECT_EQ(loops.size(), 10u);
    EXPECT_EQ(*loops.begin(), 1000);
    EXPECT_EQ(*loops.rbegin(), 10000);
}

TEST(TemplatesCUniform, SingleChaseDensityAndDirection)
{
    UniformFixture<SingleChasePresetTemplate> f;
    const auto d = f.content.get<SingleChaseParameters>();
    EXPECT_EQ(d.valueB, 100) << "gap";
    EXPECT_EQ(d.densityPercent, 100);
    EXPECT_EQ(d.colourB, makeColour(255, 255, 255));
    EXPECT_EQ(f.get(Colour, 0).value<RGBData>(), makeColour(0, 0, 255));

    const struct
    {
        double density;
        int width;
    } widths[] = {{0.005, 1}, {3.0, 100}, {0.29, 28}, {0.5, 50}, {std::nan(""), 1}};
    // The percentage is truncated, then held to 1 to 100. In binary, 0.29 * 100 is just under 29
    // and so gives 28; 0.005 gives 0 and is raised to 1, as is NaN.
    for (const auto &row : widths) {
        f.set(Density, row.density);
        EXPECT_EQ(f.content.get<SingleChaseParameters>().densityPercent, row.width) << row.density;
    }
    f.set(Direction, 2);
    // Direction 2 is stored as a flag of 1 and reads back as 1, so the value written is not kept.
    EXPECT_EQ(f.content.get<SingleChaseParameters>().reverse, 1);
    EXPECT_EQ(f.get(Direction).toInt(), 1);
    f.set(Direction, 0);
    EXPECT_EQ(f.get(Direction).toInt(), 0);
    f.set(LoopTime, milliseconds(120000));
    EXPECT_EQ(f.get(LoopTime).toUInt(), 120000u);
}

TEST(TemplatesCUniform, WhiteIntensityAndTemperature)
{
    UniformFixture<WhitePresetTemplate> f;
    EXPECT_EQ(f.get(Intensity).toInt(), 255);
    EXPECT_EQ(f.get(Temperature).toInt(), 128);
    auto p = f.content.get<SolidColourParameters>();
    EXPECT_EQ(p.timeMs, 1000u);
    EXPECT_EQ(p.level, 128);
    // Starting from a default colour shows that the two writes below set the mask flags
    // themselves.
    p.colour = RGBData();
    f.content.set(p);
    f.set(Intensity, 300);
    f.set(Temperature, 300);
    const RGBData c = f.content.get<SolidColourParameters>().colour;
    // Intensity is cut to eight bits, 300 - 256 = 44, and goes to all three channels. Temperature
    // is limited instead, so 300 becomes 255.
    EXPECT_EQ(c.red, 44);
    EXPECT_EQ(c.green, 44);
    EXPECT_EQ(c.blue, 44);
    EXPECT_EQ(c.temperature, 255);
    EXPECT_EQ(c.mask, 0x1F) << "the set channels gain their flags";
    f.set(Temperature, -4);
    EXPECT_EQ(f.get(Temperature).toInt(), 0);

    // Randomising draws any colour, not only greys.
    bool coloured = false;
    for (int i = 0; i < 50 && !coloured; ++i) {
        f.preset.randomise(f.content);
        const RGBData r = f.content.get<SolidColourParameters>().colour;
        coloured = r.red != r.green || r.green != r.blue;
        // Intensity is read from the red channel, also when the three channels differ.
        EXPECT_EQ(f.get(Intensity).toInt(), r.red);
    }
    EXPECT_TRUE(coloured);
}

TEST(TemplatesCUniform, StrobeOnTimeFollowsTheFraction)
{
    UniformFixture<StrobePresetTemplate> f;
    EXPECT_DOUBLE_EQ(f.get(Density).toDouble(), 0.1);
    f.set(Density, 0.5);
    // The on time is the fraction of the cycle, 0.5 * 1000 ms. A new loop time keeps the fraction,
    // so 3000 ms gives 1500 without the density being set again.
    EXPECT_EQ(f.content.get<StrobeParameters>().onTimeMs, 500);
    f.set(LoopTime, milliseconds(3000));
    EXPECT_EQ(f.content.get<StrobeParameters>().onTimeMs, 1500);
    EXPECT_EQ(f.get(LoopTime).toInt(), 3000);
    f.set(Density, 7.0);
    EXPECT_EQ(f.content.get<StrobeParameters>().onTimeMs, 3000);
    f.set(Density, 0.0);
    EXPECT_DOUBLE_EQ(f.get(Density).toDouble(), 0.1);
    // A density of 0 is raised to 0.1, so the light stays on for 300 of the 3000 ms; 7.0 above was
    // lowered to 1.
    EXPECT_EQ(f.content.get<StrobeParameters>().onTimeMs, 300);
    // Only the low 16 bits of the on time are kept.
    f.set(Density, 1.0);
    f.set(LoopTime, milliseconds(70000));
    EXPECT_EQ(f.content.get<StrobeParameters>().onTimeMs, 70000 - 65536);

    // A stored rate of 0 loads as a finite fraction.
    auto p = f.content.get<StrobeParameters>();
    // The on time in the block is still 4464, so a plain division by this 0 would be infinite. The
    // fraction is read after load has seen the changed block.
    p.cycleMs = 0;
    f.content.set(p);
    EXPECT_TRUE(f.preset.load(f.content));
    EXPECT_DOUBLE_EQ(f.get(Density).toDouble(), 0.0);
}

TEST(TemplatesCUniform, ShimmerSpeedAndDensity)
{
    UniformFixture<ShimmerPresetTemplate> f;
    EXPECT_DOUBLE_EQ(f.get(Speed).toDouble(), 0.05);
    // The density is stored as a whole number of 65536ths, so 0.3 comes back only approximately.
    EXPECT_NEAR(f.get(Density).toDouble(), 0.3, 0.001);
    const struct
    {
        double speed;
        qint32 ms;
    } speeds[] = {{0.05, 10000}, {0.0, 50000}, {1.0, 500}, {9.0, 500}, {0.5, 1000}};
    for (const auto &row : speeds) {
        f.set(Speed, row.speed);
        // The time is 500 ms divided by the speed, with the speed held to 0.01 to 1: 0.05 gives
        // 10000, 0.0 gives 500 / 0.01 = 50000, and 9.0 gives 500.
        EXPECT_EQ(f.content.get<ShimmerParameters>().speedMs, row.ms) << row.speed;
    }
    f.set(Density, 1.5);
    EXPECT_EQ(f.content.get<ShimmerParameters>().density, 65536u);
    f.set(Density, 0.0);
    // The lower limit is a hundredth: 0.01 * 65536 = 655.36, stored as 655.
    EXPECT_EQ(f.content.get<ShimmerParameters>().density, 655u);
    EXPECT_EQ(f.get(Colour, 0).value<RGBData>(), makeColour(0, 0, 0));
    EXPECT_EQ(f.get(Colour, 1).value<RGBData>(), makeColour(255, 235, 185));

    auto p = f.content.get<ShimmerParameters>();
    p.speedMs = 0;
    f.content.set(p);
    EXPECT_DOUBLE_EQ(f.get(Speed).toDouble(), 0.0) << "a stored time of 0 reads finite";
}

TEST(TemplatesCUniform, SingleColourRandomisesAtFullValue)
{
    UniformFixture<SingleColourPresetTemplate> f;
    EXPECT_EQ(f.get(Colour, 3).value<RGBData>(), makeColour(255, 0, 0));
    EXPECT_EQ(f.get(ColourCount).toInt(), 1);
    for (int i = 0; i < 50; ++i) {
        f.preset.randomise(f.content);
        const RGBData c = f.get(Colour).value<RGBData>();
        // A colour at full value has its largest channel at the top of the range; the bound also
        // accepts one step below 255.
        EXPECT_GE(std::max({c.red, c.green, c.blue}), 254);
        EXPECT_EQ(c.mask, 0x1F);
    }
    f.set(Colour, QStringLiteral("not a colour"), 2);
    // A value that is no colour replaces the old one with a default RGBData; it is not ignored.
    // The write used index 2 and shows at index 0, so the index does not matter.
    EXPECT_EQ(f.get(Colour).value<RGBData>(), RGBData());
}
