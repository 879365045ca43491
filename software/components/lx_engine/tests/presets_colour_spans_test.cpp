#include "lx_engine/programming/colour_presets.h"
#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/look_builder.h"

#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "presets_model_element.h"

#include <gtest/gtest.h>

namespace {

const RGBData presetsBlack{0, 0, 0, 255, 128, 0x1F};
const RGBData presetsRed{255, 0, 0, 255, 128, 0x1F};
const RGBData presetsAbsent{0, 0, 0, 0, 128, 0x18};

TEST(PresetsColourSpans, ColourToCmyTakesTheFullyBrightHue)
{
    quint32 c = 0, m = 0, y = 0, v = 0;
    colourToCmy(RGBData{128, 0, 0, 255, 128, 0x1F}, c, m, y, v);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(m, 65536u);
    EXPECT_EQ(y, 65536u);
    EXPECT_EQ(v, (128u * 65536u + 127u) / 255u);
}

TEST(PresetsColourSpans, BlackToRedMovesOnlyTheBrightness)
{
    const ColourSpans spans = colourPairSpans(presetsBlack, presetsRed);
    EXPECT_EQ(spans[0].value, 65536u);
    EXPECT_EQ(spans[0].distance, 65536u);
    EXPECT_TRUE(spans[0].rising);
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(spans[c].distance, 0u) << c;
    EXPECT_EQ(spans[1].value, 0u);
    EXPECT_EQ(spans[2].value, 65536u);
}

TEST(PresetsColourSpans, OneOrNoColourPresent)
{
    const ColourSpans onlySecond = colourPairSpans(presetsAbsent, presetsRed);
    const ColourSpans onlyFirst = colourPairSpans(presetsRed, presetsAbsent);
    const ColourSpans neither = colourPairSpans(presetsAbsent, presetsAbsent);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(onlySecond[c].distance, ColourSpan::NO_MOVE);
        EXPECT_TRUE(onlySecond[c].rising);
        EXPECT_EQ(onlyFirst[c].distance, ColourSpan::NO_MOVE);
        EXPECT_FALSE(onlyFirst[c].rising);
        EXPECT_EQ(neither[c].value, 0u);
        EXPECT_EQ(neither[c].distance, 0u);
    }
    EXPECT_EQ(onlyFirst[0].value, 65536u);
}

TEST(PresetsColourSpans, WriteChannelSpan)
{
    const FixtureModelElement model = presetsModelElement(0, {0, 1}, 0, 255, 1);
    Lkel e;
    e.clear();
    writeChannelSpan(e, 1, ColourSpan{65536, ColourSpan::NO_MOVE, true}, model, true);
    EXPECT_EQ(e.channel(), 1);
    EXPECT_EQ(e.rawValue(), 0); // inverted range at full
    EXPECT_EQ(e.getParam(), 1);
    EXPECT_EQ(e.lowBits() & 1, 1); // the rising flag, not inverted
    writeChannelSpan(e, 0, ColourSpan{32768, 32768, true}, model, true);
    EXPECT_EQ(e.rawValue(), 128);
    EXPECT_EQ(e.getParam(), 128);
    EXPECT_EQ(e.lowBits() & 1, 0); // rising XOR invert
}

TEST(PresetsColourSpans, CompositeColour)
{
    const RGBData top{200, 100, 0, 128, 0, 0x1F};
    EXPECT_EQ(compositeColour(top, presetsAbsent, false), top);
    EXPECT_EQ(compositeColour(presetsAbsent, presetsAbsent, true), presetsAbsent);

    const RGBData bottom{0, 0, 200, 255, 0, 0x1F};
    const RGBData normal = compositeColour(top, bottom, false);
    EXPECT_EQ(normal.alpha, 255);
    EXPECT_EQ(normal.red, 100);   // (0*255*k + 200*128)/255 with k = 127/255
    EXPECT_EQ(normal.blue, 99);   // 200*255*(127/255)/255
    EXPECT_EQ(normal.temperature, 128);
    EXPECT_EQ(normal.mask, 0x1F);
    const RGBData added = compositeColour(top, bottom, true);
    EXPECT_EQ(added.alpha, 255);
    EXPECT_EQ(added.red, 200 * 128 / 255);
    EXPECT_EQ(added.blue, 200);
}

