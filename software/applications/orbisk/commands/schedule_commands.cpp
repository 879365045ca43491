/*
 * Edits scheduled events as undoable commands and picks or fills the right command for a request.
 * Two ways of undoing are used. The toggle and swap commands exchange their own members with the
 * event on each run, so the next run reverts the last one. The commands built on
 * ScheduleEventEditCommand do their work once in firstRedo, keep the recorded change and replay it
 * on later runs. The functions in LumekOperations only build commands; nothing changes in the
 * project until the caller runs them.
 */
#include "orbisk/commands/schedule_commands.h"

#include "orbisk/commands/operations/schedule_operations.h"

#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <QObject>

using Lumek::SchedulingEvent;

namespace {

constexpr Archive::ObjectId NO_ID = Archive::INVALID_OBJECT;

// Located at the project's place, as every computation of sun times needs.
struct ProjectCalculator
{
    ProjectCalculator() { calculator.setLocationFromProject(0); }
    AstronomicalEventCalculator calculator;
};

// The wall time of the date-time; scheduling keeps naive times in the UTC
// spec so that no daylight-saving shift enters the arithmetic.
QDateTime wallTime(const QDateTime &dateTime)
{
    // The clock reading is kept and not converted: 09:00 in a zone two hours ahead of UTC becomes
    // 09:00 UTC, where toUTC() would give 07:00.
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

// Keeps the usage tracker in step with an event's target: add registers the event as a user of the
// tag or scene, otherwise that use is taken back. Targets in other arrays are not tracked here.
// Whoever changes targetArray or targetId has to call this for the old pair and for the new one.
void changeTargetUse(quint32 array, Archive::ObjectId target, Archive::ObjectId eventId, bool add)
{
    // SetEventDataObjectCommand passes the event's previous target unchecked, and that may be no
    // object at all.
    if (target == NO_ID)
        return;
    if (array == SchedulingEvent::TAG_ARRAY) {
        bitvector tags(200);
        // The set has room for ids 0 to 199; a tag id of 200 or more leaves the tracker untouched.
        if (target >= tags.size())
            return;
        tags.setBit(target, false);
        if (add)
            UsageTracker::addEventToTags(tags, eventId, 0);
        else
            UsageTracker::removeEventFromTags(tags, eventId, 0);
    } else if (array == SchedulingEvent::SCENE_ARRAY) {
        if (add)
            UsageTracker::addSceneEventUse(eventId, target, 0);
        else
            UsageTracker::removeSceneEventUse(eventId, target, 0);
    }
}

// Drops the single-occurrence overrides, keyed by date, that the new rule leaves without an
// occurrence. How a date is tested depends on the rule's type index: 0 is daily, 1 weekly, 2 and 3
// monthly, 4 annual, and 5 does not recur. It needs the old rule as well, so it has to run before
// the event takes the new one.
void removeOverridesFor(Scheduling::EventSeries &event, const Scheduling::Recurrence &oldRule,
                        const Scheduling::Recurrence &newRule)
{
    auto &overrides = event.exceptions;
    const QDate start = event.extent.startDate;
    const int index = newRule.getTypeIndex();
    // A change of type gives the series a different pattern, so no override is carried over, not
    // even one whose date would fit both rules.
    if (index != oldRule.getTypeIndex()) {
        overrides.clear();
        return;
    }
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and steps
    // forward itself only when the entry stays.
    auto removeIf = [&overrides](auto &&drop) {
        for (auto it = overrides.begin(); it != overrides.end();)
            it = drop(it->first) ? overrides.erase(it) : std::next(it);
    };
    switch (index) {
    case 0: {
        // An interval of 0 repeats nothing; it keeps the grid of 1 rather
        // than dividing by it.
        const qint64 interval = std::max<qint64>(1, newRule.getDayInterval());
        // Days are counted from the series start. With a start on 1 March and an interval of 3, an
        // override on 7 March is 6 days in and stays, while one on 6 March is 5 days in and goes.
        removeIf([&](const QDate &date) { return start.daysTo(date) % interval != 0; });
        break;
    }
    case 1: {
        const quint8 before = oldRule.getWeekdays();
        const quint8 after = newRule.getWeekdays();
        // Bit 0 is Monday and bit 6 Sunday, as Qt numbers weekdays from 1. Only weekdays taken out
        // of the rule lose their overrides: going from Monday and Wednesday (5) to Monday alone
        // (1) drops those on Wednesdays (bit value 4). An override on a weekday the old rule did
        // not have either is kept.
        removeIf([&](const QDate &date) {
            const quint8 bit = quint8(1u << (date.dayOfWeek() - 1));
            return (before & bit) && !(after & bit);
        });
        break;
    }
    case 2: {
        const auto days = newRule.getMonthlyDays();
        // The start date keeps its override even when it does not match the monthly days itself.
        removeIf([&](const QDate &date) {
            return date != start && !Scheduling::matchesMonthlyByDay(date, days.first, days.second);
        });
        break;
    }
    // The remaining types have no date test here, so with the type unchanged everything after the
    // start date is dropped, including overrides the new rule might still reach.
    default:
        event.removeExceptionsAfter(start);
        break;
    }
}

} // namespace

AddOrRemoveExceptionsCommand::AddOrRemoveExceptionsCommand(Archive::ObjectId eventId,
                                                           const QList<Scheduling::DateRange> &ranges, bool add)
    : ArchiveCommand(add ? QObject::tr("Add schedule exception") : QObject::tr("Remove schedule exception")),
      m_eventId(eventId), m_add(add), m_ranges(ranges)
{
}

AddOrRemoveExceptionsCommand::AddOrRemoveExceptionsCommand(Archive::ObjectId eventId,
                                                           const Scheduling::DateRange &range, bool add)
    : AddOrRemoveExceptionsCommand(eventId, QList<Scheduling::DateRange>{range}, add)
{
}

bool AddOrRemoveExceptionsCommand::canExecute()
{
    return m_eventId != NO_ID;
}

// Adds or removes the ranges, then flips the direction so that the next run does the opposite. If
// the event is not found, direction and ranges stay as they were.
void AddOrRemoveExceptionsCommand::toggle()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    // The first run tries the ranges asked for; later runs take only those the run before really
    // changed. If A and B are to be added and A is already excluded, only B is inserted and kept
    // in m_changed, so undo removes B and leaves A alone.
    const QList<Scheduling::DateRange> candidates = state() == New ? m_ranges : m_changed;
    QList<Scheduling::DateRange> changed;
    for (const Scheduling::DateRange &range : candidates) {
        // Inserting a range that is already in the set reports false, and removing one that
        // matches nothing reports 0; neither is recorded.
        const bool done = m_add ? event->excludedRanges.insert(range).second : event->removeExcludedRange(range) > 0;
        if (done)
            changed.append(range);
    }
    m_changed = changed;
    m_add = !m_add;
}

