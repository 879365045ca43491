/*
 * Expands the events stored in one archive array into dated instances for the model's window. A
 * full calculation reads the array anew into m_events, while a committed change set updates that
 * map and the cached instances event by event. Both paths add instances through addEventInstances;
 * fixOpenEnds then sets the lengths of open-ended ones, which may depend on their neighbours. The
 * small virtual methods give neutral answers for subclasses to replace.
 */
#include "scheduling/event/archive_model.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include <limits>
#include <utility>
#include <vector>

namespace Scheduling {

// The calculator is held by reference, so it has to outlive the model.
ArchiveModel::ArchiveModel(Archive::ArrayId arrayId, AstroEventSource &calculator, QObject *parent)
    : AbstractModel(parent), m_arrayId(arrayId), m_calculator(calculator)
{}

void ArchiveModel::calculateInstances(const QDate &fromDate, const QDate &toDate)
{
    m_events.clear();
    try {
        Archive::ObjectIterator<Event> it = Archive::objects(m_arrayId, 0);
        while (it.next())
            m_events.emplace(it.current()->objectId(), it.current());
    } catch (const Archive::archive_exception &) {
        // Without a project there is nothing scheduled.
        m_events.clear();
    }
    // The map is filled before the first instance is made, so the virtual methods called from here
    // can look up any event of the array with eventOf.
    for (const auto &entry : m_events)
        addEventInstances(*entry.second, fromDate, toDate);
    fixOpenEnds();
    emit scheduleChanged();
}

bool ArchiveModel::acceptEvent(const Event &)
{
    return true;
}

EventInstance ArchiveModel::makeInstance(const QDateTime &start, qint64 lengthSecs, const Event &event,
                                         const QDate &date)
{
    return EventInstance(start, lengthSecs, event.objectId(), date);
}

// Half an hour in seconds. Only instances that isOpenEnded reports are asked for, so this value
// has no effect until a subclass overrides that method.
qint64 ArchiveModel::openEndLength(const EventInstance &)
{
    return 1800;
}

bool ArchiveModel::isOpenEnded(const EventInstance &)
{
    return false;
}

std::optional<QDate> ArchiveModel::lookBackDate(const Event &, const QDate &)
{
    return std::nullopt;
}

bool ArchiveModel::eventChangedInPlace(const Event &, const Event &)
{
    return false;
}

void ArchiveModel::applyChanges(const Archive::ArrayChangeSignal &changes)
{
    if (!changes.changes || changes.arrayId != m_arrayId)
        return;
    // With no window set these dates are invalid: addEventInstances then adds nothing, but
    // m_events still follows the changes.
    const QDate from = getRangeStart().date(), to = getRangeEnd().date();
    const auto sameOccurrences = [](const Event &a, const Event &b) {
        return a.extent == b.extent && a.recurrence == b.recurrence && a.recurrenceEnd == b.recurrenceEnd &&
               a.excludedRanges == b.excludedRanges && a.exceptions == b.exceptions;
    };
    bool structural = false, inPlace = false;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const Archive::ObjectId id = change.objectId;
        // Objects of other classes in the array have no instances.
        const Archive::ObjectPtr<Event> newer(change.newObject);
        const Archive::ObjectPtr<Event> older(change.oldObject);
        if (newer && older) {
            m_events[id] = newer;
            if (!containsEvent(id)) {
                // The call stands before the || so that it runs even when structural is already
                // true; swapped, later events would be skipped.
                structural = addEventInstances(*newer, from, to) || structural;
            } else if (sameOccurrences(*older, *newer)) {
                // The cached instances stay as they are. m_events already holds the new object, so
                // eventOf answers with the changed event.
                inPlace = eventChangedInPlace(*older, *newer) || inPlace;
            } else {
                // Both results are kept because an event whose occurrences all left the window
                // adds nothing, yet its removal still changes the schedule.
                const bool removed = removeEventInstances(id);
                const bool added = addEventInstances(*newer, from, to);
                structural = removed || added || structural;
            }
        } else if (newer) {
            m_events[id] = newer;
            structural = addEventInstances(*newer, from, to) || structural;
        } else {
            m_events.erase(id);
            structural = removeEventInstances(id) || structural;
        }
    }
    // A change set leads to one signal at most, and a structural change outweighs changes in
    // place. Lengths are settled before the signal, so receivers see final instances.
    if (structural) {
        fixOpenEnds();
        emit scheduleChanged();
    } else if (inPlace) {
        emit scheduleObjectsChanged();
    }
}

