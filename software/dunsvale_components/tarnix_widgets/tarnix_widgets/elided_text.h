#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace Tarnix {

// Paints text over as many lines as fit into rect (at most maxLines, at least
// one) and elides the last line on the right. flags are Qt::Alignment bits.
void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, int flags, unsigned maxLines);

} // namespace Tarnix

using Tarnix::drawElidedText;
