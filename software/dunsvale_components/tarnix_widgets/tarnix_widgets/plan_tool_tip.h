#pragma once

#include <QGraphicsRectItem>
#include <QPointF>

#include <cstdint>

class QGraphicsSimpleTextItem;

namespace Tarnix {

// A small label that tools place beside the pointer, at a fixed size on screen.
class PlanToolTip : public QGraphicsRectItem
{
public:
    explicit PlanToolTip(QGraphicsItem *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // The corner of the label that sits at the item's position, seen from it.
    void setCorner(Qt::Corner corner);
    Qt::Corner corner() const { return Qt::Corner(m_corner); }
    QGraphicsSimpleTextItem *textItem() const { return m_textItem; }

private:
    void layout();

    QGraphicsSimpleTextItem *m_textItem;
    uint8_t m_corner = Qt::BottomRightCorner;
    QPointF m_textOffset;
};

} // namespace Tarnix

using Tarnix::PlanToolTip;
