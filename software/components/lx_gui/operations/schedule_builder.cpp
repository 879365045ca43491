/*
 * Derives the scheduling events that switch the tags of a tag set, from the times, weekdays or
 * dates kept in those tags. rebuild picks a builder by set type; the builder finds or creates the
 * event, copies it, changes the copy and passes both to store, which writes only on a difference.
 * Running it again on unchanged tags therefore edits no event. Tags with a time are ordered by
 * TimeSortKey and seasons by date, and the nextTimeTag and nextSeasonTag queries use the same
 * orders as the builders. Ids of created events are marked in m_createdEvents.
 */
#include "lx_gui/operations/schedule_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <map>

namespace {

// An end on the same date at the same clock time is the same end; only
// differing fields need the local-time comparison, which reads the zone.
bool scheduleBuilderSameExtent(const Scheduling::Extent &a, const Scheduling::Extent &b)
{
    using Scheduling::EventEndType;
    if (a.endType != EventEndType::DateTime || b.endType != EventEndType::DateTime || a.endDate != b.endDate ||
        a.endTime != b.endTime)
        return a == b;
    // Both ends are known to be equal here, so setting them to None on copies leaves == to compare
    // the remaining fields only.
    Scheduling::Extent x = a;
    Scheduling::Extent y = b;
    x.endType = y.endType = EventEndType::None;
    return x == y;
}

// The end as a date and a clock time, as the extent keeps it.
void scheduleBuilderSetEnd(Scheduling::Extent &extent, const QDate &date, const QTime &time)
{
    extent.endType = Scheduling::EventEndType::DateTime;
    extent.endDate = date;
    extent.endTime = time;
}

// Stands in a tag or an open period for having no event yet.
constexpr quint32 NO_EVENT = 0xFFFFFFFF;
// A Saturday in a leap year. Daily and weekly series are anchored at or just after it, and season
// dates are placed in its year.
const QDate REFERENCE_DATE(2000, 1, 1);

// The tag's offset is multiplied by 60 because fromAstroTime reads the result as seconds: a tag
// offset of 30 becomes 1800.
Scheduling::AstroTime astroTimeOf(const AstroOrActualTimeTag &tag)
{
    return Scheduling::makeAstroTime(tag.astroType(), qint64(tag.getAstroOffset()) * 60);
}

void setStartFrom(Scheduling::Extent &extent, const AstroOrActualTimeTag &tag)
{
    if (tag.isAstronomical())
        extent.setStartAstroTime(astroTimeOf(tag));
    else
        extent.setStartTime(tag.getActualTime());
}

// The date on or after `from` with the weekday index (0 Sunday ... 6 Saturday, 7 any day).
QDate dateOnOrAfter(const QDate &from, int weekday)
{
    if (weekday == 7)
        return from;
    const int current = from.dayOfWeek() % 7; // Qt: Monday 1 ... Sunday 7
    // The remainder can be negative in C++, so 7 is added before the second modulo. From Saturday
    // (6) to Monday (1), -5 becomes 2, which leads from 1 to 3 January 2000. A date already on the
    // weekday is returned as it is.
    return from.addDays(((weekday - current) % 7 + 7) % 7);
}

// The result points into the object that holder keeps, so holder must outlive every use of it.
// Null when the tag is missing or of another class.
template <class T> const T *tagAs(quint32 tagId, uint32_t dbId, Archive::ObjectPtr<Tag> &holder)
{
    holder = Archive::getLatestObject<Tag>(tagId, dbId);
    return dynamic_cast<const T *>(holder.get());
}

} // namespace

