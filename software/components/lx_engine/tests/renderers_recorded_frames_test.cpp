// Frames of the ripple and gradient mesh renderers over parameter sets that
// reach their edge cases, each hashed whole and compared with the hash
// recorded from the straightforward per-pixel renderers: the fast paths must
// give the same colours, bit for bit.

#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Fractions of the loop, from its start to just short of its end, fifteen in all. Values and order
// both go into the hash, so adding, removing or moving one changes every recorded hash below.
const std::vector<double> RECORDED_PHASES{0.0,   1e-7, 0.01, 0.013, 0.02, 0.1,   0.25, 0.3333333,
                                          0.5,   0.52, 0.7331, 0.9, 0.98, 0.999, 0.9999999};

// FNV-1a over every byte of every colour, frame after frame.
struct RecordedHash
{
    // A frame of no pixels would leave this start value as the result.
    quint64 h = 0xcbf29ce484222325ull;
    void add(quint8 b)
    {
        // The byte is mixed in before the multiplication, which is what makes it 1a and not plain
        // FNV-1. The product is meant to wrap at 64 bits, which unsigned arithmetic defines.
        h ^= b;
        h *= 0x100000001b3ull;
    }
    void add(const RGBData &c)
    {
        // Fields are fed one at a time, so padding in the struct could not reach the hash. All six
        // count: a pixel that differs only in mask or alpha fails the case.
        for (quint8 b : {c.red, c.green, c.blue, c.alpha, c.temperature, c.mask})
            add(b);
    }
};

using RecordedColourAt = std::function<RGBData(int x, int y, double t)>;

// Walks phase, then row, then column. recordedPhaseHash keeps the same order, which is why one
// recorded value serves both. A 32 by 32 case feeds 15 * 1024 * 6 = 92160 bytes.
quint64 recordedFramesHash(QSize size, const RecordedColourAt &colourAt)
{
    RecordedHash hash;
    for (double t : RECORDED_PHASES)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                hash.add(colourAt(x, y, t));
    return hash.h;
}

// Whole frames through the renderer's phase, built for the given part of
// the frame; pixels outside it must still be answered.
quint64 recordedPhaseHash(QSize size, const FrameArrayRenderer &renderer, const QRect &frame)
{
    RecordedHash hash;
    for (double t : RECORDED_PHASES) {
        // One phase object is built for each t and then asked for every pixel, so work shared by a
        // whole frame is done once here, unlike in the calls that pass t per pixel.
        const auto phase = renderer.phase(t, frame);
        // The loops run over size and not over frame. The hash therefore covers the same pixels
        // whichever rectangle the phase was built for.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                hash.add(phase->colourAt(x, y));
    }
    return hash.h;
}

// One row of the ripple table: change edits a fresh copy of recordedRaindrops(), and recorded is
// the hash that the per-pixel path and all three phase paths must give.
struct RippleCase
{
    const char *name;
    QSize size;
    std::function<void(RaindropsParameters &)> change;
    quint64 recorded;
};

// The starting point of every ripple case. Members not set here keep the defaults of
// RaindropsParameters, so a changed default can move the recorded hashes as well.
RaindropsParameters recordedRaindrops()
{
    RaindropsParameters b;
    b.timeFlag = true;
    // Equal to the loop length the Ripple test hands to the renderer. With a lifetime of 2000, a
    // drop lives for a fifth of the loop.
    b.timeMs = 10000;
    b.colour = RGBData{32, 70, 218, 255, 128, 0x1F};
    b.gradient.setPoint(24192, RGBData{38, 208, 255, 255, 128, 0x1F});
    b.gradient.setPoint(49371, RGBData{34, 123, 229, 255, 128, 0x1F});
    b.valueA = 2000; // lifetime
    b.factor = 4.0f; // speed
    b.valueB = 4;    // ring width
    b.count = 50;
    b.seed = 4966;
    b.valueC = 1; // smoothing
    b.valueD = 1; // fade
    b.valueE = 1; // colour mode
    b.valueG = 1; // ring mode
    return b;
}

