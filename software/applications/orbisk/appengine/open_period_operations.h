#pragma once

#include "lx_objects/value_records.h"

#include <QtGlobal>

// Edits of an opening-times tag set, run inside the caller's edit transaction.
// The period is appended without a scheduled event.
void addOpenPeriod(const OpenPeriod &period, quint32 tagSetId, uint32_t dbId = 0);
// Removes the period of that event, the event itself and every mention of it
// in the set's second tag.
void deleteOpenPeriod(quint32 eventId, quint32 tagSetId, uint32_t dbId = 0);
