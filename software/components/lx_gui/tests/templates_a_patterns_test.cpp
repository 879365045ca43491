/*
 * Checks a group of preset templates: their catalogue data, how each property maps to the fields
 * of the stored parameter block, what randomise may change, how odd blocks are read, and what the
 * previews look like. An identity table runs every listed template through the same steps, while
 * the later tests look closely at Acid Symmetry, Amorphous, Cold Water, Aurora and Barcode. Those
 * tests write a property through a fixture that pairs a template with its applied content, then
 * read back both the property and the raw block, because the two often use different units or
 * indices.
 */
#include "lx_gui/presets/templates_patterns.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"

#include "templates_common_support.h"

#include "lx_objects/programming/colour_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

using namespace PresetTemplates;

namespace {

// One row of the identity table. The uuid and the property ids are expectations typed in by the
// test, while the name, tags and engine type come from the template class and are compared with
// separate literal maps.
struct PatternsIdentity
{
    // A factory instead of an instance, so the table can be built before there is a library to
    // pass in.
    std::function<std::unique_ptr<AbstractPresetTemplate>(Library &)> create;
    const char *className;
    QString name;
    QStringList tags;
    const char *uuid;
    qint32 engineType;
    std::vector<PropertyId> ids;
};

// Reads the static members of T into a row and wraps its constructor in a lambda without captures,
// which lets templates of different types share one array.
template <typename T> PatternsIdentity patternsIdentityOf(const char *uuid, std::vector<PropertyId> ids)
{
    return {[](Library &l) { return std::make_unique<T>(l); },
            T::ClassName,
            T::displayName(),
            T::tags(),
            uuid,
            T::EngineType,
            std::move(ids)};
}

} // namespace

