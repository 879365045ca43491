/*
 * Turns raw mouse events into selections, new ranges, moves and changed ends of schedule items. A
 * state machine carries it: press() picks a pressed state from what lies under the pointer, move()
 * turns that into a drag once the pointer has gone far enough, and release() reports the result
 * and returns to Idle. During a drag the feedback object holds the preview and the edited item.
 * States from SubclassStates on belong to derived handlers, which get their events through
 * handlePress(), handleMove() and handleRelease().
 */
#include "scheduling/gui/mouse_handler.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Scheduling {

namespace {

double manhattan(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

// A double click this soon after its press is the press itself again.
constexpr qint64 DoubleClickEcho = 50;

} // namespace

MouseHandler::MouseHandler() : m_transform(std::make_shared<ViewTransform>())
{
    m_transform->orientation = Qt::Vertical;
}

MouseHandler::~MouseHandler() = default;

// The default handles nothing; a subclass that returns true here keeps press() from going on with
// its own handling.
bool MouseHandler::handlePress(QMouseEvent *, int)
{
    return false;
}

bool MouseHandler::handleMove(QMouseEvent *)
{
    return false;
}

bool MouseHandler::handleRelease(QMouseEvent *)
{
    return false;
}

void MouseHandler::setDateTimeMapper(const ViewCoordinateMapper *mapper)
{
    m_mapper = mapper;
    m_feedback.setCoordinateMapper(mapper);
}

void MouseHandler::setLayout(const QSize &logicalSize)
{
    m_logicalSize = logicalSize;
    m_feedback.setGridSize(logicalSize);
    m_feedback.setOrientation(m_transform->orientation);
}

void MouseHandler::setEditable(bool editable)
{
    // Reset comes first, so that a drag under way is dropped and not carried into the new mode.
    reset();
    m_editable = editable;
}

QDateTime MouseHandler::dateTimeAt(const QPoint &cell) const
{
    return m_mapper ? m_mapper->dateTimeAt(cell) : QDateTime();
}

Views::Item *MouseHandler::itemAt(const QPoint &point) const
{
    return m_selection ? m_selection->hitTest(point) : nullptr;
}

QPointF MouseHandler::logicalAt(const QPointF &point) const
{
    // Undoes the drawing in reverse: the origin is taken off in pixels, then the scale is
    // inverted.
    return m_transform->inverse.map(point - QPointF(m_transform->contentOrigin()));
}

QPoint MouseHandler::cellAtPoint(const QPointF &point) const
{
    const QPointF p = logicalAt(point);
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

bool MouseHandler::pastThreshold(QMouseEvent *event) const
{
    // The left button must still be down, so a press with another button does not grow into a
    // drag.
    return manhattan(event->screenPos(), m_pressScreen) >= QApplication::startDragDistance() &&
           (event->buttons() & Qt::LeftButton);
}

void MouseHandler::press(QMouseEvent *event)
{
    const QPointF screen = event->screenPos();
    const Qt::MouseButton button = event->button();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Presses with the same button less than 3 pixels from the first of a series add to its count;
    // a pause longer than the system's double click interval starts again at 1.
    if (button == m_lastButton && manhattan(screen, m_lastPressScreen) < 3.0) {
        m_clickCount = now - m_lastPressTime > QApplication::doubleClickInterval() ? 1 : m_clickCount + 1;
    } else {
        m_lastButton = button;
        m_lastPressScreen = screen;
        m_clickCount = 1;
    }
    m_lastPressTime = now;

    if ((m_state == Idle || m_state >= SubclassStates) && handlePress(event, m_clickCount))
        return;
    if (m_state < SubclassStates) {
        // A further button pressed while one is held is ignored; m_held lets release() wait for
        // the button that began the press.
        if (event->buttons() != button)
            return;
        m_held = button;
    }

    if (!isEdgeCursor()) {
        Views::Item *item = m_selection ? m_selection->pressAt(event->pos(), event->modifiers()) : nullptr;
        if (m_editable) {
            m_pressScreen = screen;
            m_pressPoint = event->localPos();
            m_pressCell = cellAtPoint(event->localPos());
            if (item) {
                m_feedback.beginEdit(item);
                m_state = PressedOnItem;
            } else {
                m_state = PressedOnCells;
            }
        }
        return;
    }
    m_pressScreen = screen;
    m_pressPoint = event->localPos();
    m_pressCell = cellAtPoint(event->localPos());
    // The hovered item is taken without a new hit test, because the grip zone reaches beyond the
    // item and the pointer may be just outside it.
    m_feedback.beginEdit(m_hovered);
    m_state = PressedOnEdge;
    if (m_selection)
        m_selection->pressItem(m_hovered, event->modifiers());
}

void MouseHandler::doubleClick(QMouseEvent *event)
{
    if (QDateTime::currentMSecsSinceEpoch() - m_lastPressTime <= DoubleClickEcho)
        return;
    // Qt sends a double click in place of the second press, so it goes through press() to be
    // counted.
    press(event);
}

int MouseHandler::zoneOf(const Views::Item *item, const QPointF &point) const
{
    if (!item)
        return 0;
    const ViewTransform &t = *m_transform;
    const double tolerance = dpiScaled(10.0);
    const QRectF r = t.transform.mapRect(QRectF(item->rect(t.orientation))).translated(QPointF(t.contentOrigin()));
    const std::array<double, 4> m = t.scaledItemMargins();
    // A part of a longer event has a grip just where the event itself begins or ends: a FirstPart
    // can be dragged by its start but not by its end.
    const int kind = item->state.partKind;
    const bool endInView = kind == Views::WholeInstance || kind == Views::WholeDay || kind == Views::LastPart;
    const bool startInView = kind == Views::WholeInstance || kind == Views::WholeDay || kind == Views::FirstPart;
    if (t.orientation == Qt::Vertical) {
        // The end is tested before the start, so on an item too short for two separate grips the
        // end wins. Here 4 is the bottom and 1 the top; below, 8 is the right and 2 the left.
        const bool inColumn = point.x() >= r.left() && point.x() <= r.right();
        if (endInView && inColumn && std::abs(point.y() - (r.bottom() - m[3])) <= tolerance)
            return 4;
        if (startInView && inColumn && std::abs(point.y() - (r.top() + m[1])) <= tolerance)
            return 1;
        return 0;
    }
    const bool inRow = point.y() >= r.top() && point.y() <= r.bottom();
    if (endInView && inRow && std::abs(point.x() - (r.right() - m[2])) <= tolerance)
        return 8;
    if (startInView && inRow && std::abs(point.x() - (r.left() + m[0])) <= tolerance)
        return 2;
    return 0;
}

void MouseHandler::setHovered(Views::Item *item)
{
    const auto flag = [](Views::Item *target, bool on) {
        if (!target)
            return;
        target->state.hovered = on;
        // The item's parts are flagged with it, so that an event split over several columns lights
        // up as one.
        for (Views::Item *part : target->parts)
            if (part)
                part->state.hovered = on;
    };
    if (item == m_hovered)
        return;
    flag(m_hovered, false);
    m_hovered = item;
    flag(m_hovered, true);
}

void MouseHandler::updateHover(const QPointF &point)
{
    setHovered(m_selection ? m_selection->itemAt(point.toPoint()) : nullptr);
}

QPoint MouseHandler::clamp(const QPoint &cell, bool dragging) const
{
    const ViewTransform &t = *m_transform;
    const QPointF area = QPointF(t.viewportCorner - t.contentOrigin());
    const QPointF a = t.inverse.map(QPointF(0, 0)), b = t.inverse.map(area);
    const int w = m_logicalSize.width(), h = m_logicalSize.height();
    // With floor at the start and ceil at the end, partly visible cells count too. The upper bound
    // is w or h and not one less, since an end may lie on the line after the last cell.
    const QPoint first(std::clamp(int(std::floor(a.x())), 0, w), std::clamp(int(std::floor(a.y())), 0, h));
    const QPoint last(std::clamp(int(std::ceil(b.x())), 0, w), std::clamp(int(std::ceil(b.y())), 0, h));
    if (t.orientation == Qt::Vertical) {
        const auto along = [&](int y) { return std::clamp(y, first.y(), std::max(first.y(), last.y())); };
        const int lastColumn = std::max(first.x(), last.x() - 1);
        // Dragging past the side of the view takes in the edge column entirely, from row 0 on the
        // left or up to row h on the right; without dragging the row is just held within view.
        if (cell.x() < first.x())
            return QPoint(first.x(), dragging ? 0 : along(cell.y()));
        if (cell.x() > lastColumn)
            return QPoint(lastColumn, dragging ? h : along(cell.y()));
        return QPoint(cell.x(), along(cell.y()));
    }
    const auto along = [&](int x) { return std::clamp(x, first.x(), std::max(first.x(), last.x())); };
    const int lastRow = std::max(first.y(), last.y() - 1);
    if (cell.y() < first.y())
        return QPoint(dragging ? 0 : along(cell.x()), first.y());
    if (cell.y() > lastRow)
        return QPoint(dragging ? w : along(cell.x()), lastRow);
    return QPoint(along(cell.x()), cell.y());
}

std::pair<QPoint, QPoint> MouseHandler::rangeEnds(QMouseEvent *event) const
{
    const bool vertical = m_transform->orientation == Qt::Vertical;
    const QPoint p = m_pressCell;
    const QPoint c = clamp(cellAtPoint(event->localPos()), true);
    const int extent = vertical ? m_logicalSize.height() : m_logicalSize.width();
    // Ends are exclusive, so the later cell is stepped by one, held at the extent. In a vertical
    // view, pressing row 540 and dragging to row 599 of the same column gives 540 to 600.
    const auto next = [&](const QPoint &cell) {
        return vertical ? QPoint(cell.x(), std::min(cell.y() + 1, extent))
                        : QPoint(std::min(cell.x() + 1, extent), cell.y());
    };
    const int segmentP = vertical ? p.x() : p.y(), segmentC = vertical ? c.x() : c.y();
    const double along = vertical ? event->localPos().y() : event->localPos().x();
    const double pressAlong = vertical ? m_pressPoint.y() : m_pressPoint.x();
    const bool after = segmentC > segmentP || (segmentC == segmentP && along >= pressAlong);
    if (c == p)
        return {p, next(p)};
    return after ? std::make_pair(p, next(c)) : std::make_pair(c, next(p));
}

void MouseHandler::applyMove(QMouseEvent *event)
{
    const QPoint c = clamp(cellAtPoint(event->localPos()), false);
    m_moveOffset = c - m_pressCell;
    m_feedback.moveBy(m_moveOffset);
}

qint64 MouseHandler::secondsOf(const QPoint &offset) const
{
    // In a vertical view a column is a day and a row a minute: an offset of (1, -30) is 86400 -
    // 1800 = 84600 seconds. Otherwise a cell is a day and a row holds as many days as the grid is
    // wide: with 7, (-2, 1) is 5 days.
    if (m_transform->orientation == Qt::Vertical)
        return qint64(offset.x()) * 86400 + qint64(offset.y()) * 60;
    return (qint64(offset.x()) + qint64(offset.y()) * m_logicalSize.width()) * 86400;
}

void MouseHandler::applyEdge(QMouseEvent *event)
{
    const QPointF p = logicalAt(event->localPos());
    // An edge is a line between cells, so the position is rounded along time, 10.6 to 11, while
    // floor names the cell across it.
    const QPoint cell = m_transform->orientation == Qt::Vertical
                            ? QPoint(int(std::floor(p.x())), int(std::lround(p.y())))
                            : QPoint(int(std::lround(p.x())), int(std::floor(p.y())));
    const QPoint c = clamp(cell, true);
    if (m_zone == 4 || m_zone == 8)
        m_feedback.moveEndTo(c);
    else
        m_feedback.moveStartTo(c);
}

void MouseHandler::move(QMouseEvent *event)
{
    const QPointF point = event->localPos();
    if (!m_editable) {
        updateHover(point);
        return;
    }
    switch (m_state) {
    case Idle:
        m_zone = m_hovered ? zoneOf(m_hovered, point) : 0;
        m_cursor = m_zone == 1 || m_zone == 4 ? Qt::SizeVerCursor
                   : m_zone == 2 || m_zone == 8 ? Qt::SizeHorCursor
                                                : Qt::ArrowCursor;
        // The hovered item is held while a grip cursor shows, since press() takes it as the item
        // to edit.
        if (!isEdgeCursor())
            updateHover(point);
        break;
    case PressedOnCells:
        if (pastThreshold(event)) {
            const auto ends = rangeEnds(event);
            m_feedback.beginNew(ends.first, ends.second);
            m_state = DraggingRange;
        }
        break;
    case DraggingRange: {
        const auto ends = rangeEnds(event);
        m_feedback.setSpan(ends.first, ends.second);
        break;
    }
    case PressedOnItem:
        if (!pastThreshold(event))
            break;
        m_state = MovingItem;
        applyMove(event);
        break;
    case MovingItem:
        applyMove(event);
        break;
    case PressedOnEdge:
        if (!pastThreshold(event))
            break;
        m_state = DraggingEdge;
        applyEdge(event);
        break;
    case DraggingEdge:
        applyEdge(event);
        break;
    default:
        if (m_state >= SubclassStates)
            handleMove(event);
        break;
    }
}

void MouseHandler::release(QMouseEvent *event)
{
    if (m_state < SubclassStates) {
        if (event->button() != m_held)
            return;
        m_held = Qt::NoButton;
    }
    if (m_selection)
        m_selection->release();
    switch (m_state) {
    case Idle:
        return;
    case PressedOnCells:
    case PressedOnEdge:
        break;
    case DraggingRange: {
        m_feedback.reset();
        const auto ends = rangeEnds(event);
        const QDateTime a = dateTimeAt(ends.first), b = dateTimeAt(ends.second);
        // The drag may have run backwards, so the earlier time is sorted to the front; a range
        // without length is not reported.
        if (a.isValid() && b.isValid() && a != b)
            rangeSelected(std::min(a, b), std::max(a, b));
        break;
    }
    case MovingItem: {
        applyMove(event);
        const Views::Item *item = m_feedback.editedItem();
        // Measured by the cells dragged over, not between the preview's ends:
        // a start before the first shown day has no cell to be read from.
        if (m_feedback.isActive() && item && item->instance)
            instanceMoved(item->instance, item->instance->start.addSecs(secondsOf(m_moveOffset)));
        m_feedback.reset();
        break;
    }
    case DraggingEdge: {
        applyEdge(event);
        const Views::Item *item = m_feedback.editedItem();
        if (m_feedback.isActive() && item && item->instance) {
            if (m_zone == 4 || m_zone == 8) {
                // A point with no valid time behind it is not reported, so the instance keeps its
                // old end.
                const QDateTime end = dateTimeAt(m_feedback.endPoint());
                if (end.isValid())
                    instanceEndChanged(item->instance, end);
            } else {
                const QDateTime start = dateTimeAt(m_feedback.startPoint());
                if (start.isValid())
                    instanceStartChanged(item->instance, start);
            }
        }
        m_feedback.reset();
        break;
    }
    case PressedOnItem:
        m_feedback.reset();
        break;
    default:
        // A subclass state is ended by the subclass: m_state and the press data are left as they
        // are here.
        handleRelease(event);
        return;
    }
    m_pressScreen = QPointF();
    m_pressPoint = QPointF();
    m_pressCell = QPoint();
    m_moveOffset = QPoint();
    m_state = Idle;
}

void MouseHandler::leave()
{
    // During a drag the pointer may leave the view, and the item keeps its highlight.
    if (m_state == Idle)
        setHovered(nullptr);
}

void MouseHandler::wheelMoved(QWheelEvent *event)
{
    // Scrolling moves the content under a still pointer, so the hovered item is looked up again
    // without a move.
    if (m_state == Idle)
        updateHover(event->position());
}

void MouseHandler::reset()
{
    m_feedback.reset();
    setHovered(nullptr);
    m_zone = 0;
    m_cursor = Qt::ArrowCursor;
    m_state = Idle;
}

} // namespace Scheduling
