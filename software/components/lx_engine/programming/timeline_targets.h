#pragma once

// Taking a deleted target out of every timeline that uses it, and putting it
// back on undo. Both run inside the caller's edit transaction.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/object_ptr.h"

#include <map>
#include <memory>
#include <set>

namespace VastelOperations {

// What the removals took out of the timelines. Each timeline keeps its state
// from before the first removal, so that undo gives it back exactly (rows,
// sequence and text slots included), and each element what the usage index
// and the frame-array array lost.
class TimelineTargetRemoval
{
public:
    struct Element
    {
        // The keys taken out of an element that stayed.
        std::set<FixOrGroupKey> removedKeys;
        // A whole element went because the key was its only target.
        bool removedWhole = false;
        TimelineEl content;
        Archive::ObjectPtr<FrameArray> frameArray;
    };
    struct Entry
    {
        std::shared_ptr<const Timeline> former;
        std::map<quint32, Element> elements;
    };

    bool empty() const { return timelines.empty(); }
    void clear() { timelines.clear(); }

    std::map<quint32, Entry> timelines;
};

// An element whose only target is the key goes, with its frame array; from
// others only the key goes.
void removeTargetFromTimelines(FixOrGroupKey key, TimelineTargetRemoval &record, PendingRebuild &pending,
                               uint32_t dbId = 0);
// Undoes every removal of the record; the record stays filled.
void restoreTargetInTimelines(const TimelineTargetRemoval &record, PendingRebuild &pending, uint32_t dbId = 0);

} // namespace VastelOperations