// Every template of this half: its catalogue identity, its descriptors in
// order and a block that goes through the stream unchanged.
TEST(TemplatesAIdentity, UuidTypeNameTagsAndDescriptors)
{
    TemplatesTest::ensureGuiApplication();
    // The id lists are compared as vectors, so the order of the descriptors counts as well as
    // their presence.
    const PatternsIdentity table[] = {
        patternsIdentityOf<AcidSymmetryPresetTemplate>("{15458E19-3BDC-4973-86D9-C1AD488CAC65}", {1, 7, 6}),
        patternsIdentityOf<AmorphousPresetTemplate>("{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}", {1, 17, 16}),
        patternsIdentityOf<AuroraPresetTemplate>("{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}", {1, 10}),
        patternsIdentityOf<BarcodePresetTemplate>("{8A8BDF62-5AD0-42A5-8494-3E839BB442DF}", {1, 17, 11}),
        patternsIdentityOf<BrimstonePresetTemplate>("{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}", {20}),
        patternsIdentityOf<ChasePresetTemplate>("{43904DD5-7170-47A6-8DAF-DF0E7C506A5A}", {1, 10, 5, 6}),
        patternsIdentityOf<ColdWaterPresetTemplate>("{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}", {10}),
        patternsIdentityOf<ColourSamplePresetTemplate>("{989649F6-565B-4D2F-8E0A-C6821AF36A79}",
                                                       {1, 4, 18, 7}),
        patternsIdentityOf<ColourSequenceChasePresetTemplate>("{067FB6E4-4C65-486B-A680-11F61E1670C1}",
                                                              {1, 2, 18, 7}),
        patternsIdentityOf<ColourSequenceHaloPresetTemplate>("{93F0C0C3-82A7-4CC7-BD4D-B1F65EDBFCAA}",
                                                             {1, 2, 10, 7, 6}),
        patternsIdentityOf<ColourSequencePresetTemplate>("{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}",
                                                         {1, 2, 18, 7}),
        patternsIdentityOf<ColourSequenceWipePresetTemplate>("{ED5EBD15-5250-4612-BAC4-F475AFF286CD}",
                                                             {1, 2, 10, 7, 0}),
        patternsIdentityOf<DreamingCityPresetTemplate>("{EA7D0A02-BDD8-4CE5-AD1B-1BD32EF72848}", {1, 10, 7}),
        patternsIdentityOf<RevolutionPresetTemplate>("{FFB543D3-975B-483B-AE7C-18AE07BF20D9}",
                                                     {1, 10, 7, 14, 15}),
        patternsIdentityOf<ShowTheWayPresetTemplate>("{096805BD-393A-48E0-97EF-B26907FC0AC5}", {1, 7, 6, 19}),
    };
    // Keyed by class name and read with at(), so a table row without an entry here throws instead
    // of comparing against an empty default.
    const std::map<QString, std::pair<QString, QStringList>> expected{
        {"AcidSymmetryPresetTemplate",
         {"Acid Symmetry", {"Abstract", "Linear", "Tunable White", "Vertical"}}},
        {"AmorphousPresetTemplate", {"Amorphous", {"Abstract", "Organic"}}},
        {"AuroraPresetTemplate", {"Aurora", {"Nature", "Space", "Vertical"}}},
        {"BarcodePresetTemplate", {"Barcode", {"Abstract", "Linear"}}},
        {"BrimstonePresetTemplate", {"Brimstone", {"Fire", "Nature", "Noisy", "Organic"}}},
        {"ChasePresetTemplate", {"Chase", {"Basic", "Tunable White", "Wave"}}},
        {"ColdWaterPresetTemplate", {"Cold Water", {"Nature", "Organic", "Water"}}},
        {"ColourSamplePresetTemplate", {"Colour Sample", {"Basic", "Tunable White", "Uniform"}}},
        {"ColourSequenceChasePresetTemplate", {"Colour Sequence Chase", {"Basic", "Tunable White"}}},
        {"ColourSequenceHaloPresetTemplate", {"Colour Sequence Halo", {"Basic", "Tunable White", "Halo"}}},
        {"ColourSequencePresetTemplate", {"Colour Sequence", {"Basic", "Tunable White", "Uniform"}}},
        {"ColourSequenceWipePresetTemplate",
         {"Colour Sequence Wipe", {"Basic", "Rotatable", "Tunable White", "Wipe"}}},
        {"DreamingCityPresetTemplate", {"Dreaming City", {"Abstract", "Geometric", "Tunable White"}}},
        {"RevolutionPresetTemplate", {"Revolution", {"Abstract", "Geometric", "Rotating", "Tunable White"}}},
        {"ShowTheWayPresetTemplate", {"Show The Way", {"Abstract", "Geometric", "Tunable White"}}},
    };
    // Several templates share an engine type, for example 207 for Amorphous and Cold Water, so the
    // type alone does not identify a template.
    const std::map<QString, qint32> types{{"AcidSymmetryPresetTemplate", 209},
                                          {"AmorphousPresetTemplate", 207},
                                          {"AuroraPresetTemplate", 219},
                                          {"BarcodePresetTemplate", 219},
                                          {"BrimstonePresetTemplate", 9},
                                          {"ChasePresetTemplate", 7},
                                          {"ColdWaterPresetTemplate", 207},
                                          {"ColourSamplePresetTemplate", 2},
                                          {"ColourSequenceChasePresetTemplate", 6},
                                          {"ColourSequenceHaloPresetTemplate", 209},
                                          {"ColourSequencePresetTemplate", 6},
                                          {"ColourSequenceWipePresetTemplate", 209},
                                          {"DreamingCityPresetTemplate", 209},
                                          {"RevolutionPresetTemplate", 209},
                                          {"ShowTheWayPresetTemplate", 209}};

    TemplatesTest::EmptyLibrary library;
    for (const PatternsIdentity &row : table) {
        SCOPED_TRACE(row.className);
        const auto &[name, tags] = expected.at(row.className);
        EXPECT_EQ(row.name, name);
        EXPECT_EQ(row.tags, tags);
        EXPECT_EQ(row.engineType, types.at(row.className));
        auto preset = row.create(library);
        EXPECT_EQ(preset->uuid(), QUuid(row.uuid));
        std::vector<PropertyId> ids;
        for (const Property &p : preset->properties())
            ids.push_back(propertyIdOf(p));
        EXPECT_EQ(ids, row.ids);

        ContentParameters content;
        // None of the expected types is 11, so the kind check after apply() can pass only if
        // apply() really replaced it.
        content.setKind(11);
        ASSERT_TRUE(preset->apply(content));
        EXPECT_EQ(content.kind(), row.engineType);
        EXPECT_EQ(content.templateIndex(), 0xFFFF);
        TemplatesTest::expectAppliedBlockStreams(*preset, row.className);

        // Keys the template lacks read invalid and change nothing.
        const QByteArray bytes = TemplatesTest::streamedBytes(content);
        for (PropertyId id :
             {PropertyId(Height), PropertyId(Width), PropertyId(Temperature), PropertyId(99)}) {
            EXPECT_FALSE(preset->value(content, {id, 0}).isValid()) << id;
            preset->setValue(content, {id, 0}, 0.5);
        }
        EXPECT_EQ(TemplatesTest::streamedBytes(content), bytes);
        // A preview at the library's size.
        EXPECT_FALSE(preset->preview(content, QSize(64, 64)).isNull());
    }
}

