/*
 * Implements the date ranges behind day, week and month views. Setters normalise a date into a
 * stored range and return true only when that range or page was changed. Lookups then work from
 * the stored first and last dates, and invalid dates stand for an empty range. Week boundaries
 * come from the default QLocale, so a range computed earlier doesn't follow a later locale change.
 */
#include "scheduling/views/date_mapper.h"

#include <QLocale>

namespace Scheduling {

namespace {

int offsetInWeek(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7. For a Monday in a week that starts on Sunday, 1 - 7 = -6,
    // and adding 7 gives offset 1.
    int n = date.dayOfWeek() - int(QLocale().firstDayOfWeek());
    if (n < 0)
        n += 7;
    else if (n > 6)
        n -= 7;
    return n;
}

bool isMidnight(const QTime &time)
{
    return time == QTime(0, 0);
}

} // namespace

QDate DateMapper::nextDate(const QDate &date) const
{
    const QDate last = lastDate();
    if (!last.isValid())
        return QDate();
    if (!date.isValid() || date < last) {
        // An invalid or too early date yields the first one, so a loop can start from QDate() and
        // run until an invalid date comes back.
        const QDate first = firstDate();
        if (!date.isValid() || date < first)
            return first;
        return date.addDays(1);
    }
    return QDate();
}

std::optional<int> DateMapper::indexOf(const QDate &date) const
{
    const QDate first = firstDate();
    if (!date.isValid() || !first.isValid())
        return std::nullopt;
    return int(first.daysTo(date));
}

bool DateMapper::containsDateTime(const QDateTime &dateTime) const
{
    if (!dateTime.isValid())
        return false;
    const QDate date = dateTime.date();
    if (contains(date))
        return true;
    return isMidnight(dateTime.time()) && contains(date.addDays(-1));
}

bool DayDateMapper::setDate(const QDate &date)
{
    if (date == m_date)
        return false;
    m_date = date;
    return true;
}

bool FullWeekDateMapper::contains(const QDate &date) const
{
    if (!date.isValid() || !m_date.isValid())
        return false;
    const qint64 days = m_date.daysTo(date);
    return days >= 0 && days < 7;
}

bool FullWeekDateMapper::setDate(const QDate &date)
{
    // Any day of the shown week reduces to the same start, so choosing another day in it reports
    // no change.
    const QDate start = startOfWeek(date);
    if (start == m_date)
        return false;
    m_date = start;
    return true;
}

int WeekAlignedMonthDateMapper::dayCount() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return 0;
    return int(m_first.daysTo(m_last)) + 1;
}

bool WeekAlignedMonthDateMapper::contains(const QDate &date) const
{
    return date.isValid() && m_first.isValid() && m_first <= date && date <= m_last;
}

bool WeekAlignedMonthDateMapper::setDate(const QDate &date)
{
    // Padding days of neighbouring months count as contained, so picking one keeps the page.
    // setPage() compares the month instead and does turn it.
    if (!date.isValid() || contains(date))
        return false;
    recompute(date);
    return true;
}

bool WeekAlignedMonthDateMapper::isOnPage(const QDate &date) const
{
    return date.isValid() && date.month() == m_month && date.year() == m_year;
}

bool WeekAlignedMonthDateMapper::setPage(const QDate &date)
{
    if (!date.isValid() || isOnPage(date))
        return false;
    recompute(date);
    return true;
}

void WeekAlignedMonthDateMapper::setSixWeeks(bool sixWeeks)
{
    if (sixWeeks == m_sixWeeks)
        return;
    m_sixWeeks = sixWeeks;
    // Before any page is set, month and year are -1 and this date is invalid; the flag then takes
    // effect at the next recompute.
    const QDate first(m_year, m_month, 1);
    if (first.isValid())
        recompute(first);
}

void WeekAlignedMonthDateMapper::recompute(const QDate &date)
{
    m_month = date.month();
    m_year = date.year();
    const QDate m1(m_year, m_month, 1);
    const int n = offsetInWeek(m1);
    m_first = m1.addDays(-n);
    if (m_sixWeeks) {
        // Both ends are included, so adding 41 gives 42 days. The longest case, 6 leading days
        // plus 31, still fits.
        m_last = m_first.addDays(41);
        return;
    }
    // With 5 leading days and 31 in the month, 36 % 7 = 1 cell is used in the last week, so 6 more
    // days fill it. A remainder of 0 means the month already ends a week.
    const int c = (n + m1.daysInMonth()) % 7;
    const QDate lastOfMonth(m_year, m_month, m1.daysInMonth());
    m_last = c == 0 ? lastOfMonth : lastOfMonth.addDays(7 - c);
}

QDate startOfWeek(const QDate &date)
{
    if (!date.isValid())
        return QDate();
    return date.addDays(-offsetInWeek(date));
}

int daysSpanned(const QDateTime &start, const QDateTime &end)
{
    // daysTo() compares dates and ignores times. From the 3rd at 22:00 to the 5th at 00:00 it
    // gives 2, and the midnight end lowers that to 1.
    int days = int(start.daysTo(end));
    if (isMidnight(end.time()))
        --days;
    return days;
}

} // namespace Scheduling
