/*
 * Turns a month into a six-week grid and converts between cells, dates and day indexes. Each
 * change of month ends in show(), which moves the date mapper to the new page and then emits the
 * signals. The cell and day queries read that mapper, so they follow the page it holds.
 */
#include "scheduling/views/calendar_layout.h"

namespace Scheduling {

Tarnix::Month monthOf(const QDate &date)
{
    // QDate counts months from 1 and this enum from 0: March is 3 there and 2 here. show() adds
    // the 1 back.
    return date.isValid() ? Tarnix::Month(date.month() - 1) : Tarnix::NoMonth;
}

CalendarSelection::CalendarSelection(QObject *parent) : QObject(parent), m_selected(QDate::currentDate()) {}

void CalendarSelection::setSelectedDate(const QDate &date)
{
    if (m_mode != 1 || date == m_selected)
        return;
    m_selected = date;
    emit selectedDateChanged();
}

CalendarLayout::CalendarLayout(QObject *parent) : QObject(parent)
{
    // No page is set yet, so this only stores the flag; rowCount() stays 0 until the first valid
    // page.
    m_mapper.setSixWeeks(true);
}

void CalendarLayout::showMonthOf(const QDate &date)
{
    show(monthOf(date), date.year());
}

void CalendarLayout::showNextMonth()
{
    if (m_month == Tarnix::NoMonth)
        return;
    if (m_month == Tarnix::December)
        show(Tarnix::January, m_year + 1);
    else
        show(Tarnix::Month(m_month + 1), m_year);
}

void CalendarLayout::showPreviousMonth()
{
    if (m_month == Tarnix::NoMonth)
        return;
    if (m_month == Tarnix::January)
        show(Tarnix::December, m_year - 1);
    else
        show(Tarnix::Month(m_month - 1), m_year);
}

void CalendarLayout::show(Tarnix::Month month, int year)
{
    if (month == m_month && year == m_year)
        return;
    m_month = month;
    m_year = year;
    // The mapper moves before the signals go out, so a slot that calls dateAt() or rowCount() sees
    // the new month.
    m_mapper.setPage(QDate(year, int(month) + 1, 1));
    emit layoutChanged();
    emit visibleMonthChanged(month, year);
}

QDate CalendarLayout::dateAt(const QPoint &cell) const
{
    if (cell.x() < 0 || cell.x() > 6 || cell.y() < 0 || cell.y() >= rowCount())
        return QDate();
    // Column 2 of row 3 is 7 * 3 + 2 = 23 days after the first cell.
    return m_mapper.firstDate().addDays(7 * cell.y() + cell.x());
}

QPoint CalendarLayout::cellOf(const QDate &date) const
{
    const std::optional<int> index = m_mapper.indexOf(date);
    if (!index)
        return QPoint(-1, -1);
    return QPoint(*index % 7, *index / 7);
}

std::array<int, 7> CalendarLayout::dayNumbersOfRow(int row) const
{
    std::array<int, 7> numbers{};
    if (row < 0 || row >= rowCount())
        return numbers;
    for (int column = 0; column < 7; ++column)
        numbers[size_t(column)] = dateAt(QPoint(column, row)).day();
    return numbers;
}

int CalendarLayout::leadingDayCount() const
{
    // The index of the 1st equals the number of cells before it, so a month starting in the fourth
    // column gives 3.
    const std::optional<int> index = m_mapper.indexOf(QDate(m_year, int(m_month) + 1, 1));
    return index ? *index : 0;
}

int CalendarLayout::lastDayIndex() const
{
    const QDate first(m_year, int(m_month) + 1, 1);
    const std::optional<int> index = m_mapper.indexOf(first.addDays(first.daysInMonth() - 1));
    return index ? *index : 0;
}

int CalendarLayout::lastDayColumn() const
{
    return lastDayIndex() % 7;
}

int CalendarLayout::lastDayRow() const
{
    return lastDayIndex() / 7;
}

} // namespace Scheduling
