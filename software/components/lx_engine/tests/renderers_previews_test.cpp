#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/particle_presets.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "presets_test_support.h"

#include <QPainter>

#include <functional>

namespace {

const RGBData RENDERERS_P_RED{255, 0, 0, 255, 128, 0x1F};
const RGBData RENDERERS_P_GREEN{0, 200, 0, 255, 128, 0x1F};
const RGBData RENDERERS_P_BLUE{0, 0, 255, 255, 128, 0x1F};

ColourGradient renderersPreviewGradient()
{
    ColourGradient g;
    g.setPoint(0, RGBData{0, 0, 0, 255, 128, 0x1F});
    g.setPoint(32768, RGBData{255, 80, 0, 255, 128, 0x1F});
    g.setPoint(65535, RGBData{255, 255, 160, 255, 128, 0x1F});
    return g;
}

ContourParameters renderersRadial()
{
    ContourParameters c;
    c.contourKind = SpatialPattern::Radial;
    c.paramC = 65536;
    return c;
}

} // namespace

TEST(RenderersPreviews, AgainstReferences)
{
    PresetsTest::ensureGuiApplication();
    const QSize icon(48, 32);
    struct Case
    {
        const char *file;
        std::function<QImage()> draw;
    };
    const std::vector<Case> cases = {
        {"renderers_white_warm.png",
         [&] {
             SolidColourParameters b;
             b.colour = RGBData{250, 250, 250, 255, 60, 0x1F};
             return CompactPreviews::white(b, icon);
         }},
        {"renderers_white_cool.png",
         [&] {
             SolidColourParameters b;
             b.colour = RGBData{200, 200, 200, 255, 220, 0x1F};
             return CompactPreviews::white(b, icon);
         }},
        {"renderers_strobe.png",
         [&] {
             StrobeParameters b;
             b.colour = RENDERERS_P_RED;
             b.option = 1;
             return CompactPreviews::strobe(b, icon);
         }},
        {"renderers_acid_symmetry.png",
         [&] {
             AcidSymmetryParameters b;
             b.colours = {RENDERERS_P_RED, RENDERERS_P_GREEN, RENDERERS_P_BLUE};
             b.playMode = 2;
             b.contour = renderersRadial();
             return CompactPreviews::acidSymmetry(b, icon);
         }},
        {"renderers_gradient.png",
         [&] {
             GradientPresetParameters b;
             b.gradient = renderersPreviewGradient();
             b.contour = renderersRadial();
             return CompactPreviews::gradient(b, icon);
         }},
        {"renderers_rainbow_halo.png",
         [&] {
             RainbowHaloParameters b;
             b.colour = RENDERERS_P_RED;
             b.contour = renderersRadial();
             b.direction = 1;
             return CompactPreviews::rainbowHalo(b, icon);
         }},
        {"renderers_flicker.png",
         [&] {
             FlickerParameters b;
             b.gradient = renderersPreviewGradient();
             return CompactPreviews::flicker(b, icon);
         }},
        {"renderers_shimmer.png",
         [&] {
             ShimmerParameters b;
             b.colourA = RENDERERS_P_BLUE;
             b.colourB = RGBData{255, 255, 255, 255, 128, 0x1F};
             b.density = 65536;
             return CompactPreviews::shimmer(b, icon);
         }},
        {"renderers_tiles.png",
         [&] {
             BenthorelParameters b;
             b.gradient.setPoint(0, RENDERERS_P_RED);
             b.gradient.setPoint(32768, RENDERERS_P_GREEN);
             b.gradient.setPoint(65535, RENDERERS_P_BLUE);
             b.timeFlag = true;
             b.loopTimeMs = 4000;
             b.count = 3;
             b.valueA = 3;
             b.width = 12;
             b.height = 8;
             b.valueB = 3;
             b.seed = 5;
             return CompactPreviews::tiledBlocks(b, icon);
         }},
        {"renderers_mesh.png",
         [&] {
             AuroraParameters b;
             b.colours = {RENDERERS_P_RED, RENDERERS_P_GREEN, RENDERERS_P_BLUE};
             b.timeFlag = true;
             b.loopTimeMs = 60000;
             b.countX = 4;
             b.countY = 2;
             b.pointCount = 3;
             b.jitter = 65536;
             b.weightVariation = 32768;
             b.seed = 3;
             return GradientMeshPreset::preview(b, icon);
         }},
        {"renderers_ripple.png",
         [&] {
             RaindropsParameters b;
             b.timeFlag = true;
             b.timeMs = 10000;
             b.colour = RGBData{32, 70, 218, 255, 128, 0x1F};
             b.gradient.setPoint(24192, RGBData{38, 208, 255, 255, 128, 0x1F});
             b.gradient.setPoint(49371, RGBData{34, 123, 229, 255, 128, 0x1F});
             b.valueA = 2000;
             b.factor = 4.0f;
             b.valueB = 4;
             b.count = 50;
             b.seed = 4966;
             b.valueC = b.valueD = b.valueE = b.valueG = 1;
             return RipplePreset::preview(b, icon);
         }},
        {"renderers_outbreak.png",
         [&] {
             OutbreakParameters b;
             b.colourA = RGBData{255, 0, 0, 255, 128, 0x1F};
             b.colourB = RGBData{255, 128, 0, 255, 128, 0x1F};
             b.colourC = RGBData{0, 0, 0, 255, 128, 0x1F};
             b.timeFlag = true;
             b.loopTimeMs = 2000;
             b.densityPermille = 100;
             b.valueA = 1.0f;
             b.valueB = 2.2f;
             b.valueC = 4000;
             b.valueD = 56750;
             return outbreakPreview(b, QSize(128, 128));
         }},
        {"renderers_escape_velocity.png",
         [&] {
             EscapeVelocityParameters b;
             b.colourA = RGBData{0, 0, 40, 255, 128, 0x1F};
             b.colourB = RGBData{255, 255, 255, 255, 128, 0x1F};
             b.cycleMs = 1000;
             b.count = 40;
             b.fraction = 1.0f;
             return escapeVelocityPreview(b, QSize(128, 128));
         }},
    };
    for (const Case &c : cases)
        PresetsTest::expectImage(c.draw(), c.file);
}

