/*
 * Holds the ring, cross, knob and stem as ready paths in plan coordinates, all measured from
 * screenSize(). A new centre shifts them and a new level of detail rebuilds them, while the hit
 * area is worked out on each call.
 */
#include "orbisk/widgets/plan/array_rotation_handle.h"

#include "tarnix_widgets/dpi.h"

#include <QPainter>
#include <QPalette>
#include <QTransform>

ArrayRotationHandle::ArrayRotationHandle() { rebuild(); }

// Dividing by the level of detail cancels the zoom: 25 at level 2 gives 12.5 before dpi scaling.
// The level must not be 0.
double ArrayRotationHandle::screenSize() const { return dpiScaled(m_size / m_levelOfDetail); }

void ArrayRotationHandle::setCentre(const QPointF &centre)
{
    const QPointF delta = centre - m_centre;
    m_centre = centre;
    m_ring.translate(delta);
    m_cross.translate(delta);
    m_knob.translate(delta);
    m_stem.translate(delta);
}

// The hit area follows the new angle at once, but the drawn knob and stem wait for rebuildKnob(),
// so call that afterwards.
void ArrayRotationHandle::setAngle(double angle) { m_angle = angle; }

void ArrayRotationHandle::setLevelOfDetail(double levelOfDetail)
{
    if (levelOfDetail == m_levelOfDetail)
        return;
    m_levelOfDetail = levelOfDetail;
    rebuild();
}

void ArrayRotationHandle::rebuild()
{
    const double s = screenSize();
    m_ring = QPainterPath();
    m_ring.addEllipse(m_centre, s / 2, s / 2);
    // The second ellipse cuts a hole under the path's odd-even fill: a size of 40 leaves a band
    // from radius 15 to 20.
    m_ring.addEllipse(m_centre, 3 * s / 8, 3 * s / 8);
    m_cross = QPainterPath();
    m_cross.moveTo(m_centre + QPointF(0, -3 * s / 8));
    m_cross.lineTo(m_centre + QPointF(0, 3 * s / 8));
    m_cross.moveTo(m_centre + QPointF(-3 * s / 8, 0));
    m_cross.lineTo(m_centre + QPointF(3 * s / 8, 0));
    rebuildKnob();
}

void ArrayRotationHandle::rebuildKnob()
{
    const double s = screenSize();
    // Points are given as if the knob were straight up, then turned about the centre. With size 40
    // and 90 degrees, (0, -50) lands at (50, 0), to the right.
    const QTransform turn = QTransform().translate(m_centre.x(), m_centre.y()).rotate(m_angle);
    m_knob = QPainterPath();
    m_knob.addEllipse(turn.map(QPointF(0, -5 * s / 4)), s / 4, s / 4);
    m_stem = QPainterPath();
    m_stem.moveTo(turn.map(QPointF(0, -s / 2)));
    m_stem.lineTo(turn.map(QPointF(0, -s)));
}

QPolygonF ArrayRotationHandle::knobHitArea() const
{
    const double s = screenSize();
    const QTransform turn = QTransform().translate(m_centre.x(), m_centre.y()).rotate(m_angle);
    // At size 40 this reaches from 18 to 58 above the centre, so the stem can be grabbed too.
    return turn.map(QPolygonF(QRectF(-s / 2, 2 - 3 * s / 2, s, s)));
}

bool ArrayRotationHandle::knobContains(const QPointF &point) const
{
    return knobHitArea().containsPoint(point, Qt::OddEvenFill);
}

QRect ArrayRotationHandle::boundingRect() const
{
    const double s = screenSize();
    const QRectF square(m_centre.x() - s / 2, m_centre.y() - s / 2, s, s);
    return square.united(knobHitArea().boundingRect()).toAlignedRect();
}

void ArrayRotationHandle::paint(QPainter *painter, const QPalette &palette) const
{
    painter->save();
    painter->setBrush(palette.color(QPalette::Button));
    QPen pen(palette.color(QPalette::Text), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen);
    painter->drawPath(m_cross);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(m_stem);
    QPen outline(Qt::black, 0);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->drawPath(m_ring);
    painter->drawPath(m_knob);
    painter->restore();
}
