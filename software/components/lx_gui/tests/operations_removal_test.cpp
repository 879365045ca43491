/*
 * Checks that removing fixtures or their instances also takes out what refers to them, and that
 * undo brings the project back byte for byte. buildScene sets up a small project in which groups,
 * a trigger action, a timeline, scenes, a pixel matrix and a custom property name the fixtures.
 * The removal functions fill an undo record and collect in a PendingRebuild the timelines they
 * touched; undo or restore later uses that record in a transaction of its own. Tests compare array
 * dumps and usage records taken before and after.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/fixture_removal.h"
#include "lx_engine/programming/target_keys.h"

#include "lx_objects/custom_properties.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace VastelOperations;
using Archive::ObjectId;
using UsageTestSupport::bitsOf;

namespace {

// Makes timeline content with the given targets. The default of -1 leaves it without a static
// scene, so only content that passes a scene id is found when that scene changes.
TimelineEl removalContent(std::initializer_list<FixOrGroupKey> targets, qint32 staticScene = -1)
{
    TimelineEl content;
    content.targets = targets;
    content.setKind(100);
    StaticSceneParameters parameters;
    parameters.staticSceneId = staticScene;
    content.parameters.set(parameters);
    return content;
}

// Fixtures f1 and f2 of an ordinary model and the DALI fixture f3, each with
// an instance, in their automatic groups (listed in group 1) and in a user
// group that also lists the DALI group; a trigger action on the DALI group;
// a timeline, a static scene, a pixel matrix and a DALI scene that name them;
// a custom property value of f1.
class FixtureRemoval : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        // The whole scene is committed before buildIndex(), because the usage index is built from
        // committed objects.
        committed([&] { buildScene(); });
        buildIndex();
    }

    ObjectId makeFixture(ObjectId model, quint32 number)
    {
        const ObjectId id = addObject(Fixture::ARRAY_ID, new Fixture);
        const auto fixture = Archive::editObject<Fixture>(id, db);
        fixture->setFixtureModel(model, db);
        // This is a copy, so the changed number has to be handed back with setUserObjectId or it
        // would be lost.
        UserObjectId userId = fixture->userObjectId();
        userId.setNumber(number);
        fixture->setUserObjectId(userId);
        return id;
    }

    ObjectId makeGroup(FixtureModelKey key, quint32 number, std::initializer_list<FixOrGroupKey> members)
    {
        auto *group = new Group;
        // The automatic groups pass the key of their model; the user group passes a default key.
        group->modelKey = key;
        group->id = UserObjectId(number, QStringLiteral("g"));
        for (const FixOrGroupKey &member : members)
            group->members.append(member.value);
        return addObject(Group::ARRAY_ID, group);
    }

    quint32 elementOf(ObjectId fixture, int i) const
    {
        // Reads the latest state because buildScene() calls this before its transaction commits.
        // The fixture must exist and have more than i elements; neither is checked.
        return Archive::getLatestObject<Fixture>(fixture, db)->elementIds().at(i);
    }

    void buildScene()
    {
        modelM = addObject(34, projectTestModel(FixtureModelKey(7, 1, 0), false, 2).clone());
        // The DALI model has two elements in patch group 3, the same 3 that the target key in
        // groupD uses.
        modelD = addObject(34, projectTestModel(FixtureModelKey(7, 2, 0), true, 2, 3).clone());
        f1 = makeFixture(modelM, 1);
        f2 = makeFixture(modelM, 2);
        f3 = makeFixture(modelD, 3);
        for (ObjectId fixture : {f1, f2, f3}) {
            auto *instance = new FixtureInstance;
            instance->fixture = fixture;
            // Pushed in the order f1, f2, f3, so instances[0] belongs to f1; tests rely on that.
            instances.push_back(addObject(FixtureInstance::ARRAY_ID, instance));
        }
        const FixOrGroupKey k1(1, quint16(f1)), k2(1, quint16(f2));
        const FixOrGroupKey k3 = Archive::getLatestObject<Fixture>(f3, db)->fixOrGroupKey();
        groupM = makeGroup(FixtureModelKey(7, 1, 0), 0, {k1, k2});
        groupD = makeGroup(FixtureModelKey(7, 2, 0), 0, {k3, modelTargetKey(f3, 3)});
        // Made after groupD because it lists that group. Its members reach f1 as a whole, one
        // element of f2, and f3 through groupD, so removing the three fixtures empties it.
        userGroup = makeGroup(FixtureModelKey(), 1,
                              {k1, fixtureElementKey(f2, elementOf(f2, 0)), groupKey(groupD)});
        // Groups 0 and 1 are not created here; they must already exist from the project defaults,
        // since the result is dereferenced.
        Archive::editObject<Group>(1, db)->members.append({groupKey(groupM).value, groupKey(groupD).value});
        Archive::editObject<Group>(0, db)->members.append(groupKey(userGroup).value);

        auto *action = new TriggerAction;
        action->action = UsageTestSupport::usageActionOfKind(13);
        action->action.params[0] = 3;
        // Names groupD by id, so the action has to be changed when the removal takes that group
        // away.
        action->action.params[1] = groupD;
        actionId = addObject(TriggerAction::ARRAY_ID, action);

        auto *scene = new StaticScene;
        Lkel entry;
        entry.setFixelId(quint16(elementOf(f1, 0)));
        // The look holds f1 in its ordinary entries and f3 in its DALI elements, so a cleanup has
        // to search both places.
        scene->look.appendElement(entry);
        DaliEl dali;
        dali.setLevel(0, 80);
        scene->look.setDaliElement(elementOf(f3, 0), dali);
        staticScene = addObject(StaticScene::ARRAY_ID, scene);

        auto *timeline = new Timeline;
        timeline->setLength(5000);
        TimelineChangeSet changes;
        const FixOrGroupKey elementKey = fixtureElementKey(f1, elementOf(f1, 0));
        // Element 0 loses its only target when f1 goes and is then removed. It is also the one
        // element that plays the static scene.
        TimelineEl only = removalContent({k1}, qint32(staticScene));
        timeline->createElement(only, 0, 1000, 0, 0, 0, -1, changes);
        // Element 1 loses f2 and f3 but keeps the user group as a target, so it must stay.
        TimelineEl shared = removalContent({k2, k3, groupKey(userGroup)});
        timeline->createElement(shared, 1000, 2000, 0, 0, 1, -1, changes);
        // Element 2 names no fixture itself; it goes because its group is emptied and removed.
        TimelineEl onGroup = removalContent({groupKey(groupD)});
        timeline->createElement(onGroup, 2000, 3000, 0, 0, 2, -1, changes);
        // Element 3 names one element of f1 and the whole of f2. It may only go because both
        // targets are lost.
        TimelineEl twoOfOne = removalContent({elementKey, k2});
        timeline->createElement(twoOfOne, 3000, 4000, 0, 0, 3, -1, changes);
        timelineId = addObject(Timeline::ARRAY_ID, timeline);

        auto *matrix = new PixelMatrix;
        matrixId = addObject(PixelMatrix::ARRAY_ID, matrix);
        const auto editedMatrix = Archive::editObject<PixelMatrix>(matrixId, db);
        PixmatFixtureInfo whole;
        whole.fixtureId = f2;
        // This value in place of an element id places the fixture as a whole; the second placement
        // names a single element of f1.
        whole.elementId = 0xFFFFFFFF;
        editedMatrix->addPlacement(whole, db);
        PixmatFixtureInfo one;
        one.fixtureId = f1;
        one.elementId = elementOf(f1, 1);
        one.position = QPoint(3, 0);
        editedMatrix->addPlacement(one, db);

        auto *daliScene = new DaliScene;
        // 1999 is none of the three fixtures, so its level must survive each cleanup.
        daliScene->levels = {{f3, 100}, {1999, 7}};
        daliSceneId = addObject(DaliScene::ARRAY_ID, daliScene);

        const Archive::ObjectPtr<CustomProperties> properties(Archive::editObject(0, CustomProperties::OBJECT_ID, db));
        properties->kinds[Fixture::ARRAY_ID][QStringLiteral("Room")][f1] = QStringLiteral("Hall");
    }

    // GUI feature 5 (DALI) counts DALI fixtures and DALI scenes.
    qint32 daliUses() const
    {
        const auto usage = UsageTracker::latestUsageRecord<UsageTracker::GuiFeatureUsage>(db);
        const auto found = usage->usedFeatures.find(5);
        // A feature without an entry counts as 0 uses. The usage index must have been built
        // before, since the record is dereferenced.
        return found == usage->usedFeatures.end() ? 0 : found->second;
    }

    // The bitvectors are indexed by id, fixtures in 2000 bits and instances in 4000, so ids must
    // stay below those sizes.
    bitvector allFixtures() const { return bitsOf({f1, f2, f3}, 2000); }
    bitvector allInstances() const
    {
        return bitsOf({instances[0], instances[1], instances[2]}, 4000);
    }

    ObjectId modelM = 0, modelD = 0, f1 = 0, f2 = 0, f3 = 0;
    std::vector<ObjectId> instances;
    ObjectId groupM = 0, groupD = 0, userGroup = 0, actionId = 0, staticScene = 0, timelineId = 0;
    ObjectId matrixId = 0, daliSceneId = 0;
};

} // namespace

TEST_F(FixtureRemoval, RemovalTakesEveryReferenceAndUndoPutsTheProjectBackByteForByte)
{
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);
    // One use comes from f3 and one from the DALI scene. The scene outlives the removal, so 1 is
    // left afterwards.
    ASSERT_EQ(daliUses(), 2);

    FixtureRemovalUndo record;
    PendingRebuild pending;
    std::vector<ObjectId> called;
    committed([&] {
        removeFixtures(record, allFixtures(), allInstances(), [&](ObjectId id) { called.push_back(id); }, pending);
    });

    EXPECT_EQ(called, (std::vector<ObjectId>{f1, f2, f3}));
    // changedArrays() walks a map, so the list has to be in ascending array id. An array that is
    // not listed, such as the fixture models, must be byte for byte unchanged.
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()),
              (std::vector<quint32>{0 /* custom properties */, Fixture::ARRAY_ID, FixtureElement::ARRAY_ID, FixtureInstance::ARRAY_ID,
                                    Group::ARRAY_ID, StaticScene::ARRAY_ID, PixelMatrix::ARRAY_ID,
                                    DaliScene::ARRAY_ID, Timeline::ARRAY_ID, TriggerAction::ARRAY_ID}));
    EXPECT_EQ(Archive::arrayObjectCount(Fixture::ARRAY_ID, db), 0u);
    EXPECT_EQ(Archive::arrayObjectCount(FixtureElement::ARRAY_ID, db), 0u);
    EXPECT_EQ(Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db), 0u);
    // Both automatic groups were emptied and went; the user group stays.
    EXPECT_FALSE(Archive::getObject<Group>(groupM, db));
    EXPECT_FALSE(Archive::getObject<Group>(groupD, db));
    EXPECT_TRUE(Archive::getObject<Group>(userGroup, db)->members.isEmpty());
    EXPECT_EQ(Archive::getObject<Group>(1, db)->members.size(), 0);
    // The trigger action itself stays; only its reference to the removed group is replaced.
    EXPECT_EQ(Archive::getObject<TriggerAction>(actionId, db)->action.params[1], 0xFFFFFFFFu);
    EXPECT_EQ(UsageTracker::groupForKey(FixtureModelKey(7, 2, 0).word(), db), Archive::INVALID_OBJECT);
    EXPECT_EQ(daliUses(), 1);

    const auto timeline = Archive::getObject<Timeline>(timelineId, db);
    EXPECT_FALSE(timeline->hasElement(0));
    EXPECT_FALSE(timeline->hasElement(2));
    EXPECT_FALSE(timeline->hasElement(3));
    ASSERT_TRUE(timeline->hasElement(1));
    // Of f2, f3 and the user group only the group is left, although it has no members any more: an
    // emptied user group is still a valid target.
    EXPECT_EQ(timeline->elementContent(1).targets, (std::set<FixOrGroupKey>{groupKey(userGroup)}));
    EXPECT_EQ(pending.count(timelineId), 1u);

    EXPECT_TRUE(Archive::getObject<PixelMatrix>(matrixId, db)->placements().empty());
    EXPECT_EQ(Archive::getObject<DaliScene>(daliSceneId, db)->levels, (QMap<quint32, quint8>{{1999, 7}}));
    const auto scene = Archive::getObject<StaticScene>(staticScene, db);
    EXPECT_TRUE(scene->look.elements().isEmpty());
    EXPECT_TRUE(scene->look.daliElements().empty());
    EXPECT_TRUE(Archive::ObjectPtr<CustomProperties>(Archive::getObject(0, CustomProperties::OBJECT_ID, db))
                    ->propertiesOf(Fixture::ARRAY_ID, f1)
                    .isEmpty());
    // The former values are kept per fixture, as they are gone from the project and undo needs
    // them to put them back.
    EXPECT_EQ(record.customProperties.at(f1), (QMap<QString, QString>{{"Room", "Hall"}}));
    EXPECT_EQ(record.modelKeys, (std::set<quint32>{FixtureModelKey(7, 1, 0).word(), FixtureModelKey(7, 2, 0).word()}));

    // Undo runs in a transaction of its own, as the commands do.
    PendingRebuild undoPending;
    committed([&] { record.undo(undoPending); });
    // An empty list means that each array's dump equals the one taken before the removal, object
    // ids included.
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageBefore);
    EXPECT_EQ(undoPending.count(timelineId), 1u);

    record.clear();
    EXPECT_TRUE(record.removedFixtures.empty());
    EXPECT_TRUE(record.removedGroups.empty());
    EXPECT_TRUE(record.timelineTargets.empty());
    EXPECT_TRUE(record.scenes.empty());
    // clear() drops the bits but keeps the size of 2000, so the record can take fixture ids again
    // on a redo.
    EXPECT_EQ(record.removedFixtureIds.size(), 2000u);
    EXPECT_EQ(record.removedFixtureIds.count(), 0u);

    // The record fills again on the next redo, and undoes again.
    committed([&] { removeFixtures(record, allFixtures(), allInstances(), nullptr, pending); });
    // A second round shows that neither the cleared record nor the first undo left anything behind
    // that changes the result.
    committed([&] { record.undo(undoPending); });
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageBefore);
}

