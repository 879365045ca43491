/*
 * Reads and changes the span of one occurrence, whose startIsAstro and endType say which fields
 * count. The setters switch these selectors together with the value and leave the fields of the
 * other forms as they were, so the getters and the comparison go by the selectors first.
 */
#include "scheduling/extent/extent.h"

#include "tarnix_core/util/debug.h"

namespace Scheduling {

QDateTime Extent::getEndDateTime() const
{
    TARNIX_ASSERT(getEndType() == EventEndType::Duration);
    const QTime start = startIsAstro ? QTime(0, 0) : startTime;
    return QDateTime(startDate, start, Qt::LocalTime).addSecs(duration);
}

QDate Extent::getEndDate() const
{
    switch (endType) {
    case EventEndType::Duration:
        return getEndDateTime().date();
    case EventEndType::DateTime:
    case EventEndType::Astronomical:
        // An end that has a time but no date of its own falls on the start date.
        return endDate.isValid() ? endDate : startDate;
    default:
        return QDate();
    }
}

QTime Extent::getEndTime() const
{
    switch (endType) {
    case EventEndType::Duration:
        return getEndDateTime().time();
    case EventEndType::DateTime:
        return endTime;
    // A sun event's time needs an AstroEventSource, so no time is given for it here.
    default:
        return QTime();
    }
}

void Extent::setStartDate(const QDate &date)
{
    if (hasEndDate()) {
        // Qt counts 0 days to or from an invalid date.
        endDate = date.addDays(startDate.daysTo(endDate));
    }
    startDate = date;
}

void Extent::setStartTime(const QTime &time)
{
    startIsAstro = false;
    startTime = time;
}

void Extent::setStartAstroTime(const AstroTime &astro)
{
    startIsAstro = true;
    startAstro = astro;
}

void Extent::setDuration(qint64 seconds)
{
    endType = EventEndType::Duration;
    duration = seconds;
}

void Extent::setEndDate(const QDate &date)
{
    // An astronomical end keeps its kind and offset and only changes its day.
    if (!hasEndDate()) {
        endType = EventEndType::DateTime;
        endTime = QTime(0, 0);
    }
    endDate = date;
}

void Extent::setEndTime(const QTime &time)
{
    endType = EventEndType::DateTime;
    endTime = time;
}

void Extent::setEndDateTime(const QDateTime &dateTime)
{
    endType = EventEndType::DateTime;
    endDate = dateTime.date();
    endTime = dateTime.time();
}

void Extent::setEndAstroTime(const AstroTime &astro)
{
    endType = EventEndType::Astronomical;
    endAstro = astro;
}

bool Extent::operator==(const Extent &o) const
{
    if (startDate != o.startDate || startIsAstro != o.startIsAstro)
        return false;
    // Both sides have the same startIsAstro by now, so one flag picks the field for both.
    if (startIsAstro ? startAstro != o.startAstro : startTime != o.startTime)
        return false;
    if (endType != o.endType)
        return false;
    switch (endType) {
    case EventEndType::Duration:
        return duration == o.duration;
    case EventEndType::DateTime:
        return QDateTime(endDate, endTime, Qt::LocalTime) == QDateTime(o.endDate, o.endTime, Qt::LocalTime);
    case EventEndType::Astronomical:
        return endAstro == o.endAstro && endDate == o.endDate;
    default:
        return true;
    }
}

} // namespace Scheduling