const float RECORDED_INF = std::numeric_limits<float>::infinity();

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Six of the 16 by 16 cases, zeroRadius, negativeSpeed, hugeRadiusOutline, both
// zeroRingWidth ones and noLife, record the same hash: these parameters must all end in the same
// frames.
const std::vector<RippleCase> &rippleCases()
{
    static const std::vector<RippleCase> cases{
        {"preset", QSize(32, 32), [](RaindropsParameters &) {}, 0x51ec2ed3772e3c7eull},
        {"ringOutlineAge", QSize(40, 24),
         [](RaindropsParameters &b) { b.valueG = 0, b.valueE = 0, b.valueC = 0, b.valueD = 0; }, 0x0307a4df689aa202ull},
        {"ringOutlineDistance", QSize(40, 24), [](RaindropsParameters &b) { b.valueG = 0; }, 0xf2a6934f2b5ee0ccull},
        {"filledRandomValues", QSize(24, 24), [](RaindropsParameters &b) { b.valueE = 2, b.valueC = 0; }, 0x622ac0d2c494b229ull},
        {"outlineRandomValues", QSize(24, 24), [](RaindropsParameters &b) { b.valueE = 2, b.valueG = 0; }, 0x5ffd0f216b63e3fcull},
        {"unknownColourMode", QSize(8, 8), [](RaindropsParameters &b) { b.valueE = 3; }, 0x99bf7ae54d782525ull},
        // Every drop on the frame's edge, and rings wider than the frame.
        {"edgeOnly", QSize(3, 2), [](RaindropsParameters &b) { b.count = 7, b.factor = 9.0f; }, 0x21de790bb99d4259ull},
        {"column", QSize(1, 16), [](RaindropsParameters &b) { b.valueG = 0, b.valueB = 1; }, 0x336efb633768a306ull},
        {"zeroRadius", QSize(16, 16), [](RaindropsParameters &b) { b.factor = 0; }, 0xcab0878abbb22b25ull},
        {"negativeSpeed", QSize(16, 16), [](RaindropsParameters &b) { b.factor = -3; }, 0xcab0878abbb22b25ull},
        {"hugeRadiusFilled", QSize(16, 16), [](RaindropsParameters &b) { b.factor = 1e30f; }, 0x2b3b15b90bbc9b25ull},
        {"hugeRadiusOutline", QSize(16, 16), [](RaindropsParameters &b) { b.factor = 1e30f, b.valueG = 0; }, 0xcab0878abbb22b25ull},
        {"largeRadiusOutline", QSize(16, 16), [](RaindropsParameters &b) { b.factor = 60, b.valueB = 9, b.valueG = 0; }, 0xb73208c107ffa929ull},
        {"infiniteSpeed", QSize(12, 12), [](RaindropsParameters &b) { b.factor = RECORDED_INF, b.valueE = 0; }, 0xa372e0f9c6222ce5ull},
        {"infiniteSpeedOutline", QSize(12, 12),
         [](RaindropsParameters &b) { b.factor = RECORDED_INF, b.valueE = 0, b.valueG = 0; }, 0xb83c2333b1d2e0e5ull},
        {"zeroRingWidth", QSize(16, 16), [](RaindropsParameters &b) { b.valueB = 0; }, 0xcab0878abbb22b25ull},
        {"zeroRingWidthOutline", QSize(16, 16), [](RaindropsParameters &b) { b.valueB = 0, b.valueG = 0, b.valueE = 0; }, 0xcab0878abbb22b25ull},
        {"ringWiderThanFrame", QSize(16, 16), [](RaindropsParameters &b) { b.valueB = 34464, b.valueG = 0; }, 0x254c7df742c3a1cbull},
        {"noLife", QSize(16, 16), [](RaindropsParameters &b) { b.valueA = 0; }, 0xcab0878abbb22b25ull},
        {"lifeBeyondLoop", QSize(16, 16), [](RaindropsParameters &b) { b.valueA = 50000, b.factor = 1.5f; }, 0xaa519ebeb9fd7bf2ull},
        {"incompleteBackground", QSize(8, 8), [](RaindropsParameters &b) { b.colour.mask = 0x07; }, 0xb3c4296a76f5cf25ull},
        {"repeatCount", QSize(20, 12), [](RaindropsParameters &b) { b.timeFlag = false, b.timeMs = 3; }, 0x04ba4d0d4f5124f4ull},
        {"manyDrops", QSize(20, 20), [](RaindropsParameters &b) { b.count = 500, b.valueA = 9000; }, 0x3434fe7ea26e3178ull},
        {"singleDrop", QSize(30, 10), [](RaindropsParameters &b) { b.count = 1, b.valueA = 10000; }, 0xbb7a7e198eadb7ceull},
        {"noDrops", QSize(6, 6), [](RaindropsParameters &b) { b.count = 0; }, 0x88a735c1e1ef5e45ull},
    };
    return cases;
}

// The mesh counterpart of RippleCase, with the same meaning for change and recorded.
struct MeshCase
{
    const char *name;
    QSize size;
    std::function<void(AuroraParameters &)> change;
    quint64 recorded;
};

// The starting point of every mesh case. The list holds seven colours, with black first, last and
// between the three bright ones, and their order matters to the hash.
AuroraParameters recordedAurora()
{
    AuroraParameters b;
    const RGBData black{0, 0, 0, 255, 128, 0x1F};
    for (const RGBData &c : {black, RGBData{0, 255, 120, 255, 128, 0x1F}, black, RGBData{40, 90, 255, 255, 128, 0x1F},
                             black, RGBData{160, 0, 255, 255, 128, 0x1F}, black})
        b.colours.append(c);
    b.timeFlag = true;
    b.loopTimeMs = 60000;
    b.countX = 8;
    b.countY = 2;
    b.gradientColours = 0;
    b.pointCount = 8;
    b.jitter = 65536;
    b.weightVariation = 32768;
    b.oscillate = 1;
    b.oscillations = 4;
    b.seed = 1;
    return b;
}

