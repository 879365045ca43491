/*
 * Checks the data that timelines and cues draw on: dimmer curves, crossfade paths, effect tables,
 * cuelists, DALI macros and colour gradients. Much of it pins single table entries and the results
 * at the ends of a range, so a changed table or rounding shows up as a changed number. Most tests
 * build their objects in memory; the one on missing built-ins stores them in the fixture's
 * database, and the one on factories makes them by type code through the registry.
 */
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/registrations.h"
#include "model_fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The curves are built once, on the first call, in the order of the built-in list, so the index is
// the built-in's position. The vector does not grow afterwards, which keeps the returned
// references valid. The index is not checked.
const DimmerCurve &curve(int index)
{
    static std::vector<DimmerCurve> curves;
    if (curves.empty())
        for (const auto &entry : BuiltInCurveSets::dimmerCurves())
            curves.emplace_back(entry.name, entry.table);
    return curves[size_t(index)];
}

CrossfadePath path(int index)
{
    const auto &entry = BuiltInCurveSets::crossfadePaths()[size_t(index)];
    return CrossfadePath(entry.name, entry.table);
}

// The last three values are the same for every colour made here, so two such colours differ just
// in red, green and blue.
RGBData curveRgb(quint8 r, quint8 g, quint8 b)
{
    return RGBData{r, g, b, 255, 128, 0x1F};
}

} // namespace

TEST(TimelineCurves, DimmerCurvesAndTheirLookups)
{
    // 3084 is 12 * 257, so curve 2 starts above zero while its top is still the full 65535.
    EXPECT_EQ(curve(2).apply(0), 3084u);
    EXPECT_EQ(curve(2).apply(65535), 65535u);
    // Curve 1 climbs by 255 a level, so 2 gives 510. Level 257 comes out one short of full, 258
    // reaches full, and a negative level counts as zero.
    const std::pair<qint32, quint32> nonDim[] = {{0, 0}, {1, 255}, {2, 510}, {257, 65534}, {258, 65535}, {-4, 0}};
    for (const auto &c : nonDim)
        EXPECT_EQ(curve(1).apply(c.first), c.second) << c.first;
    // Curve 0 may be off by one through rounding. The result is widened to a signed type before
    // the subtraction, because an unsigned difference would wrap when the result is below the
    // level. ASSERT ends the loop at the first bad level instead of reporting thousands.
    for (qint32 level = 0; level <= 65535; ++level)
        ASSERT_LE(std::abs(qint64(curve(0).apply(level)) - level), 1) << level;
    // Indexes outside the table are held at its ends: -3 reads the first entry and 300 the last.
    EXPECT_EQ(curve(0).applyIndex(-3), 0);
    EXPECT_EQ(curve(0).applyIndex(300), 255);
    EXPECT_EQ(curve(3).applyIndex(10), 25);

    const auto &acc = curve(4).table();
    // Neighbouring pairs such as 14 and 15, which give 2 and 3, pin the exact index at which the
    // rounded table steps up.
    const std::pair<int, int> accelerate[] = {{14, 2}, {15, 3}, {42, 9}, {43, 10}, {102, 29}, {103, 30},
                                              {142, 49}, {162, 69}, {163, 71}, {255, 255}};
    for (const auto &c : accelerate)
        EXPECT_EQ(acc[size_t(c.first)], c.second) << c.first;
    const auto &damped = curve(6).table();
    EXPECT_EQ(damped[83], 23);
    EXPECT_EQ(damped[174] + 1, damped[175]);
    for (int i = 0; i < 256; ++i) {
        // Curve 5 is curve 4 turned half a circle: entry 241 is 255 - acc[14], which is 255 - 2 =
        // 253.
        EXPECT_EQ(curve(5).table()[size_t(i)], 255 - acc[size_t(255 - i)]);
        if (i > 0) {
            EXPECT_GE(damped[size_t(i)], damped[size_t(i - 1)]) << i;
        }
    }
    const auto &square = curve(7).table();
    EXPECT_EQ(square[1], 8);
    EXPECT_EQ(square[93], 149);
    EXPECT_EQ(square[255], 255);
    EXPECT_EQ(dimmerCurveName(7), QStringLiteral("Square Law"));
    EXPECT_EQ(dimmerCurveName(8), QStringLiteral("Unknown"));
}