// Gives a sun event a fixed nominal clock time, so that it can be ordered among clock times
// without a location or a date.
TimeSortKey TimeSortKey::fromAstroTime(const Scheduling::AstroTime &time)
{
    struct Nominal
    {
        qint32 minutes;
        qint8 order;
    };
    // Indexed by the numeric value of the kind, so the rows must follow the order of that
    // enumeration. The second number goes into the key beside the time: row 0 with an offset of
    // one hour and row 2 without one both give 21600000 ms, but their order values are 3 and 1.
    static const Nominal table[] = {{5 * 60, 3}, {5 * 60 + 30, 2}, {6 * 60, 1}, {18 * 60, -1}, {18 * 60 + 30, -2},
                                    {19 * 60, -3}};
    const auto kind = size_t(time.kind);
    // A kind beyond the table counts as midnight with order -128.
    const Nominal nominal = kind < std::size(table) ? table[kind] : Nominal{0, -128};
    constexpr qint64 day = 86400000;
    // Wraps into one day in both directions. Row 0 with an offset of -6 hours gives -3600000,
    // which becomes 82800000, or 23:00.
    const qint64 msecs = ((qint64(nominal.minutes) * 60000 + time.offset * 1000) % day + day) % day;
    return {qint32(msecs), nominal.order};
}

TimeSortKey TimeSortKey::fromTime(const QTime &time)
{
    // An invalid time is treated as midnight, and clock times carry order 0, between the morning
    // and evening rows of the table.
    return {time.isValid() ? time.msecsSinceStartOfDay() : 0, 0};
}

TimeSortKey TimeSortKey::fromTag(const AstroOrActualTimeTag &tag)
{
    return tag.isAstronomical() ? fromAstroTime(astroTimeOf(tag)) : fromTime(tag.getActualTime());
}

ScheduleBuilder::ScheduleBuilder(uint32_t dbId) : m_dbId(dbId), m_createdEvents(EVENT_CAPACITY) {}

ScheduleBuilder::~ScheduleBuilder() = default;

void ScheduleBuilder::rebuildTagSet(Archive::ObjectId tagSetId)
{
    if (const auto set = Archive::getLatestObject<TagSet>(tagSetId, m_dbId))
        rebuild(*set);
}

// The casts guard against a set whose type value and class disagree; such a set is left alone, as
// is any type without a case.
void ScheduleBuilder::rebuild(const TagSet &set)
{
    switch (set.getType()) {
    case TagSet::DayNight:
        buildDayNight(set);
        break;
    case TagSet::TwentyFourHourRhythm:
        buildTwentyFourHourRhythm(set);
        break;
    case TagSet::TypeOfDay:
        if (const auto *typeOfDay = dynamic_cast<const TypeOfDayTagSet *>(&set))
            buildTypeOfDay(*typeOfDay);
        break;
    case TagSet::OpeningTimes:
        if (const auto *opening = dynamic_cast<const OpeningTimesTagSet *>(&set))
            buildOpeningTimes(*opening);
        break;
    case TagSet::Season:
        if (const auto *season = dynamic_cast<const SeasonTagSet *>(&set))
            buildSeason(*season);
        break;
    default:
        break;
    }
}

// Null both for NO_EVENT and for an id that no longer names an event. Most builders answer either
// by creating a new event.
Archive::ObjectPtr<Lumek::SchedulingEvent> ScheduleBuilder::currentEvent(quint32 eventId) const
{
    if (eventId == NO_EVENT)
        return {};
    return Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, m_dbId);
}

// Sets target, recurrence and an end that never comes, but no extent; the caller fills that in
// through store. With giveToTag false the caller has to keep the id itself, as buildOpeningTimes
// does.
Archive::ObjectPtr<Lumek::SchedulingEvent> ScheduleBuilder::createEvent(quint32 tagId,
                                                                        const Scheduling::Recurrence &recurrence,
                                                                        bool giveToTag)
{
    auto event = Archive::addNewObject<Lumek::SchedulingEvent>(m_dbId);
    const Archive::ObjectId id = event->objectId();
    // Ids beyond the set's capacity are created all the same, just not marked.
    if (id < m_createdEvents.size())
        m_createdEvents.set(id);
    event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
    event->targetId = tagId;
    event->setRecurrence(recurrence);
    event->recurrenceEnd.setNever();
    if (giveToTag) {
        if (auto tag = Archive::editObject<Tag>(tagId, m_dbId)) {
            if (auto *scheduled = dynamic_cast<AutoScheduledObject *>(tag.get()))
                scheduled->scheduledEventId = id;
        }
    }
    registerEventOfTag(tagId, id);
    return event;
}

