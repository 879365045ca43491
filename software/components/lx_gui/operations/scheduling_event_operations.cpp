#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"

#include <vector>

namespace VastelOperations {

namespace {

constexpr quint32 schedulingOpsNoEvent = 0xFFFFFFFF;

// A tag or opening period that still named the event would take over the
// next event the archive hands the freed id to, on the next rebuild of its
// set.
void schedulingOpsForgetEvent(Archive::ObjectId eventId)
{
    // Gathered first: the walks do not meet their own edits.
    std::vector<Archive::ObjectId> tagIds;
    for (auto tags = Archive::ObjectIterator<Tag>(Archive::latestObjects(Tag::ARRAY_ID, 0)); tags.next();) {
        const Tag &tag = *tags.current();
        const auto *single = dynamic_cast<const AutoScheduledObject *>(&tag);
        const auto *complex = dynamic_cast<const ComplexScheduleTag *>(&tag);
        if ((single && single->scheduledEventId == eventId) || (complex && complex->hasEvent(eventId)))
            tagIds.push_back(tag.objectId());
    }
    std::vector<Archive::ObjectId> setIds;
    for (auto sets = Archive::ObjectIterator<OpeningTimesTagSet>(Archive::latestObjects(TagSet::ARRAY_ID, 0));
         sets.next();) {
        if (sets.current()->findOpenPeriod(eventId))
            setIds.push_back(sets.current()->objectId());
    }
    for (const Archive::ObjectId id : tagIds) {
        const auto editable = Archive::editObject<Tag>(id, 0);
        if (auto *scheduled = dynamic_cast<AutoScheduledObject *>(editable.get()))
            scheduled->scheduledEventId = schedulingOpsNoEvent;
        if (auto *owner = dynamic_cast<ComplexScheduleTag *>(editable.get()))
            owner->removeEvent(eventId);
    }
    for (const Archive::ObjectId id : setIds) {
        if (const auto editable = Archive::editObject<OpeningTimesTagSet>(id, 0)) {
            for (OpenPeriod &period : editable->openPeriods) {
                if (period.scheduledEventId == eventId)
                    period.scheduledEventId = schedulingOpsNoEvent;
            }
        }
    }
}

} // namespace

void removeSchedulingEvent(Archive::ObjectId eventId)
{
    using Lumek::SchedulingEvent;
    // The uses go before the event, so that nothing counts an event that the
    // array no longer holds.
    const Archive::ObjectPtr<SchedulingEvent> event(Archive::getLatestObject(SchedulingEvent::ARRAY_ID, eventId, 0));
    if (!event)
        return;
    if (event->targetArray == SchedulingEvent::TAG_ARRAY) {
        bitvector tags(200);
        if (event->targetId < tags.size()) {
            tags.setBit(event->targetId, false);
            UsageTracker::removeEventFromTags(tags, eventId, 0);
        }
    } else if (event->targetArray == SchedulingEvent::SCENE_ARRAY) {
        UsageTracker::removeSceneEventUse(eventId, event->targetId, 0);
    }
    schedulingOpsForgetEvent(eventId);
    removeProjectObject<SchedulingEvent>(SchedulingEvent::ARRAY_ID, eventId);
}

} // namespace VastelOperations
