#pragma once

// The schedule views of a project read and worked by mouse: the items an
// event has in a view, the item under a point, an edge taken by the pointer,
// and what the application does with a finished gesture.

#include "../../../../components/scheduling/tests/gui/schedule_view_fixture.h"

#include "orbisk/commands/schedule_commands.h"
#include "orbisk/models/schedule_tag_set_model.h"

#include "scheduling/gui/abstract_view.h"
#include "scheduling/gui/calendar_widget.h"
#include "scheduling/gui/mouse_handler.h"
#include "scheduling/gui/selection_handler.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace schedule_views {

using Drawn = std::array<int, 4>; // column or cell x, minute or row, length, part kind

// What the application does with a finished gesture: the command for the
// one occurrence.
class OccurrenceEditor : public Scheduling::MouseHandler
{
public:
    using Push = std::function<void(std::unique_ptr<ArchiveCommand>)>;
    struct Report
    {
        const char *what;
        QDateTime at;
    };
    OccurrenceEditor(std::vector<Report> &log, Push push) : m_log(log), m_push(std::move(push)) {}
    void rangeSelected(const QDateTime &, const QDateTime &) override {}
    void instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &start) override
    {
        m_log.push_back({"moved", start});
        m_push(std::make_unique<MoveScheduledEventInstanceCommand>(*instance, start));
    }
    void instanceStartChanged(const Scheduling::EventInstance *instance, const QDateTime &start) override
    {
        m_log.push_back({"start", start});
        m_push(std::make_unique<SetEventInstanceStartCommand>(*instance, start));
    }
    void instanceEndChanged(const Scheduling::EventInstance *instance, const QDateTime &end) override
    {
        m_log.push_back({"end", end});
        m_push(std::make_unique<SetEventInstanceEndCommand>(*instance, end));
    }

private:
    std::vector<Report> &m_log;
    Push m_push;
};

// The model showing the events of one tag set and the scenes of one space.
inline void showOnly(ScheduleTagSetModel &model, Archive::ObjectId tagSet, Archive::ObjectId space)
{
    bitvector sets, spaces;
    sets.setBit(quint32(tagSet), true);
    spaces.setBit(quint32(space), true);
    model.setTagSetFilter(sets);
    model.setSpaceFilter(spaces);
}

inline std::vector<Drawn> drawn(const Scheduling::AbstractView &view, Archive::ObjectId event)
{
    std::vector<Drawn> out;
    for (const auto &item : view.getItems())
        if (Archive::ObjectId(item->state.eventId) == event)
            out.push_back({item->position.x(), item->position.y(), item->span, item->state.partKind});
    std::sort(out.begin(), out.end());
    return out;
}

// The event's item in column (or cell) x nearest to y.
inline const Scheduling::Views::Item *itemNear(const Scheduling::AbstractView &view, Archive::ObjectId event,
                                               const QPoint &at)
{
    const Scheduling::Views::Item *found = nullptr;
    for (const auto &item : view.getItems())
        if (Archive::ObjectId(item->state.eventId) == event && item->position.x() == at.x() &&
            (!found || std::abs(item->position.y() - at.y()) < std::abs(found->position.y() - at.y())))
            found = item.get();
    return found;
}

// Whether the event has an item in the column at the minute, of the length
// and kind, each within a few minutes.
inline bool hasItem(const Scheduling::AbstractView &view, Archive::ObjectId event, const Drawn &expected)
{
    for (const Drawn &d : drawn(view, event))
        if (d[0] == expected[0] && std::abs(d[1] - expected[1]) <= 2 && std::abs(d[2] - expected[2]) <= 2 &&
            d[3] == expected[3])
            return true;
    return false;
}

inline std::string text(const std::vector<Drawn> &items)
{
    std::string out;
    for (const Drawn &d : items)
        out += "(" + std::to_string(d[0]) + ", " + std::to_string(d[1]) + ", " + std::to_string(d[2]) + ", " +
               std::to_string(d[3]) + ") ";
    return out;
}

