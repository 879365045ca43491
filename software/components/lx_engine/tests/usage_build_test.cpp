/*
 * Builds the usage index over small hand-made projects and checks what each record derives from
 * the objects: taken user numbers, who refers to whom, feature counts and space membership.
 * Objects must be committed first; registerUsageTypes then runs inside its own edit transaction,
 * and the checks read the committed records. Arrays are addressed by number, and an object that
 * others point to is added first, because its id is needed. Several tests feed damaged data, which
 * must neither stop the build nor distort the index. The last test saves a project, loads it again
 * and compares the two indexes.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/registrations.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include <QTemporaryDir>

using namespace UsageTestSupport;

namespace {

// A project database without usage records, as a freshly opened project.
class UsageBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
    }
    // Drops an edit that is still open before deleting the database, then clears the current
    // database so that no later test sees a deleted id.
    void TearDown() override
    {
        Archive::Database::find(db).abandonEditTransaction();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    // Commits each object on its own and returns the id that addObject filled in. Pass an id for
    // objects that must sit at a fixed place.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object, ObjectId id = None)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    // The commit matters: record() reads committed records, so without it the checks would not see
    // the new index.
    void build()
    {
        Archive::EditTransaction edit(db);
        registerUsageTypes(db);
        edit.commit();
    }

    template <class R> Archive::ConstObjectPtr<R> record() const { return committedUsageRecord<R>(db); }

    // Returned by value, so the counts outlive the temporary record pointer.
    FeatureCounts used() const { return record<GuiFeatureUsage>()->usedFeatures; }
    FeatureCounts offered() const { return record<GuiFeatureUsage>()->offeredFeatures; }

    // Counts whatever lies in the usage array, including an object there that is not a usage
    // record.
    size_t usageRecordCount() const
    {
        size_t count = 0;
        Archive::ObjectIterator<Archive::ObjectBase> it(Archive::objects(UsageArray, db));
        while (it.next())
            ++count;
        return count;
    }

    uint32_t db = 0;
};

} // namespace

TEST_F(UsageBuild, EmptyProjectHasEveryRecordAndNothingTaken)
{
    build();
    EXPECT_EQ(usageRecordCount(), 28u);
    EXPECT_TRUE(used().empty());
    EXPECT_TRUE(offered().empty());
    EXPECT_EQ(record<MediaClipUsage>()->nextNumber, 1);
    const bitvector &free = record<FunctionUsage>()->freeFunctionIds;
    // Of the 64 ids, 0 to 31 are withheld and 32 to 63 are free.
    for (quint32 id = 0; id < free.size(); ++id)
        EXPECT_EQ(free.testBit(id), id >= 32 && id < 64) << id;
    EXPECT_EQ(free.size(), 64u);
    for (qint32 day : record<TagUsage>()->tagOfWeekday)
        EXPECT_EQ(day, -1);
    // User numbers start at 1, so both the peek and the search for a free number give 1 in an
    // empty project.
    for (quint32 kind : {2u, 5u, 6u, 14u, 16u, 19u, 21u, 45u, 46u, 48u, 50u}) {
        EXPECT_EQ(peekUserNumber(kind, None, db), 1u) << kind;
        EXPECT_EQ(nextFreeUserNumber(kind, 65535, true, None, db), 1u) << kind;
    }
}

TEST_F(UsageBuild, NumbersAndIndexesComeFromTheObjects)
{
    // The next clip number follows the highest one in use, 9 + 1 = 10; the gap between 4 and 9 is
    // not filled.
    add(7, usageBuildNumbered(new MediaClip, 4));
    add(7, usageBuildNumbered(new MediaClip, 9));
    auto *dali = new FixtureModel;
    dali->spec.modelClass = FixtureModel::Dali;
    const ObjectId model = add(34, dali);
    auto *fixture = new Fixture;
    fixture->setUserObjectId(UserObjectId(12, QStringLiteral("f")));
    fixture->setFixtureModel(model, db);
    const ObjectId f = add(2, fixture);
    // Duplicates, 0 and numbers beyond the set in a damaged project.
    for (quint32 number : {12u, 0u, 70000u}) {
        auto *other = new Fixture;
        other->setUserObjectId(UserObjectId(number, QStringLiteral("d")));
        add(2, other);
    }
    build();
    EXPECT_EQ(record<MediaClipUsage>()->nextNumber, 10);
    EXPECT_FALSE(isUserNumberFree(2, 12, None, db));
    // 0 counts as used even when no object has it, so the two numbers are 0 and 12. The second 12,
    // the explicit 0 and 70000 add nothing.
    EXPECT_EQ(record<FixtureUsage>()->userNumbers.usedCount(), 2u);
    const auto &byObject = record<FixtureUsage>()->userNumberIndex.entries().get<UserNumberIndex::ByObject>();
    ASSERT_TRUE(byObject.count(f));
    EXPECT_EQ(byObject.find(f)->number, 12u);
    // The fixture with the Dali model accounts for this count; the three fixtures without a model
    // add no feature.
    EXPECT_EQ(used(), (FeatureCounts{{5, 1}}));
    EXPECT_EQ(referrersOf(34, model, 2, db), std::set<ObjectId>{f});
}

TEST_F(UsageBuild, EveryInstanceIsFiledUnderItsFixtureAndSpace)
{
    // Two instances of one fixture in different spaces, one of another
    // fixture, one with no space: the walk fills both records in one pass.
    const ObjectId f1 = add(2, new Fixture);
    const ObjectId f2 = add(2, new Fixture);
    // The spaces 2 and 3 are bare ids, as no Space object is added: instances are filed by the id
    // they carry. makeInstance returns a value, so clone() supplies the heap object that add()
    // takes.
    const ObjectId a = add(4, makeInstance(None, f1, 2).clone());
    const ObjectId b = add(4, makeInstance(None, f1, 3).clone());
    const ObjectId c = add(4, makeInstance(None, f2, 2).clone());
    const ObjectId d = add(4, makeInstance(None, f2, None).clone());
    build();
    const auto &byFixture = record<FixtureInstanceUsage>()->instancesOfFixture;
    EXPECT_EQ(byFixture.at(f1), (std::set<ObjectId>{a, b}));
    EXPECT_EQ(byFixture.at(f2), (std::set<ObjectId>{c, d}));
    // Turns the bit set of a space into a set of ids; each set bit is the id of an instance.
    const auto members = [&](ObjectId space) {
        std::set<ObjectId> ids;
        const bitvector bits = fixtureInstancesInSpace(space, db);
        for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
            ids.insert(ObjectId(id));
        return ids;
    };
    EXPECT_EQ(members(2), (std::set<ObjectId>{a, c}));
    EXPECT_EQ(members(3), std::set<ObjectId>{b});
    EXPECT_EQ(members(None), std::set<ObjectId>{d});
    // A fixture's space is that of its first instance, counted per instance.
    const auto &spaces = record<SpaceUsage>()->fixtureSpaces.get<SpaceUsage::ByFixture>();
    // For f1 the first instance a gives space 2, and the count is 2 although b lies in space 3.
    // For f2 the instance d without a space is counted too.
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_EQ(spaces.find(f1)->space, 2u);
    EXPECT_EQ(spaces.find(f1)->count, 2);
    EXPECT_EQ(spaces.find(f2)->space, 2u);
    EXPECT_EQ(spaces.find(f2)->count, 2);
}

TEST_F(UsageBuild, ControllersOfferTheirFeaturesBeforeLayoutsAreSeen)
{
    auto *plain = new Controller;
    // The kind is set before block(), whose result is dereferenced unchecked.
    plain->setKind(1);
    plain->block<ControllerBlocks::K1>()->auxModeA.mode = 255;
    plain->block<ControllerBlocks::K1>()->auxModeB.mode = 255;
    add(19, plain);
    build();
    EXPECT_EQ(used(), (FeatureCounts{{21, 2}}));
    // Each listed feature is offered once, even feature 21, which is used twice. Comparing whole
    // maps also catches a feature that should not be there.
    FeatureCounts once;
    for (qint32 feature : {0, 1, 2, 3, 9, 10, 11, 21, 33, 39})
        once[feature] = 1;
    EXPECT_EQ(offered(), once);
}

TEST_F(UsageBuild, ControllerLayoutsAndBackgroundOwners)
{
    auto *project = new ProjectProperties;
    project->canvas.backgroundElements = {5};
    add(0, project, ProjectProperties::OBJECT_ID);
    auto *owned = new Layout;
    owned->spaceId = 3;
    // Element 5 is claimed by the project as well as by this layout, 6 by the layout alone. The
    // project, in array 0, is expected to keep 5.
    owned->canvas.backgroundElements = {5, 6};
    const ObjectId ownedId = add(23, owned);
    auto *free = new Layout;
    free->spaceId = 4;
    const ObjectId freeId = add(23, free);
    auto *controller = new Controller;
    controller->setKind(4);
    // Being named by a controller takes this layout out of the root space map, so space 3 has no
    // entry below and only the free layout of space 4 is listed.
    controller->block<ControllerBlocks::K45>()->layoutId = ownedId;
    add(19, controller);
    add(42, new ProjectReplication, 0);
    add(42, new ProjectReplication, 1);
    build();
    EXPECT_EQ(record<SpaceUsage>()->layoutOfRootSpace, (std::map<ObjectId, ObjectId>{{4, freeId}}));
    // at() throws for a missing feature, so an uncounted one fails the test instead of reading as
    // 0. Features not named here are left unchecked.
    EXPECT_EQ(used().at(33), 1);
    EXPECT_EQ(used().at(25), 1);
    EXPECT_EQ(used().at(30), 1);
    const auto &owners = record<LayoutUsage>()->ownerOfBackgroundElement;
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners.at(5).arrayId, 0u);
    EXPECT_EQ(owners.at(6).arrayId, 23u);
    EXPECT_EQ(owners.at(6).objectId, ownedId);
}

TEST_F(UsageBuild, TriggerVariablesSwitchTheFeatureOnWhenItWasOff)
{
    for (int before : {0, 1}) {
        SCOPED_TRACE(before);
        // Swaps in an empty database for each pass. The pair leaves the fixture as gtest expects
        // it, with one database open for the final TearDown.
        TearDown();
        SetUp();
        auto *features = new GuiFeatures;
        features->setFeature(18, before);
        add(0, features, GuiFeatures::OBJECT_ID);
        auto *action = new TriggerAction;
        action->action = usageActionOfKind(10);
        action->action.params.fill(0xFFFF);
        action->action.params[1] = 3;
        add(18, action);
        build();
        EXPECT_EQ(used(), (FeatureCounts{{18, 1}}));
        // The build also writes to the project's own feature object: a feature that was 0 becomes
        // 2, while one already at 1 is left alone.
        EXPECT_EQ(Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, 2, db))->getFeature(18), before ? 1 : 2);
    }
}

TEST_F(UsageBuild, UserGroupsReferTheirMemberGroups)
{
    // A member key: kind byte 3, then the group id high byte first.
    const auto groupMember = [](quint16 group) { return quint64(3) | quint64(group >> 8) << 8 | quint64(group & 0xFF) << 16; };
    const auto userGroup = [&](std::initializer_list<quint64> members) {
        auto *group = usageBuildNumbered(new Group, 0);
        group->modelKey = FixtureModelKey::fromWord(0xFFFFFFFF);
        group->members = members;
        return group;
    };
    // These three groups name member 0x0104 too, yet the expected referrers hold just the outer
    // group: the members of the first three groups are not recorded as references. Without them in
    // front, the outer group would itself be among the first.
    for (int g = 0; g < 3; ++g)
        add(5, userGroup({groupMember(0x0104)}));
    // By the key layout, 0x0104 becomes 0x040103 and 7 becomes 0x070003. The third member has kind
    // byte 1, so it is not a group key although it also carries a 7.
    const ObjectId outer = add(5, userGroup({groupMember(0x0104), groupMember(7), quint64(1) | quint64(7) << 8}));
    build();
    EXPECT_EQ(referrersOf(5, 0x0104, 5, db), std::set<ObjectId>{outer});
    EXPECT_EQ(referrersOf(5, 7, 5, db), std::set<ObjectId>{outer});
    // The four groups have number 0, and 0 is the one number counted as used.
    EXPECT_EQ(record<GroupUsage>()->userNumbers.usedCount(), 1u);
}

TEST_F(UsageBuild, TagsScenesAndEventsAreLinked)
{
    const ObjectId tag = add(47, usageBuildNumbered(new Tag, 1));
    auto *set = new OccupancyTagSet;
    set->id = UserObjectId(1, QStringLiteral("s"));
    // 40 names no tag: a damaged project.
    set->tagIds = {40, tag};
    const ObjectId setId = add(46, set);
    auto *scene = new Scene;
    scene->id = UserObjectId(3, QStringLiteral("s"));
    scene->type = Scene::TimelineScene;
    // No timeline with id 8 is added; the lookup from timeline to scene rests on this field alone.
    scene->contentId = 8;
    const ObjectId sceneId = add(48, scene);
    auto *onTag = new Lumek::SchedulingEvent;
    // The target array decides where an event is filed: 47 puts it under a tag, 48 under a scene.
    // The target id is then read within that array.
    onTag->targetArray = 47;
    onTag->targetId = tag;
    const ObjectId tagEvent = add(52, onTag);
    auto *onScene = new Lumek::SchedulingEvent;
    onScene->targetArray = 48;
    onScene->targetId = sceneId;
    const ObjectId sceneEvent = add(52, onScene);
    build();
    EXPECT_EQ(tagSetOfTag(tag, db), setId);
    EXPECT_EQ(tagSetOfTag(40, db), None);
    // Tags are numbered per set, so the owning set is passed where other arrays pass None.
    EXPECT_FALSE(isUserNumberFree(47, 1, setId, db));
    EXPECT_TRUE(eventsForTag(tag, db).testBit(tagEvent));
    EXPECT_TRUE(eventsOfScene(sceneId, db).testBit(sceneEvent));
    EXPECT_EQ(sceneOfTimeline(8, db), sceneId);
    EXPECT_EQ(nextByUserNumber(48, None, db), sceneId);
}

TEST_F(UsageBuild, BadProjectDataStillBuilds)
{
    // An instance of a module that does not exist takes no number but keeps
    // its reference; triggers of unknown kinds count nothing.
    auto *instance = new IoMInstance;
    instance->ioModuleId = 9;
    instance->userId = UserObjectId(1, QStringLiteral("i"));
    const ObjectId instanceId = add(41, instance);
    auto *trigger = new Trigger;
    trigger->id = UserObjectId(65535, QStringLiteral("t"));
    trigger->event.setType(200);
    add(16, trigger);
    // Two spaces that are each other's parent.
    Space a = makeSpace(None, 1);
    a.id = UserObjectId(1, QStringLiteral("a"));
    // The first space names parent 1 before that object exists. The loop closes because the second
    // space added gets id 1, so no other space may be added ahead of it. Building must come to an
    // end despite the cycle.
    const ObjectId aId = add(45, a.clone());
    Space b = makeSpace(None, aId);
    b.id = UserObjectId(1, QStringLiteral("b"));
    add(45, b.clone());
    // Two tags of one set with the same number.
    auto *set = new OccupancyTagSet;
    // Both tags are added, each in its own commit, before the set that lists them.
    set->tagIds = {add(47, usageBuildNumbered(new Tag, 5)), add(47, usageBuildNumbered(new Tag, 5))};
    const ObjectId setId = add(46, set);
    build();
    // The shared number 5 is taken once, and 0 counts as used, which makes 2. The two spaces
    // numbered 1 give 2 in the same way further down.
    EXPECT_EQ(record<TagUsage>()->tagNumbersBySet.at(setId).usedCount(), 2u);
    EXPECT_EQ(referrersOf(40, 9, 41, db), std::set<ObjectId>{instanceId});
    // The missing module has no entry at all here, while the reference to it was still found
    // above.
    EXPECT_TRUE(record<IoMInstanceUsage>()->userNumbersByOwner.empty());
    EXPECT_TRUE(used().empty());
    // The trigger has the high number 65535, but the cursor must stay at 0.
    EXPECT_EQ(record<TriggerUsage>()->userNumbers.cursor(), 0u);
    EXPECT_EQ(record<SpaceUsage>()->userNumbers.usedCount(), 2u);
}

TEST_F(UsageBuild, FailureLeavesNoRecord)
{
    // Gives the project an ordinary object, so the failures below do not depend on it being empty.
    add(5, usageBuildNumbered(new Group, 1));
    // Outside a transaction the first record cannot be added.
    EXPECT_EQ(errorCodeOf([&] { registerUsageTypes(db); }), 14);
    // A foreign object where a record belongs stops the build part way.
    add(UsageArray, new Tag, TagUsage::Kind);
    {
        Archive::EditTransaction edit(db);
        // -1 stands for "no error". The edit is not committed, so the records added before the
        // failure are dropped when the block ends.
        EXPECT_NE(errorCodeOf([&] { registerUsageTypes(db); }), -1);
    }
    // The one object left is the foreign tag itself.
    EXPECT_EQ(usageRecordCount(), 1u);
}

// Uses no fixture, because it needs two databases in turn on the same file. The temporary folder
// is declared first and so outlives both.
TEST(UsageBuildFromFile, SavedProjectReopensWithTheSameIndex)
{
    LxObjects::registrationCount();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("project.wrel"));
    std::string before;
    // Writes one line per record class, led by its kind. A missing record leaves an empty line, so
    // it shows up as a difference instead of going unnoticed. The prototype serves just to name
    // the type.
    const auto indexDump = [](uint32_t db) {
        std::ostringstream out;
        forEachRecordClass([&](const auto &prototype) {
            using R = std::decay_t<decltype(prototype)>;
            const auto record = committedUsageRecord<R>(db);
            out << R::Kind << ':';
            if (record)
                dumpRecord(out, *record);
            out << '\n';
        });
        return out.str();
    };
    {
        Archive::LoadSettings settings;
        settings.path = folder.filePath(QStringLiteral("work"));
        settings.highestVersion = CurrentStreamVersion;
        settings.openExisting = false;
        const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::loadDatabase(settings, db);
        {
            Archive::EditTransaction edit(db);
            // Unlike the fixture's add(), this shares the surrounding transaction, so the objects
            // are committed together.
            const auto put = [&](Archive::ArrayId array, Archive::ObjectBase *object) {
                Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
                ObjectId id = None;
                Archive::addObject(array, id, handle, db);
                return id;
            };
            for (quint32 number : {3u, 7u, 7u}) {
                auto *fixture = new Fixture;
                fixture->setUserObjectId(UserObjectId(number, QStringLiteral("f")));
                put(2, fixture);
            }
            put(7, usageBuildNumbered(new MediaClip, 4));
            const ObjectId tag = put(47, usageBuildNumbered(new Tag, 2));
            auto *set = new OccupancyTagSet;
            // 99 names no tag, so the comparison covers a dangling reference as well.
            set->tagIds = {tag, 99};
            put(46, set);
            auto *action = new TriggerAction;
            action->action = usageActionOfKind(41);
            action->action.params.fill(0xFFFF);
            action->action.params[0] = 5;
            put(18, action);
            edit.commit();
        }
        // Saved before the index is built, so the file holds the plain objects and the second
        // index has to be derived from them afresh.
        Archive::saveDatabaseAs(file, CurrentStreamVersion, 1, 1, nullptr, db);
        {
            Archive::EditTransaction edit(db);
            registerUsageTypes(db);
            edit.commit();
        }
        before = indexDump(db);
        // The first database is gone before the file is loaded; from here on, the dump string is
        // what remains of its index.
        Archive::deleteDatabase(db);
    }
    Archive::LoadSettings settings;
    settings.path = file;
    settings.highestVersion = CurrentStreamVersion;
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::loadDatabase(settings, db);
    // The records are never stored.
    EXPECT_EQ(Archive::arrayObjectCount(UsageArray, db), 0u);
    {
        Archive::EditTransaction edit(db);
        registerUsageTypes(db);
        edit.commit();
    }
    // Equal dumps mean that the ids and references survived the save, since the records are filled
    // from them.
    EXPECT_EQ(indexDump(db), before);
    EXPECT_FALSE(isUserNumberFree(2, 7, None, db));
    // The numbers 3 and 7, with 7 held by two fixtures, plus 0 make 3. The clip number 4 likewise
    // gives 5 as the next one.
    EXPECT_EQ(committedUsageRecord<FixtureUsage>(db)->userNumbers.usedCount(), 3u);
    EXPECT_EQ(committedUsageRecord<MediaClipUsage>(db)->nextNumber, 5);
    // The action of kind 41 refers to object 5 of array 6 through its first parameter. No such
    // object was added, and the reference is still kept.
    EXPECT_EQ(referrersOf(6, 5, 18, db).size(), 1u);
    Archive::deleteDatabase(db);
}