ScheduleEventEditCommand::ScheduleEventEditCommand(Archive::ObjectId eventId, const QString &text)
    : ArchiveCommand(text), m_eventId(eventId)
{
}

// Calls firstRedo on the first run only and then stores what it recorded; any later run replays
// that record. A firstRedo can therefore work from the project's state at that moment and need not
// prepare its members for being run again.
void ScheduleEventEditCommand::run()
{
    if (state() != New) {
        replayUndoData(m_undo);
        return;
    }
    firstRedo();
    keepUndoData(m_undo);
}

MoveScheduledEventInstanceCommand::MoveScheduledEventInstanceCommand(const Scheduling::EventInstance &instance,
                                                                     const QDateTime &newStart)
    : ScheduleEventEditCommand(instance.eventId, QObject::tr("Move Event instance")),
      m_occurrenceDate(instance.date), m_newStart(newStart)
{
}

bool MoveScheduledEventInstanceCommand::canExecute()
{
    return m_eventId != NO_ID && m_newStart.isValid();
}

// Moves the whole event when it does not recur, and otherwise just the occurrence on the stored
// date, leaving the rest of the series in place.
void MoveScheduledEventInstanceCommand::firstRedo()
{
    const auto event = Archive::getObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    ProjectCalculator sun;
    if (event->recurrence.getTypeIndex() == 5)
        LumekOperations::moveScheduledEvent(m_eventId, wallTime(m_newStart), sun.calculator);
    else
        LumekOperations::moveEventOccurrence(m_eventId, m_occurrenceDate, wallTime(m_newStart), sun.calculator);
}

