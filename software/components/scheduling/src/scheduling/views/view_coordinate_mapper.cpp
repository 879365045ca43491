/*
 * Turns date-times into view points by asking the DateMapper which days are shown and at which
 * index each one lies. Ends are treated as exclusive, so an end may fall one step beyond the last
 * shown day while a start may not.
 */
#include "scheduling/views/view_coordinate_mapper.h"

#include "scheduling/views/view_item_cache.h"

namespace Scheduling {

QPoint ViewCoordinateMapper::pointOf(const QDateTime &dateTime, bool asEnd) const
{
    if (!m_dateMapper || !dateTime.isValid())
        return QPoint();
    const QDate date = dateTime.date();
    const bool midnight = dateTime.time() == QTime(0, 0);

    if (m_kind == ColumnView) {
        const bool shown = asEnd ? m_dateMapper->containsDateTime(dateTime) : m_dateMapper->contains(date);
        const std::optional<int> index = m_dateMapper->indexOf(date);
        if (!shown || !index)
            return QPoint();
        return QPoint(*index, minuteOfDay(dateTime.time()));
    }

    // A grid end names the cell after the last one covered: 09:00 on 5 June gives 6 June, while
    // midnight on 5 June already is that boundary and stays.
    const QDate cellDate = asEnd && !midnight ? date.addDays(1) : date;
    const bool shown = m_dateMapper->contains(cellDate)
                       || (asEnd && m_dateMapper->contains(cellDate.addDays(-1)));
    const std::optional<int> index = m_dateMapper->indexOf(cellDate);
    if (!shown || !index)
        return QPoint();
    return QPoint(*index % m_cellsPerRow, *index / m_cellsPerRow);
}

// With 9 June as the last day, midnight on 10 June is not past but 00:01 is.
bool ViewCoordinateMapper::isPastShownDays(const QDateTime &end) const
{
    if (!m_dateMapper || !end.isValid() || !m_dateMapper->lastDate().isValid())
        return false;
    return !m_dateMapper->containsDateTime(end) && end.date() > m_dateMapper->lastDate();
}

} // namespace Scheduling
