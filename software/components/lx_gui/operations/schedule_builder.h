#pragma once

#include "scheduling/event/event.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QTime>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class TagSet;
class DayNightTagSet;
class TwentyFourHourRhythmTagSet;
class TypeOfDayTagSet;
class OpeningTimesTagSet;
class SeasonTagSet;
class AstroOrActualTimeTag;
class AstronomicalEventCalculator;
struct AutoScheduledObject;

namespace Lumek {
class SchedulingEvent;
}

// Where a time of day falls in the day, for ordering tags whose times may be
// astronomical: dawn events come before a fixed time at the same nominal
// time and dusk events after it.
struct TimeSortKey
{
    qint32 msecs = 0;
    qint8 order = 0;

    static TimeSortKey fromAstroTime(const Scheduling::AstroTime &time);
    static TimeSortKey fromTime(const QTime &time);
    static TimeSortKey fromTag(const AstroOrActualTimeTag &tag);

    bool operator<(const TimeSortKey &o) const { return msecs != o.msecs ? msecs < o.msecs : order > o.order; }
    bool operator==(const TimeSortKey &o) const { return msecs == o.msecs && order == o.order; }
};

// Turns a tag set of a scheduled kind into the repeating events that switch
// its tags, creating the missing ones and rewriting the times of the rest.
// Works inside the caller's edit transaction; lives for one operation.
class ScheduleBuilder
{
public:
    static constexpr Archive::ArrayId EVENT_ARRAY = 52;
    static constexpr quint32 EVENT_CAPACITY = 1000;

    explicit ScheduleBuilder(uint32_t dbId = 0);
    ~ScheduleBuilder();
    ScheduleBuilder(const ScheduleBuilder &) = delete;
    ScheduleBuilder &operator=(const ScheduleBuilder &) = delete;

    void rebuildTagSet(Archive::ObjectId tagSetId);
    void rebuild(const TagSet &set);

    void buildDayNight(const TagSet &set);
    void buildTwentyFourHourRhythm(const TagSet &set);
    void buildTypeOfDay(const TypeOfDayTagSet &set);
    void buildOpeningTimes(const OpeningTimesTagSet &set);
    void buildSeason(const SeasonTagSet &set);

    qint32 nextSeasonTag(const TagSet &set, qint32 tagId) const;
    // The tag after it in the order of the times of day, wrapping; -1 when
    // the tag has no place in that order. Day-or-night and 24-hour sets alike.
    qint32 nextTimeTag(const TagSet &set, qint32 tagId) const;
    qint32 nextRhythmTag(const TagSet &set, qint32 tagId) const { return nextTimeTag(set, tagId); }

    // The events this builder added, by id.
    const bitvector &createdEvents() const { return m_createdEvents; }

private:
    struct Ordered
    {
        quint32 tagId;
        TimeSortKey key;
    };

    std::vector<Ordered> rhythmOrder(const TagSet &set) const;
    std::vector<std::pair<quint32, QDate>> seasonOrder(const TagSet &set) const;

    // The tag's event as it stands, or none when the tag has none or its id
    // names nothing.
    Archive::ObjectPtr<Lumek::SchedulingEvent> currentEvent(quint32 eventId) const;
    // A new event for the tag, already given to it; it still needs its times.
    Archive::ObjectPtr<Lumek::SchedulingEvent> createEvent(quint32 tagId, const Scheduling::Recurrence &recurrence,
                                                           bool giveToTag = true);
    // Stores the edited copy when it differs from the stored event, so that a
    // rebuild of an unchanged set commits nothing.
    void store(const Lumek::SchedulingEvent &current, const Lumek::SchedulingEvent &wanted);
    void registerEventOfTag(quint32 tagId, quint32 eventId);
    QDate astroEndDate(const Scheduling::AstroTime &end, const QDate &start, const QTime &startTime);

    uint32_t m_dbId;
    bitvector m_createdEvents;
    // Made on the first astronomical end, at the project's location.
    std::unique_ptr<AstronomicalEventCalculator> m_calculator;
};