SetEventInstanceStartCommand::SetEventInstanceStartCommand(const Scheduling::EventInstance &instance,
                                                           const QDateTime &newStart)
    : ScheduleEventEditCommand(instance.eventId, QObject::tr("Set event instance start")),
      m_occurrenceDate(instance.date), m_newStart(newStart)
{
}

bool SetEventInstanceStartCommand::canExecute()
{
    return m_eventId != NO_ID && m_newStart.isValid();
}

// Moves the start of one occurrence while its end stays put. An extent that stores a duration
// needs that duration recomputed, since its end is otherwise derived from the start.
void SetEventInstanceStartCommand::firstRedo()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    Scheduling::Extent &extent = event->editableExtent(m_occurrenceDate);
    const QDateTime start = wallTime(m_newStart);
    if (extent.getEndType() == Scheduling::EventEndType::Duration) {
        ProjectCalculator sun;
        // The end has to be worked out before the start changes. For a start at 10:00 with 3600
        // seconds the end is 11:00; a new start at 10:30 then stores 1800 seconds. When no valid
        // end can be computed the duration is left as it is.
        const QDateTime end = Scheduling::extentEndDateTime(extent, sun.calculator);
        if (end.isValid())
            extent.setDuration(start.secsTo(end));
    }
    extent.setStartDateOnly(start.date());
    extent.setStartTime(start.time());
}

SetEventInstanceEndCommand::SetEventInstanceEndCommand(const Scheduling::EventInstance &instance,
                                                       const QDateTime &newEnd)
    : ScheduleEventEditCommand(instance.eventId, QObject::tr("Set event instance end")),
      m_occurrenceDate(instance.date), m_newEnd(newEnd)
{
}

bool SetEventInstanceEndCommand::canExecute()
{
    return m_eventId != NO_ID && m_occurrenceDate.isValid();
}

// Date and time are taken straight from the new end, so its time zone plays no part and wallTime
// is not needed.
void SetEventInstanceEndCommand::firstRedo()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    Scheduling::Extent &extent = event->editableExtent(m_occurrenceDate);
    extent.setEndDate(m_newEnd.date());
    extent.setEndTime(m_newEnd.time());
}

RemoveScheduledEventCommand::RemoveScheduledEventCommand(Archive::ObjectId eventId)
    : ScheduleEventEditCommand(eventId, QObject::tr("Remove scheduled event"))
{
}

void RemoveScheduledEventCommand::firstRedo()
{
    VastelOperations::removeSchedulingEvent(m_eventId);
}

DeleteFirstInstanceCommand::DeleteFirstInstanceCommand(Archive::ObjectId eventId)
    : ScheduleEventEditCommand(eventId, QObject::tr("Delete event instance"))
{
}

// Requires a valid recurrence, as removing the first occurrence only makes sense when others can
// follow. makeDeleteOccurrenceCommand removes the whole event when there is just one.
bool DeleteFirstInstanceCommand::canExecute()
{
    if (m_eventId == NO_ID)
        return false;
    const auto event = Archive::getLatestObject<SchedulingEvent>(m_eventId, 0);
    return event && event->recurrence.isValid();
}

