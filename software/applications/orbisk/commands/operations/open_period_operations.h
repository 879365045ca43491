#pragma once

// The edits of one open period of an opening-times tag set; each rebuilds
// the set's schedule and runs inside the calling command's edit on database 0.
// A period the set lacks is a broken invariant and stops the program.

#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"

#include <QTime>

namespace LumekOperations {

// The period, its scheduled event and the event's place in the open tag go.
void deleteOpenPeriod(quint32 periodId, Archive::ObjectId tagSetId);
// Appended without a scheduled event; no such tag set throws.
void addOpenPeriod(const OpenPeriod &period, Archive::ObjectId tagSetId);
void setOpenPeriodStart(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId);
void setOpenPeriodEnd(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId);
// A new start with the length kept, also for a period that ends after
// midnight or a week later on its start weekday.
void moveOpenPeriod(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId);

} // namespace LumekOperations
