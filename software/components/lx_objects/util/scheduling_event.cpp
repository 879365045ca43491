/*
 * Streams the scheduled event and tells whether a tag set's own rules generated it. tagSetKind
 * finds the set that lists the target tag, picks the tag class from the set's kind, and asks that
 * tag whether it keeps this event's id. Being in such a set is not enough, because an event can
 * also be scheduled by hand for the same tag.
 */
#include "lx_objects/util/scheduling_event.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

// Older events only ever activated tags.
constexpr quint16 LAST_TAG_ONLY_VERSION = 377;

} // namespace

void Lumek::SchedulingEvent::read(InStream &in)
{
    Scheduling::Event::read(in);
    // Version 377 has no array field in the stream, so reading one would shift everything after
    // it; from 378 on the field is read.
    if (in.version() <= LAST_TAG_ONLY_VERSION)
        targetArray = TAG_ARRAY;
    else
        in >> targetArray;
}

void Lumek::SchedulingEvent::write(OutStream &out) const
{
    // The base part goes first and the array last, the order in which read takes them.
    Scheduling::Event::write(out);
    out << targetArray;
}

namespace {

// isGeneratedFromTagRules compares with a literal 255, so the two have to change together. No set
// kind may use this value.
constexpr quint8 NotTagGenerated = 255;

template <class TagClass> bool tagOwnsEvent(Archive::ObjectId tag, Archive::ObjectId event, uint32_t dbId)
{
    // The class is checked again on the object itself, as the id may belong to a tag of another
    // class.
    const auto typed = Archive::getLatestObject<TagClass>(tag, dbId);
    return typed && dynamic_cast<const TagClass *>(typed.get()) && typed->scheduledEventId == event;
}

bool tagOwnsOneOf(Archive::ObjectId tag, Archive::ObjectId event, uint32_t dbId)
{
    // This tag class keeps a list of event ids, so one match in it is enough.
    const auto typed = Archive::getLatestObject<ComplexScheduleTag>(tag, dbId);
    if (!typed || !dynamic_cast<const ComplexScheduleTag *>(typed.get()))
        return false;
    const auto &ids = typed->scheduledEventIds;
    return std::find(ids.begin(), ids.end(), event) != ids.end();
}

// The latest tag set that lists the tag; a project holds at most a few dozen.
Archive::ObjectPtr<TagSet> tagSetListingTag(Archive::ObjectId tag, uint32_t dbId)
{
    for (Archive::ObjectIterator<TagSet> it(Archive::latestObjects(TagSet::ARRAY_ID, dbId)); it.next();) {
        const auto &ids = it->tagIds;
        if (std::find(ids.begin(), ids.end(), tag) != ids.end())
            return *it;
    }
    return {};
}

} // namespace

quint8 Lumek::SchedulingEvent::tagSetKind(uint32_t dbId) const
{
    if (targetArray != TAG_ARRAY)
        return NotTagGenerated;
    try {
        const auto tagSet = tagSetListingTag(targetId, dbId);
        if (!tagSet)
            return NotTagGenerated;
        const TagSet::Type kind = tagSet->getType();
        bool owned = false;
        switch (kind) {
        case TagSet::DayNight:
        case TagSet::TwentyFourHourRhythm:
            owned = tagOwnsEvent<AstroOrActualTimeTag>(targetId, objectId(), dbId);
            break;
        case TagSet::TypeOfDay:
            owned = tagOwnsEvent<DaysOfWeekTag>(targetId, objectId(), dbId);
            break;
        case TagSet::OpeningTimes:
            owned = tagOwnsOneOf(targetId, objectId(), dbId);
            break;
        case TagSet::Season:
            owned = tagOwnsEvent<AnnualEventTag>(targetId, objectId(), dbId);
            break;
        // Sets of other kinds keep no event ids that are looked up here, so their events count as
        // not generated.
        default:
            break;
        }
        return owned ? quint8(kind) : NotTagGenerated;
    } catch (const Archive::archive_exception &) {
        return NotTagGenerated;
    }
}
