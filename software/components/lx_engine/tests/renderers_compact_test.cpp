/*
 * Runs the compact effect presets on a made-up four-channel fixture element and reads back, field
 * by field, what they hand to a LookBuilder. A case fills a parameter block, wraps it with
 * renderersFragment and calls setup; only when that returns true does it call emitTarget or
 * emitPixel, and renderersElement then fetches the result by target and channel. Presets that play
 * a list of colours take the builder in setup as well, and a Look built from it afterwards shows
 * the step lists. A period of 1000 ms in a block comes back as 100, in units of 10 ms.
 */
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"

#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/util/colour.h"

#include "presets_model_element.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Element kind used for the model in all cases; renderersMixing pairs it with channels 0 to 3,
// where 0 is the intensity and 1 is cyan.
constexpr quint16 RENDERERS_MIXING = FixtureModelElement::ColourMixing;

// The span 0 to 10000 matches the times the cases pass to emitTarget. The 0x5 in valueA is a
// marker: the emitted element has to return it from sourceFlags.
template <typename Block> TimelineFragment renderersFragment(qint32 kind, const Block &block, qint32 end = 10000)
{
    TimelineFragment f;
    f.start = 0;
    f.end = end;
    f.content.setKind(kind);
    f.content.parameters.set(block);
    f.content.valueA = 0x5;
    return f;
}

// The element written for a target and channel (row 0), or null.
const Lkel *renderersElement(const LookBuilder &builder, quint16 target, quint8 channel)
{
    // Target and channel share one map key: target 7, channel 0 is 8 * 32768 = 262144, and its
    // channel 1 follows at 262145. A preset that wrote nothing may leave no key or an empty row
    // map, so both cases give null.
    const auto it = builder.targets().find((int(target) + 1) * 32768 + channel);
    if (it == builder.targets().end() || it->second.empty())
        return nullptr;
    return &it->second.begin()->second.element;
}

std::set<int> renderersChannels(const LookBuilder &builder, quint16 target)
{
    // Channel 4 is probed although the model stops at 3, so a stray element there shows up when
    // the set is compared.
    std::set<int> out;
    for (quint8 c = 0; c <= 4; ++c)
        if (renderersElement(builder, target, c))
            out.insert(c);
    return out;
}

// The width has to stay below 32, because shifting 1u by 32 is undefined. Shift 8 with width 5
// gives the mask 31 and picks bits 8 to 12.
quint32 renderersWord2Field(const Lkel &e, int shift, int width) { return (e.word(2) >> shift) & ((1u << width) - 1); }

const RGBData RENDERERS_RED{255, 0, 0, 255, 128, 0x1F};
const RGBData RENDERERS_GREEN{0, 255, 0, 255, 0, 0x1F};
const RGBData RENDERERS_BLUE{0, 0, 255, 255, 255, 0x1F};

FixtureModelElement renderersMixing() { return presetsModelElement(RENDERERS_MIXING, {0, 1, 2, 3}); }

} // namespace

