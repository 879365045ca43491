/*
 * Resolves the spans of an event's occurrences to naive date-times and searches for the dates on
 * which it occurs. Sun times come from the AstroEventSource, and the validity checks build on the
 * resolved start and end. The forward walk in occurrenceDates puts its candidates through those
 * checks and the event's exclusions. Searches for the last date walk backwards, except that a
 * series ending after a count has to be counted from its start. A query keeps references, so the
 * event and the source must outlive it.
 */
#include "scheduling/event/occurrence.h"

#include <algorithm>
#include <functional>

namespace Scheduling {

namespace {

// Half an hour, the length assumed for an extent without an end.
constexpr qint64 OPEN_END_SECS = 1800;
// A limit time can push the search on by a day; a few days settle any real location.
constexpr int MAX_LIMIT_DAYS = 3;

// Qt would turn a missing time into midnight, so both parts are checked first.
QDateTime naive(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

// Finds the first event of the kind after the limit and adds the offset last. With a limit of
// 20:00 and sunset at 19:30, the next day's sunset is taken; the offset plays no part in that
// comparison. Without a valid limit the first day asked decides.
QDateTime resolveAstroTime(const AstroTime &time, const QDate &date, const QTime &limit, int dayOffset,
                           AstroEventSource &source)
{
    if (!date.isValid() || time.kind >= AstroType::None)
        return QDateTime();
    const QDateTime limitAt = naive(date, limit);
    for (int k = dayOffset; k <= dayOffset + MAX_LIMIT_DAYS; ++k) {
        const QDateTime reference(date.addDays(k), QTime(12, 0), Qt::LocalTime);
        const QDateTime result = source.astroEvent(time.kind, reference);
        if (!result.isValid())
            return QDateTime();
        if (limitAt.isValid() && result <= limitAt)
            continue;
        return result.addSecs(time.offset);
    }
    return QDateTime();
}

QDateTime extentStartDateTime(const Extent &extent, AstroEventSource &source)
{
    if (extent.startIsAstro)
        return resolveAstroTime(extent.startAstro, extent.startDate, QTime(), 0, source);
    return naive(extent.startDate, extent.startTime);
}

QDateTime extentEndDateTime(const Extent &extent, AstroEventSource &source)
{
    const QDateTime start = extentStartDateTime(extent, source);
    switch (extent.endType) {
    case EventEndType::Duration:
        // Counting from the resolved start lets the end follow a start that moves with the sun.
        return start.isValid() ? start.addSecs(extent.duration) : QDateTime();
    case EventEndType::DateTime:
        return naive(extent.endDate, extent.endTime);
    case EventEndType::Astronomical:
        return resolveAstroTime(extent.endAstro, extent.endDate, extent.endDate.isValid() ? QTime() : start.time(),
                                0, source);
    case EventEndType::None:
        return start.isValid() ? start.addSecs(OPEN_END_SECS) : QDateTime();
    }
    return QDateTime();
}

// An unresolved side gives 0, and an end before the start gives a negative length.
qint64 extentLengthSecs(const Extent &extent, AstroEventSource &source)
{
    const QDateTime start = extentStartDateTime(extent, source);
    const QDateTime end = extentEndDateTime(extent, source);
    return start.isValid() && end.isValid() ? start.secsTo(end) : 0;
}

bool isExtentValid(const Extent &extent, AstroEventSource &source)
{
    const QDateTime start = extentStartDateTime(extent, source);
    if (!start.isValid())
        return false;
    if (extent.endType == EventEndType::None)
        return true;
    const QDateTime end = extentEndDateTime(extent, source);
    // The comparison is strict, so a duration of 0 makes the extent invalid.
    return end.isValid() && end > start;
}

QDateTime Event::getStartDateTime(AstroEventSource &source) const
{
    return extentStartDateTime(extent, source);
}

QDateTime Event::getEndDateTime(AstroEventSource &source) const
{
    return extentEndDateTime(extent, source);
}

bool Event::isValid(AstroEventSource &source) const
{
    const QDate end = recurrenceEnd.getEndDate();
    // The end is an invalid date for a series that ends by count or never, so only an OnDate end
    // is compared with the start.
    return isExtentValid(extent, source) && (!end.isValid() || end >= extent.startDate);
}

bool Event::isOccurrenceValid(const QDate &date, AstroEventSource &source) const
{
    return isExtentValid(extentOnDate(date), source);
}

QDate OccurrenceQuery::lowerBound(const QDate &from) const
{
    const QDate start = m_event.extent.startDate;
    return from.isValid() && from > start ? from : start;
}

// Daily and yearly dates are stepped from the start and so include it; the weekday and
// day-of-month rules can miss it.
bool OccurrenceQuery::matchesOwnPattern(const QDate &date) const
{
    const Recurrence &r = m_event.recurrence;
    switch (r.type) {
    case RecurrenceType::Weekly:
        return weekdayInMask(date, r.getWeekdayMask());
    case RecurrenceType::MonthlyByDay:
        return matchesMonthlyByDay(date, r.getWeekdayMask(), r.getWeekOfMonthMask());
    case RecurrenceType::MonthlyByDate:
        return date.day() == r.getDayOfMonth();
    default:
        return true;
    }
}

// Lists the pattern's dates in ascending order, under their original dates even where an exception
// has moved them. A maxCount of -1 sets no limit.
QList<QDate> OccurrenceQuery::occurrenceDates(const QDate &from, const QDate &to, int maxCount) const
{
    QList<QDate> dates;
    const Recurrence &r = m_event.recurrence;
    const RecurrenceEnd &e = m_event.recurrenceEnd;
    const QDate start = m_event.extent.startDate;
    if (maxCount == 0 || !r.isValid() || !r.isRepeating() || !start.isValid())
        return dates;
    if (e.kind == RecurrenceEnd::Never && !to.isValid() && maxCount == -1)
        return dates;

    const QDate lower = lowerBound(from);
    QDate upper = to;
    if (e.kind == RecurrenceEnd::OnDate) {
        // The end date itself still counts, so the exclusive bound is the day after: an end on 10
        // March gives 11 March, unless `to` is earlier.
        upper = e.endDate.addDays(1);
        if (to.isValid() && (!upper.isValid() || to < upper))
            upper = to;
    }
    // A count runs from the start of the series, so the walk begins there even when `from` is
    // later; visit then leaves dates before lower out of the list.
    const QDate first = e.kind == RecurrenceEnd::AfterCount ? start : lower;
    int limit = maxCount;
    if (e.kind == RecurrenceEnd::AfterCount)
        limit = maxCount != -1 && maxCount < e.count ? maxCount : e.count;
    const QDate walkEnd = first.addDays(MAX_WALK_DAYS);

    int taken = 0;
    int skipped = 0;
    auto goOn = [&](const QDate &c) {
        if (!c.isValid() || c > walkEnd)
            return false;
        switch (e.kind) {
        case RecurrenceEnd::OnDate:
            return upper.isValid() && c < upper && (maxCount == -1 || taken < limit);
        case RecurrenceEnd::AfterCount:
            // Excluded dates use up the count: of 5 occurrences with 2 excluded, 3 are listed.
            // Invalid occurrences use up none.
            return limit > 0 && taken < limit && (!to.isValid() || c < to) && taken + skipped < e.count;
        default:
            if (upper.isValid())
                return c < upper && (maxCount == -1 || taken < limit);
            return limit > 0 && taken < limit;
        }
    };
    // Answers whether the walk goes on.
    auto visit = [&](const QDate &c) {
        if (!goOn(c))
            return false;
        if (m_event.isOccurrenceValid(c, m_source)) {
            if (m_event.isExcluded(c)) {
                ++skipped;
            } else {
                ++taken;
                if (c >= lower)
                    dates << c;
            }
        }
        return true;
    };

    switch (r.type) {
    case RecurrenceType::Daily: {
        const int interval = r.getDayInterval();
        const qint64 behind = start.daysTo(first);
        // Rounds up to stay on the interval grid. With an interval of 3, a start on 1 March and
        // first on 6 March, 5 days behind make 2 steps, so the walk begins on 7 March.
        const qint64 steps = behind > 0 ? (behind + interval - 1) / interval : 0;
        for (QDate c = start.addDays(steps * interval); visit(c); c = c.addDays(interval)) {
        }
        break;
    }
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
        for (QDate c = first; goOn(c); c = c.addDays(1)) {
            if (matchesOwnPattern(c))
                visit(c);
        }
        break;
    case RecurrenceType::MonthlyByDate: {
        const int day = r.getDayOfMonth();
        // Stepping from the first of each month keeps addMonths from shortening the day; day 31
        // passes over shorter months.
        for (QDate month(first.year(), first.month(), 1); goOn(month); month = month.addMonths(1)) {
            if (day > month.daysInMonth())
                continue;
            const QDate c(month.year(), month.month(), day);
            if (c >= first && !visit(c))
                break;
        }
        break;
    }
    case RecurrenceType::Yearly: {
        const bool leapDay = start.month() == 2 && start.day() == 29;
        // For 29 February the years between have no such date, and an invalid date would end the
        // loop.
        const int step = leapDay ? 4 : 1;
        for (int years = 0;; years += step) {
            const QDate c(start.year() + years, start.month(), start.day());
            if (!c.isValid() || !visit(c))
                break;
        }
        break;
    }
    default:
        break;
    }
    return dates;
}

QList<QDate> OccurrenceQuery::occurrenceDatesWithStart(const QDate &from, const QDate &to) const
{
    QList<QDate> dates = occurrenceDates(from, to, -1);
    const QDate start = m_event.extent.startDate;
    const bool inBounds = (!from.isValid() || start >= from) && (!to.isValid() || start < to);
    // A weekly Tuesday series starting on a Monday lacks its start in the list, as does a one-off
    // event. No listed date precedes the start, so prepending keeps the order.
    if (start.isValid() && !dates.contains(start) && inBounds && m_event.isOccurrenceValid(start, m_source) &&
        !m_event.isExcluded(start))
        dates.prepend(start);
    return dates;
}

int OccurrenceQuery::occurrenceCount(const QDate &from, const QDate &to, int limit) const
{
    const QDate start = m_event.extent.startDate;
    const bool extra = start.isValid() && (!from.isValid() || start >= from) && !m_event.isExcluded(start) &&
                       !matchesOwnPattern(start);
    if (extra && limit != -1)
        limit = std::max(0, limit - 1);
    return int(occurrenceDates(from, to, limit).size()) + (extra ? 1 : 0);
}

QDate OccurrenceQuery::lastOccurrenceDate(const QDate &from, const QDate &to) const
{
    const RecurrenceEnd &e = m_event.recurrenceEnd;
    if (e.kind == RecurrenceEnd::AfterCount) {
        const QList<QDate> dates = occurrenceDatesWithStart(from, to);
        return dates.isEmpty() ? QDate() : dates.last();
    }
    const QDate start = m_event.extent.startDate;
    const QDate lower = lowerBound(from);
    if (!start.isValid() || !to.isValid() || to < lower)
        return QDate();
    QDate bound = to;
    if (e.kind == RecurrenceEnd::OnDate && e.endDate.isValid() && e.endDate < bound)
        bound = e.endDate;
    const QDate walkEnd = bound.addDays(-MAX_WALK_DAYS);

    auto usable = [&](const QDate &c) {
        // Dates with an exception are passed over because the occurrence may have moved;
        // lastOccurrenceDateWithMoves considers them by their new dates.
        return c.isValid() && !m_event.isExcluded(c) && !m_event.hasException(c);
    };
    const Recurrence &r = m_event.recurrence;
    QDate found;
    if (r.isValid() && r.isRepeating() && bound >= lower) {
        switch (r.type) {
        case RecurrenceType::Daily: {
            const int interval = r.getDayInterval();
            // Rounds down to the grid: with an interval of 3, a start on 1 March and a bound on 9
            // March, 8 days become 6 and the search begins on 7 March.
            for (QDate c = start.addDays(start.daysTo(bound) / interval * interval); c >= lower && c >= walkEnd;
                 c = c.addDays(-interval)) {
                if (usable(c)) {
                    found = c;
                    break;
                }
            }
            break;
        }
        case RecurrenceType::Weekly:
        case RecurrenceType::MonthlyByDay:
            for (QDate c = bound; c >= lower && c >= walkEnd; c = c.addDays(-1)) {
                if (matchesOwnPattern(c) && usable(c)) {
                    found = c;
                    break;
                }
            }
            break;
        case RecurrenceType::MonthlyByDate: {
            const int day = r.getDayOfMonth();
            // A month is searched while it reaches lower: for 15 March, March still qualifies, but
            // February ends the loop.
            for (QDate month(bound.year(), bound.month(), 1); month.addMonths(1) > lower && month >= walkEnd;
                 month = month.addMonths(-1)) {
                if (day > month.daysInMonth())
                    continue;
                const QDate c(month.year(), month.month(), day);
                if (c <= bound && c >= lower && usable(c)) {
                    found = c;
                    break;
                }
            }
            break;
        }
        case RecurrenceType::Yearly: {
            const bool leapDay = start.month() == 2 && start.day() == 29;
            const int step = leapDay ? 4 : 1;
            // Keeps to the start's cycle: a series from 29 February 2024 with a bound in 2030
            // begins at 4 years, in 2028.
            int years = (bound.year() - start.year()) / step * step;
            for (; years >= 0; years -= step) {
                const QDate c(start.year() + years, start.month(), start.day());
                if (!c.isValid() || c > bound)
                    continue;
                if (c < lower)
                    break;
                if (usable(c)) {
                    found = c;
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    if (found.isValid())
        return found;
    // Covers a one-off event and a start that the pattern misses.
    return start >= lower && usable(start) ? start : QDate();
}

QDate OccurrenceQuery::lastOccurrenceDateWithMoves(const QDate &from, const QDate &to) const
{
    QDate last = lastOccurrenceDate(from, to);
    const QDate lower = lowerBound(from);
    // The map is ordered by original date, not by new date, so the whole of it is searched for the
    // latest.
    for (const auto &moved : m_event.exceptions) {
        const QDate start = moved.second.startDate;
        if (!start.isValid() || start < lower || (to.isValid() && start >= to) || m_event.isExcluded(moved.first))
            continue;
        if (!last.isValid() || start > last)
            last = start;
    }
    return last;
}

} // namespace Scheduling
