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

namespace VastelOperations {

// Per group, the keys taken out of it with their former index, in removal order.
using RemovedMemberships = std::map<quint32, std::vector<std::pair<quint64, qint32>>>;

struct RemovedGroup
{
    qint32 groupId = -1;
    Archive::ObjectPtr<Group> keptGroup;
    // Parent group id to the group key's index there; -1 when it was not listed.
    std::map<quint32, qint32> parentPositions;
    // Trigger action id to the group id it referred to while the group is gone.
    std::map<quint32, qint32> actionReferences;
};

// A user group carries a user number; any other group an owner key.
bool isUserGroup(quint32 groupId, uint32_t dbId = 0);

void removeKeyFromGroups(FixOrGroupKey key, RemovedMemberships &memberships, PendingRebuild &pending);
void restoreGroupMemberships(const RemovedMemberships &memberships, PendingRebuild &pending);

// Marks the group and, recursively, every group that contains it.
void markGroupAndParents(quint32 groupId, bitvector &marked);
void collectGroupsTimelines(const bitvector &groups, PendingRebuild &pending);
void collectGroupTreeTimelines(quint32 groupId, PendingRebuild &pending);

void recordRemovedGroups(const std::set<quint32> &groups, std::vector<RemovedGroup> &records);
void removeRecordedGroups(std::vector<RemovedGroup> &records, TimelineTargetRemoval &timelines,
                          PendingRebuild &pending);
// Without a timeline record the caller restores the timelines itself.
void restoreRemovedGroups(std::vector<RemovedGroup> &records, const TimelineTargetRemoval *timelines,
                          PendingRebuild &pending);
void swapActionGroupReferences(std::map<quint32, qint32> &references);

} // namespace VastelOperations
