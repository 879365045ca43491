/*
 * Draws a text label over a translucent box and lays the box out again whenever the text or the
 * corner changes.
 */
#include "tarnix_widgets/plan_tool_tip.h"

#include "tarnix_widgets/dpi.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>

namespace Tarnix {

PlanToolTip::PlanToolTip(QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_textItem(new QGraphicsSimpleTextItem(QStringLiteral(" "), this)),
      m_textOffset(dpiScaled(3), dpiScaled(3))
{
    setFlags(ItemIgnoresTransformations | ItemIgnoresParentOpacity);
    setBrush(QColor(166, 186, 207, 128));
    QFont font = m_textItem->font();
    font.setWeight(75);
    m_textItem->setFont(font);
    layout();
}

void PlanToolTip::setText(const QString &text)
{
    m_textItem->setText(text);
    layout();
}

QString PlanToolTip::text() const
{
    return m_textItem->text();
}

void PlanToolTip::setCorner(Qt::Corner corner)
{
    m_corner = uint8_t(corner);
    layout();
}

void PlanToolTip::layout()
{
    // The box is the text's bounds plus 5 in width and height, laid from the origin, then shifted
    // by its full size for left and top corners. Text of 40 by 12 gives 45 by 17, which
    // TopLeftCorner puts at (-45, -17).
    QRectF r = m_textItem->boundingRect().adjusted(0, 0, 5, 5);
    r.moveTopLeft(QPointF(0, 0));
    if (m_corner == Qt::TopLeftCorner || m_corner == Qt::BottomLeftCorner)
        r.translate(-r.width(), 0);
    if (m_corner == Qt::TopLeftCorner || m_corner == Qt::TopRightCorner)
        r.translate(0, -r.height());
    setRect(r);
    m_textItem->setPos(r.topLeft() + m_textOffset);
}

} // namespace Tarnix
