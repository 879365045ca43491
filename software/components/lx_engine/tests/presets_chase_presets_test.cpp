#include "lx_engine/programming/chase_presets.h"
#include "lx_engine/programming/look_builder.h"

#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "presets_model_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

const RGBData chaseRed{255, 0, 0, 255, 128, 0x1F};
const RGBData chaseBlue{0, 0, 255, 255, 200, 0x1F};
const RGBData chaseAbsent{0, 0, 0, 0, 128, 0x18};

template <typename Block> TimelineFragment chaseFragment(qint32 kind, const Block &block)
{
    TimelineFragment fragment;
    fragment.content.setKind(kind);
    fragment.content.valueA = 0x2;
    fragment.content.parameters.set(block);
    fragment.start = 0;
    fragment.end = 5000;
    return fragment;
}

const FixtureModelElement &chaseColourModel()
{
    static const FixtureModelElement model =
        presetsModelElement(FixtureModelElement::ColourMixing | FixtureModelElement::WarmCoolWhite, {0, 1, 2, 3});
    return model;
}

// The elements one emission adds, in channel order.
template <typename Emit> std::vector<Lkel> chaseEmitted(Emit run)
{
    LookBuilder builder;
    run(builder);
    Look look;
    builder.build(look, 0);
    return std::vector<Lkel>(look.elements().begin(), look.elements().end());
}

ChaseParameters chaseBlock(quint16 shape, quint32 spread, quint8 direction)
{
    ChaseParameters block;
    block.colourB = chaseRed;
    block.colourA = chaseBlue;
    block.timeFlag = true;
    block.loopTimeMs = 1000; // period 100
    block.phaseSpread = spread;
    block.style = shape;
    block.reverse = direction;
    block.densityPercent = 20;
    block.phase = 0;
    return block;
}

quint64 chasePhaseOf(const ColourOnColourChase &chase, int i, int n)
{
    const auto elements = chaseEmitted([&](LookBuilder &b) { chase.emitTarget(i, n, 4, chaseColourModel(), 7, 5000, 0, 0, b); });
    return elements.at(0).getSecondaryScaled();
}

