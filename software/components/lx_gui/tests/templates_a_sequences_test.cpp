/*
 * Checks the number and colour helpers for presets, then six presets that keep their values in a
 * ColourSequenceParameters or AcidSymmetryParameters block. The preset tests share one path: a
 * fixture supplies content holding the defaults, set() writes a user value through the preset, and
 * the block is read back to see what was stored. Colour lists also depend on a memory that
 * outlives a smaller count, so the order of the set() calls within a test matters. Randomising,
 * blocks with a zero loop or an empty list, and previews against named references complete the
 * checks.
 */
#include "lx_gui/presets/template_common.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"

#include "templates_common_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace PresetTemplates;

TEST(TemplatesACommon, DerivedValuesStayFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ratio(625, 1250), 0.5);
    // A zero divisor must yield 0, not infinity or NaN; 0 / 0 is the case that would give NaN in
    // floating point. EXPECT_EQ would also catch a NaN here, since NaN equals nothing.
    EXPECT_EQ(ratio(625, 0), 0.0);
    EXPECT_EQ(ratio(0, 0), 0.0);
    // NaN compares false with both bounds, so a plain pair of comparisons could let it through; it
    // has to come out as 0.
    EXPECT_EQ(clampFinite(nan, 0, 1), 0.0);
    EXPECT_EQ(clampFinite(inf, 0, 1), 1.0);
    EXPECT_EQ(clampFinite(-0.5, 0, 1), 0.0);

    struct Row
    {
        double value;
        quint32 u32;
        qint32 i32;
    };
    // Converting a double that does not fit the integer type is undefined in C++, so out-of-range
    // values must end at the limits of the type. Fractions are cut towards zero: -3.7 gives -3,
    // where rounding down would give -4. The LL suffix makes the literal signed 64-bit, so its
    // negation really is negative before the cast.
    const Row rows[] = {{1250.9, 1250, 1250},
                        {-3.7, 0, -3},
                        {nan, 0, 0},
                        {inf, 0xFFFFFFFFu, 0x7FFFFFFF},
                        {-inf, 0, qint32(-0x80000000LL)},
                        {1e300, 0xFFFFFFFFu, 0x7FFFFFFF}};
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

    // Growing pads the block with full black and extends the memory to five entries. The later
    // shrink to three cuts only the block, which is why memory.size() still reports 5.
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
    // Growing again restores entries 3 and 4 from the memory: red was written while index 3 lay
    // outside the block, and green was written before the shrink.
    memory.resize(block, 5);
    EXPECT_EQ(block, (QVector<RGBData>{red, green, blue, red, green}));

    // Loading a shorter list keeps what lies beyond it.
    memory.load({blue});
    EXPECT_EQ(memory.colours(), (QVector<RGBData>{blue, green, blue, red, green}));
    // Unlike load(), which overlays only the start of the memory, replace() leaves memory and
    // block holding the same list, so no older tail can return on the next growth.
    memory.replace(block, {green, green});
    EXPECT_EQ(memory.colours(), block);
}

TEST(TemplatesACommon, SchemeColoursAreFullColours)
{
    const QVector<RGBData> colours = schemeColours(6);
    // Fatal on purpose: with an empty list the loop below would run zero times and check nothing.
    ASSERT_EQ(colours.size(), 6);
    for (const RGBData &c : colours) {
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.temperature, 128);
        EXPECT_EQ(c.mask, 0x1F);
    }
    EXPECT_TRUE(schemeColours(0).isEmpty());
}

namespace {

template <typename T> struct SequencesFixture : TemplatesTest::AppliedTemplate<T>
{
    // Returns a copy, so changing it has no effect on the content until it is handed back through
    // set(). The base class depends on T, hence this-> to find content and the template keyword to
    // make the compiler read the angle bracket as an argument list.
    AcidSymmetryParameters block() const { return this->content.template get<AcidSymmetryParameters>(); }
};

// What every template of this group writes besides its own values.
void sequencesExpectCommonFields(const AcidSymmetryParameters &p)
{
    // These are the values of a freshly applied template. Callers run this before any set(),
    // because setting a direction changes p.direction.
    EXPECT_TRUE(p.timeFlag);
    EXPECT_EQ(p.phase, 0);
    EXPECT_EQ(p.playMode, 0);
    EXPECT_EQ(p.contour.paramD, 1) << "repeat mode";
    EXPECT_EQ(p.direction, 0);
}

} // namespace