namespace {

// Holds a template together with the content it was applied to; get and set go by property id with
// an optional index, and the tests also reach into content and preset directly.
template <typename T> using PatternsFixture = TemplatesTest::AppliedTemplate<T>;

} // namespace

TEST(TemplatesAPatterns, AcidSymmetry)
{
    PatternsFixture<AcidSymmetryPresetTemplate> f;
    const auto p = f.content.get<AcidSymmetryParameters>();
    ASSERT_EQ(p.colours.size(), 4);
    EXPECT_EQ(p.colours[0], makeColour(255, 0, 174));
    EXPECT_EQ(p.colours[3], makeColour(0, 255, 217));
    EXPECT_TRUE(p.timeFlag);
    // A fade of 625 ms reads as a fraction of 0.5 because the full range is 1250 ms, which equals
    // the 5000 ms loop divided by the 4 colours.
    EXPECT_EQ(p.loopTimeMs, 5000u);
    EXPECT_EQ(p.fadeMs, 625);
    EXPECT_EQ(p.contour.contourKind, 6);
    EXPECT_EQ(p.contour.angle, 90);
    EXPECT_EQ(p.contour.paramC, 0x10000u);
    EXPECT_EQ(p.contour.paramD, 2);
    EXPECT_EQ(p.direction, 1);

    // Loads the template from the block before the properties are read; the fraction of 0.5 then
    // has to match the stored 625 ms.
    f.preset.load(f.content);
    EXPECT_DOUBLE_EQ(f.get(FadeFraction).toDouble(), 0.5);
    EXPECT_EQ(f.get(ColourCount).toInt(), 4);
    EXPECT_EQ(f.get(Direction).toInt(), 0);

    // Written value, value read back and stored milliseconds. Fractions are clamped to 0..1, and
    // NaN, which compares false with both bounds, must end up as 0. With 0.25 the product 312.5 is
    // stored as 312, yet the property must still read exactly 0.25; 312 / 1250 would give 0.2496,
    // so the read value cannot be worked out from the stored milliseconds.
    const struct
    {
        double set;
        double stored;
        qint32 fadeMs;
    } fractions[] = {{1.0, 1.0, 1250},
                     {1.7, 1.0, 1250},
                     {-1, 0.0, 0},
                     {0.25, 0.25, 312},
                     {std::numeric_limits<double>::quiet_NaN(), 0.0, 0}};
    for (const auto &row : fractions) {
        f.set(FadeFraction, row.set);
        EXPECT_EQ(f.get(FadeFraction).toDouble(), row.stored) << row.set;
        EXPECT_EQ(f.content.get<AcidSymmetryParameters>().fadeMs, row.fadeMs) << row.set;
    }
    // The property and the stored byte are inverted: writing 1 stores 0 and writing 0 stores 1.
    // Other non-zero input counts as 1, so 5 stores 0 and reads back as 1.
    for (const auto &[set, byte, read] :
         std::vector<std::tuple<int, int, int>>{{1, 0, 1}, {0, 1, 0}, {5, 0, 1}}) {
        f.set(Direction, set);
        EXPECT_EQ(f.content.get<AcidSymmetryParameters>().direction, byte);
        EXPECT_EQ(f.get(Direction).toInt(), read);
    }
    f.set(Colour, fromColour(makeColour(1, 2, 3)), 2);
    EXPECT_EQ(f.content.get<AcidSymmetryParameters>().colours[2], makeColour(1, 2, 3));
    const QByteArray bytes = TemplatesTest::streamedBytes(f.content);
    // Index 4 is one past the last of the four colours: the write must leave the block unchanged
    // and the read must be invalid, with no growth of the list.
    f.set(Colour, fromColour(makeColour(1, 2, 3)), 4);
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes);
    EXPECT_FALSE(f.get(Colour, 4).isValid());
}