TEST(TimelineCurves, CrossfadePathsAndEffectTables)
{
    // Path 2 gives the end value even at progress 0, and path 3 keeps the start value even at
    // progress 65536.
    for (qint32 p : {0, 1, 20000, 65535, 65536}) {
        EXPECT_EQ(path(2).blend(0, 255, p), 255) << p;
        EXPECT_EQ(path(3).blend(0, 255, p), 0) << p;
    }
    EXPECT_EQ(path(1).valueAt(0), 0);
    EXPECT_EQ(path(1).valueAt(65536), 65536);
    // Path 7 overshoots: entry 112 is about 1.1 times the full 65536, and the last entry comes
    // back to exactly full.
    EXPECT_EQ(path(7).table()[112], 72083);
    EXPECT_EQ(path(7).table()[127], 65536);
    // Path 12 is complete by entry 64, whereas path 13 is still at zero at entry 63 and does its
    // whole change in the second half.
    EXPECT_EQ(path(12).table()[64], 65536);
    EXPECT_EQ(path(13).table()[63], 0);
    EXPECT_EQ(path(13).table()[127], 65536);
    const auto &tables = BuiltInCurveSets::fxTables();
    ASSERT_EQ(tables.size(), 18u);
    EXPECT_EQ(tables[4].table[32], 65529);
    EXPECT_EQ(tables[5].table[0], 65536);
    EXPECT_EQ(tables[1].table[0], 0);
    EXPECT_EQ(tables[1].table[1], 65536);
    EXPECT_EQ(tables[1].table[64], 0);
    EXPECT_EQ(tables[2].table[127], 0);
    for (const auto &entry : tables) {
        const FxTable table(entry.name, entry.table);
        for (qint32 p : {0, 12345, 65536})
            EXPECT_EQ(table.scale(0, p), 0);
    }
    // Tables 7 to 9 are the cyan, magenta and yellow of a turning hue: at
    // every point one of them is off and one full, starting from red.
    for (size_t i = 0; i < 128; ++i) {
        const qint32 c = tables[7].table[i], m = tables[8].table[i], y = tables[9].table[i];
        EXPECT_EQ(std::min({c, m, y}), 0) << i;
        EXPECT_EQ(std::max({c, m, y}), 131072) << i;
    }
    EXPECT_EQ(tables[7].table[0], 0);
    EXPECT_EQ(tables[8].table[0], 131072);
    EXPECT_EQ(tables[9].table[0], 131072);
    const auto random = tables[17].table;
    EXPECT_EQ(*std::min_element(random.begin(), random.end()), 0);
    EXPECT_EQ(*std::max_element(random.begin(), random.end()), 65241);
    // Half way between two entries of the sine.
    const FxTable sine(tables[4].name, tables[4].table);
    // Position 65536 is the end of the range and has to read the last entry, 127, not one beyond
    // it. A size of 65536 leaves the entry unscaled.
    EXPECT_EQ(sine.scale(65536, 65536), tables[4].table[127]);
}

TEST(TimelineCurves, CuelistsFindInsertRemoveAndStream)
{
    Cuelist list;
    // findCue() gives the index at which a cue of that time belongs, so an empty list gives 0.
    // insertCue() takes that index from the caller, which is how the list stays in time order.
    EXPECT_EQ(list.findCue(0), 0u);
    list.insertCue(0, 100);
    list.insertCue(1, 200);
    EXPECT_EQ(list.insertCue(list.findCue(300), 300), 2u);
    EXPECT_EQ(list.findCue(150), 1u);
    EXPECT_EQ(list.findCue(201), 2u);
    EXPECT_EQ(list.cues()[0].look.fadeTime(), 200);
    EXPECT_EQ(Cue().time, 2147483647);
    list.cueAt(1).macros.push_back(CueMacro(2, 99));
    CueMacro dali(5, 0);
    DaliMacro command = DaliMacro::fromPacked32(0x2A010B05);
    dali.setDaliMacro(command);
    list.cueAt(1).macros.push_back(dali);
    const Cuelist read = ModelFixture::roundTrip(list);
    ASSERT_EQ(read.cues().size(), 3u);
    EXPECT_EQ(read.cues()[1], list.cues()[1]);
    // Compared through the pointers, because the cue read back owns a DaliMacro of its own.
    EXPECT_EQ(*read.cues()[1].macros[1].daliMacro(), command);
    list.removeCue(0);
    EXPECT_EQ(list.cues().front().time, 200);
    std::unique_ptr<Cuelist> copy(list.clone());
    EXPECT_EQ(copy->cues()[0].macros.size(), 2u);
    // A clone must have its own DaliMacro; with a shared one, an edit to either list would show in
    // the other.
    EXPECT_NE(copy->cues()[0].macros[1].daliMacro(), list.cues()[0].macros[1].daliMacro());

    // Kind 5 brings a default DaliMacro with it, and changing to kind 3 drops it again.
    CueMacro macro(5, 0);
    ASSERT_NE(macro.daliMacro(), nullptr);
    EXPECT_EQ(*macro.daliMacro(), DaliMacro());
    macro.setKind(3);
    EXPECT_EQ(macro.daliMacro(), nullptr);
}