TimelineFragment presetsFragment(qint32 kind)
{
    TimelineFragment fragment;
    fragment.content.setKind(kind);
    fragment.content.valueA = 0x23;
    fragment.start = 0;
    fragment.end = 5000;
    return fragment;
}

TEST(PresetsColourPresets, GradientPositionsAndChannels)
{
    TimelineFragment fragment = presetsFragment(1);
    PlainGradientParameters block = fragment.content.parameters.get<PlainGradientParameters>();
    block.gradient.setPoint(0, presetsRed);
    block.gradient.setPoint(65535, RGBData{0, 0, 255, 255, 255, 0x1F});
    fragment.content.parameters.set(block);
    GradientSpreadPreset preset;
    ASSERT_TRUE(preset.setup(fragment));

    const FixtureModelElement plain = presetsModelElement(0, {0});
    const FixtureModelElement colour = presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3, 4});
    LookBuilder builder;
    for (int i = 0; i < 4; ++i)
        preset.emitTarget(i, 4, quint16(i), colour, 5, 5000, 10, 20 * i, builder);
    preset.emitTarget(0, 1, 9, plain, 5, 5000, 10, 0, builder);
    Look look;
    builder.build(look, 0);
    // Four targets of five channels, and one of intensity alone.
    ASSERT_EQ(look.elements().size(), 21);
    const Lkel &first = look.elements()[0];
    EXPECT_EQ(first.word(0), (0x3u << 28) | (5u << 16) | 0u);
    EXPECT_EQ(first.getFirstTime(), 10);
    EXPECT_EQ(first.rawValue(), 255);
    EXPECT_EQ(look.elements()[1].rawValue(), 0);   // red: no cyan
    EXPECT_EQ(look.elements()[2].rawValue(), 255); // full magenta
    // The last group sits at the blue end.
    const Lkel &lastCyan = look.elements()[15 + 1];
    EXPECT_EQ(lastCyan.fixelId(), 3);
    EXPECT_EQ(lastCyan.rawValue(), 255);
    EXPECT_EQ(look.elements()[15 + 4].rawValue(), 255); // temperature 255
    EXPECT_EQ(look.elements()[20].fixelId(), 9);
    EXPECT_EQ(look.elements()[20].channel(), 0);

    // A damaged group count of 0 places every target at the start.
    LookBuilder damaged;
    preset.emitTarget(3, 0, 1, colour, 5, 5000, 10, 0, damaged);
    Look one;
    damaged.build(one, 0);
    EXPECT_EQ(one.elements()[1].rawValue(), 0);
}

TEST(PresetsColourPresets, FadeElements)
{
    TimelineFragment fragment = presetsFragment(13);
    ColourFadePreset preset;
    ColourPairParameters block;
    block.colourA = presetsAbsent;
    block.colourB = presetsAbsent;
    fragment.content.parameters.set(block);
    EXPECT_FALSE(preset.setup(fragment)) << "both colours absent";

    block.colourA = presetsAbsent;
    block.colourB = presetsRed;
    fragment.content.parameters.set(block);
    ASSERT_TRUE(preset.setup(fragment));
    // Spans run from the second colour to the first: only the second present.
    EXPECT_EQ(preset.spans()[0].distance, ColourSpan::NO_MOVE);
    EXPECT_FALSE(preset.spans()[0].rising);

    const FixtureModelElement colour =
        presetsModelElement(FixtureModelElement::ColourMixing | FixtureModelElement::WarmCoolWhite, {0, 1, 2, 3});
    LookBuilder builder;
    preset.emitTarget(0, 1, 7, colour, 3, 4000, 50, 0, builder);
    Look look;
    builder.build(look, 0);
    ASSERT_EQ(look.elements().size(), 5);
    const Lkel &e = look.elements()[0];
    EXPECT_EQ(e.getFiveBitField(), 15);
    EXPECT_EQ(e.getSmallField(), 1);
    EXPECT_EQ(e.getParam(), 1);
    EXPECT_EQ(e.getPrimaryScaled(), 400u);
    EXPECT_EQ(look.elements()[1].lowBits() & 0x10, 0x10);
    EXPECT_EQ(look.elements()[4].channel(), 4);
}

} // namespace
