/*
 * Removes overlaps between timeline elements that share a target and rebuilds each timeline's
 * m_sequence from the result. Elements are taken in container order, and each is fitted around the
 * intervals already accepted for its targets, so earlier ones keep their place. Corrections go
 * into the records and the touched times into the change set, both gathered per timeline in the
 * load report.
 */
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/debug.h"

#include <vector>

namespace {

constexpr Archive::ArrayId MEDIA_CLIP_ARRAY = 7;
constexpr qint32 MEDIA_KIND = 200;
constexpr qint32 REPAIR_DYNAMIC_TEXT_KIND = 208;

const char *const MOVED_START = "Fragment error, moving start time to align with end of previous element\n";
const char *const REMOVE_TARGET = "Fragment error, need to remove element\n";

} // namespace

void Timeline::repair(quint32 dbId, TimelineChangeSet &changes, TimelineRepairRecords &records)
{
    // Emptied first and refilled only with the elements that survive, at their corrected times.
    m_sequence.clear();
    // Per target, the intervals (start -> end) accepted so far.
    std::map<quint64, std::map<qint32, qint32>> accepted;
    // The ids are copied because elements are removed during the main loop.
    std::vector<quint32> ids;
    for (const TimelineFragment &e : m_elements)
        ids.push_back(e.getId());

    for (quint32 id : ids) {
        TimelineFragment &e = m_elements.at(id);
        const qint32 kind = e.kind();
        const ContentParameters &p = e.content.parameters;
        // A first field of 0xFFFFFFFF refers to no clip and is left alone; any other value must be
        // found in the archive, or the whole element goes.
        if (kind == MEDIA_KIND && p.fieldCount() > 0 && p.field(0) != 0xFFFFFFFF &&
            !Archive::getLatestObject(MEDIA_CLIP_ARRAY, p.field(0), dbId)) {
            Tarnix::debugPrintf("Element error, removing reference to invalid media clip\n");
            // The last number of a record tells the correction: 0 start moved, 1 end cut, 2 target
            // dropped, 3 element removed for its clip. The times are those before the correction.
            for (const FixOrGroupKey &target : e.content.targets)
                records[qint32(id)].push_back({target.value, MEDIA_KIND, e.start, e.end, 3});
            m_elements.remove(id);
            continue;
        }

        std::vector<FixOrGroupKey> removeTargets;
        // Start and end belong to the element as a whole, so a correction made for one target also
        // applies while the next ones are checked.
        for (const FixOrGroupKey &target : e.content.targets) {
            std::map<qint32, qint32> &intervals = accepted[target.value];
            const qint32 s = e.start;
            // Stepping back from lower_bound gives the last accepted interval that starts before
            // this element.
            auto earlier = intervals.lower_bound(s);
            if (earlier != intervals.begin()) {
                --earlier;
                const qint32 earlierEnd = earlier->second;
                // With 0 to 2000 accepted, an element from 1500 to 3000 is moved to start at 2000,
                // while one from 500 to 1500 is fully covered and loses this target.
                if (earlierEnd > s) {
                    records[qint32(id)].push_back({target.value, kind, e.start, e.end, earlierEnd < e.end ? 0 : 2});
                    if (earlierEnd < e.end) {
                        Tarnix::debugPrintf("%s", MOVED_START);
                        e.start = earlierEnd;
                    } else {
                        Tarnix::debugPrintf("%s", REMOVE_TARGET);
                        removeTargets.push_back(target);
                    }
                }
            }
            // Intervals that start before a start moved just above lie behind it now; looking
            // from the moved start keeps the end from being put before the start.
            const auto later = intervals.lower_bound(e.start);
            if (later != intervals.end()) {
                if (later->first == e.start) {
                    records[qint32(id)].push_back({target.value, kind, e.start, e.end, later->second < e.end ? 0 : 2});
                    if (later->second < e.end) {
                        Tarnix::debugPrintf("%s", MOVED_START);
                        e.start = later->second;
                    } else {
                        Tarnix::debugPrintf("%s", REMOVE_TARGET);
                        removeTargets.push_back(target);
                    }
                } else if (later->first < e.end) {
                    records[qint32(id)].push_back({target.value, kind, e.start, e.end, 1});
                    // Here the accepted interval starts inside the element: 1000 to 4000 against
                    // one starting at 3000 is cut to end at 3000.
                    e.setEnd(later->first);
                    Tarnix::debugPrintf("Fragment error, moving end time to align with next element\n");
                }
            }
            intervals.emplace(e.start, e.end);
        }

        // Erased only now, since erasing inside the loop above would invalidate its iterator over
        // the same set.
        for (const FixOrGroupKey &target : removeTargets)
            e.content.targets.erase(target);
        // Only an element that lost its last target here is removed; one that had no targets from
        // the start stays. The slot is released before the removal because that still reads the
        // element's content.
        if (!removeTargets.empty() && e.content.targets.empty()) {
            // A removed dynamic-text element gives its slot back.
            if (kind == REPAIR_DYNAMIC_TEXT_KIND && m_dynamicTextSlots.count(slotOf(e.content)) &&
                m_dynamicTextSlots[slotOf(e.content)] == qint32(id))
                freeDynamicTextSlot(slotOf(e.content));
            m_elements.remove(id);
            continue;
        }

        addToSequence(id, e.start, e.end);
        changes.addTime(e.start);
        changes.addTime(e.end);
        if (e.content.needsFrameArray())
            changes.addFrames(e.frameArrayId, id);
        else if (kind == REPAIR_DYNAMIC_TEXT_KIND)
            changes.addDynamicTextSlot(slotOf(e.content));
    }

    // Flags and waypoints are set again at their own times, now that m_sequence has been rebuilt.
    for (const TimedNumber &flag : m_flags.get<ByTime>())
        setFlagAt(flag.time, qint32(flag.number), changes);
    for (const TimedNumber &waypoint : m_waypoints.get<ByTime>())
        setWaypointAt(waypoint.time, qint32(waypoint.number), changes);
}

// Repairs each timeline of the database that can be opened for editing.
void repairTimelines(quint32 dbId, TimelineLoadReport &report)
{
    Archive::EditIterator<Timeline> timelines = Archive::editObjects<Timeline>(dbId);
    while (timelines.next()) {
        const Archive::ObjectId id = timelines->objectId();
        const Archive::ObjectPtr<Timeline> timeline(Archive::editObject(Timeline::ARRAY_ID, id, dbId));
        if (!timeline)
            continue;
        TimelineRepairRecords records;
        // Indexing creates a change entry for every timeline repaired, even one without
        // corrections, whereas repairs gets an entry only if there are records.
        timeline->repair(dbId, report.changes[id], records);
        if (!records.empty())
            report.repairs[id] = std::move(records);
        // The cue list is looked up under the timeline's own id and cleared whether or not
        // anything was corrected.
        const Archive::ObjectPtr<Cuelist> cues(Archive::editObject(Cuelist::ARRAY_ID, id, dbId));
        if (cues)
            cues->clear();
    }
}
