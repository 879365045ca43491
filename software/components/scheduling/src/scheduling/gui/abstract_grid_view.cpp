/*
 * Lays consecutive dates out in rows of a fixed width and cuts each event instance into one item
 * per row it touches. The date at index n sits in column n % width and row n / width, and the cell
 * conversions, item cutting and day labels all rely on that rule. A change in the date mapper
 * recomputes the number of rows, and a new grid size leads to a relayout.
 */
#include "scheduling/gui/abstract_grid_view.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>

namespace Scheduling {

AbstractGridView::AbstractGridView(QWidget *parent)
    : AbstractView(Qt::Horizontal, ViewCoordinateMapper::GridView, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCellsPerRow(m_gridSize.width());
    relayout();
}

void AbstractGridView::setGridSize(QSize size)
{
    // Both dimensions are kept at 1 or more, because the width is a divisor throughout this class
    // and the logical size must not be empty.
    size = size.expandedTo(QSize(1, 1));
    if (size == m_gridSize)
        return;
    m_gridSize = size;
    setCellsPerRow(size.width());
    relayout();
}

ViewLayout AbstractGridView::layoutDescriptor() const
{
    return ViewLayout{m_gridSize, Qt::Horizontal, m_gridSize.height()};
}

void AbstractGridView::dateMapperChanged()
{
    const int columns = m_gridSize.width();
    // The column count stays and the rows follow the dates: 42 days in 7 columns give 6 rows.
    setGridSize(QSize(columns, dateMapper().dayCount() / columns));
    // Needed even after setGridSize(), which returns early when the size is unchanged, as when one
    // 42-day range replaces another. The cached decorations would then still show the old dates.
    markDecorationsDirty();
    viewport()->update();
}

QPoint AbstractGridView::cellAt(const QDateTime &dateTime, bool isEnd) const
{
    if (!dateTime.isValid())
        return QPoint(0, 0);
    QDate date = dateTime.date();
    // Ends are exclusive in whole days: an end on the 3rd at 15:00 maps to the cell of the 4th, as
    // does an end on the 4th at 00:00.
    if (isEnd && dateTime.time() != QTime(0, 0))
        date = date.addDays(1);
    const std::optional<int> p = dateMapper().indexOf(date);
    if (!p)
        return QPoint(0, 0);
    return QPoint(*p % m_gridSize.width(), *p / m_gridSize.width());
}

QDateTime AbstractGridView::dateTimeAt(const QPoint &cell) const
{
    const QDate first = dateMapper().firstDate();
    if (cell.x() < 0 || cell.x() > m_gridSize.width() || !first.isValid())
        return QDateTime();
    // With 7 columns, cell (3, 2) is 3 + 2 * 7 = 17 days after the first date. The product is
    // taken in 64 bits so that a large row number cannot overflow an int.
    return QDateTime(first.addDays(cell.x() + qint64(cell.y()) * m_gridSize.width()), QTime(0, 0), Qt::UTC);
}

std::vector<std::unique_ptr<Views::Item>> AbstractGridView::createItems(const EventInstance &instance)
{
    std::vector<std::unique_ptr<Views::Item>> items;
    const DateMapper &mapper = dateMapper();
    const QDate first = mapper.firstDate(), last = mapper.lastDate();
    if (!first.isValid() || !instance.start.isValid())
        return items;
    const int w = m_gridSize.width();
    const QDate startDate = instance.start.date();
    const QDateTime end = instance.getEnd();
    const int spanned = daysSpanned(instance.start, end);
    const QDate endDate = startDate.addDays(spanned);
    const bool covers = startDate < first && endDate > last;
    if (!mapper.contains(startDate) && !mapper.contains(endDate) && !covers)
        return items;

    // Number of leading days cut off before the first shown date. At most one of clipped and
    // offset is above zero, since an instance starts either before the range or within it.
    const int clipped = int(std::max<qint64>(0, startDate.daysTo(first)));
    const int offset = clipped == 0 ? int(first.daysTo(startDate)) : 0;
    // Counts the row breaks the instance crosses. With w = 7, a start in column 5 and spanned = 3,
    // this is (3 + 5 - 0) / 7 = 1, so there are two items: 7 - 5 = 2 cells in the first row, then
    // 4 - (0 + 2) = 2 in the next.
    const int rows = (spanned + offset % w - clipped) / w;
    const QDate visible = startDate.addDays(clipped);
    const QDate rowStart = visible.addDays(-(offset % w));
    // The clamp bounds only the memory reserved up front for a very long instance; the vector can
    // still grow beyond 64.
    items.reserve(size_t(std::clamp(rows + 1, 1, 64)));
    int used = 0;
    for (int i = 0; i <= rows; ++i) {
        const QDate day = i == 0 ? visible : rowStart.addDays(qint64(i) * w);
        // The cut of an instance that runs on past the shown range stops at its last date.
        if (day > last)
            break;
        const std::optional<int> position = mapper.indexOf(day);
        const bool positionInView = position.has_value();
        TARNIX_ASSERT(positionInView);
        const QPoint cell = i == 0 ? QPoint(*position % w, *position / w) : QPoint(0, *position / w);
        const int length = i == rows ? (spanned + 1) - (clipped + used) : w - cell.x();
        used += length;
        if (!mapper.contains(day))
            continue;
        items.push_back(std::make_unique<Views::Item>(cell, length, &instance));
    }
    // A lone item is the whole instance only when neither end lies outside the
    // shown dates: else it keeps the edge that is in view and no other.
    if (items.size() == 1 && clipped == 0 && last >= endDate) {
        // WholeDay is given only to an item that fills a full row between two midnights; a shorter
        // run between midnights becomes WholeInstance.
        const bool wholeRow =
            items.front()->span == w && instance.start.time() == QTime(0, 0) && end.time() == QTime(0, 0);
        items.front()->state.partKind = wholeRow ? Views::WholeDay : Views::WholeInstance;
    } else if (!items.empty()) {
        for (auto &item : items)
            item->state.partKind = Views::MiddlePart;
        if (clipped == 0)
            items.front()->state.partKind = Views::FirstPart;
        if (last >= endDate)
            items.back()->state.partKind = Views::LastPart;
    }
    for (auto &item : items) {
        item->state.eventId = instance.eventId;
        item->state.enabled = instance.valid;
        if (items.size() > 1)
            item->parts.reserve(items.size() - 1);
        for (auto &other : items)
            if (other != item)
                item->parts.push_back(other.get());
    }
    return items;
}

void AbstractGridView::addDayLabels(ViewContent &decorations, int style) const
{
    const DateMapper &mapper = dateMapper();
    int n = 0;
    // An invalid first date ends the loop at once, so an empty mapper adds no labels. With 7
    // columns, n = 9 lands in cell (2, 1).
    for (QDate date = mapper.firstDate(); date.isValid() && date <= mapper.lastDate(); date = date.addDays(1), ++n)
        decorations.labels.emplace_back(dayLabel(date), QPoint(n % m_gridSize.width(), n / m_gridSize.width()),
                                        int(Qt::AlignLeft | Qt::AlignTop), style);
}

} // namespace Scheduling
