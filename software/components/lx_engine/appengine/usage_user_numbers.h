#pragma once

// User numbers: per numbered kind the set of numbers still free, and for
// fixtures, scenes and stations the two-way index between object and number.
// Kinds are archive array ids; pixtures use PixtureArray. Owners select the
// set of per-owner kinds and name the indexed object of kinds 2, 48 and 50.

#include "lx_engine/appengine/usage_records.h"

namespace UsageTracker {

// Need the calling thread's edit transaction (error 14 without one).
quint32 allocateUserNumber(quint32 kind, ObjectId owner, uint32_t dbId = 0);
void claimUserNumber(quint32 kind, quint32 number, bool moveCursor, ObjectId owner, uint32_t dbId = 0);
void releaseUserNumber(quint32 kind, quint32 number, ObjectId owner, uint32_t dbId = 0);

quint32 nextFreeUserNumber(quint32 kind, quint32 from, bool forward, ObjectId owner, uint32_t dbId = 0);
bool isUserNumberFree(quint32 kind, quint32 number, ObjectId owner, uint32_t dbId = 0);
quint32 peekUserNumber(quint32 kind, ObjectId owner, uint32_t dbId = 0);
ObjectId nextByUserNumber(quint32 kind, ObjectId objectId, uint32_t dbId = 0);
ObjectId previousByUserNumber(quint32 kind, ObjectId objectId, uint32_t dbId = 0);

} // namespace UsageTracker
