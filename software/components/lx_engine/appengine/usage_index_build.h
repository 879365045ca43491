#pragma once

// Fills the usage records from the committed objects of a freshly opened
// project, inside the caller's edit transaction.

#include <cstdint>

namespace UsageTracker {

// Needs the calling thread's edit transaction and no usage record yet; an
// archive error leaves by exception, and abandoning the transaction then
// leaves no record behind.
void registerUsageTypes(uint32_t dbId = 0);

} // namespace UsageTracker