TEST(TemplatesASequences, ColourSequence)
{
    SequencesFixture<ColourSequencePresetTemplate> f;
    auto p = f.content.get<ColourSequenceParameters>();
    EXPECT_EQ(p.loopTimeMs, 8000u);
    EXPECT_EQ(p.fadeMs, 250);
    EXPECT_EQ(p.phaseSpread, 0u);
    // The step time is derived, not stored: 8000 ms over four colours gives 2000 ms, and a fade of
    // 250 ms is 0.125 of that.
    EXPECT_DOUBLE_EQ(f.get(StepTime).toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(f.get(FadeFraction).toDouble(), 0.125);
    // 50 ms is raised to 100 ms per colour, so the loop becomes 4 × 100 = 400. The fade keeps its
    // fraction of 0.125, and 12.5 ms is cut to 12.
    f.set(StepTime, TemplatesTest::milliseconds(50));
    p = f.content.get<ColourSequenceParameters>();
    EXPECT_EQ(p.loopTimeMs, 400u);
    EXPECT_EQ(p.fadeMs, 12);

    // Beyond the count the colour still reaches the memory.
    f.set(ColourCount, 5);
    f.set(ColourCount, 3);
    f.set(Colour, fromColour(makeColour(7, 7, 7)), 4);
    EXPECT_EQ(f.content.get<ColourSequenceParameters>().colours.size(), 3);
    f.set(ColourCount, 5);
    EXPECT_EQ(toColour(f.get(Colour, 4)), makeColour(7, 7, 7));
    EXPECT_EQ(toColour(f.get(Colour, 3)), makeColour(255, 66, 97));

    // A separate preset, because randomising also rewrites the memory inside the preset and the
    // one in the fixture should keep its own.
    ColourSequencePresetTemplate sequence(f.library);
    std::set<int> counts;
    // The first lambda copies over the fields that randomising may change; a field newly drawn by
    // the preset has to be added there. The second inspects each result.
    TemplatesTest::expectRandomiseTouchesOnly<ColourSequenceParameters>(
        sequence, 2000,
        [](ColourSequenceParameters &a, const ColourSequenceParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
        },
        [&](const ContentParameters &c) {
            const auto r = c.get<ColourSequenceParameters>();
            counts.insert(r.colours.size());
            // The memory is the generated list itself.
            ASSERT_EQ(sequence.memory().colours(), r.colours);
        });
    EXPECT_EQ(counts.size(), 8u);
}

TEST(TemplatesASequences, HaloAndWipeMemories)
{
    SequencesFixture<ColourSequenceHaloPresetTemplate> h;
    auto p = h.block();
    sequencesExpectCommonFields(p);
    EXPECT_EQ(p.contour.contourKind, 1);
    EXPECT_EQ(p.contour.paramC, 0x8000u);
    EXPECT_EQ(p.loopTimeMs, 5000u);
    // The fade is a share of the time for one colour: 5000 ÷ 4 = 1250, which reads back as the
    // full fraction 1.0.
    EXPECT_EQ(p.fadeMs, 1250);
    EXPECT_DOUBLE_EQ(h.get(FadeFraction).toDouble(), 1.0);
    EXPECT_EQ(h.get(Direction).toInt(), 1);

    // The halo loop time stays fixed when the count changes, so each colour gets less time and the
    // fade has to be worked out again. The three new entries start black.
    h.set(ColourCount, 7);
    for (quint16 i = 4; i < 7; ++i)
        EXPECT_EQ(toColour(h.get(Colour, i)), makeColour(0, 0, 0)) << i;
    EXPECT_EQ(h.block().fadeMs, 714) << "5000 ÷ 7";
    for (quint16 i = 4; i < 7; ++i)
        h.set(Colour, fromColour(makeColour(i, i, i)), i);
    // Shrinking makes index 5 unreadable, yet the colours written there must return when the count
    // goes back to 7.
    h.set(ColourCount, 4);
    EXPECT_FALSE(h.get(Colour, 5).isValid());
    h.set(ColourCount, 7);
    for (quint16 i = 4; i < 7; ++i)
        EXPECT_EQ(toColour(h.get(Colour, i)), makeColour(i, i, i)) << i;

    // Loop times are held between 500 and 120000 ms. Text that is not a number converts to 0 and
    // therefore ends at the lower limit.
    const std::vector<std::pair<QVariant, quint32>> loops{
        {TemplatesTest::milliseconds(300), 500}, {TemplatesTest::milliseconds(200000), 120000}, {QVariant(QStringLiteral("x")), 500}};
    for (const auto &[set, stored] : loops) {
        h.set(LoopTime, set);
        EXPECT_EQ(h.get(LoopTime).toUInt(), stored);
    }
    // The halo direction is stored inverted: the default byte 0 reads as 1, and setting 0 writes
    // 1.
    h.set(Direction, 0);
    EXPECT_EQ(h.block().direction, 1);

    SequencesFixture<ColourSequenceWipePresetTemplate> w;
    p = w.block();
    sequencesExpectCommonFields(p);
    EXPECT_EQ(p.contour.contourKind, 0);
    EXPECT_EQ(p.contour.paramC, 0x4000u);
    EXPECT_EQ(p.loopTimeMs, 8000u);
    // The wipe stores 360 minus the angle and reads it back the same way, so 90 is stored as 270.
    // A set 0 is stored as 360 and reads 0, while the untouched default reads 360; both ends of
    // the circle can therefore occur.
    EXPECT_EQ(w.get(Angle).toInt(), 360);
    for (const auto &[set, stored, read] :
         std::vector<std::tuple<int, int, int>>{{90, 270, 90}, {0, 360, 0}, {45, 315, 45}}) {
        w.set(Angle, set);
        EXPECT_EQ(w.block().contour.angle, stored);
        EXPECT_EQ(w.get(Angle).toInt(), read);
    }
    w.set(LoopTime, TemplatesTest::milliseconds(50000));
    EXPECT_EQ(w.get(LoopTime).toUInt(), 20000u);

    ColourSequenceWipePresetTemplate wipe(w.library);
    std::set<int> angles;
    TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
        wipe, 2000,
        [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
            a.contour.angle = b.contour.angle;
        },
        [&](const ContentParameters &c) {
            const auto r = c.get<AcidSymmetryParameters>();
            ASSERT_GE(r.loopTimeMs, 1000u);
            ASSERT_LE(r.loopTimeMs, 20000u);
            ASSERT_GE(r.colours.size(), 3);
            ASSERT_LE(r.colours.size(), 10);
            // Read through the preset rather than from the block, because the stored angle is the
            // mirrored one.
            angles.insert(wipe.value(c, {Angle, 0}).toInt());
        });
    EXPECT_EQ(angles, (std::set<int>{0, 45, 90, 135, 180, 225, 270, 315}));

    ColourSequenceHaloPresetTemplate halo(h.library);
    std::set<double> fractions;
    TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
        halo, 2000,
        [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
            a.direction = b.direction;
        },
        [&](const ContentParameters &c) {
            ASSERT_LE(c.get<AcidSymmetryParameters>().loopTimeMs, 120000u);
            // Taken from the preset, not computed from the block: fadeMs is cut to whole
            // milliseconds, so dividing it back would give near misses such as 714 ÷ (5000 ÷ 7) =
            // 0.9996 and spoil the exact set below.
            fractions.insert(halo.fadeFraction());
        });
    EXPECT_EQ(fractions, (std::set<double>{0, 0.125, 0.25, 0.375, 0.5, 1.0})) << "never 0.625 to 0.875";
}

