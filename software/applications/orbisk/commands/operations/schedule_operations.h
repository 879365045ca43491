#pragma once

// The edits of one scheduled event that the schedule commands share; each
// runs inside the calling command's edit and changes the event in place.

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/object_base.h"

#include <QDateTime>

class AstronomicalEventCalculator;

namespace Lumek {
class SchedulingEvent;
} // namespace Lumek

namespace LumekOperations {

// The extent starts at the new clock time and keeps its length: an end of
// any kind but "no end" becomes a duration.
void moveExtentStart(Scheduling::Extent &extent, const QDateTime &newStart, AstronomicalEventCalculator &calculator);
// The series extent of the event; nothing for a missing event.
void moveScheduledEvent(Archive::ObjectId eventId, const QDateTime &newStart,
                        AstronomicalEventCalculator &calculator);
// The override of the occurrence, made from the series extent when absent.
void moveEventOccurrence(Archive::ObjectId eventId, const QDate &occurrenceDate, const QDateTime &newStart,
                         AstronomicalEventCalculator &calculator);
// The series starts at its next occurrence; a count of occurrences drops by
// one, so the last occurrence stays where it was.
void deleteFirstOccurrence(Lumek::SchedulingEvent &event, AstronomicalEventCalculator &calculator);
// A new event in the schedule-event array of the open edit that activates
// nothing yet; its id. Throws what the archive throws (a full array).
Archive::ObjectId createSchedulingEvent(uint32_t dbId = 0);

} // namespace LumekOperations