void ScheduleBuilder::registerEventOfTag(quint32 tagId, quint32 eventId)
{
    // Only the open project keeps a usage index.
    if (m_dbId != 0 || tagId >= 200)
        return;
    // Has the same size as the limit tested above, so the bit is always in range.
    bitvector tags(200);
    tags.set(tagId);
    UsageTracker::addEventToTags(tags, eventId, m_dbId);
}

// Callers start wanted as a copy of current, so whatever they leave untouched compares equal and
// survives the write. Fields outside the five compared here are not carried over.
void ScheduleBuilder::store(const Lumek::SchedulingEvent &current, const Lumek::SchedulingEvent &wanted)
{
    if (scheduleBuilderSameExtent(current.extent, wanted.extent) && current.recurrence == wanted.recurrence &&
        current.recurrenceEnd == wanted.recurrenceEnd && current.targetId == wanted.targetId &&
        current.targetArray == wanted.targetArray)
        return;
    if (auto editable = Archive::editObject<Lumek::SchedulingEvent>(current.objectId(), m_dbId)) {
        editable->extent = wanted.extent;
        editable->recurrence = wanted.recurrence;
        editable->recurrenceEnd = wanted.recurrenceEnd;
        editable->targetId = wanted.targetId;
        editable->targetArray = wanted.targetArray;
    }
}

// Finds the date on which a sun event ends a period that began at the given start.
QDate ScheduleBuilder::astroEndDate(const Scheduling::AstroTime &end, const QDate &start, const QTime &startTime)
{
    // Made on first need and then kept, so the project location is read once per builder.
    if (!m_calculator) {
        m_calculator = std::make_unique<AstronomicalEventCalculator>();
        m_calculator->setLocationFromProject(m_dbId);
    }
    const QDateTime resolved = Scheduling::resolveAstroTime(end, start, startTime, 0, *m_calculator);
    if (resolved.isValid())
        return resolved.date();
    // No sun event to resolve (no location, or polar day or night): the
    // nominal time of the event decides the order of start and end.
    if (!startTime.isValid())
        return start;
    // With a nominal end of 18:00, a start at 07:00 ends on the same date and a start at 20:00 on
    // the next. An end equal to the start also moves to the next day.
    return TimeSortKey::fromAstroTime(end).msecs > startTime.msecsSinceStartOfDay() ? start : start.addDays(1);
}

// The tag at position 1 gets a daily event running from its own time to that of the tag at
// position 0, which gets no event here. Without both tags nothing is changed.
void ScheduleBuilder::buildDayNight(const TagSet &set)
{
    Archive::ObjectPtr<Tag> dayHolder;
    Archive::ObjectPtr<Tag> nightHolder;
    const qint32 dayId = set.getTagAt(1);
    const qint32 nightId = set.getTagAt(0);
    const auto *day = dayId >= 0 ? tagAs<AstroOrActualTimeTag>(quint32(dayId), m_dbId, dayHolder) : nullptr;
    const auto *night = nightId >= 0 ? tagAs<AstroOrActualTimeTag>(quint32(nightId), m_dbId, nightHolder) : nullptr;
    if (!day || !night)
        return;

    // A stored id that names no event gets a new event rather than ending the
    // open of a project whose schedule array lost it.
    auto current = currentEvent(day->scheduledEventId);
    if (!current) {
        Scheduling::Recurrence daily;
        daily.setDaily(1);
        current = createEvent(quint32(dayId), daily);
    }
    // Work goes on in a copy, because store needs the untouched event to compare with.
    Lumek::SchedulingEvent wanted(*current);
    wanted.targetId = quint32(dayId);
    wanted.extent.setStartDateOnly(REFERENCE_DATE);
    setStartFrom(wanted.extent, *day);
    if (night->isAstronomical()) {
        const Scheduling::AstroTime end = astroTimeOf(*night);
        wanted.extent.setEndAstroTime(end);
        // The start must already be set in wanted, since its start time is read here to choose the
        // date.
        wanted.extent.endDate = astroEndDate(end, REFERENCE_DATE, wanted.extent.getStartTime());
    } else {
        scheduleBuilderSetEnd(wanted.extent, REFERENCE_DATE, night->getActualTime());
    }
    store(*current, wanted);
}

