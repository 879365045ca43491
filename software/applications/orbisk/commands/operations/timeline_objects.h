#pragma once

// The timelines of dynamic and timeline scenes, created, copied and deleted
// together with their cue lists, frame arrays, user numbers and usage
// entries, inside the calling command's edit.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/object_ptr.h"

namespace LumekOperations {

// A new, empty timeline with its cue list under the same id.
Archive::ObjectPtr<Timeline> createTimeline();
// The copy's id, or -1 for a missing source. The copy gets the source's
// settings and elements (same ids) with new frame arrays, a new user number
// and no name; its rebuild keys go into the map.
qint32 copyTimeline(Archive::ObjectId source, VastelOperations::PendingRebuild &pending);
// The timeline, its cue list and its frame arrays with their usage entries.
void deleteTimeline(Archive::ObjectId timelineId);

} // namespace LumekOperations