TEST(RenderersCompact, SolidColourEffectCodesAndSpread)
{
    // The stored shape is an index into this order, not the code that is written: shape 3 becomes
    // code 1, which is read from bits 8 to 12 of word 2 below. Index 6 lies past the table and
    // gives -1.
    const int codes[] = {0, 4, 5, 1, 2, 3};
    for (quint32 e = 0; e < 6; ++e)
        EXPECT_EQ(SolidColourPreset::effectCode(e), codes[e]);
    EXPECT_EQ(SolidColourPreset::effectCode(6), -1);

    SolidColourParameters b;
    b.colour = RENDERERS_RED;
    b.timeFlag = true;
    b.timeMs = 1000;
    // No effect code exists for shape 9, so setup has to refuse the block. The remaining fields
    // are kept for the accepted shapes that follow.
    b.shape = 9;
    b.level = 200;
    b.secondLevel = 50;
    SolidColourPreset broken;
    EXPECT_FALSE(broken.setup(renderersFragment(11, b)));

    // Effect 3 ("Chaser" spread) over 4 positions, P = 100.
    b.shape = 3;
    b.phaseSpread = 2;
    b.spreadDirection = 1;
    SolidColourPreset chase;
    ASSERT_TRUE(chase.setup(renderersFragment(11, b)));
    EXPECT_EQ(chase.period(), 100);
    LookBuilder builder;
    const FixtureModelElement model = renderersMixing();
    // This is position 3 of 4, written under target 7. Its offset is 100 * 3 / 4 = 75 and its
    // share of the period 100 / 4 = 25, held in two 12-bit fields of word 3 that start at bits 8
    // and 20.
    chase.emitTarget(3, 4, 7, model, 0, 10000, 0, 0, builder);
    const Lkel *level = renderersElement(builder, 7, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(renderersWord2Field(*level, 8, 5), 1u);
    EXPECT_EQ(level->getScaledValue(), 100u);
    EXPECT_EQ(renderersWord2Field(*level, 20, 12), 100u);
    EXPECT_EQ((level->word(3) >> 8) & 0xFFF, 75u);
    EXPECT_EQ((level->word(3) >> 20) & 0xFFF, 25u);
    // Levels are stored as 0 to 255 and widened to 0 to 65536 before the model converts them: 50
    // becomes 50 * 65536 / 255 = 12850. The comparison is made on 8 bits.
    EXPECT_EQ(level->getParam(), quint8(model.defaultLevel(0, 50 * 65536 / 255)));
    EXPECT_EQ(level->sourceFlags(), 0x5);

    // Effect 0: steady levels only, the intensity from the colour.
    b.shape = 0;
    SolidColourPreset steady;
    ASSERT_TRUE(steady.setup(renderersFragment(8, b)));
    LookBuilder steadyBuilder;
    steady.emitTarget(0, 1, 3, model, 0, 10000, 0, 0, steadyBuilder);
    EXPECT_EQ(renderersChannels(steadyBuilder, 3), (std::set<int>{0, 1, 2, 3}));
    const Lkel *plain = renderersElement(steadyBuilder, 3, 0);
    EXPECT_EQ(plain->word(2), 0u);
    EXPECT_EQ(plain->word(3), 0u);
    // The block's level is still 200, which would scale to 51400, but the steady effect ignores it
    // and takes red's full brightness, 65536. Red needs no cyan, so channel 1 sits at 0.
    EXPECT_EQ(plain->rawValue(), model.defaultValueAt(0, 65536));
    EXPECT_EQ(renderersElement(steadyBuilder, 3, 1)->rawValue(), model.defaultValueAt(1, 0));

    // Levels 128 and 128: a waveform without amplitude.
    b.shape = 1;
    // Equal levels are legal and must not make setup fail. The param then carries 128 * 65536 /
    // 255 = 32896 as converted by the model.
    b.level = b.secondLevel = 128;
    SolidColourPreset flat;
    ASSERT_TRUE(flat.setup(renderersFragment(11, b)));
    LookBuilder flatBuilder;
    flat.emitTarget(0, 1, 3, model, 0, 10000, 0, 0, flatBuilder);
    EXPECT_EQ(renderersElement(flatBuilder, 3, 0)->getParam(), quint8(model.defaultLevel(0, 128 * 65536 / 255)));
}

TEST(RenderersCompact, StrobeFlashes)
{
    StrobeParameters b;
    b.colour = RENDERERS_RED;
    b.cycleMs = 1000;
    b.onTimeMs = 100;
    const FixtureModelElement model = renderersMixing();
    // Mode 0 flashes the intensity alone and leaves the colour channels as plain elements. Mode 1
    // writes type 8 elements with effect code 1 on the colour channels too.
    for (quint8 mode : {quint8(0), quint8(1)}) {
        b.option = mode;
        StrobePreset strobe;
        ASSERT_TRUE(strobe.setup(renderersFragment(4, b)));
        EXPECT_EQ(strobe.period(), 100);
        // The cycle of 1000 ms gives period 100, and the on time of 100 ms gives width 20, which
        // is also the value in the top 12 bits of word 3.
        EXPECT_EQ(strobe.width(), 20);
        LookBuilder builder;
        strobe.emitTarget(0, 1, 9, model, 0, 10000, 0, 0, builder);
        const Lkel *level = renderersElement(builder, 9, 0);
        const Lkel *cyan = renderersElement(builder, 9, 1);
        ASSERT_TRUE(level && cyan);
        EXPECT_EQ(renderersWord2Field(*level, 8, 5), 1u) << int(mode);
        EXPECT_EQ(level->getScaledValue(), 100u);
        EXPECT_EQ((level->word(3) >> 20) & 0xFFF, 20u);
        if (mode == 0) {
            // Only the intensity flashes; the colour stays steady.
            EXPECT_EQ(level->getType(), 0);
            // The stored value is the dark state, intensity 0, and the low byte of word 3 carries
            // the 255 of the flash. In mode 1 the stored value is the full intensity instead.
            EXPECT_EQ(level->rawValue(), model.defaultValueAt(0, 0));
            EXPECT_EQ(level->word(3) & 0xFF, 255u);
            EXPECT_EQ(cyan->getType(), 0);
            EXPECT_EQ(cyan->word(2), 0u);
        } else {
            EXPECT_EQ(level->getType(), 8);
            EXPECT_EQ(cyan->getType(), 8);
            EXPECT_EQ(renderersWord2Field(*cyan, 8, 5), 1u);
            EXPECT_EQ(level->rawValue(), model.defaultValueAt(0, 65536));
        }
    }
}

TEST(RenderersCompact, ColourSequencesAndSamples)
{
    ColourSequenceParameters b;
    b.colours = {RENDERERS_RED, RENDERERS_GREEN, RENDERERS_BLUE};
    b.timeFlag = true;
    b.loopTimeMs = 4000;
    // Mode 2 plays the colours there and back without repeating the ends, so three colours make
    // four steps. The loop of 4000 ms is divided by those four, which gives a step time of 100.
    b.playMode = 2;
    b.fadeMs = 0;
    const FixtureModelElement model = renderersMixing();
    {
        LookBuilder builder;
        ColourSequenceChasePreset chase;
        ASSERT_TRUE(chase.setup(renderersFragment(6, b), builder));
        EXPECT_EQ(chase.stepTime(), 100);
        // The hold is a share of the step on a scale of 0 to 4095. Without a fade the whole step
        // is held; a fade of 1000 ms fills the step and brings the hold to 0.
        EXPECT_EQ(chase.hold(), 4095);
        chase.emitTarget(1, 4, 2, model, 0, 10000, 0, 0, builder);
        EXPECT_EQ(renderersChannels(builder, 2), (std::set<int>{0, 1, 2, 3}));
        const Lkel *e = renderersElement(builder, 2, 3);
        EXPECT_EQ(e->getType(), 5);
        EXPECT_EQ(e->getSequenceRefId(), quint16(chase.sequenceIndex()));
        Look look;
        builder.build(look, 0);
        // Channel 1 is cyan, the inverse of red: the red step gives 0, while green and blue give
        // 65536. The size is asserted first because the next check indexes the list.
        ASSERT_EQ(look.sequences().size(), 1u);
        // Steps 0, 1, 2, 1, closed with the first.
        EXPECT_EQ(look.sequences()[0].lists.at(1), (QVector<qint32>{0, 65536, 65536, 65536, 0}));
    }
    // A fade as long as the step leaves no hold.
    b.fadeMs = 1000;
    {
        LookBuilder builder;
        ColourSequenceChasePreset chase;
        ASSERT_TRUE(chase.setup(renderersFragment(6, b), builder));
        EXPECT_EQ(chase.hold(), 0);
    }
    // Without colours there is no step to play, so setup returns false. A default-constructed
    // AcidSymmetryParameters block has to be refused in the same way.
    b.colours.clear();
    {
        LookBuilder builder;
        ColourSequenceChasePreset chase;
        EXPECT_FALSE(chase.setup(renderersFragment(6, b), builder));
        AcidSymmetryParameters acid;
        AcidSymmetryPreset symmetry;
        EXPECT_FALSE(symmetry.setup(renderersFragment(209, acid), 4, 4, builder));
    }

    ColourSampleParameters s;
    s.colours = {RGBData{64, 0, 0, 255, 128, 0x1F}, RENDERERS_GREEN};
    s.timeFlag = true;
    s.timeMs = 2000;
    // Two colours are stored, so a count of 0 selects nothing and a count of 3 would reach past
    // the list. Both are refused in setup; the matching count of 2 is accepted below.
    for (quint16 count : {quint16(0), quint16(3)}) {
        s.colourCount = count;
        LookBuilder builder;
        ColourSamplePreset sample;
        EXPECT_FALSE(sample.setup(renderersFragment(2, s), builder)) << count;
    }
    s.colourCount = 2;
    LookBuilder builder;
    ColourSamplePreset sample;
    ASSERT_TRUE(sample.setup(renderersFragment(2, s), builder));
    sample.emitTarget(0, 2, 4, model, 0, 10000, 0, 0, builder);
    // A dark first sample dims the intensity; the colours stay at full brightness.
    EXPECT_EQ(sample.brightness(), (64u * 65536 + 127) / 255);
    // Red 64 makes a brightness of about 16448 of 65536, and it goes into a plain intensity
    // element. The colour channel refers to the sequence instead, with type 5.
    EXPECT_EQ(renderersElement(builder, 4, 0)->getType(), 0);
    EXPECT_EQ(renderersElement(builder, 4, 1)->getType(), 5);
    Look look;
    builder.build(look, 0);
    ASSERT_EQ(look.sequences().size(), 1u);
    // The steady intensity needs no list, so channel 0 is missing from the sequence. On cyan, the
    // dimmed red still counts as full red and gives 0, green gives 65536, and the closing step
    // repeats the first.
    EXPECT_EQ(look.sequences()[0].lists.count(0), 0u);
    EXPECT_EQ(look.sequences()[0].lists.at(1), (QVector<qint32>{0, 65536, 0}));
}

TEST(RenderersCompact, RainbowPhasesAndAlternateBit)
{
    RainbowParameters b;
    b.colour = RGBData{0, 255, 0, 255, 128, 0x1F};
    b.timeFlag = true;
    b.loopTimeMs = 10000;
    b.factor = 65536;
    struct Case
    {
        quint8 sense, reverse;
        bool alternate;
    };
    // The bit is set exactly when direction and mode differ: 1 with 0 and 0 with 1 set it, while
    // equal values clear it.
    for (const Case &c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
        b.direction = c.sense;
        b.mode = c.reverse;
        RainbowChasePreset chase;
        ASSERT_TRUE(chase.setup(renderersFragment(3, b)));
        EXPECT_EQ(chase.alternate(), c.alternate) << int(c.sense) << int(c.reverse);
    }
    // Offset style 0: every target at (P x H / 65536) mod P, period P.
    b.direction = 0;
    b.mode = 0;
    b.phaseSpread = 0;
    RainbowChasePreset chase;
    ASSERT_TRUE(chase.setup(renderersFragment(3, b)));
    const FixtureModelElement model = renderersMixing();
    LookBuilder builder;
    // The three positions differ, but with phaseSpread 0 they must not shift the phase, so the
    // loop below expects the same offset for targets 10, 11 and 12.
    for (int i = 0; i < 3; ++i)
        chase.emitTarget(i, 3, quint16(10 + i), model, 0, 10000, 0, 0, builder);
    quint32 H = 0, S = 0, V = 0;
    Tarnix::rgbToHsv(0, 255, 0, H, S, V);
    for (int i = 0; i < 3; ++i) {
        const Lkel *e = renderersElement(builder, quint16(10 + i), 2);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(renderersWord2Field(*e, 8, 5), 8u);
        EXPECT_EQ(e->getScaledValue(), 1000u);
        // The start colour's hue becomes a delay inside the period. A hue of a quarter turn,
        // 16384, would give 1000 * 16384 / 65536 = 250; the modulo keeps a full turn at 0 rather
        // than at 1000.
        EXPECT_EQ((e->word(3) >> 8) & 0xFFF, 1000ull * H / 65536 % 1000);
        EXPECT_EQ((e->word(3) >> 20) & 0xFFF, 1000u);
        // The swing of the colour channel is half the saturation, which is why the grey colour
        // below ends with a param of 0.
        EXPECT_EQ(e->getParam(), quint8(model.defaultLevel(2, S / 2)));
    }
    // A grey colour has no saturation: no hue movement.
    b.colour = RGBData{128, 128, 128, 255, 128, 0x1F};
    RainbowChasePreset grey;
    ASSERT_TRUE(grey.setup(renderersFragment(3, b)));
    LookBuilder greyBuilder;
    grey.emitTarget(0, 1, 1, model, 0, 10000, 0, 0, greyBuilder);
    EXPECT_EQ(renderersElement(greyBuilder, 1, 1)->getParam(), 0);
}

TEST(RenderersCompact, FlickerValuesAndSequence)
{
    FlickerParameters b;
    // Red stays at 128 along the gradient and is its largest component, so scaling to full
    // brightness leaves almost no cyan in the first step. The limit of 257 used below is one 8-bit
    // step, 65536 / 255.
    b.gradient.setPoint(0, RGBData{128, 0, 0, 255, 128, 0x1F});
    b.gradient.setPoint(65535, RGBData{128, 64, 0, 255, 128, 0x1F});
    b.cycleMs = 0x12345;
    b.seed = 0;
    b.valueB = 0xAA;
    b.valueC = 0x111;
    b.valueD = 0x22;
    b.valueE = 0x33;
    const FixtureModelElement model = renderersMixing();
    // With option 0 each target gets its own random number; with option 1 both share the first
    // one.
    for (quint8 same : {quint8(0), quint8(1)}) {
        b.option = same;
        LookBuilder builder;
        FlickerPreset flicker;
        ASSERT_TRUE(flicker.setup(renderersFragment(9, b), builder));
        // The block's seed is 0, yet the reference starts from 1: a seed of 0 has to give the same
        // draws as a seed of 1.
        MinStdRandom reference(1);
        // The draw includes 65536, which does not fit in 16 bits and wraps to 0 under the mask.
        const quint32 first = quint32(reference.intIn(0, 65536)) & 0xFFFF;
        EXPECT_EQ(flicker.currentRandom(), first);
        // Setup has already made the first draw, and the second belongs to target 1. The targets
        // must therefore be emitted in order, or the numbers would be swapped.
        std::vector<quint32> expected{first, same ? first : quint32(reference.intIn(0, 65536)) & 0xFFFF};
        for (int t = 0; t < 2; ++t)
            flicker.emitTarget(t, 2, quint16(t), model, 0, 10000, 0, 0, builder);
        for (int t = 0; t < 2; ++t) {
            const Lkel *level = renderersElement(builder, quint16(t), 0);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->getType(), 6);
            const quint32 R = expected[size_t(t)];
            // The 16 random bits are spread over three fields. For R = 0xABCD, word 1 gets 0xD,
            // the 8-bit field of word 2 gets 0xBC and its upper field gets 0xA.
            EXPECT_EQ((level->word(1) >> 12) & 0xF, R & 0xF) << t;
            EXPECT_EQ((level->word(2) >> 5) & 0xFF, (R >> 4) & 0xFF) << t;
            EXPECT_EQ((level->word(2) >> 16) & 0xF, (R >> 12) & 0xF) << t;
            // The bytes from the top are valueE 0x33, valueD 0x22, 0x11 out of valueC and 0x45,
            // the low byte of cycleMs. The larger values 0x111 and 0x12345 do not fit a byte
            // whole.
            EXPECT_EQ(level->word(3), 0x33221145u);
            EXPECT_EQ(level->rawValue(), model.defaultValueAt(0, flicker.intensityMaximum()));
            const Lkel *colour = renderersElement(builder, quint16(t), 1);
            EXPECT_EQ(colour->getType(), 7);
            // Type 7 elements hold the sequence index in the raw value, unlike the type 5
            // elements, which are read through getSequenceRefId.
            EXPECT_EQ(colour->rawValue(), quint16(flicker.sequenceIndex()));
        }
        Look look;
        builder.build(look, 0);
        ASSERT_EQ(look.sequences().size(), 1u);
        // Twenty steps, left open; channel 0 has no list.
        EXPECT_EQ(look.sequences()[0].lists.at(1).size(), 20);
        EXPECT_EQ(look.sequences()[0].lists.count(0), 0u);
        // The brightest step is brought to full scale (within the intensity's rounding).
        EXPECT_LE(look.sequences()[0].lists.at(1).front(), 257);
    }
    // Black everywhere: M is 1 and the steps are black.
    FlickerParameters black;
    black.gradient.setPoint(0, RGBData{0, 0, 0, 255, 128, 0x1F});
    LookBuilder builder;
    FlickerPreset flicker;
    ASSERT_TRUE(flicker.setup(renderersFragment(9, black), builder));
    EXPECT_EQ(flicker.intensityMaximum(), 1u);
}