TEST_F(FixtureRemoval, EmptySetsAndMissingIdsChangeNothing)
{
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);
    FixtureRemovalUndo record;
    PendingRebuild pending;
    bool called = false;
    const auto callback = [&](ObjectId) { called = true; };
    committed([&] {
        // The sets have their full size but no bits set, so this is the case of nothing selected
        // and not of an unsized vector.
        removeFixtures(record, bitvector(2000), bitvector(4000), callback, pending);
        // Ids that name nothing are skipped, never followed.
        removeFixtures(record, bitsOf({1500}, 2000), bitsOf({3000}, 4000), callback, pending);
    });
    // The callback must not run for fixture 1500 either, since no such fixture exists.
    EXPECT_FALSE(called);
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(record.removedFixtures.empty());
    EXPECT_TRUE(record.removedInstances.empty());
    EXPECT_TRUE(record.scenes.empty());
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageBefore);
}

TEST_F(FixtureRemoval, InstancesAloneLeaveTheirFixturesAndGroups)
{
    const auto groupsBefore = arrays().at(Group::ARRAY_ID);
    FixtureRemovalUndo record;
    PendingRebuild pending;
    // The fixture set is empty and only the instance of f1 is named, so f1 stays in its groups
    // with an instance count of 0. No callback is passed, which the removal has to accept.
    committed([&] { removeFixtures(record, bitvector(2000), bitsOf({instances[0]}, 4000), nullptr, pending); });
    EXPECT_EQ(Archive::arrayObjectCount(Fixture::ARRAY_ID, db), 3u);
    EXPECT_EQ(Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db), 2u);
    EXPECT_EQ(arrays().at(Group::ARRAY_ID), groupsBefore);
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(f1, db), 0u);
    EXPECT_TRUE(record.removedFixtures.empty());
    EXPECT_TRUE(record.customProperties.empty());
    ASSERT_EQ(record.removedInstances.size(), 1u);

    committed([&] { record.undo(pending); });
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(f1, db), 1u);
    EXPECT_EQ(Archive::getObject<FixtureInstance>(instances[0], db)->fixture, f1);
}

