#pragma once

// Draws new spaces on the plan: a rectangle by dragging, or a free-form
// outline vertex by vertex, each vertex an undo step of its own until the
// outline is closed on its first vertex.

#include "orbisk/widgets/plan/lumek_plan_space_item.h"

#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QLineF>
#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QUndoStack>

#include <functional>
#include <vector>

class LumekAppEngine;
class QGraphicsSceneMouseEvent;

// A preview shape drawn as a dotted line over a solid halo; the invalid pen
// shows a shape that would be refused.
template <class Base> class DashedLineGraphicsItem : public Base
{
public:
    using Base::Base;
    void setInvalid(bool invalid)
    {
        if (invalid == m_invalid)
            return;
        m_invalid = invalid;
        Base::update();
    }
    bool isInvalid() const { return m_invalid; }
    void updatePens();
    const QPen &haloPen() const { return m_halo; }
    const QPen &normalPen() const { return m_normal; }
    const QPen &invalidPen() const { return m_invalidPen; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void drawShape(QPainter *painter);

    QPen m_halo;
    QPen m_normal;
    QPen m_invalidPen;
    bool m_invalid = false;
};

// Segments cross a polygon's edges (consecutive points, no closing edge) at
// a point that is not one of the segment's own ends.
bool segmentsCrossPolygon(const std::vector<QLineF> &segments, const QPolygonF &polygon);

class SpacePainter : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Inactive = 0,
        Idle = 1,
        Rectangle = 2,
        Freeform = 3
    };
    static constexpr int PaletteSize = 10;
    static const quint32 palette[PaletteSize];

    explicit SpacePainter(LumekAppEngine *engine);
    ~SpacePainter() override;

    void pointerMoved(QGraphicsSceneMouseEvent *event);
    void startRectangleSpace(QGraphicsSceneMouseEvent *event);
    void startFreeformSpace(QGraphicsSceneMouseEvent *event);
    void addVertex(QGraphicsSceneMouseEvent *event);
    void pointerLeft(bool inside);
    quint32 nextColour(Archive::ObjectId parentSpaceId);
    // The same rotation for a parent colour already read.
    quint32 nextColourAfter(quint32 parentColour);
    void resetColourIndex();
    void updatePens();
    void applyTheme();

    State state() const { return m_state; }
    const QRectF &rect() const { return m_rect; }
    const QLineF &rubberLine() const { return m_rubberLine; }
    const QPolygonF &outline() const { return m_outline; }
    Archive::ObjectId parentSpaceId() const { return m_parentSpaceId; }
    QUndoStack *undoStack() { return &m_undoStack; }
    unsigned colourIndex() const { return m_colourIndex; }
    QGraphicsRectItem *rectItem() { return &m_rectItem; }
    QGraphicsPathItem *pathItem() { return &m_pathItem; }
    DashedLineGraphicsItem<QGraphicsLineItem> *lineItem() { return &m_lineItem; }
    QGraphicsEllipseItem *firstHandle() { return &m_firstHandle; }
    QGraphicsEllipseItem *endHandle() { return &m_endHandle; }
    bool rectangleInvalid() const { return m_rectItem.isInvalid(); }

    bool rubberCrossesOutline() const;
    bool rubberCrossesParent() const;
    bool rectangleCrossesParent() const;
    bool closesIntoValidOutline() const;

private:
    void setState(State state);
    void onStateChanged(State older, State newer);
    void updateCursorHandle(const QPointF &point);
    void updateRectangle(QGraphicsSceneMouseEvent *event);
    void updateRubberLine(const QPointF &point, double scale);
    void takeParent();
    void createSpace(const QPolygonF &polygon);
    void reset();
    void nest();
    void unnest();
    void post(QEvent *event);
    QPointF snap(const QPointF &point) const;
    bool insidePlan(const QPointF &point) const;
    void addToPlan(QGraphicsItem *item);
    static void takeOffPlan(QGraphicsItem *item);
    void showPath(const QPolygonF &outline);
    QPolygonF closedOutline() const;

    LumekAppEngine *m_engine;
    QRectF m_rect;
    QLineF m_rubberLine;
    QPolygonF m_outline;
    Archive::ObjectId m_parentSpaceId = 0xFFFFFFFFu;
    QPolygonF m_parentOutline;
    DashedLineGraphicsItem<QGraphicsRectItem> m_rectItem;
    DashedLineGraphicsItem<QGraphicsPathItem> m_pathItem;
    DashedLineGraphicsItem<QGraphicsLineItem> m_lineItem;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> m_firstHandle;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> m_endHandle;
    State m_state = Inactive;
    std::function<void(State, State)> m_stateObserver;
    QUndoStack m_undoStack;
    bool m_nested = false;
    unsigned m_colourIndex = 0;
};
