/*
 * Scales in floating point and rounds last: 333 pixels at 0.5 give 166.5, rounded to 167.
 */
#include "orbisk/widgets/plan/background_layer_geometry.h"

QRectF backgroundLayerGeometry(const QPointF &position, const QSize &shownPixels, double scale)
{
    const QSizeF size = QSizeF(shownPixels) * scale;
    return QRectF(QPointF(qRound(position.x()), qRound(position.y())),
                  QSizeF(qRound(size.width()), qRound(size.height())));
}
