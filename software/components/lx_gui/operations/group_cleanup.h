#pragma once

// Taking fixture keys out of groups, deleting the groups that a removal
// leaves empty, and the exact undo of both.

#include "lx_engine/programming/timeline_targets.h"

#include "lx_objects/group.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class TriggerAction;

namespace VastelOperations {

// Per group, the keys taken out of it with their former index, in removal order.
using RemovedMemberships = std::map<quint32, std::vector<std::pair<quint64, qint32>>>;

// What puts one removed group back.
struct GroupRemovalUndo
{
    qint32 groupId = -1;
    // The group object while it is removed.
    Archive::ObjectPtr<Group> group;
    // Parent group id to the group's former index there; -1: it was no member.
    std::map<quint32, qint32> parentPositions;
    // Trigger action id to the group id swapped into the action on restore.
    std::map<quint32, qint32> actionTargets;
};

// A user group carries a user number; any other group an owner key.
bool isUserGroup(quint32 groupId, uint32_t dbId = 0);

void removeKeyFromGroups(FixOrGroupKey key, RemovedMemberships &memberships, PendingRebuild &pending);
void restoreGroupMemberships(const RemovedMemberships &memberships, PendingRebuild &pending);

// Marks the group and, recursively, every group that contains it.
void markGroupAndParents(quint32 groupId, bitvector &marked);
void collectGroupsTimelines(const bitvector &groups, PendingRebuild &pending);
void collectGroupTreeTimelines(quint32 groupId, PendingRebuild &pending);

// Takes the group out of the parent and the array, with its usage entries,
// and leaves the trigger actions that target it targeting no group.
void removeGroup(GroupRemovalUndo &undo, quint32 groupId, quint32 parentId);
// Nothing when the record holds no group object. A parent that did not list
// the group does not gain it.
void restoreGroup(GroupRemovalUndo &undo);
// The action's group id when it targets a group, else null.
quint32 *groupTargetOf(TriggerAction &action);

// Groups that a removal left empty: every group is taken out of all its
// parents and of the timelines that target it.
void recordRemovedGroups(const std::set<quint32> &groups, std::vector<GroupRemovalUndo> &records);
void removeRecordedGroups(std::vector<GroupRemovalUndo> &records, TimelineTargetRemoval &timelines,
                          PendingRebuild &pending);
// Without a timeline record the caller restores the timelines itself.
void restoreRemovedGroups(std::vector<GroupRemovalUndo> &records, const TimelineTargetRemoval *timelines,
                          PendingRebuild &pending);
// Exchanges each action's group target with the id kept for it.
void swapActionGroupTargets(std::map<quint32, qint32> &targets);

} // namespace VastelOperations
