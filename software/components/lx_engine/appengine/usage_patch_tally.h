#pragma once

// Each controller's patch total, cached in ControllerUsage until a patch
// change on one of its universes marks it stale.

#include "lx_engine/appengine/usage_records.h"

namespace UsageTracker {

// 0 for -1 or a missing controller. Caches in a transaction of its own; when
// that cannot be had (the caller holds one, or a change callback is running)
// the total is returned uncached.
qint32 controllerPatchTotal(ObjectId controller, uint32_t dbId = 0);

// Inside the caller's edit transaction: forgets the controller's total, so a
// controller later added at the same id does not inherit it.
void dropPatchTotal(ObjectId controller, uint32_t dbId = 0);

// The number of tag-to-scene links: over every tag, the scenes that use it.
quint64 tagSceneLinkCount(uint32_t dbId = 0);

} // namespace UsageTracker