void DeleteFirstInstanceCommand::firstRedo()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    ProjectCalculator sun;
    LumekOperations::deleteFirstOccurrence(*event, sun.calculator);
}

SetEventDataObjectCommand::SetEventDataObjectCommand(Archive::ObjectId eventId, qint32 arrayId,
                                                     Archive::ObjectId objectId)
    : ArchiveCommand(arrayId == qint32(SchedulingEvent::TAG_ARRAY)     ? QObject::tr("Set event tag")
                     : arrayId == qint32(SchedulingEvent::SCENE_ARRAY) ? QObject::tr("Set event scene")
                                                                       : QString()),
      m_eventId(eventId), m_arrayId(arrayId), m_objectId(objectId)
{
}

bool SetEventDataObjectCommand::canExecute()
{
    return m_eventId != NO_ID && m_arrayId != -1 && m_objectId != NO_ID;
}

// Exchanges the event's target with the one held by the command, so the same code serves every
// run. With the event on scene 7 and the command holding 12, the first run leaves the event on 12
// and the command holding 7; the next run puts 7 back.
void SetEventDataObjectCommand::swap()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    const qint32 oldArray = qint32(event->targetArray);
    const Archive::ObjectId oldObject = event->targetId;
    // The old use is released while the old target is still known, and the new use is added last.
    // Setting the target the event already has thus still ends with its use registered.
    changeTargetUse(quint32(oldArray), oldObject, m_eventId, false);
    event->targetArray = quint32(m_arrayId);
    event->targetId = m_objectId;
    changeTargetUse(quint32(m_arrayId), m_objectId, m_eventId, true);
    m_arrayId = oldArray;
    m_objectId = oldObject;
}

SetEventPropertyCommand::SetEventPropertyCommand(Archive::ObjectId eventId)
    : ScheduleEventEditCommand(eventId, QString())
{
}

// QUndoStack tries to merge two commands only when their ids are equal and not -1, so this id is
// what makes merging possible.
int SetEventPropertyCommand::id() const
{
    return commandIdOf<SetEventPropertyCommand>();
}

bool SetEventPropertyCommand::mergeWithNewer(const QUndoCommand *other)
{
    // Only an edit of the same event and occurrence: the older command's
    // record of the event reverts both runs, and of nothing else.
    const auto *newer = dynamic_cast<const SetEventPropertyCommand *>(other);
    // Nothing is copied from the newer command, because date, time and value are read only by
    // firstRedo, which does not run again. Equal flags keep edits of different properties as
    // separate undo steps.
    return newer && newer->m_flags == m_flags && newer->m_eventId == m_eventId &&
           newer->m_occurrenceDate == m_occurrenceDate;
}

bool SetEventPropertyCommand::canExecute()
{
    return m_eventId != NO_ID && m_flags != 0;
}

// Must be called before the command is run: the constructor leaves the change to be filled in, and
// canExecute refuses a command whose flags are 0. Only the arguments that belong to a set flag are
// used later.
void SetEventPropertyCommand::setChange(quint32 flags, const QDate &date, const QTime &time, const Value &value)
{
    m_flags = flags;
    m_date = date;
    m_time = time;
    m_value = value;
}

