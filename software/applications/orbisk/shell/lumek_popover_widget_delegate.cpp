#include "orbisk/shell/lumek_popover_widget_delegate.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>

namespace {

int popoverScaled(qreal length) { return int(dpiScaled(length)); }

} // namespace

LumekPopoverWidgetDelegate::LumekPopoverWidgetDelegate() { applyTheme(); }

void LumekPopoverWidgetDelegate::applyTheme()
{
    const int side = popoverScaled(16);
    m_closeIcon = QIcon();
    const QString path = QStringLiteral("tnrl:/icons/close_popover.svg");
    if (!QFileInfo::exists(path))
        return;
    m_closeIcon.addPixmap(QIcon(path).pixmap(side, side), QIcon::Normal,
                          QIcon::Off);
}

void LumekPopoverWidgetDelegate::setArrowEdge(int side)
{
    const int length = popoverScaled(16);
    m_margins = QMargins(side == 2 ? length : 0, side == 1 ? length : 0, side == 4 ? length : 0,
                         side == 8 ? length : 0);
}

QMargins LumekPopoverWidgetDelegate::contentsMargins(bool withCloseButton)
{
    QMargins margins = m_margins;
    if (withCloseButton)
        margins.setTop(margins.top() + popoverScaled(24));
    return margins;
}

QRect LumekPopoverWidgetDelegate::closeButtonRect(const QRect& rect) const
{
    const QRect inner = rect.marginsRemoved(m_margins);
    const int side = popoverScaled(16);
    const int gap = popoverScaled(8);
    return QRect(inner.right() + 1 - gap - side, inner.top() + gap, side, side);
}

bool LumekPopoverWidgetDelegate::isOverCloseButton(const QRect& rect, const QPoint& point)
{
    return closeButtonRect(rect).contains(point);
}

void LumekPopoverWidgetDelegate::paint(QPainter* painter, const QRect& rect, int side, int offset, bool withCloseButton,
                                       bool)
{
    const QPalette palette = QApplication::palette();
    const QColor frame = palette.color(QPalette::Highlight);
    LumekStyle::drawFrame(painter, rect.marginsRemoved(m_margins), frame, palette.color(QPalette::Window), 6);

    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal s15 = dpiScaled(15), s8 = dpiScaled(8), s4 = dpiScaled(4);
    QRectF box;
    Qt::ArrowType arrow = Qt::NoArrow;
    switch (side) {
    case 1: box = QRectF((w - s15) / 2 + offset, s4, s15, s8), arrow = Qt::UpArrow; break;
    case 2: box = QRectF(s4, (h - s15) / 2 + offset, s8, s15), arrow = Qt::LeftArrow; break;
    case 4: box = QRectF(w - s8 - s4, (h - s15) / 2 + offset, s8, s15), arrow = Qt::RightArrow; break;
    case 8: box = QRectF((w - s15) / 2 + offset, h - s8 - s4, s15, s8), arrow = Qt::DownArrow; break;
    default: break;
    }
    if (arrow != Qt::NoArrow)
        LumekStyle::drawChevron(painter, arrow, box.translated(rect.topLeft()),
                                QPen(frame, dpiScaled(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (withCloseButton) {
        const int iconSide = popoverScaled(16);
        painter->drawPixmap(closeButtonRect(rect), m_closeIcon.pixmap(iconSide, iconSide, QIcon::Normal, QIcon::Off));
    }
}
