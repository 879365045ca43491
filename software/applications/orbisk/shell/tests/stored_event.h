#pragma once

// A scheduled event put into the current project as the calendar stores a
// new one, in an edit of its own.

#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

namespace ShellTest {

inline Archive::ObjectId storeEvent(Lumek::SchedulingEvent *event)
{
    Archive::EditTransaction edit(0);
    Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, id, handle, 0);
    edit.commit();
    QCoreApplication::processEvents();
    return id;
}

} // namespace ShellTest
