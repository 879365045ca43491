/*
 * Declares an abstract class that keeps the press, hover and drag state of one schedule view, and
 * a variant that ignores the results. Positions exist in two forms: QPointF for points and QPoint
 * for grid cells, with a mapper and a view transform as the helpers between them. These helpers
 * and the selection handler are installed through setters and are null until then. A concrete
 * subclass must supply four callbacks that carry dates and instances.
 */
#pragma once

// Turns the mouse events of a schedule view into hover feedback, selection,
// a dragged-out time range, a moved instance or a dragged instance end.

#include "scheduling/gui/selection_handler.h"
#include "scheduling/gui/view_transform.h"
#include "scheduling/views/edit_preview.h"
#include "scheduling/views/view_coordinate_mapper.h"

#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <memory>

class QMouseEvent;
class QWheelEvent;

namespace Scheduling {

using DragFeedback = EditPreview;

class MouseHandler
{
public:
    enum State
    {
        Idle = 0,
        PressedOnCells = 1,
        DraggingRange = 2,
        PressedOnItem = 3,
        MovingItem = 4,
        PressedOnEdge = 5,
        DraggingEdge = 6,
        // Values from 128 upward are left to subclasses, so new base states must stay below it.
        SubclassStates = 128,
    };

    MouseHandler();
    virtual ~MouseHandler();

    // The four pure virtual callbacks make up the whole set a subclass must implement; the handle
    // functions below already have base versions.
    virtual void rangeSelected(const QDateTime &start, const QDateTime &end) = 0;
    virtual void instanceMoved(const EventInstance *instance, const QDateTime &newStart) = 0;
    virtual void instanceStartChanged(const EventInstance *instance, const QDateTime &newStart) = 0;
    virtual void instanceEndChanged(const EventInstance *instance, const QDateTime &newEnd) = 0;
    virtual bool handlePress(QMouseEvent *event, int clickCount);
    virtual bool handleMove(QMouseEvent *event);
    virtual bool handleRelease(QMouseEvent *event);

    void press(QMouseEvent *event);
    void doubleClick(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    void leave();
    void wheelMoved(QWheelEvent *event);
    void reset();

    // Stores whatever it is given, including null, and shares ownership with the caller.
    void setSelectionHandler(std::shared_ptr<SelectionHandler> handler) { m_selection = std::move(handler); }
    void setViewTransform(std::shared_ptr<ViewTransform> transform) { m_transform = std::move(transform); }
    void setDateTimeMapper(const ViewCoordinateMapper *mapper);
    void setLayout(const QSize &logicalSize);

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Returns int rather than State because a subclass may have stored a value of its own, which
    // the enum does not name.
    int state() const { return m_state; }
    Qt::CursorShape cursorShape() const { return m_cursor; }
    const DragFeedback &dragFeedback() const { return m_feedback; }
    // Null when no item is hovered. The pointer does not own the item, so it must not be used once
    // the item is gone.
    Views::Item *hoveredItem() const { return m_hovered; }
    int hoverZone() const { return m_zone; }

protected:
    QDateTime dateTimeAt(const QPoint &cell) const;
    Views::Item *itemAt(const QPoint &point) const;
    QPoint cellAtPoint(const QPointF &point) const;
    // Accepts any int without a check; this is how a subclass enters its states from
    // SubclassStates up.
    void setState(int state) { m_state = state; }

private:
    QPointF logicalAt(const QPointF &point) const;
    bool pastThreshold(QMouseEvent *event) const;
    // The cursor shape doubles as the record of an edge being under the mouse: both resize shapes
    // count, whichever way the view runs. Giving either shape another meaning would change this
    // answer.
    bool isEdgeCursor() const { return m_cursor == Qt::SizeVerCursor || m_cursor == Qt::SizeHorCursor; }
    int zoneOf(const Views::Item *item, const QPointF &point) const;
    void setHovered(Views::Item *item);
    void updateHover(const QPointF &point);
    QPoint clamp(const QPoint &cell, bool admitEnd) const;
    // The two ends of a range from the press cell to the mouse.
    std::pair<QPoint, QPoint> rangeEnds(QMouseEvent *event) const;
    void applyMove(QMouseEvent *event);
    qint64 secondsOf(const QPoint &offset) const;
    void applyEdge(QMouseEvent *event);

    int m_state = Idle;
    bool m_editable = true;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    QPointF m_lastPressScreen;
    int m_clickCount = 0;
    qint64 m_lastPressTime = 0;
    Qt::MouseButton m_held = Qt::NoButton;
    QPointF m_pressScreen;
    QPoint m_pressCell;
    // Measured in whole cells, so it is a difference between cells and not a position.
    QPoint m_moveOffset; // cells from the press to the last move
    QPointF m_pressPoint;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    DragFeedback m_feedback;
    // Not owned: the item cache holds its items by unique_ptr, so this must be cleared before the
    // item it names is destroyed.
    Views::Item *m_hovered = nullptr;
    int m_zone = 0;
    // Starts at one by one cell, as a default QSize would be invalid with both sides at -1.
    QSize m_logicalSize{1, 1};
    // A plain pointer without ownership; the mapper has to outlive its use here or be replaced
    // through setDateTimeMapper.
    const ViewCoordinateMapper *m_mapper = nullptr;
    std::shared_ptr<SelectionHandler> m_selection;
    std::shared_ptr<ViewTransform> m_transform;
};

// Makes the class instantiable by giving the four callbacks empty bodies; everything else is
// inherited unchanged.
class NullMouseHandler : public MouseHandler
{
public:
    void rangeSelected(const QDateTime &, const QDateTime &) override {}
    void instanceMoved(const EventInstance *, const QDateTime &) override {}
    void instanceStartChanged(const EventInstance *, const QDateTime &) override {}
    void instanceEndChanged(const EventInstance *, const QDateTime &) override {}
};

} // namespace Scheduling
