#pragma once

// The visible range that the timeline editor remembers per timeline, read
// and stored straight in the project as the editor keeps it.

#include "lx_objects/timeline_view_state.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

namespace OperationsTestSupport {

inline TimelineTransformData timelineViewOf(Archive::ObjectId timeline, uint32_t db)
{
    TimelineTransformData range;
    Archive::ObjectPtr<TimelineViewState>(Archive::getObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID, db))
        ->transformFor(timeline, range);
    return range;
}

// Inside the caller's edit transaction.
inline void storeTimelineView(Archive::ObjectId timeline, qint32 start, qint32 end, uint32_t db)
{
    TimelineTransformData range;
    range.first = start;
    range.second = end;
    Archive::ObjectPtr<TimelineViewState>(
        Archive::Database::find(db).editObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID))
        ->setTransform(timeline, range);
}

} // namespace OperationsTestSupport
