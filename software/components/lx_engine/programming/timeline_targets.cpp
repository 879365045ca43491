#include "lx_engine/programming/timeline_targets.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

// Kinds of the rebuild keys for a frame array that went or came back.
constexpr quint32 frameArrayRemovedKey(qint32 id) { return (0u << 28) | (quint32(id) & 0x0FFFFFFFu); }
constexpr quint32 frameArrayRestoredKey(qint32 id) { return (1u << 28) | (quint32(id) & 0x0FFFFFFFu); }

void mergeChanges(const TimelineChangeSet &changes, std::set<quint32> &keys)
{
    keys.insert(changes.keys.begin(), changes.keys.end());
}

void setElementTargetUse(const TimelineEl &content, Archive::ObjectId timeline, quint32 element, bool add, uint32_t dbId)
{
    for (const FixOrGroupKey &target : content.targets)
        UsageTracker::updateTimelineTarget(target, timeline, element, add, dbId);
    UsageTracker::updateTimelineElementUse(timeline, element, add ? nullptr : &content, add ? &content : nullptr,
                                           dbId);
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
        if (!timeline)
            continue;
        std::set<quint32> &keys = pending[quint32(timelineId)];
        TimelineTargetRemoval::Entry &entry = record.timelines[quint32(timelineId)];
        if (!entry.former)
            entry.former = std::make_shared<const Timeline>(*timeline);
        for (const quint32 element : byTimeline.second) {
            if (!timeline->hasElement(element))
                continue;
            TimelineChangeSet changes;
            TimelineTargetRemoval::Element &kept = entry.elements[element];
            const TimelineEl content = timeline->elementContent(element);
            if (content.targets.size() < 2) {
                kept.removedWhole = true;
                kept.content = content;
                const qint32 frameArrayId = timeline->elementFrameArray(element);
                setElementTargetUse(content, timelineId, element, false, dbId);
                timeline->deleteElement(element, changes);
                if (frameArrayId >= 0) {
                    // The latest view: a rebuild collected earlier in this
                    // transaction may have renewed the frame array already.
                    kept.frameArray = Archive::getLatestObject<FrameArray>(Archive::ObjectId(frameArrayId), dbId);
                    if (kept.frameArray) {
                        Archive::removeObject(FrameArray::ARRAY_ID,
                                              Archive::ObjectPtr<Archive::ObjectBase>(kept.frameArray), dbId);
                        keys.insert(frameArrayRemovedKey(frameArrayId));
                    }
                }
            } else {
                kept.removedKeys.insert(key);
                timeline->removeFromElement(element, key.value, changes);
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
        timeline->setObjectId(timelineId);
        std::set<quint32> &keys = pending[quint32(timelineId)];
        for (const auto &byElement : entry.elements) {
            const quint32 element = byElement.first;
            const TimelineTargetRemoval::Element &kept = byElement.second;
            if (kept.removedWhole) {
                if (kept.frameArray) {
                    Archive::restoreObject(FrameArray::ARRAY_ID,
                                           Archive::ObjectPtr<Archive::ObjectBase>(kept.frameArray),
                                           Archive::INVALID_OBJECT, dbId);
                    keys.insert(frameArrayRestoredKey(qint32(kept.frameArray->objectId())));
                }
                setElementTargetUse(kept.content, timelineId, element, true, dbId);
            }
            // An element may have lost keys before it went as a whole.
            for (const FixOrGroupKey &target : kept.removedKeys)
                UsageTracker::updateTimelineTarget(target, timelineId, element, true, dbId);
            if (!timeline->hasElement(element))
                continue;
            addElementTimeKeys(*timeline, element, false, keys);
            const qint32 frameArrayId = timeline->elementFrameArray(element);
            if (frameArrayId >= 0 && timeline->elementContent(element).isRenderedEffect())
                keys.insert(TimelineChangeSet::framesKey(frameArrayId, element));
        }
    }
}

} // namespace VastelOperations
