/*
 * Builds the schedule instances of the project's events and works out how long an event without an
 * end stays in force. That length is the shorter of two: the time to the next instance with the
 * same target, and the timeout of the tag's set. openEndLength and lookBackDate both take the
 * timeout from tagSetLimit, so the length of an instance and the search for an earlier event that
 * still holds follow the same limit. Subclasses supply tagSetOfTag and can fill in new instances
 * through instanceCreated.
 */
#include "lx_objects/util/lumek_scheduling_model.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/archive_exception.h"

#include <cmath>
#include <limits>

LumekSchedulingModel::LumekSchedulingModel(AstronomicalEventCalculator &calculator, QObject *parent)
    : Scheduling::ArchiveModel(Lumek::SchedulingEvent::ARRAY_ID, calculator, parent)
{}

void LumekSchedulingModel::onProjectPropertiesChanged(const ProjectProperties &before, const ProjectProperties &after)
{
    // Other property edits leave the instances as they are; only a changed location is worth a new
    // calculation.
    if (before.location == after.location)
        return;
    // The base keeps an unset or reversed window empty.
    recalculate();
}

Scheduling::EventInstance LumekSchedulingModel::makeInstance(const QDateTime &start, qint64 lengthSecs,
                                                             const Scheduling::Event &event, const QDate &date)
{
    Scheduling::EventInstance instance = Scheduling::ArchiveModel::makeInstance(start, lengthSecs, event, date);
    if (const auto *scheduled = dynamic_cast<const Lumek::SchedulingEvent *>(&event))
        instanceCreated(instance, *scheduled);
    return instance;
}

bool LumekSchedulingModel::isOpenEnded(const Scheduling::EventInstance &instance)
{
    // The extent is asked for the instance's own date, as it can differ between dates. An id
    // without an event counts as not open ended.
    const Scheduling::Event *event = eventOf(instance.eventId);
    return event && event->extentOnDate(instance.date).endType == Scheduling::EventEndType::None;
}

quint32 LumekSchedulingModel::tagSetLimit(const Scheduling::Event &event)
{
    const auto *scheduled = dynamic_cast<const Lumek::SchedulingEvent *>(&event);
    if (!scheduled || scheduled->targetArray != Lumek::SchedulingEvent::TAG_ARRAY)
        return 0;
    const Archive::ObjectId tagSetId = tagSetOfTag(scheduled->targetId);
    if (tagSetId == Archive::INVALID_OBJECT)
        return 0;
    // A set that is missing or cannot be read gives 0, the same as a stored timeout of 0, so the
    // event then runs without a limit.
    try {
        const Archive::ObjectPtr<TagSet> tagSet = Archive::getObject<TagSet>(tagSetId, 0);
        return tagSet ? tagSet->timeout : 0;
    } catch (const Archive::archive_exception &) {
        return 0;
    }
}

qint64 LumekSchedulingModel::openEndLength(const Scheduling::EventInstance &instance)
{
    constexpr qint64 unbounded = std::numeric_limits<qint64>::max();
    const auto *event = dynamic_cast<const Lumek::SchedulingEvent *>(eventOf(instance.eventId));
    if (!event)
        return unbounded;

    qint64 untilNext = unbounded;
    const Scheduling::InstanceCache &instances = getInstances();
    // Looked up, not walked to: every open end of a window is measured, and
    // a walk per instance froze the schedule with a few hundred daily events.
    auto it = instances.find(instance);
    if (it != instances.end()) {
        for (++it; it != instances.end(); ++it) {
            const auto *other = dynamic_cast<const Lumek::SchedulingEvent *>(eventOf(it->eventId));
            // Array and id are compared together, since a tag and a scene may share an id number.
            // A later instance of the same event matches too and ends this one.
            if (other && other->targetArray == event->targetArray && other->targetId == event->targetId) {
                untilNext = instance.start.secsTo(it->start);
                break;
            }
        }
    }
    // With the next instance 36000 seconds away, a timeout of 7200 gives 7200 and no timeout gives
    // 36000. With neither, the length is the largest qint64.
    const quint32 limit = tagSetLimit(*event);
    const qint64 byTagSet = limit == 0 ? unbounded : qint64(limit);
    return std::min(untilNext, byTagSet);
}

std::optional<QDate> LumekSchedulingModel::lookBackDate(const Scheduling::Event &event, const QDate &fromDate)
{
    if (!fromDate.isValid())
        return std::nullopt;
    const quint32 limit = tagSetLimit(event);
    const QDate last = fromDate.addDays(-1);
    // Part of a day counts as a whole one: a limit of 90000 seconds gives 2, so the search starts
    // two days before fromDate. Without a limit the date stays invalid and sets no lower bound.
    const QDate first = limit == 0 ? QDate() : fromDate.addDays(-qint64(std::ceil(double(limit) / 86400.0)));

    Scheduling::OccurrenceQuery query(event, calculator());
    QDate found = query.lastOccurrenceDate(first, last);
    // Exception dates compete with the date the query found, and the latest wins. The break needs
    // the exceptions in ascending date order.
    for (const auto &moved : event.exceptions) {
        const QDate date = moved.first;
        if (date > last)
            break;
        if ((first.isValid() && date < first) || event.isExcluded(date))
            continue;
        if (!found.isValid() || date > found)
            found = date;
    }
    if (!found.isValid())
        return std::nullopt;
    return found;
}