TEST(RenderersPreviews, PinnedShapes)
{
    PresetsTest::ensureGuiApplication();
    // White at neutral temperature: the fill formula's upper branch.
    SolidColourParameters white;
    white.colour = RGBData{255, 255, 255, 255, 128, 0x1F};
    const QImage w = CompactPreviews::white(white, QSize(12, 12));
    EXPECT_EQ(w.pixelColor(5, 5), QColor(254, 255, 255));
    EXPECT_EQ(w.pixelColor(0, 0), QColor(Qt::black));
    white.colour.temperature = 0;
    EXPECT_EQ(CompactPreviews::white(white, QSize(12, 12)).pixelColor(5, 5), QColor(255, 128, 0));

    // Strobe: bars of a sixth of the width at 1/6, 3/6 and 5/6, black between.
    StrobeParameters strobe;
    strobe.colour = RENDERERS_P_RED;
    const QImage s = CompactPreviews::strobe(strobe, QSize(36, 10));
    for (int x = 0; x < 36; ++x)
        EXPECT_EQ(s.pixelColor(x, 4), (x / 6) % 2 == 1 ? QColor(255, 0, 0) : QColor(Qt::black)) << x;

    // Damaged blocks still give an image of the size.
    AuroraParameters hugeMesh;
    hugeMesh.colours = {RENDERERS_P_RED};
    hugeMesh.countX = hugeMesh.countY = 65535;
    hugeMesh.pointCount = 65535;
    const QImage mesh = GradientMeshPreset::preview(hugeMesh, QSize(16, 8));
    ASSERT_EQ(mesh.size(), QSize(16, 8));
    hugeMesh.colours.clear();
    EXPECT_EQ(mesh, GradientMeshPreset::preview(hugeMesh, QSize(16, 8)));
    EscapeVelocityParameters still;
    still.cycleMs = 0;
    EXPECT_EQ(escapeVelocityPreview(still, QSize(16, 16)).size(), QSize(16, 16));
    OutbreakParameters repeats;
    repeats.timeFlag = false;
    repeats.loopTimeMs = 0;
    EXPECT_EQ(outbreakPreview(repeats, QSize(16, 16)).size(), QSize(16, 16));
    // Every particle would live some fifty days: far too many steps to take.
    OutbreakParameters endless;
    endless.timeFlag = true;
    endless.loopTimeMs = 0xFFFFFFFF;
    endless.valueC = 0xFFFFFFFF;
    endless.densityPermille = 0xFFFF;
    EXPECT_EQ(outbreakPreview(endless, QSize(16, 16)), outbreakPreview(repeats, QSize(16, 16)));
    AcidSymmetryParameters noColours;
    EXPECT_EQ(CompactPreviews::acidSymmetry(noColours, QSize(8, 8)).size(), QSize(8, 8));
}

