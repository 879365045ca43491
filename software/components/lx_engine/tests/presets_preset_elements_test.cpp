/*
 * Covers the helpers that turn a preset into look elements: packing the header, deciding from the
 * fixture model which colour handling applies, building colour sequences and spreading them over
 * channels. The sequence helpers write into a LookBuilder, so their results are read back through
 * the Look it builds. A sequence's index links the two halves, because elements carry it as their
 * reference.
 */
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/preset_elements.h"

#include "presets_model_element.h"

#include <gtest/gtest.h>

namespace {

TEST(PresetsPresetElements, Header)
{
    Lkel e;
    PresetElements::writeHeader(e, 0x1234567B, 42, 0x1ABC, 30, 60);
    // Word 0 keeps the low 4 bits of 0x1234567B (0xB) on top, then the low 12 bits of 0x1ABC
    // (0xABC), then 42 in the low 16. Higher bits must be cut off or they would spill into the
    // neighbouring field.
    EXPECT_EQ(e.word(0), (0xBu << 28) | (0xABCu << 16) | 42u);
    EXPECT_EQ(e.getFirstTime(), 30);
    EXPECT_EQ(e.getSecondTime(), 60);
}

TEST(PresetsPresetElements, ChannelRules)
{
    // Having functions 0 to 3 is not enough; colour mixing is decided by the flags, and either of
    // the two below will do.
    EXPECT_FALSE(PresetElements::mixesColour(presetsModelElement(0, {0, 1, 2, 3})));
    EXPECT_TRUE(PresetElements::mixesColour(presetsModelElement(FixtureModelElement::ColourMixing, {0})));
    EXPECT_TRUE(PresetElements::mixesColour(presetsModelElement(FixtureModelElement::GeneratedColour, {0})));
    EXPECT_TRUE(PresetElements::takesTemperature(presetsModelElement(FixtureModelElement::WarmCoolWhite, {0})));
    // Without the flag, functions 4 and 9 together also qualify, while function 5 does not.
    EXPECT_TRUE(PresetElements::takesTemperature(presetsModelElement(0, {0, 4, 9})));
    EXPECT_FALSE(PresetElements::takesTemperature(presetsModelElement(0, {0, 5})));
    EXPECT_TRUE(PresetElements::colourInverted(presetsModelElement(0, {1}, 0, 255, 1)));
    EXPECT_FALSE(PresetElements::colourInverted(presetsModelElement(0, {0})));
}

TEST(PresetsPresetElements, ColourSequences)
{
    const RGBData red{255, 0, 0, 255, 128, 0x1F}, green{0, 255, 0, 255, 0, 0x1F}, blue{0, 0, 255, 255, 255, 0x1F};
    LookBuilder builder;
    // Style 2 bounces: three colours become the steps 0, 1, 2, 1, so a period of 400 gives four
    // steps of 100.
    const auto bounced = PresetElements::addColourSequence({red, green, blue}, 2, 400, builder);
    EXPECT_EQ(bounced.index, 0);
    EXPECT_EQ(bounced.stepCount, 4);
    EXPECT_EQ(bounced.stepTime, 100);
    // A period of 2 is too short for three colours and collapses to one step. The hold of 4095
    // checked below is the value a step time of 0 gives.
    const auto shortPeriod = PresetElements::addColourSequence({red, green, blue}, 0, 2, builder);
    EXPECT_EQ(shortPeriod.index, 1);
    EXPECT_EQ(shortPeriod.stepCount, 1);
    EXPECT_EQ(PresetElements::holdFraction(shortPeriod.stepTime, 500), 4095);
    // No colours add no sequence, as the size of 2 below confirms, and the caller gets -1 instead
    // of an index.
    EXPECT_EQ(PresetElements::addColourSequence({}, 0, 100, builder).index, -1);

    Look look;
    builder.build(look, 0);
    ASSERT_EQ(look.sequences().size(), 2u);
    const LookSequence &s = look.sequences()[0];
    // Colours 0, 1, 2, 1 and the first again to close the loop.
    ASSERT_EQ(s.lists.at(1).size(), 5);
    // Lists 1 and 2 hold the complement of red and green, scaled so that 255 becomes 65536: the
    // red colour gives 0 in list 1 and 65536 in list 2. List 4 is not inverted; its 128 becomes
    // 128 * 65536 / 255 = 32896.
    EXPECT_EQ(s.lists.at(1), (QVector<qint32>{0, 65536, 65536, 65536, 0}));
    EXPECT_EQ(s.lists.at(2), (QVector<qint32>{65536, 0, 65536, 0, 65536}));
    EXPECT_EQ(s.lists.at(4), (QVector<qint32>{32896, 0, 65536, 0, 32896}));
    // Even a single step is followed by the closing copy, hence two values.
    EXPECT_EQ(look.sequences()[1].lists.at(0).size(), 2);
}

TEST(PresetsPresetElements, HoldFraction)
{
    EXPECT_EQ(PresetElements::holdFraction(10, 50), 2047);
    // A zero in either argument gives the full 4095 instead of a division by zero.
    EXPECT_EQ(PresetElements::holdFraction(0, 50), 4095);
    EXPECT_EQ(PresetElements::holdFraction(10, 0), 4095);
    // The result is not clamped at 0, so code that uses it has to expect negative values.
    EXPECT_LT(PresetElements::holdFraction(10, 200), 0);
}

TEST(PresetsPresetElements, EffectShapes)
{
    const int codes[] = {14, 14, 1, 13, 15, 15};
    for (quint32 shape = 1; shape <= 6; ++shape) {
        // Starts as true so that shapes 1 to 5 prove the function writes false, rather than
        // leaving the variable as it was.
        bool alternate = true;
        EXPECT_EQ(PresetElements::effectShapeCode(shape, &alternate), codes[shape - 1]) << shape;
        EXPECT_EQ(alternate, shape == 6) << shape;
    }
    // A damaged block builds nothing for the element instead of stopping.
    for (quint32 shape : {0u, 7u, 9u, 0xFFFFFFFFu})
        EXPECT_EQ(PresetElements::effectShapeCode(shape), -1) << shape;
}

TEST(PresetsPresetElements, SequenceElementsPerChannel)
{
    LookBuilder builder;
    Lkel e;
    PresetElements::writeHeader(e, 0, 1, 3, 0, 0);
    PresetElements::addSequenceElements(e, 2, presetsModelElement(0, {0}), 100, builder);
    PresetElements::writeHeader(e, 0, 2, 3, 0, 0);
    PresetElements::addSequenceElements(e, 2, presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3, 4}),
                                        100, builder);
    Look look;
    builder.build(look, 0);
    // One function in the first model and five in the second make six elements. No sequence was
    // added to this builder, so the id 2 is carried through as given.
    ASSERT_EQ(look.elements().size(), 6);
    for (const Lkel &element : look.elements()) {
        EXPECT_EQ(element.getType(), PresetElements::SEQUENCE_REF_TYPE);
        EXPECT_EQ(element.getSequenceRefId(), 2);
    }
}

} // namespace