const std::vector<MeshCase> &meshCases()
{
    static const std::vector<MeshCase> cases{
        {"preset", QSize(32, 32), [](AuroraParameters &) {}, 0xbc42cf19a1d9d97cull},
        {"gradientColours", QSize(20, 14), [](AuroraParameters &b) { b.gradientColours = 1, b.seed = 7; }, 0xc60d718236d28826ull},
        {"steadyWeights", QSize(20, 14), [](AuroraParameters &b) { b.oscillate = 0; }, 0xcf3533b21afac90cull},
        {"negativeWeights", QSize(20, 14), [](AuroraParameters &b) { b.weightVariation = 400000; }, 0x08a30900de4c0537ull},
        {"oneCell", QSize(9, 9), [](AuroraParameters &b) { b.countX = b.countY = 1; }, 0x8061403447fbfcceull},
        {"moreCellsThanPixels", QSize(4, 3), [](AuroraParameters &b) { b.countX = 12, b.countY = 9; }, 0x666a9acc6085fed1ull},
        {"noPoints", QSize(10, 10), [](AuroraParameters &b) { b.pointCount = 0, b.countX = 3, b.countY = 3; }, 0x6d6d49f4a9385475ull},
        {"singlePixel", QSize(1, 1), [](AuroraParameters &) {}, 0xbb9b192bd8b07e2eull},
        {"unusable", QSize(5, 5), [](AuroraParameters &b) { b.colours.clear(); }, 0x370ec17d9efba0b5ull},
    };
    return cases;
}

// True as soon as the variable exists, even with an empty value. The comparisons still run, so
// recording new hashes shows failures next to the printed lines.
bool recordedPrint() { return qEnvironmentVariableIsSet("RECORDED_FRAMES_PRINT"); }

} // namespace

// Each case is hashed four ways against one recorded value: pixel by pixel, and through phases
// built for the whole frame, a part of it and a far larger area.
TEST(RenderersRecordedFrames, Ripple)
{
    for (const RippleCase &c : rippleCases()) {
        // A fresh copy for each case keeps one case's changes out of the next. It is declared
        // before the renderer that receives its address, and so outlives it.
        RaindropsParameters b = recordedRaindrops();
        c.change(b);
        // The background is read after change has run, so the mask of 0x07 in incompleteBackground
        // reaches the renderer through this argument too.
        const RipplePreset::Renderer renderer(&b, c.size, 10000, b.colour);
        const quint64 pixels =
            recordedFramesHash(c.size, [&](int x, int y, double t) { return renderer.colourAt(x, y, t); });
        // Printed as a literal that fits the table, and before the checks. As EXPECT_EQ does not
        // stop the loop, one run prints the whole table.
        if (recordedPrint())
            std::printf("ripple %s 0x%016llxull\n", c.name, static_cast<unsigned long long>(pixels));
        EXPECT_EQ(pixels, c.recorded) << c.name;
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(QPoint(0, 0), c.size)), c.recorded) << c.name << " by phase";
        // Leaves out the first row and the first and last columns: 32 by 32 becomes x 1 to 30 and
        // y 1 to 31. For the one pixel wide column case the width is -1, so the phase is built for
        // an empty rectangle and must still answer every pixel.
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(1, 1, c.size.width() - 2, c.size.height() - 1)), c.recorded)
            << c.name << " by phase of part of the frame";
        // 70000 is beyond 16 bits, and 70000 * 70000 = 4900000000 is beyond 32, so sizes and areas
        // derived from the rectangle must not wrap.
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(0, 0, 70000, 70000)), c.recorded) << c.name << " by phase of a vast frame";
    }
}

// Works as the ripple test does, but this renderer takes neither a loop length nor a background.
TEST(RenderersRecordedFrames, GradientMesh)
{
    for (const MeshCase &c : meshCases()) {
        AuroraParameters b = recordedAurora();
        // The unusable case empties the colour list here; the renderer must still be built and
        // answer with its recorded colours.
        c.change(b);
        const GradientMeshPreset::Renderer renderer(&b, c.size);
        const quint64 pixels =
            recordedFramesHash(c.size, [&](int x, int y, double t) { return renderer.colourAt(x, y, t); });
        if (recordedPrint())
            std::printf("mesh %s 0x%016llxull\n", c.name, static_cast<unsigned long long>(pixels));
        EXPECT_EQ(pixels, c.recorded) << c.name;
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(QPoint(0, 0), c.size)), c.recorded) << c.name << " by phase";
        // For singlePixel this rectangle is -1 wide and 0 high, an empty one again.
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(1, 1, c.size.width() - 2, c.size.height() - 1)), c.recorded)
            << c.name << " by phase of part of the frame";
        EXPECT_EQ(recordedPhaseHash(c.size, renderer, QRect(0, 0, 70000, 70000)), c.recorded) << c.name << " by phase of a vast frame";
    }
}
