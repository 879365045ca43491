#include "tarnix_widgets/elided_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Tarnix {

void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, int flags, unsigned maxLines)
{
    const QFontMetricsF metrics(painter.font());
    const qreal spacing = metrics.lineSpacing();
    if (spacing <= 0)
        return;
    const qreal fitting = std::floor(rect.height() / spacing);
    unsigned lines = fitting < 1 ? 0u : unsigned(std::min<qreal>(fitting, 1e6));
    lines = std::max(1u, std::min(lines, maxLines));

    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setAlignment(Qt::Alignment(flags));
    layout.setTextOption(option);
    layout.beginLayout();
    unsigned made = 0;
    while (made < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        ++made;
    }
    layout.endLayout();

    qreal y = rect.top();
    const qreal block = made * spacing;
    if ((flags & (Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)) && block <= rect.height()) {
        if (flags & Qt::AlignBottom)
            y = rect.bottom() - block;
        else if (flags & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - block) / 2;
    }

    for (unsigned i = 0; i < made; ++i) {
        const QTextLine line = layout.lineAt(int(i));
        if (rect.bottom() < y + 2 * spacing || i + 1 == made) {
            const QString rest = text.mid(line.textStart());
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, rect.width());
            painter.drawText(QRectF(rect.left(), y, rect.width(), spacing), flags & 0x1f, elided);
            return;
        }
        line.draw(&painter, QPointF(rect.left(), y));
        y += spacing;
    }
}

} // namespace Tarnix
