#include "lx_gui/operations/group_cleanup.h"

#include "lx_gui/operations/target_keys.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <utility>

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId groupOpsGroupArray = Group::ARRAY_ID;
constexpr quint32 groupOpsGroupCount = 64;
// Groups cannot contain themselves through their parents; the bound keeps a
// damaged project from recursing without end.
constexpr int groupOpsMaxDepth = int(groupOpsGroupCount);

// Copied: the set lives in the usage record, which the callers change.
std::set<Archive::ObjectId> groupOpsParentsOf(quint32 groupId)
{
    return UsageTracker::referrersOf(groupOpsGroupArray, groupId, groupOpsGroupArray, 0);
}

quint32 groupOpsChildOf(quint64 member)
{
    return FixOrGroupKey(member).id();
}

bool groupOpsIsChildGroup(quint64 member)
{
    return FixOrGroupKey(member).kind() == Group::GroupMember;
}

void groupOpsMark(quint32 groupId, bitvector &marked, int depth)
{
    if (groupId >= marked.size() || marked.testBit(groupId) || depth > groupOpsMaxDepth)
        return;
    marked.setBit(groupId, true);
    for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
        groupOpsMark(parent, marked, depth + 1);
}

void groupOpsCollectTree(quint32 groupId, PendingRebuild &pending, int depth)
{
    if (depth > groupOpsMaxDepth)
        return;
    collectTimelineElementsUsing(groupKey(groupId), pending, false);
    for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
        groupOpsCollectTree(parent, pending, depth + 1);
}

} // namespace

bool isUserGroup(quint32 groupId, uint32_t dbId)
{
    const auto group = Archive::getLatestObject<Group>(groupId, dbId);
    return Group::withoutModel(groupId, group.get());
}

void markGroupAndParents(quint32 groupId, bitvector &marked)
{
    groupOpsMark(groupId, marked, 0);
}

void collectGroupsTimelines(const bitvector &groups, PendingRebuild &pending)
{
    for (auto id = groups.find_first(); id != bitvector::npos; id = groups.find_next(id))
        collectTimelineElementsUsing(groupKey(quint32(id)), pending, false);
}

void collectGroupTreeTimelines(quint32 groupId, PendingRebuild &pending)
{
    groupOpsCollectTree(groupId, pending, 0);
}

void removeKeyFromGroups(FixOrGroupKey key, RemovedMemberships &memberships, PendingRebuild &pending)
{
    bitvector marked(groupOpsGroupCount);
    auto cursor = Archive::editObjects<Group>(0);
    while (cursor.next()) {
        const quint32 groupId = cursor->objectId();
        const qint32 index = cursor->indexOfMember(key.value);
        if (index < 0)
            continue;
        const auto group = Archive::editObject<Group>(groupId, 0);
        if (!group)
            continue;
        group->removeMember(key.value);
        memberships[groupId].emplace_back(key.value, index);
        markGroupAndParents(groupId, marked);
    }
    collectGroupsTimelines(marked, pending);
}

void restoreGroupMemberships(const RemovedMemberships &memberships, PendingRebuild &pending)
{
    bitvector marked(groupOpsGroupCount);
    for (const auto &byGroup : memberships) {
        const auto group = Archive::editObject<Group>(byGroup.first, 0);
        if (!group)
            continue;
        // Backwards, so that every key lands at the index it had.
        for (auto entry = byGroup.second.rbegin(); entry != byGroup.second.rend(); ++entry) {
            group->insertMember(entry->first, entry->second);
            markGroupAndParents(byGroup.first, marked);
        }
    }
    collectGroupsTimelines(marked, pending);
}

void recordRemovedGroups(const std::set<quint32> &groups, std::vector<RemovedGroup> &records)
{
    records.assign(groups.size(), RemovedGroup());
    size_t i = 0;
    for (const quint32 groupId : groups) {
        RemovedGroup &record = records[i++];
        record.groupId = qint32(groupId);
        record.parentPositions[isUserGroup(groupId) ? 0u : 1u] = -1;
        for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
            record.parentPositions[parent] = -1;
    }
}