TEST(RenderersCompact, ShimmerSeedAndPeriods)
{
    // The seed is (first + 1) * second + third + 1, here 5 * 10 + 3 = 53.
    EXPECT_EQ(ShimmerPreset::seedFor(4, 10, 2), 5u * 10 + 3);
    // The product is 0 and the rest is 0xFFFFFFFF, which is 2 * (2^31 - 1) + 1, so the remainder
    // is 1.
    EXPECT_EQ(ShimmerPreset::seedFor(0xFFFFFFFFu, 0, 0xFFFFFFFEu), 1u);
    EXPECT_EQ(ShimmerPreset::seedFor(2147483646u, 1, 0), 1u); // taken modulo 2^31 - 1

    ShimmerParameters b;
    // With both colours fully transparent there is nothing to show, so setup returns false. Making
    // colour B opaque is enough for it to succeed.
    b.colourA.alpha = 0;
    b.colourB.alpha = 0;
    b.speedMs = 1000;
    b.density = 65536;
    ShimmerPreset none;
    EXPECT_FALSE(none.setup(renderersFragment(5, b), 1, 8, 0));

    b.colourB = RENDERERS_RED;
    ShimmerPreset shimmer;
    ASSERT_TRUE(shimmer.setup(renderersFragment(5, b), 1, 64, 3));
    const FixtureModelElement model = renderersMixing();
    LookBuilder builder;
    for (int t = 0; t < 64; ++t)
        shimmer.emitTarget(t, 64, quint16(t), model, 0, 10000, 0, 0, builder);
    std::set<quint32> periods;
    for (int t = 0; t < 64; ++t) {
        const Lkel *e = renderersElement(builder, quint16(t), 0);
        ASSERT_NE(e, nullptr);
        // One colour only: one-colour effect elements.
        EXPECT_EQ(e->getType(), 8);
        EXPECT_EQ(renderersWord2Field(*e, 8, 5), 16u);
        const quint32 h = quint32(e->getScaledValue());
        EXPECT_GE(h, 56u);
        EXPECT_LE(h, 118u);
        // Offset and width are both bounded by the target's own period h, not by a common one.
        EXPECT_LE((e->word(3) >> 8) & 0xFFF, h);
        EXPECT_LE((e->word(3) >> 20) & 0xFFF, h);
        periods.insert(h);
    }
    // The set keeps distinct values only, so this fails if the 64 targets share one period or use
    // just a few.
    EXPECT_GT(periods.size(), 10u);
}

