/*
 * Paints the small pictures of effect presets: hue gradients, colour stripes, two-colour patterns
 * and single frames of a renderer. Stored colours pass through previewColour on their way to Qt,
 * except for opaque pattern pixels, which are written straight into the image. The pattern preview
 * takes a value per pixel from SpatialPattern, bends it with a curve and blends the two colours by
 * the result.
 */
#include "lx_engine/programming/preset_previews.h"

#include "lx_engine/programming/presets/frame_array_renderer.h"
#include "lx_engine/programming/spatial_pattern.h"

#include "tarnix_gui/checkerboard_brush.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QColor previewColour(const RGBData &colour)
{
    // All four low mask bits must be set; otherwise the colour is invalid, which fillPreviewPixels
    // takes as leave the pixel alone.
    if ((colour.mask & 0x0F) != 0x0F)
        return QColor();
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

QLinearGradient rainbowGradient(const RGBData &colour, bool reverse)
{
    QLinearGradient gradient(0, 0, 1, 0);
    // Coordinates from 0 to 1 span whatever shape is filled, so the gradient needs no size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor current = previewColour(colour);
    qreal hue = 0, saturation = 0, value = 0, alpha = 0;
    current.getHsvF(&hue, &saturation, &value, &alpha);
    // An achromatic colour answers hue -1.
    if (hue < 0)
        hue = 0;
    // Seven stops lie six steps of a sixth apart, so the last hue meets the first again.
    for (int i = 0; i <= 6; ++i) {
        gradient.setColorAt(i / 6.0, current);
        hue += reverse ? -1.0 / 6.0 : 1.0 / 6.0;
        // fromHsvF accepts hues from 0 to 1 only, so the hue wraps: in reverse, 0 steps to 5/6.
        if (hue < 0)
            hue += 1;
        if (hue >= 1)
            hue -= 1;
        current = QColor::fromHsvF(hue, saturation, value, 1.0);
    }
    return gradient;
}

void colourStripes(const QVector<RGBData> &colours, int style, QPainter &painter, int width, int height)
{
    // No more colours are used than there are pixel columns; a width of 10 shows the first 10 of
    // 30 colours.
    const int n = std::min(width, int(colours.size()));
    if (n <= 0)
        return;
    // Style 2 runs there and back without repeating the ends. Three colours on a width of 100 give
    // four stripes of 25 in the order 0, 1, 2, 1.
    const int k = style == 2 && n > 1 ? 2 * n - 2 : n;
    const double stripe = double(width) / k;
    for (int i = 0; i < k; ++i) {
        int c = i;
        if (style == 1)
            c = n - i - 1;
        else if (style == 2 && i >= n)
            c = 2 * n - i - 2;
        painter.fillRect(QRectF(i * stripe, 0, stripe, height), previewColour(colours[c]));
    }
}

namespace {

double previewCurve(double v, int curve)
{
    // Curves 1 and 4 rise to the middle and fall again, so 0.25 and 0.75 both give 0.5. Curve 3 is
    // a hard cut in which 0.5 itself still shows the first colour.
    switch (curve) {
    case 1:
    case 4:
        return v <= 0.5 ? 2 * v : 1 - (v - 0.5) * 2;
    case 3:
        return v <= 0.5 ? 0 : 1;
    case 5:
        return 1 - v;
    default:
        return v;
    }
}

// Blending asks for five mask bits, one more than previewColour needs.
bool previewComplete(const RGBData &c) { return (c.mask & 0x1F) == 0x1F; }

RGBData previewBlend(const RGBData &a, const RGBData &b, double v)
{
    // The ends return the inputs untouched, including an incomplete colour; in between, two
    // incomplete colours give the second.
    if (a == b || v <= 0)
        return a;
    if (v >= 1)
        return b;
    const bool ca = previewComplete(a), cb = previewComplete(b);
    RGBData out = b;
    if (ca && cb) {
        out = a;
        // The signed difference lets a component fall as well as rise: 200 to 0 at 0.25 gives 150.
        // The temperature stays that of the first colour.
        out.red = quint8(a.red + (int(b.red) - int(a.red)) * v);
        out.green = quint8(a.green + (int(b.green) - int(a.green)) * v);
        out.blue = quint8(a.blue + (int(b.blue) - int(a.blue)) * v);
        out.alpha = quint8(a.alpha + (int(b.alpha) - int(a.alpha)) * v);
        out.mask = 0x1F;
    } else if (cb) {
        out = b;
        // With one complete colour there is nothing to mix with, so it keeps its hue and fades by
        // alpha: v = 0.5 gives 127.
        out.alpha = quint8(std::min(255, int(v * 255)));
    } else if (ca) {
        out = a;
        out.alpha = quint8(std::min(255, int((1 - v) * 255)));
    }
    return out;
}

} // namespace

void twoColourPatternPreview(const RGBData &first, const RGBData &second, const ContourParameters &pattern,
                             int curve, QPainter &painter, int width, int height)
{
    RGBData fallback{0, 0, 0, 255, 128, 0x18};
    RGBData a = first, b = second;
    if (a.alpha == 0 || b.alpha == 0) {
        painter.fillRect(0, 0, width, height, CheckerboardBrush(4));
        // A fully transparent end takes over the other end's colour with alpha 0, so the blend
        // changes opacity only and does not drift towards a hue nobody sees. Bit 0x08 is among
        // those previewColour requires.
        fallback = a.alpha == 0 ? b : a;
        fallback.alpha = 0;
        fallback.mask |= 0x08;
        if (a.alpha == 0)
            a = fallback;
        if (b.alpha == 0)
            b = fallback;
    }
    SpatialPattern spatial;
    spatial.prepare(pattern, unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    // An opaque point on a plain image is just its pixel: written directly,
    // it spares a pen change and a raster call per pixel. Anything that blends
    // still goes through the painter.
    QPaintDevice *device = painter.device();
    QImage *target = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    // These formats store an opaque pixel as the same 32-bit value, so one qRgb write suits all
    // three.
    if (target && !(target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32 ||
                    target->format() == QImage::Format_ARGB32_Premultiplied))
        target = nullptr;
    // Any of these painter states would move, cut or mix the point, and a raw write would ignore
    // them.
    if (target && (!painter.transform().isIdentity() || painter.hasClipping() || painter.opacity() != 1.0 ||
                   painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
                   painter.testRenderHint(QPainter::Antialiasing)))
        target = nullptr;
    // The painter clips points outside the image, but raw writes do not, so the direct area is
    // limited to the image's own size. Without a target it is 0 and scanLine is not reached.
    const int directWidth = target ? std::min(width, target->width()) : 0;
    const int directHeight = target ? std::min(height, target->height()) : 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = y < directHeight ? reinterpret_cast<QRgb *>(target->scanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const RGBData c = previewBlend(a, b, previewCurve(spatial.valueAt(x, y), curve));
            if (line && x < directWidth && (c.mask & 0x0F) == 0x0F && c.alpha == 255) {
                line[x] = qRgb(c.red, c.green, c.blue);
                continue;
            }
            painter.setPen(previewColour(c));
            painter.drawPoint(x, y);
        }
    }
}

QImage rendererPreview(int width, int height, const FrameArrayRenderer &renderer, double phase)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    // An empty size gives a null image, returned before the renderer is asked for a frame.
    if (image.isNull())
        return image;
    const auto colours = renderer.phase(phase, image.rect());
    fillPreviewPixels(image, [&](int x, int y) { return previewColour(colours->colourAt(x, y)); });
    return image;
}