// The previews write opaque pixels straight into the image; what they leave
// to the painter, and what a plain painter or setPixelColor would give, must
// be the same pixels.
TEST(RenderersPreviews, DirectPixelsMatchPainter)
{
    PresetsTest::ensureGuiApplication();
    const RGBData halfRed{255, 0, 0, 128, 128, 0x1F}, clear{0, 0, 0, 0, 128, 0x18}, partial{10, 20, 30, 255, 128, 0x07};
    ContourParameters radial = renderersRadial();
    struct Pair
    {
        RGBData first, second;
    };
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Pair &pair : {Pair{RENDERERS_P_RED, RENDERERS_P_BLUE}, Pair{halfRed, RENDERERS_P_GREEN},
                                 Pair{RENDERERS_P_RED, clear}, Pair{partial, RENDERERS_P_BLUE}}) {
            for (int curve : {0, 1, 3}) {
                QImage direct(24, 16, format), painted(24, 16, format);
                direct.fill(Qt::transparent);
                painted.fill(Qt::transparent);
                {
                    QPainter painter(&direct);
                    twoColourPatternPreview(pair.first, pair.second, radial, curve, painter, 24, 16);
                }
                {
                    // A clip keeps every pixel on the painter's own path.
                    QPainter painter(&painted);
                    painter.setClipRect(0, 0, 24, 16);
                    twoColourPatternPreview(pair.first, pair.second, radial, curve, painter, 24, 16);
                }
                EXPECT_EQ(direct, painted) << format << " curve " << curve;
            }
        }

        const auto colourAt = [](int x, int y) {
            if (x == 3)
                return QColor();
            return QColor::fromRgbF(x / 23.0, y / 15.0, 0.37, (x + y) % 3 == 0 ? 0.5 : 1.0);
        };
        QImage direct(24, 16, format), set(24, 16, format);
        direct.fill(qRgba(9, 8, 7, 200));
        set.fill(qRgba(9, 8, 7, 200));
        fillPreviewPixels(direct, colourAt);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                if (colourAt(x, y).isValid())
                    set.setPixelColor(x, y, colourAt(x, y));
        EXPECT_EQ(direct, set) << format;
    }

    // The mesh image at one phase is the renderer's colourAt, pixel for pixel.
    AuroraParameters b;
    b.colours = {RENDERERS_P_RED, RENDERERS_P_GREEN, RENDERERS_P_BLUE};
    b.countX = 5;
    b.countY = 3;
    b.pointCount = 4;
    b.jitter = 65536;
    b.weightVariation = 40000;
    b.oscillate = 1;
    b.oscillations = 3;
    b.seed = 9;
    const GradientMeshPreset::Renderer mesh(&b, QSize(20, 11));
    for (const double t : {0.0, 0.37}) {
        const QImage image = mesh.image(t);
        ASSERT_EQ(image.size(), QSize(20, 11));
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 20; ++x) {
                const RGBData c = mesh.colourAt(x, y, t);
                ASSERT_EQ(image.pixel(x, y), qRgb(c.red, c.green, c.blue)) << x << "," << y << " at " << t;
            }
    }
}
