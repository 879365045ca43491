/*
 * Moves scheduled events and drops their first occurrence. The two move functions open the event
 * for editing and hand an extent, the series' own or one occurrence's, to moveExtentStart(), which
 * does the work. deleteFirstOccurrence() works on an event its caller has already opened.
 */
#include "orbisk/commands/operations/schedule_operations.h"

#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

namespace LumekOperations {

void moveExtentStart(Scheduling::Extent &extent, const QDateTime &newStart, AstronomicalEventCalculator &calculator)
{
    // The length is taken before the start changes, because it is measured from the old start. A
    // span from 20:00 to 22:30 becomes 9000 seconds, so after a move to 21:00 it ends at 23:30.
    if (extent.getEndType() != Scheduling::EventEndType::None)
        extent.setDuration(Scheduling::extentLengthSecs(extent, calculator));
    extent.setStartDateOnly(newStart.date());
    extent.setStartTime(newStart.time());
}

void moveScheduledEvent(Archive::ObjectId eventId, const QDateTime &newStart,
                        AstronomicalEventCalculator &calculator)
{
    if (const auto event = Archive::editObject<Lumek::SchedulingEvent>(eventId, 0))
        moveExtentStart(event->extent, newStart, calculator);
}

void moveEventOccurrence(Archive::ObjectId eventId, const QDate &occurrenceDate, const QDateTime &newStart,
                         AstronomicalEventCalculator &calculator)
{
    if (const auto event = Archive::editObject<Lumek::SchedulingEvent>(eventId, 0))
        moveExtentStart(event->occurrenceExtent(occurrenceDate), newStart, calculator);
}

void deleteFirstOccurrence(Lumek::SchedulingEvent &event, AstronomicalEventCalculator &calculator)
{
    // Two dates are enough: the one to drop and the one to start from.
    QList<QDate> instances = Scheduling::OccurrenceQuery(event, calculator).firstOccurrenceDates(2);
    // A start off the rule's own dates is an occurrence too, and the first.
    const QDate seriesStart = event.extent.startDate;
    if (seriesStart.isValid() && !event.isExcluded(seriesStart) && !instances.contains(seriesStart) &&
        (instances.isEmpty() || seriesStart < instances.first())) {
        instances.prepend(seriesStart);
        // With the 8th and 15th from a Monday rule and a start on Wednesday the 3rd, the list is
        // cut to the 3rd and 8th, and the series then starts on the 8th.
        if (instances.size() > 2)
            instances.removeLast();
    }
    // Two occurrences are a precondition, since instances[1] may be read next.
    TARNIX_ASSERT(instances.size() == 2);
    const QDate start = instances[0] == seriesStart ? instances[1] : instances[0];
    event.extent.setStartDateOnly(start);
    if (event.recurrenceEnd.kind == Scheduling::RecurrenceEnd::AfterCount)
        event.recurrenceEnd.setCount(event.recurrenceEnd.count - 1);
}

} // namespace LumekOperations

Archive::ObjectId LumekOperations::createSchedulingEvent(uint32_t dbId)
{
    auto *event = new Lumek::SchedulingEvent;
    event->targetArray = 0xFFFFFFFF;
    event->targetId = Archive::INVALID_OBJECT;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
    Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, id, handle, dbId);
    return id;
}
