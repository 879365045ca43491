/*
 * Loads the cursor image once at construction, then paints it centred on the position and turned
 * by the angle, leaving the painter's transform and hints as they were.
 */
#include "orbisk/shell/resize_cursor_glyph.h"

#include "tarnix_widgets/dpi.h"

#include <QIcon>
#include <QPainter>

ResizeCursorGlyph::ResizeCursorGlyph()
{
    const int side = int(dpiScaled(24));
    m_pixmap = QIcon(QStringLiteral(":/cursors/resize_cursor.svg")).pixmap(side, side, QIcon::Normal, QIcon::Off);
}

QRectF ResizeCursorGlyph::boundingRect() const
{
    const qreal side = dpiScaled(size + 1) / zoom;
    return QRectF(position.x() - side / 2, position.y() - side / 2, side, side);
}

void ResizeCursorGlyph::paint(QPainter* painter) const
{
    if (!visible)
        return;
    const QTransform transform = painter->transform();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->translate(position);
    painter->rotate(angle);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // At zoom 2 the side is half of dpiScaled(size), which a painter scaled by 2 brings back to
    // full size.
    const qreal side = dpiScaled(size) / zoom;
    painter->drawPixmap(QRectF(-side / 2, -side / 2, side, side).toRect(), m_pixmap);
    painter->setRenderHints(hints);
    // The call above only switches hints on; those that were off before are cleared here.
    painter->setRenderHints(~hints, false);
    painter->setTransform(transform);
}
