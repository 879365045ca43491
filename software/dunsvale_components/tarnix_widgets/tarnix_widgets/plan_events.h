#pragma once

#include <QEvent>
#include <QPointF>
#include <QRectF>

class QGraphicsView;

namespace Tarnix {

// The private events between plan views and plan scenes. Their types are
// registered once per process, on first use.

class GraphicsSceneEnterEvent : public QEvent
{
public:
    GraphicsSceneEnterEvent(QGraphicsView *view, const QPointF &scenePos)
        : QEvent(eventType()), m_view(view), m_scenePos(scenePos)
    {
    }
    static QEvent::Type eventType();
    QGraphicsView *view() const { return m_view; }
    QPointF scenePos() const { return m_scenePos; }

private:
    QGraphicsView *m_view;
    QPointF m_scenePos;
};

class GraphicsSceneLeaveEvent : public QEvent
{
public:
    explicit GraphicsSceneLeaveEvent(QGraphicsView *view) : QEvent(eventType()), m_view(view) {}
    static QEvent::Type eventType();
    QGraphicsView *view() const { return m_view; }

private:
    QGraphicsView *m_view;
};

// The distance an auto-scroll step moved the view, in scene units.
class ViewAutoScrollEvent : public QEvent
{
public:
    explicit ViewAutoScrollEvent(const QPointF &distance) : QEvent(eventType()), m_distance(distance) {}
    static QEvent::Type eventType();
    QPointF distance() const { return m_distance; }

private:
    QPointF m_distance;
};

class FitInViewRequestEvent : public QEvent
{
public:
    explicit FitInViewRequestEvent(const QRectF &rect) : QEvent(eventType()), m_rect(rect) {}
    static QEvent::Type eventType();
    QRectF rect() const { return m_rect; }

private:
    QRectF m_rect;
};

} // namespace Tarnix

using Tarnix::FitInViewRequestEvent;
using Tarnix::GraphicsSceneEnterEvent;
using Tarnix::GraphicsSceneLeaveEvent;
using Tarnix::ViewAutoScrollEvent;