TEST(TemplatesAPatterns, AmorphousAndColdWater)
{
    PatternsFixture<AmorphousPresetTemplate> a;
    auto p = a.content.get<GradientNoiseParameters>();
    EXPECT_EQ(p.timeMs, 55000u);
    EXPECT_EQ(p.scaleA, 2.0f);
    EXPECT_EQ(p.loopDepth, 10.0f);
    EXPECT_EQ(p.octaves, 1);
    EXPECT_EQ(p.noiseFunction, 1);
    EXPECT_EQ(p.seed, 1);
    EXPECT_EQ(p.gradient.points().size(), 2u);
    EXPECT_EQ(toColour(a.get(Colour, 0)), makeColour(255, 0, 0));
    EXPECT_EQ(toColour(a.get(Colour, 1)), makeColour(0, 0, 255));
    EXPECT_FALSE(a.get(Colour, 2).isValid());
    EXPECT_DOUBLE_EQ(a.get(Speed).toDouble(), 0.5);
    // The stored time falls as speed rises, and the rows fit 105000 - 100000 * speed: 0.5 gives
    // the default 55000 and 1 gives 5000. Speed is clamped to 0.05..1 first, so 0 stores 100000
    // and 2 stores 5000.
    for (const auto &[speed, ms] :
         std::vector<std::pair<double, quint32>>{{0.05, 100000}, {1, 5000}, {2, 5000}, {0, 100000}}) {
        a.set(Speed, speed);
        EXPECT_EQ(a.content.get<GradientNoiseParameters>().timeMs, ms) << speed;
    }
    // One property drives both scale fields; a change that wrote only one of them would stretch
    // the noise unevenly.
    a.set(Scale, 3.5);
    p = a.content.get<GradientNoiseParameters>();
    EXPECT_EQ(p.scaleA, 3.5f);
    EXPECT_EQ(p.scaleB, 3.5f);
    // Colour 1 is the end point of the two-point gradient, so it is looked up at position 0xFFFF.
    a.set(Colour, fromColour(makeColour(9, 9, 9)), 1);
    EXPECT_EQ(a.content.get<GradientNoiseParameters>().gradient.getColourAt(0xFFFF, false),
              makeColour(9, 9, 9));

    PatternsFixture<ColdWaterPresetTemplate> c;
    p = c.content.get<GradientNoiseParameters>();
    EXPECT_EQ(p.timeMs, 60000u);
    EXPECT_EQ(p.loopDepth, 8.0f);
    EXPECT_EQ(p.octaves, 2);
    EXPECT_EQ(p.seed, 7463);
    // The points are iterated by position and matched in ascending order. The last one sits at
    // 0xE665, short of the 0xFFFF end, and is white.
    const std::vector<quint16> positions{0, 0x3FFF, 0x7FFF, 0xB332, 0xE665};
    ASSERT_EQ(p.gradient.points().size(), positions.size());
    size_t i = 0;
    for (const auto &[position, point] : p.gradient.points())
        EXPECT_EQ(position, positions[i++]);
    EXPECT_EQ(p.gradient.getColourAt(0xE665, false), makeColour(255, 255, 255));
    // Loop time is clamped to 30000..120000 ms. Text that is no number ends at the lower bound,
    // and a plain integer such as 70000 is accepted as milliseconds just like the helper's value.
    const std::vector<std::pair<QVariant, quint32>> loops{{TemplatesTest::milliseconds(10000), 30000},
                                                          {TemplatesTest::milliseconds(500000), 120000},
                                                          {TemplatesTest::milliseconds(45000), 45000},
                                                          {QVariant(QStringLiteral("later")), 30000},
                                                          {QVariant(70000), 70000}};
    for (const auto &[set, stored] : loops) {
        c.set(LoopTime, set);
        EXPECT_EQ(c.get(LoopTime).toUInt(), stored) << set.toString().toStdString();
    }
    EXPECT_FALSE(c.get(Colour).isValid());
}