TEST(TemplatesASequences, DreamingCityRevolutionShowTheWay)
{
    SequencesFixture<DreamingCityPresetTemplate> d;
    auto p = d.block();
    sequencesExpectCommonFields(p);
    EXPECT_EQ(p.contour.contourKind, 3);
    EXPECT_EQ(p.fadeMs, 3333);
    // A third of 10000 ms is cut to 3333 ms, so the fraction derived from the block falls just
    // short of 1.
    EXPECT_DOUBLE_EQ(d.get(FadeFraction).toDouble(), 3333 / (10000 / 3.0));
    EXPECT_LT(d.get(FadeFraction).toDouble(), 1.0);
    d.set(FadeFraction, 0.5);
    EXPECT_EQ(d.block().fadeMs, 1666);
    // No lower limit applies here, unlike the halo and the wipe. Half of a third of 4 ms is below
    // one millisecond, so the fade is cut to 0.
    d.set(LoopTime, TemplatesTest::milliseconds(4));
    EXPECT_EQ(d.get(LoopTime).toUInt(), 4u) << "stored as given";
    EXPECT_EQ(d.block().fadeMs, 0);
    EXPECT_EQ(d.get(ColourCount).toInt(), 3);

    SequencesFixture<RevolutionPresetTemplate> r;
    p = r.block();
    sequencesExpectCommonFields(p);
    EXPECT_EQ(p.contour.contourKind, 2);
    EXPECT_EQ(r.get(RepeatCount).toUInt(), 1u);
    // The repeat count sits in the upper 16 bits of paramC, so 3 becomes 0x30000; the randomiser
    // check below shifts it back down by 16.
    r.set(RepeatCount, 3);
    EXPECT_EQ(r.block().contour.paramC, 0x30000u);
    EXPECT_EQ(r.get(RepeatCount).toUInt(), 3u);
    // Of the values tried, 1 alone is stored as 1; both 2 and 0 end as 0.
    for (const auto &[set, byte] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {0, 0}}) {
        r.set(RotationDirection, set);
        EXPECT_EQ(r.block().direction, byte);
        EXPECT_EQ(r.get(RotationDirection).toInt(), byte);
    }
    r.set(FadeFraction, 0.5);
    EXPECT_EQ(r.block().fadeMs, 2500);

    SequencesFixture<ShowTheWayPresetTemplate> s;
    p = s.block();
    EXPECT_EQ(p.contour.contourKind, 8);
    EXPECT_EQ(p.loopTimeMs, 1000u);
    EXPECT_EQ(p.fadeMs, 100);
    EXPECT_DOUBLE_EQ(s.get(Strength).toDouble(), 0.4);
    EXPECT_EQ(s.get(Direction).toInt(), 90);
    // This preset does not offer a loop time, so the query returns an invalid QVariant; the
    // randomiser check below also expects the loop to stay at 1000 ms.
    EXPECT_FALSE(s.get(LoopTime).isValid());
    s.set(Direction, 270);
    EXPECT_EQ(s.block().contour.angle, 270);
    EXPECT_EQ(s.get(Direction).toInt(), 270);
    // Strength maps linearly to 10 + 50 × strength, so 0.5 gives 35. The default of 0.4
    // corresponds to 30.
    for (const auto &[strength, twist] :
         std::vector<std::pair<double, int>>{{1.0, 60}, {0.0, 10}, {0.5, 35}}) {
        s.set(Strength, strength);
        EXPECT_EQ(s.block().contour.paramB, twist) << strength;
    }

    RevolutionPresetTemplate revolution(r.library);
    std::set<quint32> repeats;
    quint32 longest = 0;
    TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
        revolution, 2000,
        [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
            a.contour.paramC = b.contour.paramC;
            a.direction = b.direction;
        },
        [&](const ContentParameters &c) {
            const auto q = c.get<AcidSymmetryParameters>();
            ASSERT_EQ(q.colours.size(), 2);
            repeats.insert(q.contour.paramC >> 16);
            longest = std::max(longest, q.loopTimeMs);
        });
    EXPECT_EQ(repeats.size(), 10u);
    EXPECT_GT(longest, 60000u) << "the draw reaches past the descriptor";

    ShowTheWayPresetTemplate way(s.library);
    std::set<int> twists, angles;
    TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
        way, 2000,
        [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
            a.colours = b.colours;
            a.fadeMs = b.fadeMs;
            a.contour.angle = b.contour.angle;
            a.contour.paramB = b.contour.paramB;
        },
        [&](const ContentParameters &c) {
            const auto q = c.get<AcidSymmetryParameters>();
            twists.insert(q.contour.paramB);
            angles.insert(q.contour.angle);
            ASSERT_EQ(q.loopTimeMs, 1000u);
        });
    // Steps of 5 in the stored value correspond to strengths in tenths, from 0 to 1.
    EXPECT_EQ(twists, (std::set<int>{10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
    EXPECT_EQ(angles, (std::set<int>{0, 90, 180, 270}));

    DreamingCityPresetTemplate city(d.library);
    std::set<qint32> fades;
    TemplatesTest::expectRandomiseTouchesOnly<AcidSymmetryParameters>(
        city, 2000,
        [](AcidSymmetryParameters &a, const AcidSymmetryParameters &b) {
            a.colours = b.colours;
            a.loopTimeMs = b.loopTimeMs;
            a.fadeMs = b.fadeMs;
        },
        [&](const ContentParameters &c) {
            const auto q = c.get<AcidSymmetryParameters>();
            ASSERT_GE(q.loopTimeMs, 10000u);
            ASSERT_LE(q.loopTimeMs, 120000u);
            // Turns the fade into quarters of the time per colour. Rounding absorbs the lost
            // fraction of a millisecond, which is tiny against a share of at least 3333 ms.
            fades.insert(qint32(std::lround(4.0 * q.fadeMs / (q.loopTimeMs / 3))));
        });
    EXPECT_EQ(fades, (std::set<qint32>{0, 1, 2, 3, 4}));
}

// Blocks from a project file whose loop or colour list is 0.
TEST(TemplatesASequences, DamagedBlocksReadFiniteValues)
{
    SequencesFixture<ColourSequenceHaloPresetTemplate> h;
    for (const bool emptyList : {false, true}) {
        // Read afresh in each round; the damage goes into a copy, so the fixture content stays
        // intact for the second round, which also empties the colour list.
        auto p = h.block();
        p.loopTimeMs = 0;
        if (emptyList)
            p.colours.clear();
        p.direction = 9;
        ContentParameters damaged = h.content;
        damaged.set(p);
        // The preset has to load the damaged block first, so that its own state matches the
        // content passed to value() and setValue().
        h.preset.load(damaged);
        EXPECT_EQ(h.preset.value(damaged, {FadeFraction, 0}).toDouble(), 0.0);
        EXPECT_EQ(h.preset.value(damaged, {Direction, 0}).toInt(), 1);
        // Even a full fade has no time to fill when the loop is 0, so 0 ms must be stored.
        h.preset.setValue(damaged, {FadeFraction, 0}, 1.0);
        EXPECT_EQ(damaged.get<AcidSymmetryParameters>().fadeMs, 0);
        EXPECT_FALSE(h.preset.preview(damaged, QSize(64, 64)).isNull());
    }
    SequencesFixture<RevolutionPresetTemplate> r;
    auto p = r.block();
    p.loopTimeMs = 0;
    p.colours.clear();
    r.content.set(p);
    r.preset.load(r.content);
    EXPECT_EQ(r.get(FadeFraction).toDouble(), 0.0);
    r.set(FadeFraction, 1.0);
    EXPECT_EQ(r.block().fadeMs, 0);
    SequencesFixture<DreamingCityPresetTemplate> d;
    p = d.block();
    p.colours.clear();
    d.content.set(p);
    d.preset.load(d.content);
    EXPECT_EQ(d.get(FadeFraction).toDouble(), 0.0);
    // Here the loop is valid and only the list is empty: 9000 ms divided among zero colours must
    // still give a fade of 0.
    d.set(LoopTime, TemplatesTest::milliseconds(9000));
    EXPECT_EQ(d.block().fadeMs, 0);
}

TEST(TemplatesASequences, PreviewsMatchTheirReferences)
{
    const QSize size(64, 64);
    SequencesFixture<ColourSequencePresetTemplate> sequence;
    // The listed points are x, y and the expected 0xRRGGBB. The corner value 0xff4261 is the
    // colour (255, 66, 97), the fourth entry of the default list.
    TemplatesTest::expectPreview(sequence.preset.preview(sequence.content, size), size,
                                 "templates_a_colour_sequence",
                                 {{0, 0, 0xbee5ff}, {32, 32, 0x67fdff}, {63, 63, 0xff4261}});
    SequencesFixture<ColourSequenceHaloPresetTemplate> halo;
    TemplatesTest::expectPreview(halo.preset.preview(halo.content, size), size,
                                 "templates_a_colour_sequence_halo", {{32, 32, 0xff4261}, {0, 0, 0xaf57ff}});
    SequencesFixture<ColourSequenceWipePresetTemplate> wipe;
    TemplatesTest::expectPreview(wipe.preset.preview(wipe.content, size), size,
                                 "templates_a_colour_sequence_wipe", {{0, 0, 0xff4261}, {63, 63, 0xff4261}});
    SequencesFixture<DreamingCityPresetTemplate> city;
    TemplatesTest::expectPreview(city.preset.preview(city.content, size), size, "templates_a_dreaming_city",
                                 {{32, 32, 0xe4d8ff}, {0, 0, 0x5db3ff}});
    SequencesFixture<RevolutionPresetTemplate> revolution;
    TemplatesTest::expectPreview(revolution.preset.preview(revolution.content, size), size,
                                 "templates_a_revolution", {{0, 0, 0xb1ff4a}, {63, 63, 0xaf57ff}});
    SequencesFixture<ShowTheWayPresetTemplate> way;
    TemplatesTest::expectPreview(way.preset.preview(way.content, size), size, "templates_a_show_the_way",
                                 {{0, 0, 0x000000}, {54, 32, 0xffff00}});
}
