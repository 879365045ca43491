#include "tarnix_widgets/raster_fills.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace Tarnix {

namespace {

// Where fills and the stroker round alike: a raster target at one device
// pixel a pixel, a transform that only scales and moves, no antialiasing,
// plain source-over at full opacity.
bool fillsAsStroked(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !painter->device() ||
        painter->device()->devicePixelRatioF() != 1)
        return false;
    if (painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform &m = painter->deviceTransform();
    return m.type() <= QTransform::TxScale && m.m11() > 0 && m.m22() > 0;
}

// Fills whole device pixels [x0, x1) x [y0, y1): the corners are mapped back
// through the transform, and the engine rounds them to the same integers.
void fillDevicePixels(QPainter *painter, const QTransform &inverse, int x0, int y0, int x1, int y1,
                      const QColor &colour)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    painter->fillRect(inverse.mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1))), colour);
}

int pixelOf(double device)
{
    return int(std::floor(device));
}

// Device coordinates far outside any target would overflow an int.
bool inPixelRange(const QRectF &device)
{
    constexpr double limit = 1 << 24;
    return std::abs(device.left()) < limit && std::abs(device.right()) < limit &&
           std::abs(device.top()) < limit && std::abs(device.bottom()) < limit;
}

} // namespace

bool fillAxisLines(QPainter *painter, const QVector<QLineF> &lines, const QColor &colour)
{
    if (!painter || !fillsAsStroked(painter))
        return false;
    const QTransform &m = painter->deviceTransform();
    for (const QLineF &line : lines) {
        if ((line.x1() != line.x2() && line.y1() != line.y2()) || line.p1() == line.p2() ||
            !inPixelRange(m.mapRect(QRectF(line.p1(), line.p2()).normalized())))
            return false;
    }
    const QTransform inverse = m.inverted();
    for (const QLineF &line : lines) {
        const QRectF device = m.mapRect(QRectF(line.p1(), line.p2()).normalized());
        const int x0 = pixelOf(device.left());
        const int y0 = pixelOf(device.top());
        // Square caps: the end pixels are drawn too.
        fillDevicePixels(painter, inverse, x0, y0, pixelOf(device.right()) + 1, pixelOf(device.bottom()) + 1,
                         colour);
    }
    return true;
}

bool fillOutlinedRect(QPainter *painter, const QRectF &rect, const QColor &fill, const QColor &line)
{
    if (!painter || fill.alpha() != 255 || line.alpha() != 255 || !fillsAsStroked(painter))
        return false;
    const QTransform &m = painter->deviceTransform();
    const QRectF device = m.mapRect(rect.normalized());
    // Below a pixel, and where the stroker clips an outline at the edge of
    // the target, its corners come out otherwise.
    const QPaintDevice *target = painter->device();
    if (device.width() < 1 || device.height() < 1 || device.left() < 0 || device.top() < 0 ||
        device.right() >= target->width() - 1 || device.bottom() >= target->height() - 1)
        return false;
    const QTransform inverse = m.inverted();
    const int ox0 = pixelOf(device.left());
    const int oy0 = pixelOf(device.top());
    const int ox1 = pixelOf(device.right());
    const int oy1 = pixelOf(device.bottom());
    // The brush covers the pixels whose centres lie inside; the outline then
    // covers the first and last row and column.
    fillDevicePixels(painter, inverse, ox0, oy0, ox1 + 1, oy1 + 1, line);
    fillDevicePixels(painter, inverse, std::max(qRound(device.left()), ox0 + 1),
                     std::max(qRound(device.top()), oy0 + 1), std::min(qRound(device.right()), ox1),
                     std::min(qRound(device.bottom()), oy1), fill);
    return true;
}

} // namespace Tarnix