TEST(PresetsChasePresets, ChasePhasesOverThePositions)
{
    struct Case
    {
        const char *name;
        quint16 shape;
        quint32 spread;
        quint8 direction;
        std::vector<quint64> phases; // positions 0..3 of 4
    };
    const Case cases[] = {
        {"centred on the phase, forwards", 1, 1, 0, {10, 85, 60, 35}},
        {"centred on the phase, backwards", 1, 1, 1, {90, 15, 40, 65}},
        {"shape 5 keeps no half-width shift", 5, 1, 0, {100, 75, 50, 25}},
        {"in step ignores the direction", 1, 0, 0, {90, 90, 90, 90}},
        {"in step backwards", 1, 0, 1, {90, 90, 90, 90}},
    };
    for (const Case &c : cases) {
        ColourOnColourChase chase;
        ASSERT_TRUE(chase.setup(chaseFragment(7, chaseBlock(c.shape, c.spread, c.direction)))) << c.name;
        EXPECT_EQ(chase.wave().period, 100u);
        EXPECT_EQ(chase.wave().width, 20u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(chasePhaseOf(chase, i, 4), c.phases[size_t(i)]) << c.name << " position " << i;
    }
}

TEST(PresetsChasePresets, ChaseElementsAndSetUpFailures)
{
    ChaseParameters block = chaseBlock(6, 1, 0);
    block.option = 1;
    block.densityPercent = 100;
    block.phase = 90;
    ColourOnColourChase chase;
    ASSERT_TRUE(chase.setup(chaseFragment(7, block)));
    EXPECT_EQ(chase.wave().width, 100u) << "width 100 percent is the whole period";
    EXPECT_EQ(chase.wave().phase, 75u);
    const auto elements =
        chaseEmitted([&](LookBuilder &b) { chase.emitTarget(0, 1, 4, chaseColourModel(), 7, 5000, 12, 3, b); });
    ASSERT_EQ(elements.size(), 5u);
    for (const Lkel &e : elements) {
        EXPECT_EQ(e.getType(), 0);
        EXPECT_EQ(e.getFiveBitField(), 15);
        EXPECT_EQ(e.lowBits() & 0x0A, 0x0A) << "alternate and curve bits";
        EXPECT_EQ(e.getScaledValue(), 100u);
        EXPECT_EQ(e.getPrimaryScaled(), 100u);
        EXPECT_EQ(e.getFirstTime(), 12);
        EXPECT_EQ(e.getSecondTime(), 3);
    }
    EXPECT_EQ(elements[4].channel(), 4);

    // Only the first colour: channel 0 has no distance, so the elements are one-colour effects.
    block.colourA = chaseAbsent;
    ASSERT_TRUE(chase.setup(chaseFragment(7, block)));
    for (const Lkel &e :
         chaseEmitted([&](LookBuilder &b) { chase.emitTarget(0, 1, 4, chaseColourModel(), 7, 5000, 0, 0, b); }))
        EXPECT_EQ(e.getType(), 8);

    block.colourB = chaseAbsent;
    EXPECT_FALSE(chase.setup(chaseFragment(7, block))) << "both colours absent";
    block = chaseBlock(7, 1, 0);
    EXPECT_FALSE(chase.setup(chaseFragment(7, block))) << "effect shape 7";
}

HaloParameters haloBlock(quint8 direction)
{
    HaloParameters block;
    block.colourB = chaseRed;
    block.colourA = chaseBlue;
    block.timeFlag = true;
    block.loopTimeMs = 1000;
    block.style = 1;
    block.densityPercent = 50;
    block.rotation = direction;
    block.contour.contourKind = SpatialPattern::Radial;
    block.contour.paramC = 65536;
    return block;
}

TEST(PresetsChasePresets, HaloPhasesFollowThePattern)
{
    const unsigned W = 8, H = 8;
    ColourOnColourHalo forwards, backwards;
    ASSERT_TRUE(forwards.setup(chaseFragment(204, haloBlock(1)), W, H));
    ASSERT_TRUE(backwards.setup(chaseFragment(204, haloBlock(0)), W, H));
    SpatialPattern pattern;
    pattern.prepare(haloBlock(1).contour, W, H);
    const auto phaseAt = [](const ColourOnColourHalo &halo, int x, int y) {
        return chaseEmitted([&](LookBuilder &b) { halo.emitPixel(x, y, 4, chaseColourModel(), 7, 5000, 0, 0, b); })
            .at(0)
            .getSecondaryScaled();
    };
    // Pixels at the same distance from the centre share a phase.
    EXPECT_EQ(phaseAt(forwards, 1, 3), phaseAt(forwards, 6, 4));
    EXPECT_EQ(phaseAt(forwards, 3, 1), phaseAt(forwards, 4, 6));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 5}, std::pair{3, 3}}) {
        const quint32 k = quint32(pattern.valueAt(x, y) * 100.0);
        EXPECT_EQ(phaseAt(forwards, x, y), (100 + k) % 100) << x << "," << y;
        EXPECT_EQ(phaseAt(backwards, x, y), 100 - (100 + k) % 100) << x << "," << y;
    }
    EXPECT_EQ(forwards.wave().width, 50u);
}

SingleChaseParameters burstBlock(quint16 shape, quint8 counting, quint16 gap)
{
    SingleChaseParameters block;
    block.colourB = chaseRed;
    block.colourA = chaseBlue;
    block.timeFlag = true;
    block.loopTimeMs = 11000; // period 1100
    block.style = shape;
    block.option = counting;
    block.densityPercent = 1;
    block.valueB = gap;
    return block;
}

TEST(PresetsChasePresets, BurstChaseTrack)
{
    BurstChase burst;
    ASSERT_TRUE(burst.setup(chaseFragment(12, burstBlock(1, 1, 100)), 10));
    const quint32 P = 1100;
    EXPECT_EQ(burst.wave().width, P / 11) << "a track of 11 units";
    const auto at = [&](const BurstChase &b, int i) {
        return chaseEmitted([&](LookBuilder &l) { b.emitTarget(i, 10, 4, chaseColourModel(), 7, 5000, 0, 0, l); })
            .at(0);
    };
    EXPECT_EQ(at(burst, 5).getSecondaryScaled(), P - (5 * P / 11) % P);
    EXPECT_EQ(at(burst, 5).getFiveBitField(), 14);
    EXPECT_EQ(at(burst, 0).getSecondaryScaled(), P) << "phase 0 wraps to the whole period";

    SingleChaseParameters block = burstBlock(3, 1, 100);
    ASSERT_TRUE(burst.setup(chaseFragment(12, block), 10));
    EXPECT_EQ(burst.wave().width, 2 * P / 11) << "shape 3 doubles the on-time";

    block = burstBlock(1, 1, 100);
    block.reverse = 1;
    ASSERT_TRUE(burst.setup(chaseFragment(12, block), 10));
    EXPECT_EQ(at(burst, 9).getSecondaryScaled(), P) << "reverse lights the last position first";

    // Counting off: 100 units whatever the targets; a gap below 100 percent counts as 100.
    ASSERT_TRUE(burst.setup(chaseFragment(12, burstBlock(1, 0, 50)), 10));
    EXPECT_DOUBLE_EQ(burst.units(), 100.0);
    EXPECT_DOUBLE_EQ(burst.gap(), 1.0);
    EXPECT_EQ(burst.wave().width, quint32(std::trunc(1100.0 / 101.0)));

    // The block's group count overrides the targets' positions.
    block = burstBlock(1, 1, 200);
    block.spreadSteps = 4;
    ASSERT_TRUE(burst.setup(chaseFragment(12, block), 10));
    EXPECT_DOUBLE_EQ(burst.units(), 4.0);
    EXPECT_DOUBLE_EQ(burst.gap(), 2.0);

    EXPECT_TRUE(burst.setup(chaseFragment(12, burstBlock(2, 1, 100)), 10));
    EXPECT_FALSE(burst.setup(chaseFragment(12, burstBlock(5, 1, 100)), 10));
    EXPECT_FALSE(burst.setup(chaseFragment(12, burstBlock(1, 1, 100)), 0)) << "no positions to count";
    block = burstBlock(1, 1, 100);
    block.colourA = chaseAbsent;
    block.colourB = chaseAbsent;
    EXPECT_FALSE(burst.setup(chaseFragment(12, block), 10));
}