TEST(TemplatesAPatterns, AuroraAndBarcode)
{
    PatternsFixture<AuroraPresetTemplate> a;
    auto p = a.content.get<AuroraParameters>();
    ASSERT_EQ(p.colours.size(), 7);
    EXPECT_EQ(p.countX, 8);
    EXPECT_EQ(p.countY, 2);
    EXPECT_EQ(p.pointCount, 8);
    EXPECT_EQ(p.weightVariation, 0x8000u);
    EXPECT_EQ(p.oscillations, 4);
    EXPECT_EQ(p.seed, 28313);
    EXPECT_EQ(toColour(a.get(Colour, 1)), makeColour(0, 81, 255));
    // Colour indices do not match list entries: index 1 changes entry 3 of the seven and leaves
    // the other six alone. Entry 2 * index + 1 fits this, and it also explains why index 3 below
    // does nothing, as it would mean entry 7, past the end.
    a.set(Colour, fromColour(makeColour(5, 6, 7)), 1);
    const auto after = a.content.get<AuroraParameters>().colours;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(after[i], i == 3 ? makeColour(5, 6, 7) : p.colours[i]) << i;
    a.set(Colour, fromColour(makeColour(5, 6, 7)), 3);
    EXPECT_EQ(a.content.get<AuroraParameters>().colours, after);
    // Unlike Cold Water, this template keeps a very short loop as it is: 7 ms stays 7 and
    // unreadable text becomes 0, so code that divides by the loop time has to cope with zero.
    a.set(LoopTime, TemplatesTest::milliseconds(7));
    EXPECT_EQ(a.get(LoopTime).toUInt(), 7u);
    a.set(LoopTime, QVariant(QStringLiteral("x")));
    EXPECT_EQ(a.get(LoopTime).toUInt(), 0u);

    // Barcode stores its settings in the same parameter struct as Aurora, which is why p can be
    // reused, but its properties map to the fields differently.
    PatternsFixture<BarcodePresetTemplate> b;
    p = b.content.get<AuroraParameters>();
    ASSERT_EQ(p.colours.size(), 5);
    EXPECT_EQ(p.colours[3], makeColour(255, 255, 255));
    EXPECT_EQ(p.gradientColours, 1);
    EXPECT_EQ(p.pointCount, 32);
    EXPECT_EQ(p.oscillations, 16);
    EXPECT_DOUBLE_EQ(b.get(Speed).toDouble(), 0.6);
    EXPECT_EQ(b.get(Orientation).toInt(), 2);
    // Here the rows fit 120000 - 100000 * speed: 1 gives 20000 and 0.05 gives 115000. A speed of 3
    // is clamped to 1 and also stores 20000.
    for (const auto &[speed, ms] :
         std::vector<std::pair<double, quint32>>{{1, 20000}, {0.05, 115000}, {3, 20000}}) {
        b.set(Speed, speed);
        EXPECT_EQ(b.content.get<AuroraParameters>().loopTimeMs, ms) << speed;
    }
    // The values are those of Qt::Orientation, 1 for horizontal and 2 for vertical, and the setter
    // takes either a plain integer or the enum. Horizontal is kept in the block as a countY of 10.
    b.set(Orientation, 1);
    EXPECT_EQ(b.get(Orientation).toInt(), 1);
    EXPECT_EQ(b.content.get<AuroraParameters>().countY, 10);
    b.set(Orientation, QVariant::fromValue(Qt::Vertical));
    EXPECT_EQ(b.get(Orientation).toInt(), 2);
    // The index is ignored for this template: writing at 7 sets entries 3 and 4 together, and
    // reading at 0 returns the same colour.
    b.set(Colour, fromColour(makeColour(1, 1, 1)), 7);
    p = b.content.get<AuroraParameters>();
    EXPECT_EQ(p.colours[3], makeColour(1, 1, 1));
    EXPECT_EQ(p.colours[4], makeColour(1, 1, 1));
    EXPECT_EQ(toColour(b.get(Colour, 0)), makeColour(1, 1, 1));
}