void removeRecordedGroups(std::vector<RemovedGroup> &records, TimelineTargetRemoval &timelines,
                          PendingRebuild &pending)
{
    bitvector marked(groupOpsGroupCount);
    for (RemovedGroup &record : records) {
        const quint32 groupId = quint32(record.groupId);
        const quint64 key = groupKey(groupId).value;
        for (auto &parent : record.parentPositions) {
            const auto group = Archive::editObject<Group>(parent.first, 0);
            if (!group)
                continue;
            parent.second = group->removeMember(key);
            if (isUserGroup(parent.first))
                UsageTracker::removeReference(groupOpsGroupArray, groupId, groupOpsGroupArray, parent.first, 0);
            if (parent.first != 0 && parent.first < marked.size())
                marked.setBit(parent.first, true);
        }
    }
    for (RemovedGroup &record : records) {
        const quint32 groupId = quint32(record.groupId);
        removeTargetFromTimelines(groupKey(groupId), timelines, pending);
        const auto actions = UsageTracker::referrersOf(groupOpsGroupArray, groupId, TriggerAction::ARRAY_ID, 0);
        if (!actions.empty()) {
            for (const Archive::ObjectId action : actions)
                record.actionReferences[action] = -1;
            swapActionGroupReferences(record.actionReferences);
        }
        record.keptGroup = Archive::getLatestObject<Group>(groupId, 0);
        if (!record.keptGroup)
            continue;
        const Group &group = *record.keptGroup;
        if (Group::withoutModel(groupId, &group))
            UsageTracker::releaseUserNumber(groupOpsGroupArray, group.id.number(), Archive::INVALID_OBJECT, 0);
        else
            UsageTracker::removeGroupKey(group.modelKey.word(), 0);
        for (const quint64 member : group.members) {
            if (groupOpsIsChildGroup(member))
                UsageTracker::removeReference(groupOpsGroupArray, groupOpsChildOf(member), groupOpsGroupArray,
                                              groupId, 0);
        }
        Archive::removeObject(groupOpsGroupArray, Archive::ObjectPtr<Archive::ObjectBase>(record.keptGroup), 0);
    }
    for (auto id = marked.find_first(); id != bitvector::npos; id = marked.find_next(id))
        collectGroupTreeTimelines(quint32(id), pending);
}

void restoreRemovedGroups(std::vector<RemovedGroup> &records, const TimelineTargetRemoval *timelines,
                          PendingRebuild &pending)
{
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const quint32 groupId = quint32(record->groupId);
        if (record->keptGroup) {
            Archive::restoreObject(groupOpsGroupArray, Archive::ObjectPtr<Archive::ObjectBase>(record->keptGroup),
                                   Archive::INVALID_OBJECT, 0);
            const Group &group = *record->keptGroup;
            if (Group::withoutModel(groupId, &group))
                UsageTracker::claimUserNumber(groupOpsGroupArray, group.id.number(), false, Archive::INVALID_OBJECT,
                                              0);
            else
                UsageTracker::addGroupKey(group.modelKey.word(), groupId, 0);
            for (const quint64 member : group.members) {
                if (groupOpsIsChildGroup(member))
                    UsageTracker::addReference(groupOpsGroupArray, groupOpsChildOf(member), groupOpsGroupArray,
                                               groupId, 0);
            }
            record->keptGroup = Archive::ObjectPtr<Group>();
        }
        if (!record->actionReferences.empty())
            swapActionGroupReferences(record->actionReferences);
    }
    if (timelines)
        restoreTargetInTimelines(*timelines, pending);
    bitvector marked(groupOpsGroupCount);
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const quint32 groupId = quint32(record->groupId);
        const quint64 key = groupKey(groupId).value;
        for (const auto &parent : record->parentPositions) {
            // A parent that did not list the group must not gain it.
            if (parent.second < 0)
                continue;
            const auto group = Archive::editObject<Group>(parent.first, 0);
            if (!group)
                continue;
            group->insertMember(key, parent.second);
            if (isUserGroup(parent.first))
                UsageTracker::addReference(groupOpsGroupArray, groupId, groupOpsGroupArray, parent.first, 0);
            if (parent.first != 0 && parent.first < marked.size())
                marked.setBit(parent.first, true);
        }
    }
    for (auto id = marked.find_first(); id != bitvector::npos; id = marked.find_next(id))
        collectGroupTreeTimelines(quint32(id), pending);
}

void swapActionGroupReferences(std::map<quint32, qint32> &references)
{
    for (auto &entry : references) {
        const auto action = Archive::editObject<TriggerAction>(entry.first, 0);
        if (!action)
            continue;
        quint32 *reference = action->groupReference();
        if (!reference)
            continue;
        UsageTracker::removeReference(groupOpsGroupArray, *reference, TriggerAction::ARRAY_ID, entry.first, 0);
        const quint32 former = *reference;
        *reference = quint32(entry.second);
        entry.second = qint32(former);
        UsageTracker::addReference(groupOpsGroupArray, *reference, TriggerAction::ARRAY_ID, entry.first, 0);
    }
}

} // namespace VastelOperations
