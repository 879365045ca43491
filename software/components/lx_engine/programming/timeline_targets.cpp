/*
 * Takes a target key out of the timelines that use it and later puts the recorded state back.
 * Removal copies each timeline before its first change, then deletes elements left without a
 * target and strips the key from the others, noting both in the record. Restoring assigns the copy
 * back and repeats by hand what lies outside the timeline: usage entries and frame arrays. Both
 * directions add rebuild keys to the pending map, and one record can gather the removals of
 * several keys.
 */
#include "lx_engine/programming/timeline_targets.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/timeline_elements.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

void mergeChanges(const TimelineChangeSet &changes, std::set<quint32> &keys)
{
    keys.insert(changes.keys.begin(), changes.keys.end());
}

} // namespace

void removeTargetFromTimelines(FixOrGroupKey key, TimelineTargetRemoval &record, PendingRebuild &pending,
                               uint32_t dbId)
{
    // Copied: the removals below change the usage index.
    const UsageTracker::ElementSets users = UsageTracker::elementsByTarget(key, dbId);
    for (const auto &byTimeline : users) {
        const Archive::ObjectId timelineId = byTimeline.first;
        const auto timeline = Archive::editObject<Timeline>(timelineId, dbId);
        // Skipped before the record is touched, so a timeline that cannot be edited leaves no
        // entry to restore.
        if (!timeline)
            continue;
        std::set<quint32> &keys = pending[quint32(timelineId)];
        TimelineTargetRemoval::Entry &entry = record.timelines[quint32(timelineId)];
        // Copied only once per record. When a second key is removed with the same record, the copy
        // still shows the timeline before the first.
        if (!entry.former)
            entry.former = std::make_shared<const Timeline>(*timeline);
        for (const quint32 element : byTimeline.second) {
            if (!timeline->hasElement(element))
                continue;
            TimelineChangeSet changes;
            TimelineTargetRemoval::Element &kept = entry.elements[element];
            // Copied, as the calls below change or delete the element it comes from.
            const TimelineEl content = timeline->elementContent(element);
            // The usage entry says that the element uses the key, so a single target must be this
            // key. An element with targets A and B loses A as a key first; removing B then takes
            // it whole, with only B in the kept content.
            if (content.targets.size() < 2) {
                kept.removedWhole = true;
                kept.content = content;
                // Read before the removal, since the id is found through the element.
                const qint32 frameArrayId = timeline->elementFrameArray(element);
                removeTimelineElement(*timeline, element, changes);
                removeFrameArray(frameArrayId, kept.frameArray, changes);
            } else {
                kept.removedKeys.insert(key);
                timeline->removeFromElement(element, key.value, changes);
                // The element stays, so only this one usage entry goes; its other targets keep
                // theirs.
                UsageTracker::updateTimelineTarget(key, timelineId, element, false, dbId);
            }
            mergeChanges(changes, keys);
        }
    }
}

void restoreTargetInTimelines(const TimelineTargetRemoval &record, PendingRebuild &pending, uint32_t dbId)
{
    for (const auto &byTimeline : record.timelines) {
        const Archive::ObjectId timelineId = byTimeline.first;
        const TimelineTargetRemoval::Entry &entry = byTimeline.second;
        const auto timeline = Archive::editObject<Timeline>(timelineId, dbId);
        if (!timeline || !entry.former)
            continue;
        *timeline = *entry.former;
        // Set again after the assignment, so the object keeps the id it is edited under whatever
        // the copy carried.
        timeline->setObjectId(timelineId);
        std::set<quint32> &keys = pending[quint32(timelineId)];
        for (const auto &byElement : entry.elements) {
            const quint32 element = byElement.first;
            const TimelineTargetRemoval::Element &kept = byElement.second;
            // The element itself came back with the assignment above; only its frame array and
            // usage entries are still to be restored.
            if (kept.removedWhole) {
                if (kept.frameArray) {
                    // Called directly because restoreFrameArray would empty the slot, and the
                    // record is const and stays filled.
                    Archive::restoreObject(FrameArray::ARRAY_ID,
                                           Archive::ObjectPtr<Archive::ObjectBase>(kept.frameArray),
                                           Archive::INVALID_OBJECT, dbId);
                    keys.insert(frameArrayRestoredKey(qint32(kept.frameArray->objectId())));
                }
                setTimelineElementUse(timelineId, element, kept.content, true);
            }
            // An element may have lost keys before it went as a whole.
            for (const FixOrGroupKey &target : kept.removedKeys)
                UsageTracker::updateTimelineTarget(target, timelineId, element, true, dbId);
            if (!timeline->hasElement(element))
                continue;
            // Elements that merely lost a key are rebuilt as well, because their targets have
            // changed again.
            addElementTimeKeys(*timeline, element, false, keys);
            const qint32 frameArrayId = timeline->elementFrameArray(element);
            // The frames are keyed for rendering whether the array was just restored or had stayed
            // in the database.
            if (frameArrayId >= 0 && timeline->elementContent(element).needsFrameArray())
                keys.insert(TimelineChangeSet::framesKey(frameArrayId, element));
        }
    }
}

} // namespace VastelOperations
