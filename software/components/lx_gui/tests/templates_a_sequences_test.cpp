#include "lx_gui/presets/template_common.h"

#include "templates_common_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PresetTemplates;

TEST(TemplatesACommon, DerivedValuesStayFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ratio(625, 1250), 0.5);
    EXPECT_EQ(ratio(625, 0), 0.0);
    EXPECT_EQ(ratio(0, 0), 0.0);
    EXPECT_EQ(clampFinite(nan, 0, 1), 0.0);
    EXPECT_EQ(clampFinite(inf, 0, 1), 1.0);
    EXPECT_EQ(clampFinite(-0.5, 0, 1), 0.0);

    struct Row
    {
        double value;
        quint32 u32;
        qint32 i32;
    };
    const Row rows[] = {{1250.9, 1250, 1250}, {-3.7, 0, -3},          {nan, 0, 0},
                        {inf, 0xFFFFFFFFu, 0x7FFFFFFF}, {-inf, 0, qint32(-0x80000000LL)}, {1e300, 0xFFFFFFFFu, 0x7FFFFFFF}};
    for (const Row &r : rows) {
        EXPECT_EQ(truncatedU32(r.value), r.u32) << r.value;
        EXPECT_EQ(truncatedI32(r.value), r.i32) << r.value;
    }
    // 0.29 × 100 lies just below 29.
    EXPECT_EQ(truncated(0.29 * 100, 0, 100), 28);
}

TEST(TemplatesACommon, ColourMemoryKeepsColoursBeyondTheCount)
{
    const RGBData red = makeColour(255, 0, 0), green = makeColour(0, 255, 0), blue = makeColour(0, 0, 255);
    QVector<RGBData> block{red, green, blue};
    ColourMemory memory;
    memory.load(block);
    EXPECT_EQ(memory.colours(), block);

    memory.resize(block, 5);
    ASSERT_EQ(block.size(), 5);
    EXPECT_EQ(block[3], fullBlack());
    memory.setColour(block, 4, green);
    memory.resize(block, 3);
    EXPECT_EQ(block, (QVector<RGBData>{red, green, blue}));
    EXPECT_EQ(memory.size(), 5);
    // Beyond the block only the memory takes the colour; outside both nothing does.
    memory.setColour(block, 3, red);
    memory.setColour(block, 9, red);
    memory.setColour(block, -1, red);
    EXPECT_EQ(block.size(), 3);
    memory.resize(block, 5);
    EXPECT_EQ(block, (QVector<RGBData>{red, green, blue, red, green}));

    // Loading a shorter list keeps what lies beyond it.
    memory.load({blue});
    EXPECT_EQ(memory.colours(), (QVector<RGBData>{blue, green, blue, red, green}));
    memory.replace(block, {green, green});
    EXPECT_EQ(memory.colours(), block);
}

TEST(TemplatesACommon, SchemeColoursAreFullColours)
{
    const QVector<RGBData> colours = schemeColours(6);
    ASSERT_EQ(colours.size(), 6);
    for (const RGBData &c : colours) {
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.temperature, 128);
        EXPECT_EQ(c.mask, 0x1F);
    }
    EXPECT_TRUE(schemeColours(0).isEmpty());
}
