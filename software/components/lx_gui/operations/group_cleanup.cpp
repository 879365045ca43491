/*
 * Takes groups and group memberships out of the project and puts them back, keeping parent lists,
 * usage records and trigger actions in step. A batch is recorded by recordRemovedGroups, then
 * removeRecordedGroups detaches all groups from their parents before it removes any object.
 * restoreRemovedGroups runs the other way round: objects first, then their places in the parents.
 * Because a group's content also shows through its parents, changed groups are followed upwards
 * and the timeline rows using them are collected in PendingRebuild.
 */
#include "lx_gui/operations/group_cleanup.h"

#include "lx_engine/programming/target_keys.h"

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
    // The mark is set before the parents are visited, so a group reached by two routes is walked
    // once and a cycle ends. Ids outside the caller's bit vector are ignored.
    if (groupId >= marked.size() || marked.testBit(groupId) || depth > groupOpsMaxDepth)
        return;
    marked.setBit(groupId, true);
    for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
        groupOpsMark(parent, marked, depth + 1);
}

void groupOpsCollectTree(quint32 groupId, PendingRebuild &pending, int depth)
{
    // No visited groups are remembered here, so the depth alone ends a cycle.
    if (depth > groupOpsMaxDepth)
        return;
    collectTimelineElementsUsing(groupKey(groupId), pending, false);
    for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
        groupOpsCollectTree(parent, pending, depth + 1);
}

// Notes the group's index in the parent (-1 when it was no member).
void groupOpsRemoveFromParent(GroupRemovalUndo &undo, quint32 parentId)
{
    const quint32 groupId = quint32(undo.groupId);
    const auto parent = Archive::editObject<Group>(parentId, 0);
    const qint32 index = parent ? parent->removeMember(groupKey(groupId).value) : -1;
    // Replaces the placeholder -1 from recordRemovedGroups with the real index, if the parent
    // exists and listed the group.
    undo.parentPositions[parentId] = index;
    // A parent with a model key holds no reference to take back. groupOpsRestoreInParents uses the
    // same two conditions, so removing and restoring cancel out.
    if (index >= 0 && Group::withoutModel(parentId, parent.get()))
        UsageTracker::removeReference(groupOpsGroupArray, groupId, groupOpsGroupArray, parentId, 0);
}

void groupOpsSetMemberReferences(quint32 groupId, const Group &group, bool add)
{
    for (const quint64 member : group.members) {
        // References are kept here for member groups only; other members are passed over.
        if (!groupOpsIsChildGroup(member))
            continue;
        if (add)
            UsageTracker::addReference(groupOpsGroupArray, groupOpsChildOf(member), groupOpsGroupArray, groupId, 0);
        else
            UsageTracker::removeReference(groupOpsGroupArray, groupOpsChildOf(member), groupOpsGroupArray, groupId,
                                          0);
    }
}

// The group object with its number or model key, member references and the
// trigger actions that target it.
void groupOpsRemoveObject(GroupRemovalUndo &undo)
{
    const quint32 groupId = quint32(undo.groupId);
    undo.group = Archive::getLatestObject<Group>(groupId, 0);
    // The empty handle stays in the record and tells the restoring functions that there is no
    // object to put back.
    if (!undo.group)
        return;
    const Group &group = *undo.group;
    Archive::removeObject(groupOpsGroupArray, Archive::ObjectPtr<Archive::ObjectBase>(undo.group), 0);
    // A group without a model occupies a user number, any other group a model key;
    // groupOpsRestoreObject claims the same one again.
    if (Group::withoutModel(groupId, &group))
        UsageTracker::releaseUserNumber(groupOpsGroupArray, group.id.number(), Archive::INVALID_OBJECT, 0);
    else
        UsageTracker::removeGroupKey(group.modelKey.word(), 0);
    groupOpsSetMemberReferences(groupId, group, false);
    const auto actions = UsageTracker::referrersOf(groupOpsGroupArray, groupId, TriggerAction::ARRAY_ID, 0);
    // -1 is the target the actions get while the group is gone. The swap leaves the former target
    // here: for action 5 on group 12 the entry goes from -1 to 12, and a second swap turns it
    // back.
    for (const Archive::ObjectId action : actions)
        undo.actionTargets[action] = -1;
    swapActionGroupTargets(undo.actionTargets);
}

