/*
 * Converts between dates with times and the cells of a day-column layout, where x is the position
 * of the day and y the minute of that day, and cuts an event instance into one item per shown day.
 * The column count follows the date mapper and feeds both the logical size and the layout
 * descriptor, so relayout() has to run after it changes. Items cut from the same instance refer to
 * one another through their parts lists.
 */
#include "scheduling/gui/abstract_column_view.h"

#include "tarnix_core/util/debug.h"

#include <QScrollBar>

#include <algorithm>

namespace Scheduling {

AbstractColumnView::AbstractColumnView(QWidget *parent)
    : AbstractView(Qt::Vertical, ViewCoordinateMapper::ColumnView, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHeaderBuilder(std::make_unique<TimeOfDayHeaderBuilder>(QFont()));
    relayout();
}

void AbstractColumnView::setDateMapper(std::unique_ptr<DateMapper> mapper)
{
    TARNIX_ASSERT(mapper);
    // The count is read here because the mapper is moved away two lines on. A mapper without days
    // leaves m_columnCount as it was, so the logical size never becomes empty; cellSize() divides
    // by it.
    const int days = mapper->dayCount();
    const bool changed = days > 0 && days != m_columnCount;
    AbstractView::setDateMapper(std::move(mapper));
    if (changed) {
        m_columnCount = days;
        relayout();
    }
}

ViewLayout AbstractColumnView::layoutDescriptor() const
{
    return ViewLayout{logicalSize(), Qt::Vertical, m_columnCount};
}

QPoint AbstractColumnView::cellAt(const QDateTime &dateTime, bool) const
{
    const std::optional<int> p = dateTime.isValid() ? dateMapper().indexOf(dateTime.date()) : std::nullopt;
    if (!p)
        return QPoint(0, 0);
    return QPoint(*p, dateTime.time().msecsSinceStartOfDay() / 60000);
}

QDateTime AbstractColumnView::dateTimeAt(const QPoint &cell) const
{
    if (cell.y() < 0 || cell.y() > MinutesPerDay || cell.x() < 0 || cell.x() > m_columnCount)
        return QDateTime();
    const QDate first = dateMapper().firstDate();
    if (!first.isValid())
        return QDateTime();
    // QTime::addMSecs wraps at midnight, so y = 1440 would come out as 00:00 of the same day. The
    // bottom edge of a column is therefore turned into the start of the next day.
    if (cell.y() == MinutesPerDay)
        return QDateTime(first.addDays(cell.x() + 1), QTime(0, 0), Qt::UTC);
    return QDateTime(first.addDays(cell.x()), QTime(0, 0).addMSecs(cell.y() * 60000), Qt::UTC);
}

std::vector<std::unique_ptr<Views::Item>> AbstractColumnView::createItems(const EventInstance &instance)
{
    std::vector<std::unique_ptr<Views::Item>> items;
    const DateMapper &mapper = dateMapper();
    const QDate first = mapper.firstDate(), last = mapper.lastDate();
    if (!first.isValid() || !instance.start.isValid())
        return items;
    const QDateTime start = instance.start;
    const QDateTime end = instance.getEnd();
    const int spanned = daysSpanned(start, end);
    const bool endAtMidnight = end.time() == QTime(0, 0);
    const QDate endDay = endAtMidnight ? end.date().addDays(-1) : end.date();
    const bool endShown = mapper.contains(endDay) && end != QDateTime(first, QTime(0, 0), Qt::UTC);
    // Catches an instance that runs across the entire shown range with neither its start day nor
    // its end day in view.
    const bool covers = start.date() < first && end.date() > last;
    if (!mapper.contains(start.date()) && !endShown && !covers)
        return items;

    const qint64 total = std::max<qint64>(0, instance.duration / 60);
    qint64 used = 0;
    const int startMinute = start.time().msecsSinceStartOfDay() / 60000;
    for (int i = 0; i <= spanned; ++i) {
        const QDate day = start.date().addDays(i);
        if (day > last)
            break;
        const std::optional<int> position = mapper.indexOf(day);
        const bool positionInView = position.has_value();
        TARNIX_ASSERT(positionInView);
        const int minute = i == 0 ? startMinute : 0;
        // The last part takes what the earlier days left over. A start at 22:00 with a total of
        // 240 minutes over two days gives 1440 - 1320 = 120 for the first part and 240 - 120 = 120
        // for the last.
        const qint64 length = i == spanned ? total - used : MinutesPerDay - minute;
        used += length;
        if (!mapper.contains(day))
            continue;
        auto item = std::make_unique<Views::Item>(QPoint(*position, minute), int(length), &instance);
        if (spanned == 0)
            item->state.partKind = startMinute == 0 && endAtMidnight ? Views::WholeDay
                                                                                               : Views::WholeInstance;
        else
            item->state.partKind = i == 0 ? Views::FirstPart : i == spanned ? Views::LastPart : Views::MiddlePart;
        items.push_back(std::move(item));
    }
    // Linking needs a second pass because all items must exist first. The raw pointers survive
    // moving the vector or its unique_ptrs, since the items themselves stay where they are on the
    // heap.
    for (auto &item : items) {
        item->state.eventId = instance.eventId;
        item->state.enabled = instance.valid;
        for (auto &other : items)
            if (other != item)
                item->parts.push_back(other.get());
    }
    return items;
}

} // namespace Scheduling