// Orders the set's tags by time of day. Of several tags with an equal key, only the first in
// tagIds stays, so no two neighbours in the result share a key.
std::vector<ScheduleBuilder::Ordered> ScheduleBuilder::rhythmOrder(const TagSet &set) const
{
    std::vector<Ordered> order;
    for (quint32 tagId : set.tagIds) {
        Archive::ObjectPtr<Tag> holder;
        const auto *tag = tagAs<AstroOrActualTimeTag>(tagId, m_dbId, holder);
        if (!tag)
            continue;
        const TimeSortKey key = TimeSortKey::fromTag(*tag);
        const bool taken =
            std::any_of(order.begin(), order.end(), [&](const Ordered &o) { return o.key == key; });
        if (!taken)
            order.push_back({tagId, key});
    }
    std::stable_sort(order.begin(), order.end(), [](const Ordered &a, const Ordered &b) { return a.key < b.key; });
    return order;
}

void ScheduleBuilder::buildTwentyFourHourRhythm(const TagSet &set)
{
    const std::vector<Ordered> order = rhythmOrder(set);
    for (size_t i = 0; i < order.size(); ++i) {
        const Ordered &from = order[i];
        // The last tag runs until the first, and a sole tag until itself.
        const Ordered &to = order[(i + 1) % order.size()];
        Archive::ObjectPtr<Tag> fromHolder;
        Archive::ObjectPtr<Tag> toHolder;
        const auto *tag = tagAs<AstroOrActualTimeTag>(from.tagId, m_dbId, fromHolder);
        const auto *next = tagAs<AstroOrActualTimeTag>(to.tagId, m_dbId, toHolder);
        if (!tag || !next)
            continue;
        // A tag dropped by rhythmOrder never gets here, so an event it already has is left as it
        // was.
        auto current = currentEvent(tag->scheduledEventId);
        if (!current) {
            Scheduling::Recurrence daily;
            daily.setDaily(1);
            current = createEvent(from.tagId, daily);
        }
        Lumek::SchedulingEvent wanted(*current);
        wanted.targetId = from.tagId;
        wanted.extent.setStartDateOnly(REFERENCE_DATE);
        setStartFrom(wanted.extent, *tag);
        if (next->isAstronomical())
            wanted.extent.setEndAstroTime(astroTimeOf(*next));
        else
            wanted.extent.setEndTime(next->getActualTime());
        // With tags at 06:00, 14:00 and 22:00, the first two events end on the reference date and
        // the third, ending at 06:00, on the day after. A sole tag is not less than itself, so it
        // also ends a day later.
        wanted.extent.endDate = from.key < to.key ? REFERENCE_DATE : REFERENCE_DATE.addDays(1);
        store(*current, wanted);
    }
}