TEST_F(FixtureRemoval, AFailureHalfwayLeavesDatabaseAndTrackerAsTheyWere)
{
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);
    FixtureRemovalUndo record;
    PendingRebuild pending;
    {
        Archive::EditTransaction edit(db);
        // The callback throws at f2, when f1 has already been reported and the removal is partly
        // done. Leaving the block without a commit has to discard the archive edits and the
        // tracker's together.
        EXPECT_EQ(UsageTestSupport::errorCodeOf([&] {
                      removeFixtures(record, allFixtures(), allInstances(),
                                     [&](ObjectId id) {
                                         // An archive that fails on the second fixture.
                                         if (id == f2)
                                             throw Archive::archive_exception(16, id, Fixture::ARRAY_ID, db);
                                     },
                                     pending);
                  }),
                  16);
    }
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(), usageBefore);
}

TEST_F(FixtureRemoval, SceneCleanupTakesOnlyWhatNamesTheFixturesAndRestoresIt)
{
    const auto arraysBefore = arrays();
    SceneCleanupUndo record;
    PendingRebuild pending;

    // Nothing asked, nothing touched.
    committed([&] { record.removeFixtures(bitvector(2000), pending); });
    // An empty set must not even create records for the scenes that were looked at.
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(pending.empty());

    // f3 is in the DALI scene and only in the static scene's per-element
    // entries; the pixel matrix does not hold it.
    committed([&] { record.removeFixtures(bitsOf({f3}, 2000), pending); });
    // The record keeps the whole former level map and not just the removed entry, so 1999 appears
    // in it although its level never changed.
    EXPECT_EQ(record.daliScenes.at(daliSceneId), (QMap<quint32, quint8>{{f3, 100}, {1999, 7}}));
    EXPECT_TRUE(record.pixelMatrices.empty());
    ASSERT_EQ(record.staticScenes.count(staticScene), 1u);
    const auto scene = Archive::getObject<StaticScene>(staticScene, db);
    // The entry left is the one for f1, which was not in the set.
    EXPECT_EQ(scene->look.elements().size(), 1);
    EXPECT_TRUE(scene->look.daliElements().empty());
    // The timeline element that plays the scene is collected.
    EXPECT_EQ(pending.count(timelineId), 1u);

    // A cell of one element goes with the element while its fixture stays;
    // the DALI scene, without f1, is not opened.
    const auto daliBefore = arrays().at(DaliScene::ARRAY_ID);
    SceneCleanupUndo second;
    committed([&] {
        // Fixtures and elements are separate sets: with no fixture named, only the cell for the
        // second element of f1 matches.
        removeFixturesFromPixelMatrices(second, bitvector(2000), bitsOf({elementOf(f1, 1)}, 2000), pending);
        removeFixturesFromDaliScenes(second, bitsOf({f1}, 2000));
    });
    EXPECT_TRUE(second.daliScenes.empty());
    // The bytes are compared as well as the record, so a scene that does not name the fixture must
    // not be altered.
    EXPECT_EQ(arrays().at(DaliScene::ARRAY_ID), daliBefore);
    ASSERT_EQ(second.pixelMatrices.at(matrixId).size(), 1u);
    EXPECT_EQ(second.pixelMatrices.at(matrixId).begin()->first, PixmatFixtureInfo::Key(f1, elementOf(f1, 1)));
    const auto matrix = Archive::getObject<PixelMatrix>(matrixId, db);
    // The placement of f2 as a whole stays, because neither f2 nor one of its elements was asked
    // for.
    EXPECT_TRUE(matrix->containsPlacement(PixmatFixtureInfo::Key(f2, 0xFFFFFFFF)));
    EXPECT_EQ(matrix->placements().size(), 1u);

    PendingRebuild restorePending;
    committed([&] {
        // The later removal is restored first, so each record meets the project as its own removal
        // left it.
        second.restore(restorePending);
        record.restore(restorePending);
    });
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    // Restoring has to collect the same times as the removal did, as the timeline needs rebuilding
    // at the same places in both directions.
    EXPECT_EQ(restorePending.at(timelineId), pending.at(timelineId));
}

TEST_F(FixtureRemoval, RenormalisedScenesKeepTheirFormerLookAndCollectTheirTimelines)
{
    // A copy, so it still holds the old look after the scenes are rewritten.
    const Look before = Archive::getObject<StaticScene>(staticScene, db)->look;
    std::map<ObjectId, Look> former;
    PendingRebuild pending;
    committed([&] { renormaliseStaticScenes(former, pending); });
    // No fixture changed its model here, yet the scene's look is recorded all the same.
    ASSERT_EQ(former.count(staticScene), 1u);
    EXPECT_TRUE(former.at(staticScene) == before);
    // Element 0 plays the scene from 0 to 1000, so its start and end are collected. The other
    // three elements play no scene and add no times.
    EXPECT_EQ(pending.at(timelineId), (std::set<quint32>{TimelineChangeSet::timeKey(0), TimelineChangeSet::timeKey(1000)}));
}
