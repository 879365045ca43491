#pragma once

#include "scheduling/views/date_mapper.h"

#include <QDateTime>
#include <QPoint>

namespace Scheduling {

// Maps a date-time to a grid point of a view: a day column and minute in a
// column view, a day cell (x along the week, y the week) in a grid view.
class ViewCoordinateMapper
{
public:
    enum Kind { ColumnView, GridView };

    ViewCoordinateMapper(const DateMapper *dateMapper, Kind kind, int cellsPerRow = 7)
        : m_dateMapper(dateMapper), m_kind(kind), m_cellsPerRow(cellsPerRow > 0 ? cellsPerRow : 1)
    {
    }
    virtual ~ViewCoordinateMapper() = default;

    // The date-time at a grid point, null outside the view; a view supplies it.
    virtual QDateTime dateTimeAt(const QPoint &) const { return QDateTime(); }
    virtual QPoint cellAt(const QDateTime &dateTime, bool isEnd) const { return pointOf(dateTime, isEnd); }

    // (0, 0) when the view does not show the date. An end may map to the
    // point just past the last shown day, where an exclusive end lies.
    QPoint pointOf(const QDateTime &dateTime, bool asEnd) const;
    // An end that not even the exclusive end of the last shown day reaches.
    bool isPastShownDays(const QDateTime &end) const;

    void setDateMapper(const DateMapper *dateMapper) { m_dateMapper = dateMapper; }
    void setCellsPerRow(int cells) { m_cellsPerRow = cells > 0 ? cells : 1; }
    Kind kind() const { return m_kind; }

private:
    const DateMapper *m_dateMapper;
    Kind m_kind;
    int m_cellsPerRow;
};

} // namespace Scheduling
