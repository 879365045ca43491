#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/util/scheduling_event.h"

namespace VastelOperations {

void removeSchedulingEvent(Archive::ObjectId eventId)
{
    using Lumek::SchedulingEvent;
    const auto event = removeProjectObject<SchedulingEvent>(SchedulingEvent::ARRAY_ID, eventId);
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
}

} // namespace VastelOperations