// For each template the first lambda copies the fields that randomise may change from b to a, so
// any difference left between the two blocks is in a field it should have kept. The second lambda
// collects the values seen, and the sets are then compared with the full expected range. The count
// of 2000 has to stay large enough for sets of up to 111 values to fill up.
TEST(TemplatesAPatterns, RandomiseChangesOnlyNamedFieldsWithinBounds)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTest::EmptyLibrary library;
    {
        AcidSymmetryPresetTemplate acid(library);
        std::set<qint32> fades;
        std::set<quint8> directions;
        TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
            acid, 2000,
            [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
                a.colours = b.colours;
                a.fadeMs = b.fadeMs;
                a.direction = b.direction;
            },
            [&](const ContentParameters &c) {
                const auto p = c.get<AcidSymmetryParameters>();
                ASSERT_EQ(p.colours.size(), 4);
                fades.insert(p.fadeMs);
                directions.insert(p.direction);
            });
        // These are the fractions 0, 0.5 and 1 of the 1250 ms range, so randomise picks from three
        // steps and not from the whole range.
        EXPECT_EQ(fades, (std::set<qint32>{0, 625, 1250}));
        EXPECT_EQ(directions, (std::set<quint8>{0, 1}));
    }
    {
        AmorphousPresetTemplate amorphous(library);
        std::set<quint32> loops;
        std::set<float> scales;
        TemplatesTest::expectRandomiseTouchesOnly<GradientNoiseParameters>(
            amorphous, 2000,
            [](GradientNoiseParameters &a, const GradientNoiseParameters &b) {
                // Has to run before the assignment below, after which a holds the gradient of b.
                EXPECT_EQ(a.gradient.points().size(), 2u);
                a.gradient = b.gradient;
                a.timeMs = b.timeMs;
                a.scaleA = b.scaleA;
                a.scaleB = b.scaleB;
            },
            [&](const ContentParameters &c) {
                const auto p = c.get<GradientNoiseParameters>();
                loops.insert(p.timeMs);
                scales.insert(p.scaleA);
                EXPECT_EQ(p.scaleA, p.scaleB);
            });
        // Steps of 5000 ms from 5000 to 95000 make 19 values. The setter's slowest value of 100000
        // is not among them.
        EXPECT_EQ(loops.size(), 19u);
        EXPECT_EQ(*loops.begin(), 5000u);
        EXPECT_EQ(*loops.rbegin(), 95000u);
        EXPECT_EQ(scales, (std::set<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    {
        ColdWaterPresetTemplate cold(library);
        std::set<quint32> loops;
        TemplatesTest::expectRandomiseTouchesOnly<GradientNoiseParameters>(
            cold, 2000,
            [](GradientNoiseParameters &a, const GradientNoiseParameters &b) { a.timeMs = b.timeMs; },
            [&](const ContentParameters &c) { loops.insert(c.get<GradientNoiseParameters>().timeMs); });
        // Whole seconds from 30 to 120 make 91 values, the same bounds that the setter clamps to.
        EXPECT_EQ(loops.size(), 91u);
        EXPECT_EQ(*loops.begin(), 30000u);
        EXPECT_EQ(*loops.rbegin(), 120000u);
    }
    {
        AuroraPresetTemplate aurora(library);
        std::set<quint32> loops;
        TemplatesTest::expectRandomiseTouchesOnly<AuroraParameters>(
            aurora, 2000,
            [](AuroraParameters &a, const AuroraParameters &b) {
                // The even entries must survive randomising, so only 1, 3 and 5 may get new
                // colours. This is compared before the whole list is copied over, since the copy
                // would hide a difference.
                for (int i : {0, 2, 4, 6})
                    EXPECT_EQ(a.colours[i], b.colours[i]);
                a.colours = b.colours;
                a.loopTimeMs = b.loopTimeMs;
            },
            [&](const ContentParameters &c) { loops.insert(c.get<AuroraParameters>().loopTimeMs); });
        // With an upper end of 120000, 111 values fit whole seconds starting at 10000.
        EXPECT_EQ(loops.size(), 111u);
        EXPECT_EQ(*loops.rbegin(), 120000u);
    }
    {
        BarcodePresetTemplate barcode(library);
        std::set<quint32> loops;
        std::set<quint16> columns;
        TemplatesTest::expectRandomiseTouchesOnly<AuroraParameters>(
            barcode, 2000,
            [](AuroraParameters &a, const AuroraParameters &b) {
                // Entries 0 to 2 stay black and the last two stay equal, the same pairing that the
                // Colour setter keeps. These checks also have to come before the copy.
                for (int i : {0, 1, 2})
                    EXPECT_EQ(a.colours[i], makeColour(0, 0, 0));
                EXPECT_EQ(a.colours[3], a.colours[4]);
                a.colours = b.colours;
                a.loopTimeMs = b.loopTimeMs;
                a.countX = b.countX;
                a.countY = b.countY;
            },
            [&](const ContentParameters &c) {
                const auto p = c.get<AuroraParameters>();
                loops.insert(p.loopTimeMs);
                columns.insert(p.countX);
            });
        // Steps of 5000 ms from 20000 to 115000 make 20 values, which spans the setter's whole
        // range.
        EXPECT_EQ(loops.size(), 20u);
        EXPECT_EQ(*loops.begin(), 20000u);
        EXPECT_EQ(*loops.rbegin(), 115000u);
        // The column count takes just two values, so a random orientation swaps between 1 and 10
        // columns with nothing in between.
        EXPECT_EQ(columns, (std::set<quint16>{1, 10}));
    }
}

// Blocks read from a project file with zero loops or empty lists.
TEST(TemplatesAPatterns, DamagedBlocksReadFiniteValues)
{
    PatternsFixture<AcidSymmetryPresetTemplate> f;
    // Both passes have a zero loop time; the second also empties the colour list. The edits go to
    // copies and f.content is never written, so the second pass does not inherit anything from the
    // first.
    for (const bool emptyList : {false, true}) {
        auto p = f.content.get<AcidSymmetryParameters>();
        p.loopTimeMs = 0;
        if (emptyList)
            p.colours.clear();
        p.direction = 7;
        ContentParameters damaged = f.content;
        damaged.set(p);
        f.preset.load(damaged);
        // A zero loop leaves a fade range of zero, and dividing the stored fade by it would give
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(f.preset.value(damaged, {FadeFraction, 0}).toDouble()));
        // The stored byte is 7 here. Only a stored 1 is known from the earlier test to read as 0;
        // this value has to read as 1, like a stored 0.
        EXPECT_EQ(f.preset.value(damaged, {Direction, 0}).toInt(), 1);
        f.preset.setValue(damaged, {FadeFraction, 0}, 0.5);
        // Half of an empty range is still 0, so the write must store no leftover or overflowing
        // number.
        EXPECT_EQ(damaged.get<AcidSymmetryParameters>().fadeMs, 0);
        f.preset.setValue(damaged, {Colour, 0}, fromColour(makeColour(1, 1, 1)));
        // Writing a colour must not add an entry to an empty list; the size stays 0 there and 4 in
        // the other pass.
        EXPECT_EQ(damaged.get<AcidSymmetryParameters>().colours.size(), emptyList ? 0 : 4);
        EXPECT_FALSE(f.preset.preview(damaged, QSize(64, 64)).isNull());
    }

    PatternsFixture<AmorphousPresetTemplate> a;
    auto g = a.content.get<GradientNoiseParameters>();
    // With no points left, the colour has to come back as a default RGBData, and the preview must
    // still produce an image despite the noise function of 9.
    g.gradient.clear();
    g.noiseFunction = 9;
    a.content.set(g);
    a.preset.load(a.content);
    EXPECT_EQ(toColour(a.get(Colour, 0)), RGBData());
    EXPECT_FALSE(a.preset.preview(a.content, QSize(64, 64)).isNull());

    PatternsFixture<AuroraPresetTemplate> m;
    auto mesh = m.content.get<AuroraParameters>();
    // Both the read and the write at index 0 must notice that the entry is gone: the read is
    // invalid, and the stream taken before the write has to match the one after it.
    mesh.colours.clear();
    m.content.set(mesh);
    const QByteArray bytes = TemplatesTest::streamedBytes(m.content);
    EXPECT_FALSE(m.get(Colour, 0).isValid());
    m.set(Colour, fromColour(makeColour(1, 1, 1)), 0);
    EXPECT_EQ(TemplatesTest::streamedBytes(m.content), bytes);
    EXPECT_FALSE(m.preset.preview(m.content, QSize(64, 64)).isNull());
}

// Each preview is compared under a reference name and at a few probes, given as x, y and an RGB
// value. The probes tie the image to known colours of the block, which a reference name alone
// would not show.
TEST(TemplatesAPatterns, PreviewsMatchTheirReferences)
{
    using TemplatesTest::PixelProbe;
    const QSize size(64, 64);
    PatternsFixture<AcidSymmetryPresetTemplate> acid;
    // The corner probes 0xff00ae are the first colour (255, 0, 174), and the centre 0x00ffd9 is
    // the last one (0, 255, 217).
    TemplatesTest::expectPreview(acid.preset.preview(acid.content, size), size, "templates_a_acid_symmetry",
                                 {{0, 0, 0xff00ae}, {63, 63, 0xff00ae}, {32, 32, 0x00ffd9}});
    PatternsFixture<AmorphousPresetTemplate> amorphous;
    // Both probes are blends of the red and blue end points: red and blue add up to 0xff in each,
    // with the top left close to red and the bottom right close to blue.
    TemplatesTest::expectPreview(amorphous.preset.preview(amorphous.content, size), size,
                                 "templates_a_amorphous", {{0, 0, 0xef0010}, {63, 63, 0x2000df}});
    PatternsFixture<ColdWaterPresetTemplate> cold;
    // The bottom right corner shows the white of the gradient's last point.
    TemplatesTest::expectPreview(cold.preset.preview(cold.content, size), size, "templates_a_cold_water",
                                 {{63, 63, 0xffffff}, {32, 32, 0x0932ff}});
    PatternsFixture<AuroraPresetTemplate> aurora;
    TemplatesTest::expectPreview(aurora.preset.preview(aurora.content, size), size, "templates_a_aurora",
                                 {{0, 0, 0x000000}, {54, 32, 0x005000}});
    PatternsFixture<BarcodePresetTemplate> barcode;
    // The bright bar is 0xfefefe, one step below the pure white stored in entry 3, so the probe
    // must not be rounded up to 0xffffff.
    TemplatesTest::expectPreview(barcode.preset.preview(barcode.content, size), size, "templates_a_barcode",
                                 {{0, 0, 0x000000}, {63, 63, 0xfefefe}});
}
