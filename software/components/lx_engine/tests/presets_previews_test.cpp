/*
 * Draws the preset previews into small images and checks them in two ways: single pixels where the
 * colour can be worked out by hand, and whole images against stored pictures. Each drawing test
 * takes a white canvas, paints through a QPainter and ends the painter before reading pixels. The
 * canvas helper also makes sure a GUI application exists. The renderer preview differs in that it
 * creates its own image from a FrameArrayRenderer.
 */
#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"
#include "lx_engine/programming/spatial_pattern.h"

#include "presets_test_support.h"

#include <QPainter>

namespace {

QImage presetsCanvas(int w, int h)
{
    PresetsTest::ensureGuiApplication();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without the fill any pixel a preview leaves
    // unpainted would make the comparison random.
    image.fill(Qt::white);
    return image;
}

const RGBData presetsPreviewRed{255, 0, 0, 255, 128, 0x1F};
const RGBData presetsPreviewBlue{0, 0, 255, 255, 128, 0x1F};
const RGBData presetsPreviewGreen{0, 255, 0, 255, 128, 0x1F};

TEST(PresetsPreviews, ColourOnlyWithAllFourFlags)
{
    EXPECT_EQ(previewColour(presetsPreviewRed), QColor(255, 0, 0, 255));
    // 0x07 sets only the lowest three flag bits. That is not enough for a colour, and the result
    // is an invalid QColor rather than black.
    EXPECT_FALSE(previewColour(RGBData{255, 0, 0, 255, 128, 0x07}).isValid());
}

TEST(PresetsPreviews, RainbowGradientStops)
{
    PresetsTest::ensureGuiApplication();
    const QLinearGradient forward = rainbowGradient(presetsPreviewRed, false);
    const QLinearGradient backward = rainbowGradient(presetsPreviewRed, true);
    // In this mode the gradient's coordinates run from 0 to 1 over whatever shape is filled, so
    // the same gradient fits a preview of any size.
    EXPECT_EQ(forward.coordinateMode(), QGradient::ObjectBoundingMode);
    // Six hue steps of 60 degrees from red and back to it need seven stops, placed at i / 6.
    // Backward has the same colours in reverse order.
    const QRgb forwardColours[] = {0xffff0000, 0xffffff00, 0xff00ff00, 0xff00ffff, 0xff0000ff, 0xffff00ff, 0xffff0000};
    const QRgb backwardColours[] = {0xffff0000, 0xffff00ff, 0xff0000ff, 0xff00ffff, 0xff00ff00, 0xffffff00, 0xffff0000};
    ASSERT_EQ(forward.stops().size(), 7);
    ASSERT_EQ(backward.stops().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(forward.stops()[i].first, i / 6.0);
        EXPECT_EQ(forward.stops()[i].second.rgba(), forwardColours[i]) << i;
        EXPECT_EQ(backward.stops()[i].second.rgba(), backwardColours[i]) << i;
    }
    QImage image = presetsCanvas(60, 4);
    QPainter painter(&image);
    painter.fillRect(image.rect(), forward);
    // The painter has to let go of the image before it is read.
    painter.end();
    PresetsTest::expectImage(image, "preview_rainbow.png");
}

TEST(PresetsPreviews, ColourStripes)
{
    QImage image = presetsCanvas(40, 4);
    QPainter painter(&image);
    colourStripes({presetsPreviewRed, presetsPreviewGreen, presetsPreviewBlue}, 2, painter, 40, 4);
    painter.end();
    // Four stripes there and back: red, green, blue, green.
    const QRgb expected[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xff00ff00};
    // Four stripes on 40 pixels are 10 wide, so i * 10 + 5 samples the middle of each and stays
    // clear of the edges.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.pixel(i * 10 + 5, 2), expected[i]) << i;
    PresetsTest::expectImage(image, "preview_stripes_bounce.png");

    // More colours than pixels: one stripe per column; style 1 runs backwards.
    QImage narrow = presetsCanvas(2, 1);
    QPainter narrowPainter(&narrow);
    colourStripes({presetsPreviewRed, presetsPreviewGreen, presetsPreviewBlue}, 1, narrowPainter, 2, 1);
    narrowPainter.end();
    // Two columns leave room for two of the three colours. Reversed, they are colour 1 and then
    // colour 0, so blue does not appear.
    EXPECT_EQ(narrow.pixel(0, 0), 0xff00ff00u);
    EXPECT_EQ(narrow.pixel(1, 0), 0xffff0000u);
}

TEST(PresetsPreviews, TwoColourPattern)
{
    ContourParameters linear;
    linear.contourKind = SpatialPattern::Linear;
    // paramC counts repetitions in units of 1/65536, so this is exactly one.
    linear.paramC = 65536;
    QImage image = presetsCanvas(32, 8);
    QPainter painter(&image);
    twoColourPatternPreview(presetsPreviewRed, presetsPreviewBlue, linear, 0, painter, 32, 8);
    painter.end();
    PresetsTest::expectImage(image, "preview_pattern_linear.png");

    // One colour absent: the checkerboard shows through a fade to the
    // present colour's transparent copy.
    ContourParameters radial;
    radial.contourKind = SpatialPattern::Radial;
    radial.paramC = 65536;
    QImage faded = presetsCanvas(32, 32);
    QPainter fadedPainter(&faded);
    // Flags 0x18 lack the lowest three bits, which marks the second colour as absent.
    twoColourPatternPreview(presetsPreviewRed, RGBData{0, 0, 0, 0, 128, 0x18}, radial, 1, fadedPainter, 32, 32);
    fadedPainter.end();
    PresetsTest::expectImage(faded, "preview_pattern_absent.png");
    // The corners are beyond the radius and the triangle curve brings them
    // back to the first colour; the ring at half the radius is transparent.
    EXPECT_EQ(faded.pixel(0, 0), 0xffff0000u);
    // The centre of pixel (24, 16) is about 8.5 of 16 away from the middle, slightly past half the
    // radius. A little red therefore remains, which the limit of 32 allows for. The checkerboard
    // is grey, so green and blue must match.
    const QRgb ring = faded.pixel(16 + 8, 16);
    EXPECT_EQ(qGreen(ring), qBlue(ring));
    EXPECT_LT(qRed(ring) - qGreen(ring), 32) << std::hex << ring;
}

// Encodes its arguments in the colour it returns: x in red, y in green and time in blue. A swapped
// axis or a lost time then shows up directly in the image.
class PresetsPreviewRenderer : public FrameArrayRenderer
{
public:
    int frameCount(int) const override { return 1; }
    RGBData colourAt(int x, int y, double t) const override
    {
        // On the 16 x 16 preview the largest value is 15 * 16 = 240, which still fits a byte. A
        // time of 0.5 gives 127.5, cut to the 127 expected below.
        return RGBData{quint8(x * 16), quint8(y * 16), quint8(t * 255), 255, 128, 0x1F};
    }
};

TEST(PresetsPreviews, RendererPreview)
{
    PresetsTest::ensureGuiApplication();
    PresetsPreviewRenderer renderer;
    const QImage image = rendererPreview(16, 16, renderer);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    PresetsTest::expectImage(image, "preview_renderer.png");
    const QImage later = rendererPreview(4, 4, renderer, 0.5);
    EXPECT_EQ(qBlue(later.pixel(1, 1)), 127);
    // A zero width gives a null image, which callers have to be ready for.
    EXPECT_TRUE(rendererPreview(0, 5, renderer).isNull());
}

} // namespace

// The font database that the GUI application loads keeps fontconfig's
// caches to the end of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
