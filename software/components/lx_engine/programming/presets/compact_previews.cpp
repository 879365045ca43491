/*
 * Draws the small still pictures that stand for programming blocks, one function for each kind of
 * block. Each starts from a transparent canvas of the requested size, then fills it, paints on it
 * with a QPainter or computes colours pixel by pixel through a callback. The pattern-based ones
 * first prepare a SpatialPattern for the canvas size and turn its values into a palette index, a
 * gradient position or a hue. A size with no area gives a null image. The one thing kept between
 * calls is the flicker template, which is fetched under a lock.
 */
#include "lx_engine/programming/presets/compact_presets.h"

#include "lx_engine/programming/preset_previews.h"

#include "tarnix_core/util/colour.h"
#include "tarnix_gui/checkerboard_brush.h"

#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A negative side is raised to 0, and QImage makes a null image when a side is 0. Filling a null
// image does nothing, but a QPainter cannot begin on one, so the functions that paint test
// isNull() first.
QImage compactCanvas(QSize size)
{
    QImage image(std::max(size.width(), 0), std::max(size.height(), 0), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

template <typename ColourAt> void compactEachPixel(QImage &image, ColourAt &&colourAt)
{
    fillPreviewPixels(image, colourAt);
}

// Loaded once per process; a missing resource stays null.
const QImage &compactFlickerImage()
{
    static const QImage image(QStringLiteral(":/images/flicker_preset_template.png"));
    return image;
}

} // namespace

namespace CompactPreviews {

QImage solidColour(const SolidColourParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    image.fill(previewColour(block.colour));
    return image;
}

QImage white(const SolidColourParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    const RGBData &c = block.colour;
    // The strongest channel sets the brightness. It is rounded to a fraction of 65536 and then
    // truncated back, so 255 stays 255 while 100 becomes 99.
    const int b = ((std::max({c.red, c.green, c.blue}) * 65536 + 128) / 255) * 255 / 65536;
    const int t = c.temperature;
    // The two halves meet close to neutral at 128. With b = 255, temperature 0 gives the warm 255,
    // 128, 0 and temperature 255 the cool 0, 128, 255.
    const QColor fill = t >= 128 ? QColor(b * (510 - 2 * t) / 255, b * (383 - t) / 255, b)
                                 : QColor(b, b * (t + 128) / 255, b * 2 * t / 255);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    // The one-pixel pen adds a pixel to the right and bottom, so the size is reduced by one to
    // keep the border inside the image.
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

QImage strobe(const StrobeParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    if (block.option == 1)
        painter.fillRect(0, 0, w, h, CheckerboardBrush(4));
    else
        painter.fillRect(0, 0, w, h, Qt::black);
    const QColor colour = previewColour(block.colour);
    // Every second sixth of the width is painted. For w = 64 the stripes start at 10, 32 and 53
    // and are 10 wide; below 6 pixels w / 6 is 0 and only the background shows.
    for (int k : {1, 3, 5})
        painter.fillRect(k * w / 6, 0, w / 6, h, colour);
    return image;
}

QImage colourSequence(const ColourSequenceParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    colourStripes(block.colours, block.playMode, painter, image.width(), image.height());
    return image;
}

QImage colourSample(const ColourSampleParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    colourStripes(block.colours, 0, painter, image.width(), image.height());
    return image;
}

QImage acidSymmetry(const AcidSymmetryParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    const int n = block.colours.size();
    if (image.isNull() || n == 0)
        return image;
    SpatialPattern pattern;
    pattern.prepare(block.contour, unsigned(image.width()), unsigned(image.height()));
    compactEachPixel(image, [&](int x, int y) {
        // fmod keeps the sign of its first argument, so the extra 1 holds the sum at or above 0
        // for pattern values up to 2 when the phase is not negative.
        const double c = std::fmod(1 - pattern.valueAt(x, y) + block.phase / 360.0 + 1, 1);
        int index;
        // With four colours and c = 0.75, mode 1 gives floor(3 * 0.25) = 0, mode 2 gives
        // floor(0.25 * 2 * 3) = 1 and the other modes give floor(4 * 0.75) = 3. Mode 2 climbs the
        // list over the first half of c and comes back down over the second.
        if (block.playMode == 1)
            index = int(std::floor((n - 1) * (1 - c)));
        else if (block.playMode == 2)
            index = c >= 0.5 ? int(std::floor((1 - c) * 2 * (n - 1))) : int(std::floor(2 * c * n));
        else
            index = int(std::floor(n * c));
        return previewColour(block.colours[std::clamp(index, 0, n - 1)]);
    });
    return image;
}

QImage gradient(const GradientPresetParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    SpatialPattern pattern;
    pattern.prepare(block.contour, unsigned(image.width()), unsigned(image.height()));
    compactEachPixel(image, [&](int x, int y) {
        // Without the clamp, a value just above 1 would wrap in the 16-bit cast and take a colour
        // from the start of the gradient.
        const double v = std::clamp(pattern.valueAt(x, y), 0.0, 1.0);
        return previewColour(block.gradient.getColourAt(quint16(int(v * 65535)), false));
    });
    return image;
}

QImage rainbowChase(const RainbowParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), image.height(), rainbowGradient(block.colour, block.mode == 1));
    return image;
}

QImage rainbowHalo(const RainbowHaloParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    SpatialPattern pattern;
    pattern.prepare(block.contour, unsigned(image.width()), unsigned(image.height()));
    quint32 H = 0, S = 0, V = 0;
    Tarnix::rgbToHsv(block.colour.red, block.colour.green, block.colour.blue, H, S, V);
    compactEachPixel(image, [&](int x, int y) {
        const qint64 a = qint64(std::trunc((1 - std::clamp(pattern.valueAt(x, y), 0.0, 1.0)) * 255));
        // The mask below wraps the sum at 65536 and brings a negative one back into range. With H
        // = 4096 and a = 255 the sum is 69376, giving 3840; in direction 1 it is -69376, giving
        // 61696.
        const qint64 hue = block.direction == 1 ? -256 * a - qint64(H) : 256 * a + qint64(H);
        quint8 r = 0, g = 0, b = 0;
        Tarnix::hsvToRgb(quint32(hue & 0xFFFF), S, V, r, g, b);
        return QColor(r, g, b, 255);
    });
    return image;
}

QImage flicker(const FlickerParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    static QMutex lock;
    QImage source;
    {
        // The copy shares its pixels with the static image, so the lock covers just the fetch and
        // the drawing runs outside it.
        QMutexLocker locker(&lock);
        source = compactFlickerImage();
    }
    if (image.isNull() || source.isNull())
        return image;
    {
        QPainter painter(&image);
        painter.drawImage(QRect(0, 0, image.width(), image.height()), source);
    }
    // The scaled template now sits in the image, and the red of each pixel is its position in the
    // gradient. Multiplying by 257 stretches 0..255 to exactly 0..65535, so 128 becomes 32896.
    compactEachPixel(image, [&](int x, int y) {
        const int red = qRed(image.pixel(x, y));
        return previewColour(block.gradient.getColourAt(quint16(red * 257), false));
    });
    return image;
}

QImage shimmer(const ShimmerParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    const auto brushOf = [](const RGBData &c) {
        return c.alpha != 0 ? QBrush(previewColour(c)) : QBrush(CheckerboardBrush(4));
    };
    painter.fillRect(0, 0, w, h, brushOf(block.colourA));
    // Density 0 still gives 5 dots, and 32768 gives 25 + 5 = 30. The count is also the seed below,
    // so the same density and size put the dots in the same places.
    const quint32 count = quint32(quint64(block.density) * 50 / 65536 + 5);
    const double diameter = std::max(1, std::min(w, h) / 10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brushOf(block.colourB));
    MinStdRandom random(count);
    for (quint32 k = 0; k < count; ++k) {
        // One number picks both coordinates: with w = 64, 200 falls at column 8, row 3.
        const int f = random.intIn(0, w * h - 1);
        painter.drawEllipse(QPointF(f % w, f / w), diameter / 2, diameter / 2);
    }
    return image;
}

QImage tiledBlocks(const BenthorelParameters &block, QSize size)
{
    QImage image = compactCanvas(size);
    if (image.isNull())
        return image;
    if (!BenthorelTiling::usable(block)) {
        image.fill(Qt::black);
        return image;
    }
    const BenthorelTiling tiling(block, image.width(), image.height(), 0, true);
    const qint64 P = tiling.period();
    compactEachPixel(image, [&](int x, int y) {
        const int idx = tiling.cellAt(x, y);
        if (idx < 0)
            return QColor(Qt::black);
        const quint32 v = tiling.value(idx);
        const int group = int(v % quint32(tiling.groups()));
        // The remainder takes the top value 65535, which scales to P itself, back to 0. With P =
        // 4, 8 steps and v = 32768, the scaled value is 2 and the step is 4.
        const int step = int((P * v / 65535 % P) * tiling.steps() / P);
        const RGBData &c = tiling.colour(group, std::min(step, tiling.steps() - 1));
        return QColor(c.red, c.green, c.blue, c.alpha);
    });
    return image;
}

} // namespace CompactPreviews
