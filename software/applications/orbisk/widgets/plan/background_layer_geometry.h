#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// Where a background image lies on the canvas, in millimetres: the shown
// pixels times the scale, each side rounded on its own, at the rounded
// position. The plan and the wizards' scenes both place their layers by it.
QRectF backgroundLayerGeometry(const QPointF &position, const QSize &shownPixels, double scale);
