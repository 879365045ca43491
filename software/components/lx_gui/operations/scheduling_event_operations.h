#pragma once

#include "tarnix_core/archive/object_base.h"

namespace VastelOperations {

// Removes the schedule event with its usage entries (the tag's or the
// scene's), inside the caller's edit; nothing for a missing event.
void removeSchedulingEvent(Archive::ObjectId eventId);

} // namespace VastelOperations