TEST(PresetsChasePresets, BurstHaloTrack)
{
    SingleHaloParameters block;
    block.colourB = chaseRed;
    block.colourA = chaseAbsent;
    block.timeFlag = true;
    block.loopTimeMs = 1000;
    block.style = 1;
    block.densityPercent = 10;
    block.valueC = 100;
    block.contour.contourKind = SpatialPattern::Linear;
    block.contour.paramC = 65536;
    BurstHalo halo;
    ASSERT_TRUE(halo.setup(chaseFragment(218, block), 10, 1));
    EXPECT_EQ(halo.wave().width, quint32(std::trunc(10.0 * 100 / 110.0)));
    SpatialPattern pattern;
    pattern.prepare(block.contour, 10, 1);
    const auto at = [&](int x) {
        return chaseEmitted([&](LookBuilder &l) { halo.emitPixel(x, 0, 4, chaseColourModel(), 7, 5000, 0, 0, l); })
            .at(0);
    };
    for (int x : {0, 4, 9}) {
        const quint32 o = quint32(pattern.valueAt(x, 0) / 1.1 * 100.0);
        EXPECT_EQ(at(x).getSecondaryScaled(), 100 - (o + 100) % 100) << x;
        EXPECT_EQ(at(x).getType(), 8);
    }

    block.mode = 1;
    ASSERT_TRUE(halo.setup(chaseFragment(218, block), 10, 1));
    const quint32 o = quint32((1.0 - pattern.valueAt(4, 0)) / 1.1 * 100.0);
    EXPECT_EQ(at(4).getSecondaryScaled(), 100 - (o + 100) % 100) << "reverse runs from 1 to 0";

    for (quint16 shape : {2, 5, 7}) {
        block.style = shape;
        EXPECT_FALSE(halo.setup(chaseFragment(218, block), 10, 1)) << shape;
    }
}

} // namespace

namespace {

TEST(PresetsChasePresets, PreviewsDrawTheSecondColourFirst)
{
    const auto preview = [](qint32 kind, auto block) {
        return chasePresetPreview(chaseFragment(kind, block).content, 16, 16);
    };
    ChaseParameters chase = chaseBlock(1, 1, 0);
    const QImage chaseImage = preview(7, chase);
    ASSERT_EQ(chaseImage.size(), QSize(16, 16));
    chase.style = 3;
    EXPECT_EQ(preview(7, chase), chaseImage) << "the chase icon always uses curve 1";

    // A step curve shows only the two colours, the second colour where the pattern starts.
    SingleChaseParameters burst = burstBlock(3, 1, 100);
    const QImage step = preview(12, burst);
    burst.style = 1;
    EXPECT_NE(preview(12, burst), step) << "the burst icon follows the effect shape";
    std::set<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            colours.insert(step.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 255), qRgb(255, 0, 0)}));

    HaloParameters halo = haloBlock(1);
    const QImage haloImage = preview(204, halo);
    EXPECT_TRUE(haloImage.hasAlphaChannel());
    halo.contour.contourKind = SpatialPattern::Linear;
    EXPECT_NE(preview(204, halo), haloImage) << "the halo icon draws the block's pattern";
    EXPECT_TRUE(chasePresetPreview(chaseFragment(13, ColourPairParameters{}).content, 16, 16).isNull());
}

} // namespace
