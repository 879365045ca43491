/*
 * Places occurrences on a clock without daylight saving, and orders them by start, length and
 * event id.
 */
#include "scheduling/event/event_instance.h"

namespace Scheduling {

EventInstance::EventInstance(const QDateTime &from, qint64 seconds, Archive::ObjectId id, const QDate &onDate)
    : eventId(id), start(from.date(), from.time(), Qt::UTC), duration(seconds), valid(true)
{
    date = onDate.isValid() ? onDate : start.date();
}

int EventInstance::getDaysSpanned() const
{
    const QDateTime end = getEnd();
    int days = int(start.date().daysTo(end.date()));
    // Monday 22:00 plus two hours ends on Tuesday at 00:00, so the one day counted is taken back
    // and 0 remains.
    if (end.time() == QTime(0, 0))
        --days;
    return days;
}

bool EventInstance::operator<(const EventInstance &o) const
{
    if (start != o.start)
        return start < o.start;
    if (duration != o.duration)
        return duration < o.duration;
    return eventId < o.eventId;
}

} // namespace Scheduling
