// Every compact preset's emission for three kinds of fixture element (colour
// mixing, intensity only, and the warm/cool white capability without a
// temperature function), written through the look's binary stream and
// compared with the stored looks of tests/data.

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"

#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_out_stream.h"

#include "presets_model_element.h"
#include "presets_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <tuple>

namespace {

template <typename Block> TimelineFragment renderersLookFragment(qint32 kind, const Block &block)
{
    TimelineFragment f;
    f.start = 0;
    f.end = 20000;
    f.content.setKind(kind);
    f.content.parameters.set(block);
    f.content.valueA = 0x3;
    return f;
}

std::vector<FixtureModelElement> renderersLookModels()
{
    return {presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3, 4}, 10, 240, 1),
            presetsModelElement(0, {0}),
            presetsModelElement(FixtureModelElement::WarmCoolWhite, {0, 5})};
}

// Group kinds: target t at position t of 3; matrix kinds: pixel (t, 1).
using RenderersEmit = std::function<void(int t, const FixtureModelElement &, LookBuilder &)>;

// The look that one set-up and the emission for the three model elements
// build; built is false when the set-up refused.
Look renderersBuiltLook(const std::function<bool(LookBuilder &)> &setup, const RenderersEmit &emitTarget,
                        bool *built = nullptr)
{
    LookBuilder builder;
    Look look;
    const bool accepted = setup(builder);
    if (built)
        *built = accepted;
    if (!accepted)
        return look;
    const auto models = renderersLookModels();
    for (int t = 0; t < 3; ++t)
        emitTarget(t, models[size_t(t)], builder);
    builder.build(look, 0);
    return look;
}

QByteArray renderersLookBytes(const Look &look)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look.bin"));
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        look.write(out);
        out.close();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void renderersExpectLook(const char *name, const std::function<bool(LookBuilder &)> &setup, const RenderersEmit &emitTarget)
{
    bool built = false;
    const Look look = renderersBuiltLook(setup, emitTarget, &built);
    ASSERT_TRUE(built) << name;
    const QByteArray bytes = renderersLookBytes(look);
    ASSERT_FALSE(bytes.isEmpty()) << name;
    const QString path = PresetsTest::dataPath(name);
    if (qEnvironmentVariableIsSet("TIRNEL_WRITE_REFERENCES")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << name;
        out.write(bytes);
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(bytes.toHex(), golden.readAll().toHex()) << name;
}

const RGBData RENDERERS_L_ORANGE{255, 128, 0, 255, 200, 0x1F};
const RGBData RENDERERS_L_TEAL{0, 128, 128, 255, 40, 0x1F};
const RGBData RENDERERS_L_VIOLET{120, 0, 255, 255, 128, 0x1F};

ColourGradient renderersLookGradient()
{
    ColourGradient g;
    g.setPoint(0, RENDERERS_L_TEAL);
    g.setPoint(40000, RENDERERS_L_ORANGE);
    g.setPoint(65535, RENDERERS_L_VIOLET);
    return g;
}

ContourParameters renderersLookContour()
{
    ContourParameters c;
    c.contourKind = SpatialPattern::Linear;
    c.paramC = 65536;
    return c;
}

// The fields of one element that the preset formulas give, as the look holds them.
struct RenderersLkelFields
{
    int type, value, shape, once, param, period, phase, third, exponent;
    bool operator==(const RenderersLkelFields &o) const
    {
        return std::tie(type, value, shape, once, param, period, phase, third, exponent) ==
               std::tie(o.type, o.value, o.shape, o.once, o.param, o.period, o.phase, o.third, o.exponent);
    }
};

std::ostream &operator<<(std::ostream &out, const RenderersLkelFields &f)
{
    return out << "type " << f.type << " value " << f.value << " shape " << f.shape << " once " << f.once
               << " param " << f.param << " scaled " << f.period << "/" << f.phase << "/" << f.third << " e"
               << f.exponent;
}

// The element of the target and channel; all fields -1 when there is none.
RenderersLkelFields renderersFields(const Look &look, quint16 target, quint8 channel)
{
    for (const Lkel &e : look.elements()) {
        if (e.fixelId() != target || e.channel() != channel)
            continue;
        return {int(e.getType()),          int(e.rawValue()),
                int((e.word(2) >> 8) & 0x1F), int((e.word(2) >> 5) & 0x7),
                int(e.word(3) & 0xFF),     int(e.word(2) >> 20),
                int((e.word(3) >> 8) & 0xFFF), int(e.word(3) >> 20),
                int((e.word(2) >> 13) & 0x7)};
    }
    return {-1, -1, -1, -1, -1, -1, -1, -1, -1};
}

} // namespace