// Applies each flagged property in a fixed order, so one command can set several, such as end date
// and end time together. Without a valid occurrence date the change goes to the series' own
// extent, otherwise to the extent of that occurrence.
void SetEventPropertyCommand::firstRedo()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    const bool series = !m_occurrenceDate.isValid();
    Scheduling::Extent &extent = series ? event->extent : event->occurrenceExtent(m_occurrenceDate);
    if (m_flags & StartDate)
        extent.setStartDateOnly(m_date);
    if (m_flags & StartTime)
        extent.setStartTime(m_time);
    if (m_flags & StartAstroTime)
        extent.setStartAstroTime(m_value.astro);
    if (m_flags & EndType)
        extent.endType = Scheduling::EventEndType(m_value.kind);
    if (m_flags & EndDate)
        extent.setEndDate(m_date);
    if (m_flags & EndTime)
        extent.setEndTime(m_time);
    if (m_flags & EndAstroTime)
        extent.setEndAstroTime(m_value.astro);
    if (m_flags & Duration)
        extent.setDuration(m_value.seconds);
    // What follows concerns the recurrence and its exceptions, which belong to the series. For a
    // single occurrence these flags have no effect.
    if (!series)
        return;
    // A later series start leaves exceptions on dates the series no longer covers, so they are
    // removed along with the move.
    if (m_flags & StartDate)
        event->removeExceptionsBefore(m_date);
    if (m_flags & RecurrenceEndType)
        event->recurrenceEnd.setType(Scheduling::RecurrenceEnd::Kind(m_value.kind));
    if (m_flags & RecurrenceEndDate) {
        event->recurrenceEnd.setEndDate(m_date);
        event->removeExceptionsAfter(m_date);
    }
    // A count does not say where the series stops, so the last date has to be computed. The new
    // count must be set first because the query reads it from the event. A daily event from 1
    // March with a count of 5 and nothing excluded ends on 5 March, and exceptions after that day
    // are removed.
    if (m_flags & OccurrenceCount) {
        event->recurrenceEnd.setCount(m_value.count);
        ProjectCalculator sun;
        const QList<QDate> dates = Scheduling::OccurrenceQuery(*event, sun.calculator).allOccurrenceDates();
        // Without occurrences there is no last date to cut at, and calling last() on an empty list
        // is not allowed.
        if (!dates.isEmpty())
            event->removeExceptionsAfter(dates.last());
    }
}

SetEventRecurrenceCommand::SetEventRecurrenceCommand(Archive::ObjectId eventId,
                                                     const Scheduling::Recurrence &recurrence)
    : ScheduleEventEditCommand(eventId, QString()), m_recurrence(recurrence)
{
    // The base class receives an empty text, so the undo text is chosen here from the type index.
    // Both monthly forms share one text.
    switch (recurrence.getTypeIndex()) {
    case 0:
        setText(QObject::tr("Set event daily recurrence"));
        break;
    case 1:
        setText(QObject::tr("Set event weekly recurrence"));
        break;
    case 2:
    case 3:
        setText(QObject::tr("Set event monthly recurrence"));
        break;
    case 4:
        setText(QObject::tr("Set event annual recurrence"));
        break;
    default:
        setText(QObject::tr("Set event not to recur"));
        break;
    }
}

void SetEventRecurrenceCommand::firstRedo()
{
    const auto event = Archive::editObject<SchedulingEvent>(m_eventId, 0);
    if (!event)
        return;
    // The event's current rule is passed as the old one, so this has to come before setRecurrence;
    // afterwards both rules would be the same and the weekly test would find no weekday removed.
    removeOverridesFor(*event, event->recurrence, m_recurrence);
    event->setRecurrence(m_recurrence);
}

