#pragma once

// The project's scheduled events as the schedule wizard's tests read them.

#include "lx_objects/util/scheduling_event.h"
#include "tarnix_core/archive/typed_access.h"

#include <set>

namespace ShellTest {

inline Archive::ObjectPtr<Lumek::SchedulingEvent> schedulingEvent(Archive::ObjectId id, uint32_t db)
{
    return Archive::findObject<Lumek::SchedulingEvent>(id, db);
}

inline std::set<Archive::ObjectId> schedulingEventIds(uint32_t db)
{
    std::set<Archive::ObjectId> ids;
    for (auto it = Archive::objects<Lumek::SchedulingEvent>(db); it.next();)
        ids.insert(it.current()->objectId());
    return ids;
}

} // namespace ShellTest