TEST(TimelineCurves, DaliMacroStreamsAndPackedForms)
{
    DaliMacro seven;
    seven.setByte(2, 7);
    // Bytes 4 to 9 get the different values 12 to 27, so a byte swapped or lost in the stream
    // makes the comparison fail.
    for (int i = 4; i < 10; ++i)
        seven.setByte(i, quint8(i * 3));
    EXPECT_EQ(ModelFixture::roundTrip(seven), seven);
    EXPECT_EQ(DaliMacro().byte(4), 255);
    const DaliMacro pair = DaliMacro::fromPackedPair(0x00000700u, 0x0000112233445562ull);
    EXPECT_EQ(pair.kind(), 9);
    // Byte 9 straddles two bytes of the packed value: bits 4 to 11 of ...5562 are 0x56.
    EXPECT_EQ(pair.byte(9), 0x56);
    // The shift binds tighter than the |, so just 0x12 moves up, to bits 36 to 43, where byte 4 is
    // read from.
    const DaliMacro wide = DaliMacro::fromPacked64(0x0000000100000700ull | 0x12ull << 36);
    EXPECT_EQ(wide.kind(), 8);
    EXPECT_EQ(wide.byte(4), 0x12);
}

class TimelineCurveSets : public ModelFixture::Database
{
};

TEST_F(TimelineCurveSets, MissingBuiltInsAreAdded)
{
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectId id = 3;
        // The test's own curve takes id 3 before the built-ins are added. They must fill the free
        // ids around it, so the count ends at 8, not 9, and id 3 keeps the name "Mine".
        Archive::ObjectPtr<Archive::ObjectBase> own(new DimmerCurve(QStringLiteral("Mine"), DimmerCurve::Table{}), 0, 0);
        Archive::addObject(DimmerCurve::ARRAY_ID, id, own, db);
        ensureDefaultDimmerCurves(db);
        ensureDefaultCrossfadePaths(db);
        ensureDefaultFxTables(db);
        edit.commit();
    }
    EXPECT_EQ(Archive::arrayObjectCount(DimmerCurve::ARRAY_ID, db), 8u);
    EXPECT_EQ(Archive::arrayObjectCount(CrossfadePath::ARRAY_ID, db), 14u);
    EXPECT_EQ(Archive::arrayObjectCount(FxTable::ARRAY_ID, db), 18u);
    EXPECT_EQ(Archive::getObject<DimmerCurve>(3, db)->name(), QStringLiteral("Mine"));
    EXPECT_EQ(Archive::getObject<DimmerCurve>(7, db)->name(), QStringLiteral("Square Law"));
    EXPECT_EQ(Archive::getObject<CrossfadePath>(13, db)->name(), QStringLiteral("Intensity First"));
    EXPECT_EQ(Archive::getObject<FxTable>(5, db)->name(), QStringLiteral("Cosine"));
    EXPECT_TRUE(Archive::getObject<FxTable>(6, db)->name().isEmpty());
    EXPECT_EQ(ModelFixture::roundTrip(*Archive::getObject<FxTable>(17, db)).table(),
              BuiltInCurveSets::fxTables()[17].table);
}

TEST(TimelineRegistrations, FactoriesMakeTheDefaults)
{
    LxObjects::registrationCount();
    // static_cast checks nothing at run time, so each code below has to belong to the type it is
    // cast to. The caller owns the created object.
    auto make = [](quint32 code) { return Archive::Registry::create(code); };
    std::unique_ptr<Cue> cue(static_cast<Cue *>(make(174)));
    EXPECT_EQ(cue->look.fadeTime(), 200);
    EXPECT_EQ(cue->time, 2147483647);
    std::unique_ptr<CueMacro> macro(static_cast<CueMacro *>(make(274)));
    EXPECT_EQ(macro->kind(), 0);
    EXPECT_EQ(macro->daliMacro(), nullptr);
    std::unique_ptr<TimelineOptions> options(static_cast<TimelineOptions *>(make(175)));
    EXPECT_EQ(options->audioChannel, 2);
    std::unique_ptr<TimelineProperties> properties(static_cast<TimelineProperties *>(make(102)));
    EXPECT_EQ(properties->auxCode, 5);
    std::unique_ptr<sortvector_el> fragment(static_cast<sortvector_el *>(make(196)));
    EXPECT_EQ(static_cast<TimelineFragment *>(fragment.get())->auxValue, 30u);
    std::unique_ptr<ColourGradient> gradient(static_cast<ColourGradient *>(make(185)));
    EXPECT_TRUE(gradient->isEmpty());
    std::unique_ptr<DaliMacro> dali(static_cast<DaliMacro *>(make(403)));
    EXPECT_EQ(*dali, DaliMacro());
}