namespace LumekOperations {

// Chooses how to delete one occurrence. With several left, a date other than the series start is
// excluded as a one-day range and the start date goes through DeleteFirstInstanceCommand. With a
// single occurrence the whole event is removed, whatever date was given. The event must exist, as
// it is dereferenced right after the assertion.
std::unique_ptr<ArchiveCommand> makeDeleteOccurrenceCommand(Archive::ObjectId eventId, const QDate &date)
{
    const auto oEvent = Archive::getObject<SchedulingEvent>(eventId, 0);
    TARNIX_ASSERT(oEvent);
    ProjectCalculator sun;
    // Only one or more than one matters here, so asking about 2 is enough even for a series
    // without an end.
    const int count = Scheduling::OccurrenceQuery(*oEvent, sun.calculator).occurrenceCount(2);
    if (count > 1 && date != oEvent->extent.startDate)
        return std::make_unique<AddOrRemoveExceptionsCommand>(eventId, Scheduling::DateRange{date, date}, true);
    if (count > 1)
        return std::make_unique<DeleteFirstInstanceCommand>(eventId);
    return std::make_unique<RemoveScheduledEventCommand>(eventId);
}

// Ends the series on the day before the date. For a start on 1 March and a date of 10 March the
// recurrence ends on 9 March, and the property command also removes the exceptions after that day.
// A date on or before the start would leave no occurrence, so the event itself is removed.
std::unique_ptr<ArchiveCommand> makeDeleteFutureOccurrencesCommand(Archive::ObjectId eventId, const QDate &date)
{
    const auto event = Archive::getObject<SchedulingEvent>(eventId, 0);
    if (event && event->extent.startDate < date) {
        auto command = setEventRecurrenceEndDate(eventId, date.addDays(-1));
        // Replaces the text about the recurrence end date, which would not tell the user what was
        // undone.
        command->setText(QObject::tr("Delete this and all future event instances"));
        return command;
    }
    return std::make_unique<RemoveScheduledEventCommand>(eventId);
}

namespace {

// Shared by all the setters below: it fills in the change, the occurrence and the undo text, none
// of which the constructor takes. An invalid occurrence date means the whole series.
PropertyCommand propertyCommand(Archive::ObjectId eventId, const QDate &occurrence, quint32 flags,
                                const QString &text, const QDate &date = QDate(), const QTime &time = QTime(),
                                const SetEventPropertyCommand::Value &value = {})
{
    auto command = std::make_unique<SetEventPropertyCommand>(eventId);
    command->setChange(flags, date, time, value);
    command->setOccurrenceDate(occurrence);
    command->setText(text);
    return command;
}

SetEventPropertyCommand::Value astroValue(const Scheduling::AstroTime &astro)
{
    SetEventPropertyCommand::Value value;
    value.astro = astro;
    return value;
}

} // namespace

// The overload without an occurrence passes an invalid date on, which firstRedo takes as the
// series. The other pairs below work the same way.
PropertyCommand setEventStartDate(Archive::ObjectId eventId, const QDate &date)
{
    return setEventStartDate(eventId, QDate(), date);
}

PropertyCommand setEventStartDate(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date)
{
    return propertyCommand(eventId, occurrence, 0x4, QObject::tr("Set event start date"), date);
}

PropertyCommand setEventStartTime(Archive::ObjectId eventId, const QTime &time)
{
    return setEventStartTime(eventId, QDate(), time);
}

PropertyCommand setEventStartTime(Archive::ObjectId eventId, const QDate &occurrence, const QTime &time)
{
    return propertyCommand(eventId, occurrence, 0x8, QObject::tr("Set event start time"), QDate(), time);
}

PropertyCommand setEventStartAstroTime(Archive::ObjectId eventId, const Scheduling::AstroTime &astro)
{
    return setEventStartAstroTime(eventId, QDate(), astro);
}

PropertyCommand setEventStartAstroTime(Archive::ObjectId eventId, const QDate &occurrence,
                                       const Scheduling::AstroTime &astro)
{
    return propertyCommand(eventId, occurrence, 0x10, QObject::tr("Set event start astronomical time"), QDate(),
                           QTime(), astroValue(astro));
}

PropertyCommand setEventEndTypeAuto(Archive::ObjectId eventId)
{
    return setEventEndTypeAuto(eventId, QDate());
}

PropertyCommand setEventEndTypeAuto(Archive::ObjectId eventId, const QDate &occurrence)
{
    SetEventPropertyCommand::Value value;
    // The same kind field carries the end type here and the recurrence end type in
    // setEventRecurrenceForever; the flag decides how firstRedo casts it. One command should
    // therefore not set both flags.
    value.kind = quint8(Scheduling::EventEndType::None);
    return propertyCommand(eventId, occurrence, 0x20, QObject::tr("Set event end type to auto"), QDate(), QTime(),
                           value);
}

PropertyCommand setEventEndDate(Archive::ObjectId eventId, const QDate &date)
{
    return setEventEndDate(eventId, QDate(), date);
}

PropertyCommand setEventEndDate(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date)
{
    return propertyCommand(eventId, occurrence, 0x40, QObject::tr("Set event end date"), date);
}

PropertyCommand setEventEndTime(Archive::ObjectId eventId, const QTime &time)
{
    return setEventEndTime(eventId, QDate(), time);
}

PropertyCommand setEventEndTime(Archive::ObjectId eventId, const QDate &occurrence, const QTime &time)
{
    return propertyCommand(eventId, occurrence, 0x80, QObject::tr("Set event end time"), QDate(), time);
}

PropertyCommand setEventEndDateAndTime(Archive::ObjectId eventId, const QDate &date, const QTime &time)
{
    return setEventEndDateAndTime(eventId, QDate(), date, time);
}

PropertyCommand setEventEndDateAndTime(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date,
                                       const QTime &time)
{
    // 0xC0 is 0x40 and 0x80 together, the flags of the separate date and time setters, so both
    // values change in a single undo step. It does not merge with an edit of only one of them,
    // since the flags differ.
    return propertyCommand(eventId, occurrence, 0xC0, QObject::tr("Set event end date and time"), date, time);
}

PropertyCommand setEventEndAstroTime(Archive::ObjectId eventId, const Scheduling::AstroTime &astro)
{
    return setEventEndAstroTime(eventId, QDate(), astro);
}

PropertyCommand setEventEndAstroTime(Archive::ObjectId eventId, const QDate &occurrence,
                                     const Scheduling::AstroTime &astro)
{
    return propertyCommand(eventId, occurrence, 0x100, QObject::tr("Set event end astronomical time"), QDate(),
                           QTime(), astroValue(astro));
}

PropertyCommand setEventEndDateAndAstroTime(Archive::ObjectId eventId, const QDate &date,
                                            const Scheduling::AstroTime &astro)
{
    return setEventEndDateAndAstroTime(eventId, QDate(), date, astro);
}

PropertyCommand setEventEndDateAndAstroTime(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date,
                                            const Scheduling::AstroTime &astro)
{
    // Combines 0x40 for the date with 0x100 for the astronomical time.
    return propertyCommand(eventId, occurrence, 0x140, QObject::tr("Set event end date and astronomical time"), date,
                           QTime(), astroValue(astro));
}

PropertyCommand setEventDuration(Archive::ObjectId eventId, qint64 seconds)
{
    return setEventDuration(eventId, QDate(), seconds);
}

PropertyCommand setEventDuration(Archive::ObjectId eventId, const QDate &occurrence, qint64 seconds)
{
    SetEventPropertyCommand::Value value;
    value.seconds = seconds;
    return propertyCommand(eventId, occurrence, 0x200, QObject::tr("Set event duration"), QDate(), QTime(), value);
}

// The recurrence setters from here on have no overload for an occurrence, because firstRedo
// applies these flags only to the series.
PropertyCommand setEventRecurrenceForever(Archive::ObjectId eventId)
{
    SetEventPropertyCommand::Value value;
    value.kind = Scheduling::RecurrenceEnd::Never;
    return propertyCommand(eventId, QDate(), 0x8000, QObject::tr("Set event recurrence end type to forever"),
                           QDate(), QTime(), value);
}

PropertyCommand setEventRecurrenceEndDate(Archive::ObjectId eventId, const QDate &date)
{
    return propertyCommand(eventId, QDate(), 0x10000, QObject::tr("Set event recurrence end date"), date);
}

PropertyCommand setEventOccurrenceCount(Archive::ObjectId eventId, qint32 count)
{
    SetEventPropertyCommand::Value value;
    value.count = count;
    return propertyCommand(eventId, QDate(), 0x20000, QObject::tr("Set event number of occurrences"), QDate(),
                           QTime(), value);
}

} // namespace LumekOperations
