#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/util/scheduling_event.h"

namespace VastelOperations {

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
    removeProjectObject<SchedulingEvent>(SchedulingEvent::ARRAY_ID, eventId);
}

} // namespace VastelOperations