// Element values worked out by hand from the preset formulas, so that a
// wrong formula cannot hide behind bytes the code itself recorded.
TEST(RenderersLooks, ElementValuesFollowThePresetFormulas)
{
    {
        // Single colour, waveform 2 between levels 230 and 20, a 2000 ms loop
        // spread over 3 positions ("Spread", spread sense off).
        SolidColourParameters b;
        b.colour = RENDERERS_L_ORANGE;
        b.timeFlag = true;
        b.timeMs = 2000;
        b.shape = 2;
        b.level = 230;
        b.secondLevel = 20;
        b.phaseSpread = 1;
        SolidColourPreset p;
        const Look look = renderersBuiltLook(
            [&](LookBuilder &) { return p.setup(renderersLookFragment(11, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 5, 7, l); });
        // Level 1 = 230 * 65536 / 255 = 59110, level 2 = 5140, period 200 hundredths;
        // position i has phase trunc(200 i / 3) and the spread sense off
        // writes 200 minus it. Effect 2 is shape code 5.
        // Range 0-255: value (59110 * 255 + 32768) >> 16 = 230, distance 20.
        EXPECT_EQ(renderersFields(look, 1, 0), (RenderersLkelFields{0, 230, 5, 0, 20, 200, 134, 200, 0}));
        EXPECT_EQ(renderersFields(look, 1, 1).type, -1) << "no colour channels without colour mixing";
        // Range 10-240: value 10 + ((59110 * 230 + 32768) >> 16) = 217; distance
        // ((5140 * 230 + 32768) >> 16) * 255 / 230 = 19; position 0 phase 200.
        EXPECT_EQ(renderersFields(look, 0, 0), (RenderersLkelFields{0, 217, 5, 0, 19, 200, 200, 200, 0}));
        // Cyan of full red is 0, on an inverted range: 10 + 230 = 240. Steady.
        EXPECT_EQ(renderersFields(look, 0, 1).value, 240);
        EXPECT_EQ(renderersFields(look, 0, 1).shape, 0);
        // Temperature 200 * 65536 / 255 = 51400: 10 + ((51400 * 230 + 32768) >> 16) = 190.
        EXPECT_EQ(renderersFields(look, 0, 4).value, 190);
        EXPECT_EQ(renderersFields(look, 2, 0), (RenderersLkelFields{0, 230, 5, 0, 20, 200, 67, 200, 0}));
        // The warm/cool white capability writes channel 4 without a function 4: value 0.
        EXPECT_EQ(renderersFields(look, 2, 4).value, 0);
        EXPECT_EQ(renderersFields(look, 2, 1).type, -1);
        for (const Lkel &e : look.elements()) {
            EXPECT_EQ(e.sourceFlags(), 3) << "the content mode value";
            EXPECT_EQ(e.getFirstTime(), 5);
            EXPECT_EQ(e.getSecondTime(), 7);
        }
    }
    {
        // Strobe of every channel: rate 500 ms and on time 100 ms give period
        // 50 and width 100 / 5 = 20 hundredths, shape code 1, parameter 1.
        StrobeParameters b;
        b.colour = RENDERERS_L_TEAL;
        b.cycleMs = 500;
        b.onTimeMs = 100;
        b.option = 1;
        StrobePreset p;
        const Look look = renderersBuiltLook(
            [&](LookBuilder &) { return p.setup(renderersLookFragment(4, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
        RenderersLkelFields intensity = renderersFields(look, 1, 0);
        intensity.value = 0;
        EXPECT_EQ(intensity, (RenderersLkelFields{8, 0, 1, 0, 1, 50, 0, 20, 0}));
        // Without strobe mode only channel 0 flashes: its parameter is the
        // intensity's high byte and the type stays 0.
        b.option = 0;
        StrobePreset steady;
        const Look other = renderersBuiltLook(
            [&](LookBuilder &) { return steady.setup(renderersLookFragment(4, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { steady.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
        const RenderersLkelFields flash = renderersFields(other, 0, 0);
        EXPECT_EQ(flash.type, 0);
        EXPECT_EQ(flash.shape, 1);
        EXPECT_EQ(flash.value, 10) << "the value at fraction 0 of range 10-240";
        EXPECT_EQ(std::make_tuple(flash.period, flash.phase, flash.third), std::make_tuple(50, 0, 20));
        EXPECT_EQ(renderersFields(other, 0, 1).type, 0);
        EXPECT_EQ(renderersFields(other, 0, 1).shape, 0) << "colour channels are steady levels";
    }
}

TEST(RenderersLooks, GroupPresets)
{
    {
        SolidColourParameters b;
        b.colour = RENDERERS_L_ORANGE;
        b.timeFlag = true;
        b.timeMs = 2000;
        b.shape = 2;
        b.level = 230;
        b.secondLevel = 20;
        b.phaseSpread = 1;
        SolidColourPreset p;
        renderersExpectLook(
            "renderers_look_solid.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(11, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 5, 7, l); });
    }
    {
        StrobeParameters b;
        b.colour = RENDERERS_L_TEAL;
        b.cycleMs = 500;
        b.onTimeMs = 100;
        b.option = 1;
        StrobePreset p;
        renderersExpectLook(
            "renderers_look_strobe.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(4, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        ColourSequenceParameters b;
        b.colours = {RENDERERS_L_ORANGE, RENDERERS_L_TEAL, RENDERERS_L_VIOLET};
        b.timeFlag = true;
        b.loopTimeMs = 6000;
        b.fadeMs = 700;
        b.phaseSpread = 1;
        b.playMode = 1;
        ColourSequenceChasePreset p;
        renderersExpectLook(
            "renderers_look_sequence.bin", [&](LookBuilder &l) { return p.setup(renderersLookFragment(6, b), l); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        ColourSampleParameters b;
        b.colours = {RENDERERS_L_VIOLET, RENDERERS_L_ORANGE, RENDERERS_L_TEAL};
        b.timeFlag = true;
        b.timeMs = 3000;
        b.colourCount = 3;
        b.fadeMs = 300;
        b.phaseSpread = 1;
        b.spreadDirection = 1;
        ColourSamplePreset p;
        renderersExpectLook(
            "renderers_look_sample.bin", [&](LookBuilder &l) { return p.setup(renderersLookFragment(2, b), l); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        RainbowParameters b;
        b.colour = RENDERERS_L_ORANGE;
        b.timeFlag = true;
        b.loopTimeMs = 10000;
        b.phaseSpread = 2;
        b.factor = 65536;
        b.mode = 1;
        RainbowChasePreset p;
        renderersExpectLook(
            "renderers_look_rainbow.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(3, b)); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        FlickerParameters b;
        b.gradient = renderersLookGradient();
        b.cycleMs = 800;
        b.seed = 4;
        b.valueC = 30;
        b.valueD = 60;
        b.valueE = 90;
        b.regenerate = 1;
        FlickerPreset p;
        renderersExpectLook(
            "renderers_look_flicker.bin", [&](LookBuilder &l) { return p.setup(renderersLookFragment(9, b), l); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        ShimmerParameters b;
        b.colourA = RENDERERS_L_TEAL;
        b.colourB = RENDERERS_L_ORANGE;
        b.speedMs = 1000;
        b.density = 90000;
        ShimmerPreset p;
        renderersExpectLook(
            "renderers_look_shimmer.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(5, b), 0, 3, 2); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitTarget(t, 3, quint16(t), m, 0, 20000, 0, 0, l); });
    }
}

TEST(RenderersLooks, MatrixPresets)
{
    {
        AcidSymmetryParameters b;
        b.colours = {RENDERERS_L_ORANGE, RENDERERS_L_TEAL};
        b.timeFlag = true;
        b.loopTimeMs = 4000;
        b.phase = 90;
        b.fadeMs = 200;
        b.playMode = 2;
        b.contour = renderersLookContour();
        b.direction = 1;
        AcidSymmetryPreset p;
        renderersExpectLook(
            "renderers_look_acid.bin", [&](LookBuilder &l) { return p.setup(renderersLookFragment(209, b), 3, 2, l); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitPixel(t, 1, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        GradientPresetParameters b;
        b.gradient = renderersLookGradient();
        b.contour = renderersLookContour();
        GradientPatternPreset p;
        renderersExpectLook(
            "renderers_look_gradient.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(202, b), 3, 2); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitPixel(t, 1, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        RainbowHaloParameters b;
        b.colour = RENDERERS_L_VIOLET;
        b.timeFlag = true;
        b.loopTimeMs = 8000;
        b.contour = renderersLookContour();
        RainbowHaloPreset p;
        renderersExpectLook(
            "renderers_look_halo.bin", [&](LookBuilder &) { return p.setup(renderersLookFragment(201, b), 3, 2); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitPixel(t, 1, quint16(t), m, 0, 20000, 0, 0, l); });
    }
    {
        BenthorelParameters b;
        b.gradient = renderersLookGradient();
        b.timeFlag = true;
        b.loopTimeMs = 9000;
        b.fadeMs = 1000;
        b.count = 3;
        b.valueA = 2;
        b.width = 2;
        b.height = 2;
        b.valueB = 2;
        b.seed = 11;
        TiledBlocksPreset p;
        renderersExpectLook(
            "renderers_look_tiles.bin", [&](LookBuilder &l) { return p.setup(renderersLookFragment(214, b), 3, 2, l); },
            [&](int t, const FixtureModelElement &m, LookBuilder &l) { p.emitPixel(t, 1, quint16(t), m, 0, 20000, 0, 0, l); });
    }
}