void groupOpsRestoreObject(GroupRemovalUndo &undo)
{
    const quint32 groupId = quint32(undo.groupId);
    Archive::restoreObject(groupOpsGroupArray, Archive::ObjectPtr<Archive::ObjectBase>(undo.group),
                           Archive::INVALID_OBJECT, 0);
    const Group &group = *undo.group;
    if (Group::withoutModel(groupId, &group))
        UsageTracker::claimUserNumber(groupOpsGroupArray, group.id.number(), false, Archive::INVALID_OBJECT, 0);
    else
        UsageTracker::addGroupKey(group.modelKey.word(), groupId, 0);
    groupOpsSetMemberReferences(groupId, group, true);
    // Emptying the handle marks the record as restored, so a further restoreGroup returns at once.
    undo.group = Archive::ObjectPtr<Group>();
    if (!undo.actionTargets.empty())
        swapActionGroupTargets(undo.actionTargets);
}

void groupOpsRestoreInParents(const GroupRemovalUndo &undo)
{
    const quint32 groupId = quint32(undo.groupId);
    for (const auto &parent : undo.parentPositions) {
        // A parent that did not list the group must not gain it.
        if (parent.second < 0)
            continue;
        const auto group = Archive::editObject<Group>(parent.first, 0);
        if (!group)
            continue;
        // The recorded index counts only if members removed later are already back, which is why
        // batches are restored in reverse.
        group->insertMember(groupKey(groupId).value, parent.second);
        if (Group::withoutModel(parent.first, group.get()))
            UsageTracker::addReference(groupOpsGroupArray, groupId, groupOpsGroupArray, parent.first, 0);
    }
}

} // namespace

bool isUserGroup(quint32 groupId, uint32_t dbId)
{
    const auto group = Archive::getLatestObject<Group>(groupId, dbId);
    return Group::withoutModel(groupId, group.get());
}

void markGroupAndParents(quint32 groupId, bitvector &marked)
{
    // The vector may be carried from one call to the next: groups already marked are not walked
    // again, and neither are their parents through them.
    groupOpsMark(groupId, marked, 0);
}

void collectGroupsTimelines(const bitvector &groups, PendingRebuild &pending)
{
    // Takes the set as it is, without looking for parents, so callers mark those beforehand with
    // markGroupAndParents.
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
        // Read before the removal, as the undo needs the position; groups without the key are left
        // alone.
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
    // Collected once after the loop, so a parent shared by several changed groups is handled a
    // single time.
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
            // From A, B, C, removing B and then C records index 1 for both. Backwards, C goes to 1
            // and B to 1, giving A, B, C; forwards the result would be A, C, B.
            group->insertMember(entry->first, entry->second);
            markGroupAndParents(byGroup.first, marked);
        }
    }
    collectGroupsTimelines(marked, pending);
}

quint32 *groupTargetOf(TriggerAction &action)
{
    // The target kind sits in the low byte of the slot before the target id.
    auto &p = action.action.params;
    // The pointer leads into the action itself, so writing through it changes the target. Types 13
    // to 15 keep kind and id in slots 0 and 1, types 16 and 17 in slots 2 and 3. Null means the
    // action does not target a group.
    switch (action.action.type()) {
    case 13:
    case 14:
    case 15:
        return (p[0] & 0xFF) == Group::GroupMember ? &p[1] : nullptr;
    case 16:
    case 17:
        return (p[2] & 0xFF) == Group::GroupMember ? &p[3] : nullptr;
    default:
        return nullptr;
    }
}