TEST(RenderersCompact, TilingCellsAndGroups)
{
    BenthorelParameters b;
    b.gradient.setPoint(0, RENDERERS_RED);
    b.gradient.setPoint(65535, RENDERERS_BLUE);
    b.timeFlag = true;
    b.loopTimeMs = 4000;
    b.fadeMs = 500;
    b.count = 4;
    b.valueA = 3;
    b.width = 4;
    b.height = 4;
    b.valueB = 0;
    b.seed = 77;
    // Tiles of 4 x 4 on a 10 x 5 area are rounded up to 3 columns and 2 rows. The cell count is 10
    // rather than 6 because the pairing numbers whole diagonals: four of them hold 1 + 2 + 3 + 4
    // cells.
    const BenthorelTiling tiling(b, 10, 5, 10000, true);
    EXPECT_EQ(tiling.columns(), 3);
    EXPECT_EQ(tiling.rows(), 2);
    EXPECT_EQ(tiling.cellCount(), 10);
    EXPECT_EQ(tiling.period(), 400);
    // The period of 400 over 4 steps leaves 100 per step, of which the fade takes 50. That makes
    // the hold 50 * 4095 / 100 = 2047.
    EXPECT_EQ(tiling.hold(), (100 - 50) * 4095 / 100);
    // Levels 0: a tile is one cell, numbered by the pairing.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            // Tiles are counted along diagonals. Pixel (9, 4) lies in tile i = 2, j = 1, which is
            // 3 * 4 / 2 + 1 = cell 7.
            const int i = x / 4, j = y / 4;
            EXPECT_EQ(tiling.cellAt(x, y), (i + j) * (i + j + 1) / 2 + j) << x << "," << y;
        }
    // Column 12 would start a fourth tile and row 8 a third one, so both lie outside the grid and
    // give -1.
    EXPECT_EQ(tiling.cellAt(12, 0), -1);
    EXPECT_EQ(tiling.cellAt(0, 8), -1);

    // The groups draw their colours before the cells their values.
    MinStdRandom random(77);
    // Three groups of four steps use up twelve draws, and the next ten are the cell values.
    // Changing that order would change the picture a stored seed gives.
    for (int k = 0; k < 12; ++k)
        random.intIn(0, 65535);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(tiling.value(c), quint32(random.intIn(0, 65535))) << c;

    // Splits stay inside the cell count; a value without bit 0 never splits.
    b.valueB = 4;
    const BenthorelTiling split(b, 10, 5, 10000, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            const int cell = split.cellAt(x, y);
            ASSERT_GE(cell, 0);
            ASSERT_LT(cell, 10);
            const int i = x / 4, j = y / 4, own = (i + j) * (i + j + 1) / 2 + j;
            if (!(split.value(own) & 1)) {
                EXPECT_EQ(cell, own);
            }
        }

    // A period shorter than the steps: one-step groups holding throughout.
    b.loopTimeMs = 20;
    const BenthorelTiling shortLoop(b, 10, 5, 10000, true);
    EXPECT_EQ(shortLoop.steps(), 1);
    EXPECT_EQ(shortLoop.hold(), 4095);

    // Emission: every pixel refers to its group's sequence.
    b.loopTimeMs = 4000;
    LookBuilder builder;
    TiledBlocksPreset preset;
    ASSERT_TRUE(preset.setup(renderersFragment(214, b), 10, 5, builder));
    const FixtureModelElement model = renderersMixing();
    preset.emitPixel(5, 1, 40, model, 0, 10000, 0, 0, builder);
    // Pixel (12, 1) has no cell, so nothing may be written for target 41.
    preset.emitPixel(12, 1, 41, model, 0, 10000, 0, 0, builder);
    EXPECT_TRUE(renderersChannels(builder, 41).empty());
    const Lkel *e = renderersElement(builder, 40, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getType(), 5);
    // A cell picks its group as its value modulo the three groups: a value of 7 would choose group
    // 1.
    const quint32 v = preset.tiling()->value(preset.tiling()->cellAt(5, 1));
    EXPECT_EQ(e->getSequenceRefId(), quint16(preset.tiling()->sequenceIndex(int(v % 3))));
    Look look;
    builder.build(look, 0);
    // One sequence exists for each of the three groups, even though a single pixel was written.
    EXPECT_EQ(look.sequences().size(), 3u);

    // Zero sizes, groups or steps build nothing.
    for (int field = 0; field < 4; ++field) {
        // Each pass zeroes one field of a fresh copy, so a refusal can be traced to that field
        // alone. The preview must still return an image for the same block.
        BenthorelParameters bad = b;
        (field == 0 ? bad.width : field == 1 ? bad.height : field == 2 ? bad.valueA : bad.count) = 0;
        LookBuilder badBuilder;
        TiledBlocksPreset badPreset;
        EXPECT_FALSE(badPreset.setup(renderersFragment(214, bad), 10, 5, badBuilder)) << field;
        EXPECT_FALSE(CompactPreviews::tiledBlocks(bad, QSize(8, 8)).isNull());
    }
}
