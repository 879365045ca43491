#pragma once

// The knob at an array's centre by which it is turned; it keeps its size on
// the screen at every zoom.

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRect>

class QPainter;
class QPalette;

class ArrayRotationHandle
{
public:
    ArrayRotationHandle();

    void setCentre(const QPointF &centre);
    void setAngle(double angle);
    // Rebuilds every path when it changed.
    void setLevelOfDetail(double levelOfDetail);
    void rebuild();
    void rebuildKnob();

    bool knobContains(const QPointF &point) const;
    QRect boundingRect() const;
    void paint(QPainter *painter, const QPalette &palette) const;

    QPointF centre() const { return m_centre; }
    double angle() const { return m_angle; }
    double levelOfDetail() const { return m_levelOfDetail; }
    double screenSize() const;
    const QPainterPath &ring() const { return m_ring; }
    const QPainterPath &cross() const { return m_cross; }
    const QPainterPath &knob() const { return m_knob; }
    const QPainterPath &stem() const { return m_stem; }
    QPolygonF knobHitArea() const;

private:
    QPointF m_centre;
    double m_angle = 0;
    int m_size = 25;
    double m_levelOfDetail = 1.0;
    QPainterPath m_ring;
    QPainterPath m_cross;
    QPainterPath m_knob;
    QPainterPath m_stem;
};