void swapActionGroupTargets(std::map<quint32, qint32> &targets)
{
    for (auto &entry : targets) {
        const auto action = Archive::editObject<TriggerAction>(entry.first, 0);
        if (!action)
            continue;
        quint32 *target = groupTargetOf(*action);
        if (!target)
            continue;
        // The reference to the old target must go before the slot is overwritten, and the one to
        // the new target is added afterwards. Both calls are also made for -1, so a second swap
        // removes exactly what the first added.
        UsageTracker::removeReference(groupOpsGroupArray, *target, TriggerAction::ARRAY_ID, entry.first, 0);
        const quint32 former = *target;
        *target = quint32(entry.second);
        // The map now holds the former target, which makes the same call its own reverse. Entries
        // skipped above keep their value.
        entry.second = qint32(former);
        UsageTracker::addReference(groupOpsGroupArray, *target, TriggerAction::ARRAY_ID, entry.first, 0);
    }
}

void removeGroup(GroupRemovalUndo &undo, quint32 groupId, quint32 parentId)
{
    undo.groupId = qint32(groupId);
    // Handles one parent only and collects no timelines, unlike removeRecordedGroups.
    groupOpsRemoveFromParent(undo, parentId);
    groupOpsRemoveObject(undo);
}

void restoreGroup(GroupRemovalUndo &undo)
{
    if (!undo.group)
        return;
    // The object comes first, so that the parents never list a group that is not there.
    groupOpsRestoreObject(undo);
    groupOpsRestoreInParents(undo);
}

void recordRemovedGroups(const std::set<quint32> &groups, std::vector<GroupRemovalUndo> &records)
{
    // Earlier records are dropped, so they must have been used up before.
    records.assign(groups.size(), GroupRemovalUndo());
    size_t i = 0;
    for (const quint32 groupId : groups) {
        GroupRemovalUndo &record = records[i++];
        record.groupId = qint32(groupId);
        // The top list, group 0 for user groups and group 1 for the rest, is added to the parents
        // known from the usage record. User group 9 inside group 12 gets entries for 0 and 12,
        // both -1 until the removal.
        record.parentPositions[isUserGroup(groupId) ? 0u : 1u] = -1;
        for (const Archive::ObjectId parent : groupOpsParentsOf(groupId))
            record.parentPositions[parent] = -1;
    }
}

void removeRecordedGroups(std::vector<GroupRemovalUndo> &records, TimelineTargetRemoval &timelines,
                          PendingRebuild &pending)
{
    bitvector marked(groupOpsGroupCount);
    for (GroupRemovalUndo &record : records) {
        // A copy, because groupOpsRemoveFromParent writes the indexes into the record's own map
        // during the loop.
        const std::map<quint32, qint32> parents = record.parentPositions;
        for (const auto &parent : parents) {
            groupOpsRemoveFromParent(record, parent.first);
            if (parent.first != 0 && parent.first < marked.size())
                marked.setBit(parent.first, true);
        }
    }
    // A second pass, because a parent may be in the batch as well: it has to be editable while its
    // children are detached, and its object is then kept without them.
    for (GroupRemovalUndo &record : records) {
        removeTargetFromTimelines(groupKey(quint32(record.groupId)), timelines, pending);
        groupOpsRemoveObject(record);
    }
    for (auto id = marked.find_first(); id != bitvector::npos; id = marked.find_next(id))
        collectGroupTreeTimelines(quint32(id), pending);
}

void restoreRemovedGroups(std::vector<GroupRemovalUndo> &records, const TimelineTargetRemoval *timelines,
                          PendingRebuild &pending)
{
    // All objects return before any membership, since a restored group may be the parent of
    // another. Going backwards also makes the recorded indexes fit: A and B, both taken from index
    // 0, come back as B and then A.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (record->group)
            groupOpsRestoreObject(*record);
    }
    // Null when the caller restores the targets itself, as FixtureRemovalUndo::undo does.
    if (timelines)
        restoreTargetInTimelines(*timelines, pending);
    bitvector marked(groupOpsGroupCount);
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        groupOpsRestoreInParents(*record);
        for (const auto &parent : record->parentPositions) {
            // Parents that never listed the group are left out, and group 0 is not followed, just
            // as on removal.
            if (parent.second >= 0 && parent.first != 0 && parent.first < marked.size())
                marked.setBit(parent.first, true);
        }
    }
    for (auto id = marked.find_first(); id != bitvector::npos; id = marked.find_next(id))
        collectGroupTreeTimelines(quint32(id), pending);
}

} // namespace VastelOperations