const Event *ArchiveModel::eventOf(Archive::ObjectId eventId) const
{
    const auto found = m_events.find(eventId);
    return found == m_events.end() ? nullptr : found->second.get();
}

bool ArchiveModel::addEventInstances(const Event &event, const QDate &from, const QDate &to)
{
    if (!acceptEvent(event) || !from.isValid() || !to.isValid())
        return false;
    const QDate upper = to.addDays(1);
    // Whole days the first occurrence reaches past its start. The search begins that much earlier,
    // so an occurrence that started before the window and still runs into it is found.
    int spanned = 0;
    const QDateTime firstStart = event.getStartDateTime(m_calculator);
    const QDateTime firstEnd = event.getEndDateTime(m_calculator);
    if (firstStart.isValid() && firstEnd.isValid() && firstEnd > firstStart)
        spanned = EventInstance(firstStart, firstStart.secsTo(firstEnd), event.objectId()).getDaysSpanned();
    QDate lower = from.addDays(-spanned);
    // A moved occurrence may start long before the window and still reach into it.
    for (const auto &moved : event.exceptions) {
        // The exceptions are ordered by original date, so nothing after this one can matter. For
        // the same reason the first hit below is the earliest date needed.
        if (moved.first > upper)
            break;
        const QDateTime end = extentEndDateTime(moved.second, m_calculator);
        if (end.isValid() && end.date() >= lower && moved.first < lower)
            lower = moved.first;
    }

    const OccurrenceQuery query(event, m_calculator);
    QList<QDate> dates = query.occurrenceDatesWithStart(lower, upper);
    if (const std::optional<QDate> back = lookBackDate(event, from)) {
        if (back->isValid() && !dates.contains(*back))
            dates.append(*back);
    }
    // An occurrence moved to an earlier day is still keyed by its later
    // date, which may lie past the listed dates.
    for (const auto &moved : event.exceptions) {
        // With a window ending on 7 June, upper is 8 June. An occurrence of 10 June moved to 5
        // June passes this test: its key lies past upper, its new start before it.
        if (moved.first < upper || dates.contains(moved.first) || moved.second.startDate >= upper)
            continue;
        const QDateTime end = extentEndDateTime(moved.second, m_calculator);
        if (end.isValid() && end.date() >= lower &&
            query.occurrenceDatesWithStart(moved.first, moved.first.addDays(1)).contains(moved.first))
            dates.append(moved.first);
    }

    bool inserted = false;
    for (const QDate &date : dates) {
        const Extent extent = event.instanceExtent(date);
        // instanceExtent gives a default extent for an excluded date.
        if (extent.isDefault())
            continue;
        const qint64 length = extentLengthSecs(extent, m_calculator);
        const QDateTime start = extentStartDateTime(extent, m_calculator);
        // An occurrence without a start (a sun event that does not happen) has no place in time.
        if (length < 0 || !start.isValid())
            continue;
        inserted = insertInstance(makeInstance(start, length, event, date)) || inserted;
    }
    return inserted;
}

void ArchiveModel::fixOpenEnds()
{
    // Lengths are worked out on the untouched container: a changed length moves its instance.
    std::vector<std::pair<EventInstance, qint64>> changes;
    for (const EventInstance &instance : getInstances()) {
        if (!isOpenEnded(instance))
            continue;
        qint64 length = openEndLength(instance);
        // The largest value is how openEndLength says that nothing ends the occurrence; a finite
        // length replaces it before it is stored.
        if (length == std::numeric_limits<qint64>::max())
            length = UNBOUNDED_LENGTH_SECS;
        changes.emplace_back(instance, length);
    }
    for (const auto &change : changes)
        setInstanceDuration(change.first, change.second);
}

} // namespace Scheduling
