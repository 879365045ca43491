#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/particle_presets.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "presets_test_support.h"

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
    AcidSymmetryParameters noColours;
    EXPECT_EQ(CompactPreviews::acidSymmetry(noColours, QSize(8, 8)).size(), QSize(8, 8));
}