// Gives each tag a weekly event on its weekdays, starting at the set's update time.
void ScheduleBuilder::buildTypeOfDay(const TypeOfDayTagSet &set)
{
    const QTime change = set.updateTime;
    for (quint32 tagId : set.tagIds) {
        Archive::ObjectPtr<Tag> holder;
        const auto *tag = tagAs<DaysOfWeekTag>(tagId, m_dbId, holder);
        if (!tag)
            continue;
        quint8 mask = 0;
        // Ends at a negative day as well as at NO_DAY, so a tag without weekdays leaves the mask
        // at 0.
        for (int day = tag->firstDay(); day >= 0 && day < DaysOfWeekTag::NO_DAY; day = tag->nextDay(day))
            mask |= Scheduling::weekdayBit(day);
        Scheduling::Recurrence weekly;
        weekly.setWeekly(mask);
        auto current = currentEvent(tag->scheduledEventId);
        if (!current) {
            current = createEvent(tagId, weekly);
            // Only a new event gets its start date and duration here. An existing one keeps both
            // and has just its target, weekdays and start time brought up to date.
            Lumek::SchedulingEvent wanted(*current);
            wanted.extent.setStartDateOnly(REFERENCE_DATE);
            wanted.extent.setStartTime(change);
            wanted.extent.setDuration(86400);
            store(*current, wanted);
            continue;
        }
        Lumek::SchedulingEvent wanted(*current);
        wanted.targetId = tagId;
        if (wanted.recurrence != weekly)
            wanted.setRecurrence(weekly);
        if (wanted.extent.getStartTime() != change)
            wanted.extent.setStartTime(change);
        store(*current, wanted);
    }
}

// Gives one event to each open period, all targeting the tag at position 1. The period stores the
// event id, and the tag lists the ids of its events.
void ScheduleBuilder::buildOpeningTimes(const OpeningTimesTagSet &set)
{
    const qint32 openTag = set.getTagAt(1);
    if (openTag < 0)
        return;
    for (const OpenPeriod &period : set.openPeriods) {
        const quint8 mask = Scheduling::weekdayBit(period.openDay);
        Archive::ObjectPtr<Lumek::SchedulingEvent> current;
        if (period.scheduledEventId != NO_EVENT) {
            current = currentEvent(period.scheduledEventId);
            // A stored id whose event is gone skips the period; only NO_EVENT leads to a new
            // event.
            if (!current)
                continue;
        } else {
            Scheduling::Recurrence weekly;
            weekly.setWeekly(mask);
            current = createEvent(quint32(openTag), weekly, false);
            const quint32 id = current->objectId();
            if (auto open = Archive::editObject<ComplexScheduleTag>(quint32(openTag), m_dbId))
                open->scheduledEventIds.push_back(id);
            if (auto editable = Archive::editObject<OpeningTimesTagSet>(set.objectId(), m_dbId)) {
                // The loop reads set while the id goes into the editable object, so the slot is
                // searched again there. Taking the first free one fills the periods in the order
                // in which the loop meets them, which relies on both lists having the same order.
                auto slot = std::find_if(editable->openPeriods.begin(), editable->openPeriods.end(),
                                         [](const OpenPeriod &p) { return p.scheduledEventId == NO_EVENT; });
                if (slot != editable->openPeriods.end())
                    slot->scheduledEventId = id;
            }
        }
        Lumek::SchedulingEvent wanted(*current);
        const QDate start = dateOnOrAfter(REFERENCE_DATE, period.openDay);
        wanted.extent.setStartDateOnly(start);
        wanted.extent.setStartTime(period.openTime);
        // Counted from the opening date, not from the reference date: opening on Saturday (6) and
        // closing on Sunday (0) gives 1 and 2 January 2000.
        QDate end = dateOnOrAfter(start, period.closeDay);
        // A period that closes on its opening weekday at or before its opening
        // time runs into the next week, as the period's own length has it; one
        // for any day closes on the next day. Ending at or before its start,
        // the event would never open.
        if (QDateTime(end, period.closeTime, Qt::UTC) <= QDateTime(start, period.openTime, Qt::UTC))
            end = end.addDays(period.openDay == 7 || period.closeDay == 7 ? 1 : 7);
        scheduleBuilderSetEnd(wanted.extent, end, period.closeTime);
        const auto type = wanted.recurrence.type;
        // Other recurrence types carry on as stored, without this weekday mask.
        if (type == Scheduling::RecurrenceType::Weekly || type == Scheduling::RecurrenceType::MonthlyByDay)
            wanted.recurrence.setWeekdayMask(mask);
        store(*current, wanted);
    }
}

