/*
 * Checks that taking a key or a group out of a project also clears what refers to it, and that the
 * undo records bring the same project back. The shared fixture builds groups, a timeline and a
 * trigger action in one transaction, then the usage index that the tests query. The fixture tests
 * take a snapshot, remove inside committed(), check the outcome, restore from the record in a
 * second transaction and compare with the snapshot. A record has to be filled by the removal
 * before a restore can use it. The last plain test covers how an action's group target is found.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/group_cleanup.h"
#include "lx_engine/programming/target_keys.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_targets.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

// User groups 3 (number 1) and 4 (number 2), 4 listed in 3; both list
// fixture key 9 among others. A timeline plays group 3 alone (element 0, with
// frame array 0), group 4 with fixture 9 (element 1), a rendered effect on
// fixture 9 alone (element 2, frame array 1) and group 1 (element 3). The
// automatic group 5, listed in group 1, is the target of a trigger action.
class GroupCleanup : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        committed([&] {
            // User numbers follow from the ids: group 3 gets 3 - 2 = 1 and group 4 gets 2. Both
            // are appended to group 0 behind group 1, so they land at positions 1 and 2.
            for (ObjectId id : {3u, 4u}) {
                auto *group = new Group;
                group->id = UserObjectId(id - 2, QStringLiteral("user"));
                addObject(Group::ARRAY_ID, group, id);
                Archive::editObject<Group>(0, db)->members.append(groupKey(id).value);
            }
            auto parent = Archive::editObject<Group>(3, db);
            auto child = Archive::editObject<Group>(4, db);
            for (quint64 filler = 100; filler < 108; ++filler) {
                parent->members.append(FixOrGroupKey(1, quint16(filler)).value);
                child->members.append(FixOrGroupKey(1, quint16(filler + 10)).value);
            }
            // Group 3 ends up as fillers 100 and 101, key 9, fillers 102 to 107, then group 4: key
            // 9 is at index 2 and group 4 at index 9. Group 4 starts with key 9 at index 0. The
            // tests below expect these indexes.
            parent->members.insert(2, fixtureKey.value);
            parent->members.append(groupKey(4).value);
            child->members.insert(0, fixtureKey.value);
            // These get ids 0 and 1, the numbers that elements 0 and 2 pass just before the change
            // set. Elements 1 and 3 pass -1 there and have no frame array.
            for (int i = 0; i < 2; ++i)
                Archive::addNewObject<FrameArray>(db);
            auto *timeline = new Timeline;
            timeline->setLength(5000);
            TimelineChangeSet changes;
            TimelineEl onParent;
            onParent.targets = {groupKey(3)};
            onParent.setKind(200);
            timeline->createElement(onParent, 0, 1000, 0, 0, 0, 0, changes);
            TimelineEl shared;
            shared.targets = {groupKey(4), fixtureKey};
            shared.setKind(100);
            timeline->createElement(shared, 1000, 2000, 0, 0, 1, -1, changes);
            TimelineEl onFixture;
            onFixture.targets = {fixtureKey};
            onFixture.setKind(200);
            timeline->createElement(onFixture, 2000, 3000, 0, 0, 2, 1, changes);
            TimelineEl onAllFixtures;
            onAllFixtures.targets = {groupKey(1)};
            onAllFixtures.setKind(100);
            timeline->createElement(onAllFixtures, 3000, 4000, 0, 0, 3, -1, changes);
            timelineId = addObject(Timeline::ARRAY_ID, timeline);

            auto *automatic = new Group;
            // No user number is set: this group is looked up by the word of its model key instead.
            automatic->modelKey = FixtureModelKey(5, 5, 5);
            addObject(Group::ARRAY_ID, automatic, 5);
            Archive::editObject<Group>(1, db)->members.append(groupKey(5).value);
            auto *action = new TriggerAction;
            action->action = UsageTestSupport::usageActionOfKind(16);
            // For type 16 the low byte of parameter 2 gives the kind of target, 3 for a group, and
            // parameter 3 holds the id, here group 5.
            action->action.params[2] = 3;
            action->action.params[3] = 5;
            actionId = addObject(TriggerAction::ARRAY_ID, action);
        });
        // Runs after the commit, so that the usage queries in the tests see the groups, elements
        // and action made above.
        buildIndex();
    }

    const FixOrGroupKey fixtureKey{1, 9};
    ObjectId timelineId = 0;
    ObjectId actionId = 0;
};

} // namespace

TEST_F(GroupCleanup, KeysLeaveEveryGroupAndReturnToTheirIndexes)
{
    // Two more copies of the key at indexes 5 and 7 of group 3.
    committed([&] {
        auto parent = Archive::editObject<Group>(3, db);
        parent->members.insert(5, fixtureKey.value);
        parent->members.insert(7, fixtureKey.value);
    });
    const auto groupsBefore = arrays().at(Group::ARRAY_ID);
    RemovedMemberships memberships;
    PendingRebuild pending;
    committed([&] {
        // Each call takes one copy per group. Group 3 holds the key at 2, 5 and 7; with index 2
        // gone the others sit at 4 and 6, and with 4 gone the last one sits at 5, so the record
        // reads 2, 4, 5. Group 4 has one copy, and the later calls add nothing for it.
        for (int i = 0; i < 3; ++i)
            removeKeyFromGroups(fixtureKey, memberships, pending);
    });
    EXPECT_EQ(memberships.at(3), (std::vector<std::pair<quint64, qint32>>{
                                     {fixtureKey.value, 2}, {fixtureKey.value, 4}, {fixtureKey.value, 5}}));
    EXPECT_EQ(memberships.at(4), (std::vector<std::pair<quint64, qint32>>{{fixtureKey.value, 0}}));
    EXPECT_FALSE(Archive::getObject<Group>(3, db)->containsMember(fixtureKey.value));
    // Group 3 is marked as a parent of 4: its element is collected.
    EXPECT_EQ(pending.count(timelineId), 1u);

    PendingRebuild restorePending;
    // The indexes were taken from a shrinking list, so they have to be undone last first.
    // Inserting at 5, 4 and 2 leads back to 2, 5 and 7, while inserting at 2, 4 and 5 would leave
    // the copies at 2, 4 and 5.
    committed([&] { restoreGroupMemberships(memberships, restorePending); });
    EXPECT_EQ(arrays().at(Group::ARRAY_ID), groupsBefore);
    EXPECT_EQ(restorePending, pending);
}

TEST_F(GroupCleanup, ADeletedContainerDropsItsChildUseAndTheTimelinesGetItBack)
{
    // Group 0 lists group 4 as well, yet only group 3 is reported: a place in group 0 does not
    // count as a use.
    ASSERT_EQ(UsageTracker::referrersOf(5, 4, 5, db), (std::set<ObjectId>{3}));
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);
    // Kept to tell the former frame array from a fresh one that merely got id 0 again.
    const QUuid frameUuid = Archive::getObject<FrameArray>(0, db)->uuidAt(-1);

    std::vector<GroupRemovalUndo> records;
    TimelineTargetRemoval timelines;
    PendingRebuild pending;
    committed([&] {
        // Recording comes first because the removal works from the records. Afterwards
        // records[0].group holds the group that left the archive, and the restore empties it
        // again.
        recordRemovedGroups({3}, records);
        removeRecordedGroups(records, timelines, pending);
    });
    ASSERT_EQ(records.size(), 1u);
    // Group 0 lists group 1 first.
    EXPECT_EQ(records[0].parentPositions, (std::map<quint32, qint32>{{0, 1}}));
    EXPECT_TRUE(records[0].group);
    EXPECT_FALSE(Archive::getObject<Group>(3, db));
    EXPECT_TRUE(UsageTracker::referrersOf(5, 4, 5, db).empty());
    // User number 1 belonged to group 3 and is given up with it.
    EXPECT_TRUE(UsageTracker::isUserNumberFree(5, 1, Archive::INVALID_OBJECT, db));
    // Group 3 was element 0's only target: the element and its frame array go.
    EXPECT_FALSE(Archive::getObject<Timeline>(timelineId, db)->hasElement(0));
    EXPECT_FALSE(Archive::getObject<FrameArray>(0, db));
    // The entry looked for here has 0 in the bits from 28 up, the one after the restore has 1
    // there. So the two maps are checked entry by entry in this test and not compared with each
    // other.
    EXPECT_TRUE(pending.at(timelineId).count(0u << 28 | 0));

    PendingRebuild restorePending;
    committed([&] { restoreRemovedGroups(records, &timelines, restorePending); });
    // Comparing a list of changed array ids with an empty list makes a failure print which arrays
    // differ.
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageBefore);
    EXPECT_EQ(Archive::getObject<FrameArray>(0, db)->uuidAt(-1), frameUuid);
    EXPECT_TRUE(restorePending.at(timelineId).count(1u << 28 | 0));
    EXPECT_FALSE(records[0].group);
}

TEST_F(GroupCleanup, TargetRemovalTakesSharedKeysAndWholeElements)
{
    const auto timelineBefore = arrays().at(Timeline::ARRAY_ID);
    const std::string usageBefore = dump(false);
    TimelineTargetRemoval record;
    PendingRebuild pending;
    // Only direct targets are taken out. Element 1 names group 4 and the fixture, so it loses one
    // key and stays, although group 4 lists the fixture too. Element 2 names just the fixture, so
    // it goes together with frame array 1.
    committed([&] { removeTargetFromTimelines(fixtureKey, record, pending); });
    const auto timeline = Archive::getObject<Timeline>(timelineId, db);
    ASSERT_TRUE(timeline->hasElement(1));
    EXPECT_EQ(timeline->elementContent(1).targets, (std::set<FixOrGroupKey>{groupKey(4)}));
    EXPECT_FALSE(timeline->hasElement(2));
    EXPECT_FALSE(Archive::getObject<FrameArray>(1, db));
    EXPECT_TRUE(UsageTracker::elementsByTarget(fixtureKey, db).empty());

    // A key nothing uses leaves the pending map as it was.
    PendingRebuild untouched;
    // The record of the first removal is passed in again and must keep its contents, since the
    // restore below depends on it.
    committed([&] { removeTargetFromTimelines(FixOrGroupKey(1, 77), record, untouched); });
    EXPECT_TRUE(untouched.empty());

    committed([&] { restoreTargetInTimelines(record, pending); });
    EXPECT_EQ(arrays().at(Timeline::ARRAY_ID), timelineBefore);
    EXPECT_TRUE(Archive::getObject<FrameArray>(1, db));
    EXPECT_EQ(dump(false), usageBefore);
}

TEST_F(GroupCleanup, AnAutomaticGroupLeavesGroupOneAndItsActionsAndComesBack)
{
    const quint32 ownerKey = FixtureModelKey(5, 5, 5).word();
    ASSERT_EQ(UsageTracker::groupForKey(ownerKey, db), 5u);
    ASSERT_EQ(UsageTracker::referrersOf(5, 5, TriggerAction::ARRAY_ID, db), (std::set<ObjectId>{actionId}));
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);

    std::vector<GroupRemovalUndo> records;
    TimelineTargetRemoval timelines;
    PendingRebuild pending;
    committed([&] {
        recordRemovedGroups({5}, records);
        removeRecordedGroups(records, timelines, pending);
    });
    EXPECT_EQ(records[0].parentPositions, (std::map<quint32, qint32>{{1, 0}}));
    // The record keeps the group id that stood in the action's target parameter, so the restore
    // can write it back.
    EXPECT_EQ(records[0].actionTargets, (std::map<quint32, qint32>{{actionId, 5}}));
    EXPECT_FALSE(Archive::getObject<Group>(1, db)->containsMember(groupKey(5).value));
    EXPECT_EQ(UsageTracker::groupForKey(ownerKey, db), Archive::INVALID_OBJECT);
    // The target becomes all ones and not 0, because 0 is the id of an existing group.
    EXPECT_EQ(Archive::getObject<TriggerAction>(actionId, db)->action.params[3], 0xFFFFFFFFu);
    EXPECT_TRUE(UsageTracker::referrersOf(5, 5, TriggerAction::ARRAY_ID, db).empty());
    // Group 1 changed: the element that plays it is collected.
    EXPECT_EQ(pending.at(timelineId),
              (std::set<quint32>{TimelineChangeSet::timeKey(3000), TimelineChangeSet::timeKey(4000)}));

    PendingRebuild restorePending;
    committed([&] { restoreRemovedGroups(records, &timelines, restorePending); });
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageBefore);
    EXPECT_EQ(restorePending, pending);
}

// The action type decides where the group id is. Types 13 to 15 have the kind in parameter 0 and
// the id in 1, types 16 and 17 use 2 and 3. Types 12 and 18 lie just outside and give null, as do
// a kind other than 3 and a kind put in the wrong parameter.
TEST(GroupTargets, LevelActionsTargetAGroupThroughTheirKindByte)
{
    const struct
    {
        qint32 type;
        int kindSlot;
        quint32 kind;
        int expectedSlot;
    } cases[] = {
        {13, 0, 3, 1}, {14, 0, 3, 1}, {15, 0, 3, 1}, {16, 2, 3, 3}, {17, 2, 3, 3},
        {13, 0, 1, -1}, {16, 0, 3, -1}, {12, 0, 3, -1}, {18, 2, 3, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TriggerAction action;
        action.action = UsageTestSupport::usageActionOfKind(c.type);
        // Bit 8 is set above the kind: 0x100 | 3 is 0x103 and must still be read as 3, so only the
        // low byte may count.
        action.action.params[size_t(c.kindSlot)] = 0x100 | c.kind;
        // A match is a pointer into the action's own parameters, through which a caller can change
        // the target. That is why addresses are compared below and not values.
        quint32 *target = groupTargetOf(action);
        if (c.expectedSlot < 0)
            EXPECT_EQ(target, nullptr);
        else
            EXPECT_EQ(target, &action.action.params[size_t(c.expectedSlot)]);
    }
}

TEST_F(GroupCleanup, RemovingAGroupAndRestoringItRoundTripsItsPlacesNumbersAndActions)
{
    ObjectId levelAction = 0, otherAction = 0;
    committed([&] {
        auto *action = new TriggerAction;
        action->action = UsageTestSupport::usageActionOfKind(13);
        action->action.params[0] = 3;
        action->action.params[1] = 4;
        levelAction = addObject(TriggerAction::ARRAY_ID, action);
        auto *other = new TriggerAction;
        // Type 5 has no group target, so the 4 in parameter 1 is an unrelated value that has to
        // survive the removal.
        other->action = UsageTestSupport::usageActionOfKind(5);
        other->action.params[1] = 4;
        otherAction = addObject(TriggerAction::ARRAY_ID, other);
    });
    buildIndex();
    // An action of another type that the tracker lists for the group.
    committed([&] { UsageTracker::addReference(Group::ARRAY_ID, 4, TriggerAction::ARRAY_ID, otherAction, db); });
    ASSERT_EQ(UsageTracker::referrersOf(5, 4, TriggerAction::ARRAY_ID, db),
              (std::set<ObjectId>{levelAction, otherAction}));

    const struct
    {
        const char *what;
        quint32 group;
        quint32 parent;
        qint32 index;
    } cases[] = {
        {"a user group in a user group", 4, 3, 9},
        {"a default group in group 1", 5, 1, 0},
        {"a parent that never listed it", 4, 2, -1},
    };
    // The cases share one project, so each restore must be complete for the next case to find its
    // groups in place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectDump before = projectDump();
        GroupRemovalUndo undo;
        committed([&] { removeGroup(undo, c.group, c.parent); });
        EXPECT_EQ(undo.groupId, qint32(c.group));
        // Only the parent passed in is recorded, though group 0 lists group 4 too. An index of -1
        // means the parent did not list the group.
        EXPECT_EQ(undo.parentPositions, (std::map<quint32, qint32>{{c.parent, c.index}}));
        ASSERT_TRUE(undo.group);
        EXPECT_FALSE(Archive::getObject<Group>(c.group, db));
        if (c.group == 4) {
            EXPECT_TRUE(UsageTracker::isUserNumberFree(Group::ARRAY_ID, 2, Archive::INVALID_OBJECT, db));
            EXPECT_EQ(Archive::getObject<TriggerAction>(levelAction, db)->action.params[1], 0xFFFFFFFFu);
            EXPECT_EQ(Archive::getObject<TriggerAction>(otherAction, db)->action.params[1], 4u);
            // levelAction had group 4 as its target, so 4 is kept for it. otherAction gets -1: its
            // parameters were left alone, but its usage reference still has to come back.
            EXPECT_EQ(undo.actionTargets, (std::map<quint32, qint32>{{levelAction, 4}, {otherAction, -1}}));
        } else {
            EXPECT_EQ(UsageTracker::groupForKey(FixtureModelKey(5, 5, 5).word(), db), Archive::INVALID_OBJECT);
            EXPECT_EQ(Archive::getObject<TriggerAction>(actionId, db)->action.params[3], 0xFFFFFFFFu);
        }
        committed([&] { restoreGroup(undo); });
        EXPECT_FALSE(undo.group);
        // The parent that did not list it has not gained it: the project is
        // as it was, usage records included.
        EXPECT_EQ(changedArrays(before.arrays, arrays()), std::vector<quint32>{});
        EXPECT_EQ(dump(false), before.usage);
    }
}
