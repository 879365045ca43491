#pragma once

#include "lx_objects/programming/content_values.h"
#include "lx_objects/programming/timeline_el.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QVector>

class QPainter;
class FrameArrayRenderer;

// Icons of the effect presets, painted with QtGui only so that build
// workers can draw them into images.
QColor previewColour(const RGBData &colour);
QLinearGradient rainbowGradient(const RGBData &colour, bool reverse);
void colourStripes(const QVector<RGBData> &colours, int style, QPainter &painter, int width, int height);
void twoColourPatternPreview(const RGBData &first, const RGBData &second, const ContourParameters &pattern,
                             int curve, QPainter &painter, int width, int height);
QImage rendererPreview(int width, int height, const FrameArrayRenderer &renderer, double phase = 0.0);

// Sets every pixel, row by row, to colourAt(x, y) as setPixelColor would
// (an invalid colour leaves the pixel), writing the 32-bit scan lines
// directly: per-pixel setPixelColor dominates the icons' drawing time.
template <typename ColourAt> void fillPreviewPixels(QImage &image, ColourAt &&colourAt)
{
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    const bool opaque = !image.hasAlphaChannel();
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        QRgb *line = direct ? reinterpret_cast<QRgb *>(image.scanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const QColor colour = colourAt(x, y);
            if (!line) {
                image.setPixelColor(x, y, colour);
                continue;
            }
            if (!colour.isValid())
                continue;
            QRgba64 c = colour.rgba64();
            if (opaque)
                c.setAlpha(65535);
            else if (premultiplied)
                c = c.premultiplied();
            line[x] = opaque ? 0xFF000000u | c.toArgb32() : c.toArgb32();
        }
    }
}