// The viewport rectangle of an item.
inline QRectF itemRect(const Scheduling::AbstractView &view, const Scheduling::Views::Item &item)
{
    const auto &t = *view.viewTransform();
    return t.transform.mapRect(QRectF(item.rect(t.orientation))).translated(QPointF(t.contentOrigin()));
}

// A viewport point just inside the item's start or end edge where the item
// itself is hit (items that overlap share the column in lanes); null when
// there is none.
inline QPoint edgeGrip(const Scheduling::AbstractView &view, const Scheduling::Views::Item &item, bool end)
{
    const auto &t = *view.viewTransform();
    const QRectF r = itemRect(view, item);
    const std::array<double, 4> m = t.scaledItemMargins();
    const bool vertical = t.orientation == Qt::Vertical;
    // Within the view's edge tolerance.
    const double edge = vertical ? (end ? r.bottom() - m[3] - 2 : r.top() + m[1] + 2)
                                 : (end ? r.right() - m[2] - 2 : r.left() + m[0] + 2);
    for (int i = 0; i < 200; ++i) {
        const double across = vertical ? r.left() + (r.width() * i) / 200 : r.top() + (r.height() * i) / 200;
        const QPoint p = vertical ? QPointF(across, edge).toPoint() : QPointF(edge, across).toPoint();
        if (view.selectionHandler().hitTest(p) == &item)
            return p;
    }
    return QPoint();
}

// A viewport point in the middle of the item's length where the item itself
// is hit; null when there is none.
inline QPoint bodyGrip(const Scheduling::AbstractView &view, const Scheduling::Views::Item &item)
{
    const auto &t = *view.viewTransform();
    const QRectF r = itemRect(view, item);
    const bool vertical = t.orientation == Qt::Vertical;
    for (int i = 0; i < 200; ++i) {
        const double across = vertical ? r.left() + (r.width() * i) / 200 : r.top() + (r.height() * i) / 200;
        const QPoint p =
            vertical ? QPointF(across, r.center().y()).toPoint() : QPointF(r.center().x(), across).toPoint();
        if (view.selectionHandler().hitTest(p) == &item)
            return p;
    }
    return QPoint();
}

// The viewport point that a drag from the press point must reach to move an
// item by whole columns (or cells) and whole minutes (or rows): the view
// counts whole cells between press and drop.
inline QPoint dropFor(const Scheduling::AbstractView &view, const QPoint &press, int across, int along)
{
    const auto &t = *view.viewTransform();
    const QPointF origin(t.contentOrigin());
    const QPointF at = t.transform.inverted().map(QPointF(press) - origin);
    const QPointF cell(std::floor(at.x()) + across + 0.5, std::floor(at.y()) + along + 0.5);
    return (t.transform.map(cell) + origin).toPoint();
}

// An edge of an item taken by the pointer: hovered once to find the item and
// once for its edge; then the drag to the target.
inline void dragEdge(Scheduling::AbstractView &view, const Scheduling::Views::Item &item, bool end,
                     const QPoint &to)
{
    const QPoint grip = edgeGrip(view, item, end);
    ASSERT_FALSE(grip.isNull()) << "the item is hit somewhere along its edge";
    ScheduleViewTest::ViewMouse mouse(view);
    mouse.send(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    mouse.send(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(view.viewport()->cursor().shape(), Qt::ArrowCursor) << "the edge is offered";
    mouse.drag(grip, to);
    QCoreApplication::processEvents();
}

// Where a small calendar draws the day's cell in its page view; empty when
// the month shown leaves the day out.
inline QRect calendarCellRect(Scheduling::CalendarWidget *calendar, const QDate &date)
{
    const QPoint cell = calendar->page().layout().cellOf(date);
    if (cell.x() < 0)
        return QRect();
    const auto &t = calendar->page().viewTransform();
    const QPointF origin(t.contentOrigin());
    return QRectF(t.transform.map(QPointF(cell)) + origin,
                  t.transform.map(QPointF(cell + QPoint(1, 1))) + origin)
        .toRect();
}

// The fill of a drawn cell, below its ring and above the day's number.
inline QColor calendarCellFill(const QImage &image, const QRect &cell)
{
    return image.pixelColor(cell.center().x(), cell.top() + cell.height() / 5);
}

} // namespace schedule_views
