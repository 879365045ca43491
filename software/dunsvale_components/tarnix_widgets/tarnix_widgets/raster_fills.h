#pragma once

// Axis-aligned thin lines and outlined rectangles drawn as plain fills, pixel
// for pixel as the raster engine's one-pixel cosmetic stroker draws them. The
// stroker walks its lines a pixel at a time and costs several times the fill
// of the same pixels: a full plan draws thousands of outlines and a grid on
// every zoom step. Each function returns false, drawing nothing, where the
// two would not agree (antialiasing, rotation, translucency, another engine);
// the caller then draws as before.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QVector>

class QPainter;

namespace Tarnix {

// Horizontal and vertical lines as a cosmetic pen of width 0 or 1 with square
// caps draws them, in the given order; any other line refuses the whole set.
bool fillAxisLines(QPainter *painter, const QVector<QLineF> &lines, const QColor &colour);

// A rectangle filled with fill and outlined by a cosmetic pen of width 0 or 1
// in line, as drawRect with the brush and then with the pen draws it. Both
// colours must be opaque.
bool fillOutlinedRect(QPainter *painter, const QRectF &rect, const QColor &fill, const QColor &line);

} // namespace Tarnix