// ---- colour gradients ----

TEST(TimelineGradient, PointsAndLookups)
{
    ColourGradient g;
    EXPECT_EQ(g.getColourAt(100, false), RGBData());
    // Points are numbered in the order they were added, not by position, so the point at 0 set
    // next gets index 1. A colour with the partial mask 0x07 is not taken over; the first point
    // becomes white instead.
    EXPECT_EQ(g.setPoint(300, RGBData{1, 2, 3, 4, 5, 0x07}), 0u);
    EXPECT_EQ(g.colourOf(0), (RGBData{255, 255, 255, 255, 128, 0x1F}));
    EXPECT_EQ(g.setPoint(0, curveRgb(255, 0, 0)), 1u);
    // Setting a point where one exists returns its index, and this partly masked colour leaves the
    // red in place.
    EXPECT_EQ(g.setPoint(0, RGBData{9, 9, 9, 9, 9, 0x07}), 1u);
    EXPECT_EQ(g.colourOf(1), curveRgb(255, 0, 0));
    g.clear();
    EXPECT_EQ(g.setPoint(0, curveRgb(255, 0, 0)), 0u);
    EXPECT_EQ(g.setPoint(65535, curveRgb(0, 0, 255)), 1u);
    // The blue share is 255 * 32768 / 65535 = 127.5, cut to 127; red falls by the same 127, to
    // 128.
    EXPECT_EQ(g.getColourAt(32768, false), (RGBData{128, 0, 127, 255, 128, 0x1F}));
    g.setPoint(1000, RGBData{0, 0, 0, 255, 128, 0x18});
    EXPECT_EQ(g.colourOf(2), curveRgb(0, 0, 255)); // the colour of the next point
    EXPECT_THROW(g.colourOf(7), std::runtime_error);
    g.setColour(2, curveRgb(0, 10, 0));
    EXPECT_EQ(g.getColourAt(1000, false), curveRgb(0, 10, 0));

    ColourGradient edges;
    edges.setPoint(100, curveRgb(10, 20, 30));
    edges.setPoint(200, curveRgb(40, 50, 60));
    // Outside the first and last points the nearest end colour holds; the gradient does not wrap
    // round.
    EXPECT_EQ(edges.getColourAt(5, false), curveRgb(10, 20, 30));
    EXPECT_EQ(edges.getColourAt(60000, false), curveRgb(40, 50, 60));

    ColourGradient single;
    single.setPoint(7, RGBData{40, 20, 0, 255, 128, 0x1F});
    quint32 intensity = 0;
    // With the second argument true, the largest channel is raised to 255 and the brightness goes
    // to intensity: 40 becomes 255, 20 becomes 127.5 and rounds to 128, and intensity is 40 * 257
    // = 10280.
    const RGBData n = single.getColourAt(9000, true, &intensity);
    EXPECT_EQ(std::make_tuple(n.red, n.green, n.blue), std::make_tuple(255, 128, 0));
    EXPECT_EQ(intensity, 10280u);
}

TEST(TimelineGradient, StreamEqualityAndRandomColours)
{
    ColourGradient g;
    g.setPoint(0, curveRgb(1, 2, 3));
    g.setPoint(500, curveRgb(4, 5, 6));
    EXPECT_EQ(ModelFixture::roundTrip(g), g);
    ColourGradient other = g;
    other.setColour(1, curveRgb(4, 5, 7));
    EXPECT_NE(other, g);

    const auto a = randomColourPair(7), b = randomColourPair(7);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.first.mask & 0x07, 0x07);
    EXPECT_EQ(a.first.alpha, 255);

    ColourVariationParams params(5, 42);
    params.baseColour = curveRgb(255, 0, 0).packed();
    params.hueVariation = 0.0;
    const std::vector<RGBData> same = randomColourVariations(params);
    ASSERT_EQ(same.size(), 5u);
    for (const RGBData &c : same)
        EXPECT_EQ(c, curveRgb(255, 0, 0));
    params.hueVariation = 1.0;
    const std::vector<RGBData> varied = randomColourVariations(params);
    // Equal parameters must give equal colours on a second call, so no generator state may carry
    // over between calls.
    EXPECT_EQ(varied, randomColourVariations(params));
    EXPECT_NE(varied, same);
}
