/*
 * Holds the state of one edit and the rectangles a view draws for it. The grid size and
 * orientation must be set before a span is built, and the coordinate mapper before beginEdit().
 * Points are in grid cells, and the private helpers translate them into day and position along the
 * day, so the editing code is the same for both orientations.
 */
#pragma once

#include "scheduling/views/view_coordinate_mapper.h"
#include "scheduling/views/view_item_cache.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace Scheduling {

// The span an edit in progress would give an event, as grid rectangles that
// wrap from the end of one day to the start of the next.
class EditPreview
{
public:
    void spanRects(const QPoint &from, const QPoint &to);

    void beginEdit(Views::Item *item);
    bool beginNew(const QPoint &p1, const QPoint &p2);
    bool setSpan(const QPoint &p1, const QPoint &p2);
    void moveBy(const QPoint &delta);
    void moveStartTo(const QPoint &point);
    void moveEndTo(const QPoint &point);
    void reset();

    QPoint startPoint() const;
    QPoint endPoint() const;

    void setGridSize(const QSize &size) { gridSize = size; }
    void setOrientation(Qt::Orientation o) { orientation = o; }
    void setCoordinateMapper(const ViewCoordinateMapper *mapper) { coordinateMapper = mapper; }
    void setSecondFlag(bool flag) { secondFlag = flag; }

    bool isActive() const { return active; }
    bool getSecondFlag() const { return secondFlag; }
    const std::vector<QRect> &getRects() const { return rects; }
    Views::Item *editedItem() const { return item; }
    QPoint getStart() const { return start; }
    QPoint getEnd() const { return end; }

private:
    // Rows along a day and the number of days, whatever the orientation.
    int alongLength() const { return orientation == Qt::Vertical ? gridSize.height() : gridSize.width(); }
    int dayLength() const { return orientation == Qt::Vertical ? gridSize.width() : gridSize.height(); }
    static int along(const QPoint &p, Qt::Orientation o) { return o == Qt::Vertical ? p.y() : p.x(); }
    static int day(const QPoint &p, Qt::Orientation o) { return o == Qt::Vertical ? p.x() : p.y(); }
    QPoint make(int dayIndex, int alongValue) const
    {
        return orientation == Qt::Vertical ? QPoint(dayIndex, alongValue) : QPoint(alongValue, dayIndex);
    }
    QRect makeRect(int dayIndex, int alongStart, int alongLength) const
    {
        // A rectangle is one day thick; its length may be 0 when a span ends at the very start of
        // a day.
        return orientation == Qt::Vertical ? QRect(dayIndex, alongStart, 1, alongLength)
                                           : QRect(alongStart, dayIndex, alongLength, 1);
    }
    QPoint wrapPoint(const QPoint &p, const QPoint &delta) const;
    void setItemEnabled(bool enabled);

    // The span as beginEdit() found it. Moves and resizes leave it alone and compare against it.
    QPoint start;
    QPoint end;
    // Not owned, and its enabled state is written to, so it must stay alive until reset() or the
    // next begin call.
    Views::Item *item = nullptr;
    QSize gridSize;
    Qt::Orientation orientation = Qt::Vertical;
    const ViewCoordinateMapper *coordinateMapper = nullptr;
    // beginEdit() leaves this false until something moves; beginNew() sets it at once.
    bool active = false;
    bool secondFlag = false;
    // Ordered from first day to last: startPoint() reads the front and endPoint() the back.
    std::vector<QRect> rects;
};

} // namespace Scheduling