// Puts all dates into the year 2000 and lets the map sort them. Tags with an impossible month and
// day are left out, and so get no event from buildSeason.
std::vector<std::pair<quint32, QDate>> ScheduleBuilder::seasonOrder(const TagSet &set) const
{
    std::map<QDate, quint32> byDate;
    for (quint32 tagId : set.tagIds) {
        Archive::ObjectPtr<Tag> holder;
        const auto *tag = tagAs<AnnualEventTag>(tagId, m_dbId, holder);
        if (!tag)
            continue;
        QDate date(2000, tag->month, tag->day);
        // A yearly series on the leap day comes only every fourth year, which
        // would leave the set without its season in the years between: such a
        // season begins on the day after 28 February, every year.
        if (date == QDate(2000, 2, 29))
            date = QDate(2000, 3, 1);
        if (date.isValid())
            byDate.emplace(date, tagId); // the first tag keeps a date
    }
    std::vector<std::pair<quint32, QDate>> order;
    for (const auto &[date, tagId] : byDate)
        order.emplace_back(tagId, date);
    return order;
}

// Each season lasts until the next one begins, so the yearly events join without a gap.
void ScheduleBuilder::buildSeason(const SeasonTagSet &set)
{
    const QTime change = set.updateTime;
    const auto order = seasonOrder(set);
    for (size_t i = 0; i < order.size(); ++i) {
        const auto &[tagId, start] = order[i];
        // With seasons from 1 March and 1 October, the first ends on 1 October 2000 and the second
        // on 1 March 2001. A sole season ends one year after its own start.
        const QDate end = i + 1 < order.size() ? order[i + 1].second : order.front().second.addYears(1);
        Archive::ObjectPtr<Tag> holder;
        const auto *tag = tagAs<AnnualEventTag>(tagId, m_dbId, holder);
        if (!tag)
            continue;
        auto current = currentEvent(tag->scheduledEventId);
        const bool created = !current;
        if (created) {
            Scheduling::Recurrence yearly;
            yearly.setType(Scheduling::RecurrenceType::Yearly);
            current = createEvent(tagId, yearly);
        }
        Lumek::SchedulingEvent wanted(*current);
        wanted.targetId = tagId;
        wanted.extent.setStartDateOnly(start);
        // A new or moved start time is written to the end as well, since one season must stop at
        // the moment the next starts. Otherwise only the end date is brought up to date.
        if (created || wanted.extent.getStartTime() != change) {
            wanted.extent.setStartTime(change);
            scheduleBuilderSetEnd(wanted.extent, end, change);
        } else {
            wanted.extent.setEndDate(end);
        }
        store(*current, wanted);
    }
}

// The season following the given one, with the last leading back to the first and a sole season to
// itself. Answers -1 for a tag that seasonOrder left out, such as the second of two on the same
// date.
qint32 ScheduleBuilder::nextSeasonTag(const TagSet &set, qint32 tagId) const
{
    const auto order = seasonOrder(set);
    for (size_t i = 0; i < order.size(); ++i) {
        if (qint32(order[i].first) == tagId)
            return qint32(order[(i + 1) % order.size()].first);
    }
    return -1;
}

// As nextSeasonTag, but in the order of the daily rhythm, where a tag sharing its time key with an
// earlier one answers -1.
qint32 ScheduleBuilder::nextTimeTag(const TagSet &set, qint32 tagId) const
{
    const auto order = rhythmOrder(set);
    for (size_t i = 0; i < order.size(); ++i) {
        if (qint32(order[i].tagId) == tagId)
            return qint32(order[(i + 1) % order.size()].tagId);
    }
    return -1;
}
