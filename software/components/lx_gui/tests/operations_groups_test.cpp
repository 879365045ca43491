/*
 * Checks the groups that collect the fixtures of one model, and the user groups made by
 * createGroup. The first fixture of a model makes its group and lists it in group 1, later ones
 * are appended to it, and the timelines that play a changed group are collected in a
 * PendingRebuild. The shared fixture starts from the standard project, and addFixture runs
 * creation and joining in one transaction.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/target_keys.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

class DefaultGroups : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildStandardProject();
    }

    FixtureModelKey keyOf(ObjectId model) const
    {
        return Archive::getObject<FixtureModel>(model, db)->spec.key;
    }

    // Creates a fixture of the model and adds it to the model's default group.
    ObjectId addFixture(ObjectId model)
    {
        ObjectId fixtureId = 0;
        committed([&] {
            FixtureTemplate fixtureTemplate;
            fixtureTemplate.modelId = model;
            // The key is what ties the fixture to its default group, so it has to be that of the
            // model named by the id.
            fixtureTemplate.modelKey = keyOf(model).word();
            fixtureId = createFixture(fixtureTemplate);
            // Creating a fixture here does not put it in a group; this second call does. It reads
            // the latest object because the fixture was made in this same transaction, which is
            // not yet committed.
            addFixtureToDefaultGroup(*Archive::getLatestObject<Fixture>(fixtureId, db), pending);
        });
        return fixtureId;
    }

    PendingRebuild pending;
};

} // namespace

TEST_F(DefaultGroups, TheFirstFixtureOfAModelMakesItsGroupInGroupOneAndLaterOnesJoinIt)
{
    const int groupsBefore = int(Archive::arrayObjectCount(Group::ARRAY_ID, db));
    const ObjectId first = addFixture(models[0]);
    const ObjectId groupId = UsageTracker::groupForKey(keyOf(models[0]).word(), db);
    ASSERT_NE(groupId, Archive::INVALID_OBJECT);
    const auto group = Archive::getObject<Group>(groupId, db);
    EXPECT_EQ(group->id.name(), "All Model 1");
    // A default group has no user number; it is found by its model key instead.
    EXPECT_EQ(group->id.number(), 0u);
    EXPECT_EQ(group->modelKey, keyOf(models[0]));
    EXPECT_EQ(Archive::getObject<Group>(1, db)->members.count(groupKey(groupId).value), 1);

    const ObjectId second = addFixture(models[0]);
    EXPECT_EQ(int(Archive::arrayObjectCount(Group::ARRAY_ID, db)), groupsBefore + 1);
    EXPECT_EQ(Archive::getObject<Group>(groupId, db)->members,
              (QVector<quint64>{Archive::getObject<Fixture>(first, db)->fixOrGroupKey().value,
                                Archive::getObject<Fixture>(second, db)->fixOrGroupKey().value}));

    // A legacy model's group says so.
    addFixture(models[2]);
    const ObjectId legacy = UsageTracker::groupForKey(keyOf(models[2]).word(), db);
    EXPECT_EQ(Archive::getObject<Group>(legacy, db)->id.name(), "All Model 3 (Legacy)");
    EXPECT_EQ(int(Archive::arrayObjectCount(Group::ARRAY_ID, db)), groupsBefore + 2);
}

TEST_F(DefaultGroups, AGroupUnderAUserGroupTakesANumberAndIsListedInTheUsageIndex)
{
    ObjectId parent = 0, child = 0, numbered = 0;
    committed([&] {
        // A number of 0 asks for the next free one, which gives 1 for the parent and 2 for the
        // child. The 40 is taken as given.
        parent = createGroup(0, 0);
        child = createGroup(parent, 0);
        numbered = createGroup(parent, 40);
    });
    EXPECT_EQ(Archive::getObject<Group>(parent, db)->id.number(), 1u);
    EXPECT_EQ(Archive::getObject<Group>(child, db)->id.number(), 2u);
    EXPECT_EQ(Archive::getObject<Group>(numbered, db)->id.number(), 40u);
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Group::ARRAY_ID, 40, Archive::INVALID_OBJECT, db));
    EXPECT_EQ(Archive::getObject<Group>(parent, db)->members,
              (QVector<quint64>{groupKey(child).value, groupKey(numbered).value}));
    EXPECT_EQ(UsageTracker::referrersOf(Group::ARRAY_ID, child, Group::ARRAY_ID, db),
              (std::set<ObjectId>{parent}));
    // The parent is listed in group 0, which the usage index does not report as a referrer.
    EXPECT_TRUE(UsageTracker::referrersOf(Group::ARRAY_ID, parent, Group::ARRAY_ID, db).empty());
}

TEST_F(DefaultGroups, TheAdderCollectsTheProgrammingOfItsGroupAndOfGroupOne)
{
    const ObjectId timelineId = addTimeline();
    // The model's group will be the next id of array 5.
    ObjectId expectedGroup = 0;
    // Finds the lowest unused group id. The timeline has to name the group before it exists, and
    // the assertion after addFixture confirms that the guess was right.
    while (Archive::getObject<Group>(expectedGroup, db))
        ++expectedGroup;
    committed([&] {
        const auto timeline = Archive::editObject<Timeline>(timelineId, db);
        TimelineChangeSet changes;
        TimelineEl onGroup;
        onGroup.targets = {groupKey(expectedGroup)};
        onGroup.setKind(100);
        timeline->createElement(onGroup, 100, 200, 0, 0, -1, -1, changes);
        TimelineEl onAll;
        onAll.targets = {groupKey(1)};
        onAll.setKind(100);
        timeline->createElement(onAll, 300, 400, 0, 0, -1, -1, changes);
    });
    // The new elements must be in the usage index before the fixture is added, since the adder
    // finds the programming of a group through its uses.
    buildIndex();
    addFixture(models[1]);
    ASSERT_EQ(UsageTracker::groupForKey(keyOf(models[1]).word(), db), expectedGroup);
    // The element on the new group gives 100 and 200. Group 1 gains a member, so the element that
    // plays it is collected too, with 300 and 400.
    EXPECT_EQ(pending.at(timelineId),
              (std::set<quint32>{TimelineChangeSet::timeKey(100), TimelineChangeSet::timeKey(200),
                                 TimelineChangeSet::timeKey(300), TimelineChangeSet::timeKey(400)}));

    // The adder's own undo record holds the group and nothing removed;
    // restoring it does nothing.
    const ProjectDump before = projectDump();
    committed([&] {
        // The group exists by now, so the adder only finds it. The undo record then names the
        // group but has no parent positions, and the project dump must stay the same.
        DefaultGroupAdder adder(keyOf(models[1]), pending);
        GroupRemovalUndo undo = adder.makeRemovalUndo();
        EXPECT_EQ(undo.groupId, qint32(expectedGroup));
        EXPECT_TRUE(undo.parentPositions.empty());
        restoreGroup(undo);
        adder.finish();
    });
    EXPECT_EQ(projectDump(), before);
}

TEST_F(DefaultGroups, AnInvalidModelKeyJoinsNoGroup)
{
    PendingRebuild untouched;
    const ProjectDump before = projectDump();
    committed([&] {
        // With a default key there is no model to group by: the adder reports -1 and leaves both
        // the project and the rebuild map alone.
        DefaultGroupAdder adder(FixtureModelKey(), untouched);
        EXPECT_EQ(adder.groupId(), -1);
    });
    EXPECT_EQ(projectDump(), before);
    EXPECT_TRUE(untouched.empty());
}
