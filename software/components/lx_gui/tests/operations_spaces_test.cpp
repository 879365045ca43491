/*
 * Runs the space operations, and the library, binding, scheduling-event and timeline-length
 * operations around them, against a project database built afresh for each test. A test sets up
 * objects through committed transactions, calls the operation under test inside another one, and
 * then reads back both the stored objects and what UsageTracker answers about them. The two have
 * to agree, because an operation that changes an object must also keep the usage index in step.
 * Where the index has to cover objects that a test added by hand, buildIndex runs before the
 * operation. Several tests also compare project dumps taken before and after, which shows changes
 * in arrays the operation had no business touching.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/fixture_sampler_operations.h"
#include "lx_gui/operations/scheduling_event_operations.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/operations/timeline_length_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/scene.h"
#include "lx_objects/space_hierarchy.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <gtest/gtest.h>

namespace {

using namespace VastelOperations;
using OperationsTestSupport::ProjectDump;
using OperationsTestSupport::ProjectOperationsDatabase;
using Archive::ObjectId;
namespace P = IntegrationProperties;
namespace U = IntegrationPropertyUpkeep;

constexpr ObjectId none = Archive::INVALID_OBJECT;

// The index tells apart several properties of one object: (DigitalOutput, 19, 0, 0) and
// (DigitalOutput, 19, 0, 1) differ in nothing else. It stays 0 for spaces, where array and object
// id are enough.
IntegrationPropertyKey propertyKey(const QUuid &type, quint32 array, quint32 object, quint32 index = 0)
{
    IntegrationPropertyKey key;
    key.propertyId = type;
    key.arrayId = array;
    key.objectId = object;
    key.index = index;
    return key;
}

// Builds an id set with one bit per id, so duplicates collapse and the order of the list does not
// matter. The ids have to lie below size; the default of 30 suits the space ids used here, and a
// caller with another id range passes its own size, as the scene deletion does with 150.
bitvector bits(std::initializer_list<quint32> ids, quint32 size = 30)
{
    bitvector set(size);
    for (const quint32 id : ids)
        set.setBit(id, true);
    return set;
}

// Fixture shared by all tests below. addBinding and addSpaceTimeline commit a transaction of their
// own, so tests call them between committed blocks and not inside one.
class SpaceOperations : public ProjectOperationsDatabase
{
protected:
    // The base set-up has to come first, since buildStandardProject fills the database that it
    // prepares.
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildStandardProject();
    }

    Archive::ObjectPtr<Space> space(ObjectId id) const { return Archive::getObject<Space>(id, db); }
    // The library is a single object under a fixed array and object id. Callers dereference the
    // result at once, so a test that uses this or offersSpace calls addIntegrationLibrary
    // beforehand.
    Archive::ObjectPtr<IntegrationPropertyLibrary> library() const
    {
        return Archive::ObjectPtr<IntegrationPropertyLibrary>(
            Archive::getObject(IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID, db));
    }
    // A space is offered through two entries: its active scene as a source and its intensity
    // master as a target. The answer is false as soon as one of them is missing.
    bool offersSpace(ObjectId id) const
    {
        return U::hasProperty(*library(), U::Sources, propertyKey(P::ActiveScene, Space::ARRAY_ID, id)) &&
               U::hasProperty(*library(), U::Targets, propertyKey(P::IntensityMaster, Space::ARRAY_ID, id));
    }
    // The transform is held by shared pointer, so a test that keeps its own copy shares one
    // definition object with the stored binding. Later tests rely on this to see whether an
    // operation altered the shared definition or replaced the binding's pointer with a copy.
    ObjectId addBinding(const IntegrationPropertyKey &source, const IntegrationPropertyKey &target,
                        std::shared_ptr<IntegrationTransformDefinition> transform = nullptr)
    {
        auto *binding = new IntegrationBinding;
        binding->source = source;
        binding->target = target;
        binding->transform = std::move(transform);
        ObjectId id = 0;
        committed([&] { id = addObject(IntegrationBinding::ARRAY_ID, binding); });
        return id;
    }
    Archive::ObjectPtr<IntegrationBinding> binding(ObjectId id) const
    {
        return Archive::getObject<IntegrationBinding>(id, db);
    }
    // A timeline with one element on the space and a fixture, one on the space alone.
    ObjectId addSpaceTimeline(ObjectId spaceId)
    {
        // Length and row are set up before the elements are created. The change set is an output
        // that createElement asks for; nothing here reads it.
        auto *timeline = new Timeline;
        timeline->setLength(60000);
        timeline->allocateRowId();
        TimelineChangeSet changes;
        TimelineEl both;
        both.setKind(11);
        // Key kind 22 carries the space id. The second key gives this element a target that
        // outlives the space, so deleting the space must shrink the element, while the one created
        // next loses its only target and must go.
        both.targets = {FixOrGroupKey(22, quint16(spaceId)), FixOrGroupKey(1, 0)};
        timeline->createElement(both, 0, 1000, 0, 0, -1, -1, changes);
        TimelineEl alone;
        alone.setKind(11);
        alone.targets = {FixOrGroupKey(22, quint16(spaceId))};
        timeline->createElement(alone, 2000, 3000, 0, 0, -1, -1, changes);
        ObjectId id = 0;
        committed([&] { id = addObject(Timeline::ARRAY_ID, timeline); });
        buildIndex();
        return id;
    }
    // QPolygonF built from a rectangle is closed: it has five points, the last repeating the
    // first. A created space is therefore expected to have an outline of size 5, not 4.
    static QVector<QPointF> square(qreal size)
    {
        return QPolygonF(QRectF(0, 0, size, size));
    }
};

} // namespace

TEST_F(SpaceOperations, TheTreeAnswersAncestryDepthAndCommonAncestors)
{
    // spaces[0] (1) holds b (3) and c (4); b holds d (5); e (6) is a second top.
    const ObjectId a = spaces[0];
    const ObjectId b = addSpace(3, a);
    const ObjectId c = addSpace(4, a);
    const ObjectId d = addSpace(5, b);
    const ObjectId e = addSpace(6);
    buildIndex();

    // The optional third argument is the least number of steps up from the second space at which a
    // match counts. From d, d itself is 0 steps away, b is 1 and a is 2, so b matches with 1 and
    // fails with 2.
    EXPECT_TRUE(isSpaceAncestor(a, d));
    EXPECT_TRUE(isSpaceAncestor(d, d, 0)) << "a space is its own ancestor";
    EXPECT_FALSE(isSpaceAncestor(d, d, 1));
    EXPECT_TRUE(isSpaceAncestor(b, d, 1));
    EXPECT_FALSE(isSpaceAncestor(b, d, 2));
    EXPECT_FALSE(isSpaceAncestor(c, d));

    // Depth counts the space itself: d, b, a gives 3 and a top space gives 1. That leaves 0 for
    // ids without a space, here the invalid id and the unused 29.
    EXPECT_EQ(spaceDepth(none), 0u);
    EXPECT_EQ(spaceDepth(a), 1u);
    EXPECT_EQ(spaceDepth(d), 3u);
    EXPECT_EQ(spaceDepth(29), 0u);

    EXPECT_EQ(nearestCommonSpace(bitvector(30)), none);
    EXPECT_EQ(nearestCommonSpace(bits({c})), c);
    EXPECT_EQ(nearestCommonSpace(bits({b, c})), a) << "siblings meet at their parent";
    EXPECT_EQ(nearestCommonSpace(bits({b, d})), b) << "a space and its child";
    EXPECT_EQ(nearestCommonSpace(bits({d, e})), d) << "different trees: the lower-numbered space";
    // With more than two spaces the results combine: c (4) and d (5) meet at a (1), and a shares
    // no tree with e (6), so the lower number, 1, remains.
    EXPECT_EQ(nearestCommonSpace(bits({c, d, e})), a);

    // Both forms include the spaces they start from. For d that is 5, 3 and 1; for the set of c
    // and e it is 4 with its parent 1, plus 6, which has no parent.
    EXPECT_EQ(withAncestors(d), bits({a, b, d}));
    EXPECT_EQ(withAncestors(bits({c, e})), bits({a, c, e}));

    // Until now the user numbers follow the ids, which would hide a list sorted by id. Giving c
    // (id 4) the number 0 moves it ahead of a (id 1), so the list must sort by user number.
    committed([&] { Archive::editObject<Space>(c, db)->id.setNumber(0); });
    const auto listed = spacesByUserNumber(bits({a, c, e}));
    EXPECT_EQ(listed, (std::vector<std::pair<quint32, ObjectId>>{{0, c}, {1, a}, {6, e}}));
}

TEST_F(SpaceOperations, ParentCyclesOfADamagedProjectEndTheWalks)
{
    const ObjectId x = addSpace(3);
    const ObjectId y = addSpace(4, x);
    // Now x lies in y and y in x, so following parents never reaches a top space. Each walk needs
    // a bound of its own.
    committed([&] { Archive::editObject<Space>(x, db)->location.spaceId = y; });
    // Asking for a space outside the loop is the hard case, as no match ends the walk early.
    EXPECT_FALSE(isSpaceAncestor(spaces[0], x));
    EXPECT_GT(spaceDepth(x), 1u);
    // The exact depth inside a loop has no meaning, so only a range is required: more than 1,
    // because x has a parent, and at most 31.
    EXPECT_LE(spaceDepth(x), 31u);
    EXPECT_NE(nearestCommonSpace(bits({x, y})), none);
}

TEST_F(SpaceOperations, SpacesComeAndGoWithWhatTheyOwn)
{
    addIntegrationLibrary();
    const ObjectId parent = spaces[0];
    ObjectId made = none;
    committed([&] { made = createSpace(QPointF(5, 5), square(20), parent); });
    const auto created = space(made);
    ASSERT_TRUE(created);
    // The two standard spaces hold user numbers 1 and 2, so the new space gets 3, the lowest free
    // one. The end of the test checks that deletion releases it.
    EXPECT_EQ(created->id.number(), 3u);
    EXPECT_TRUE(created->id.name().isEmpty());
    EXPECT_EQ(created->location.spaceId, parent);
    EXPECT_EQ(created->outline.size(), 5);
    // Kept in a local because the space that names it is gone by the time the matrix and the
    // sampler are looked up again.
    const ObjectId matrix = created->pixelMatrixId;
    ASSERT_NE(matrix, none);
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(matrix, db));
    EXPECT_TRUE(Archive::getObject<FixtureSampler>(matrix, db)) << "the sampler sits under the matrix's id";
    EXPECT_EQ(UsageTracker::spaceOfFixtureSampler(matrix, db), made);
    EXPECT_TRUE(UsageTracker::childSpaces(parent, 0, db).testBit(made));
    EXPECT_TRUE(offersSpace(made));

    const ObjectId timeline = addSpaceTimeline(made);
    // One binding reads the space about to be deleted and the other its parent. The second shows
    // that clearing goes by the whole key and not by property type alone.
    const ObjectId scenesBinding = addBinding(propertyKey(P::ActiveScene, Space::ARRAY_ID, made),
                                              propertyKey(P::DigitalOutput, 19, 0, 0));
    const ObjectId otherBinding = addBinding(propertyKey(P::ActiveScene, Space::ARRAY_ID, parent),
                                             propertyKey(P::DigitalOutput, 19, 0, 1));
    committed([&] {
        Archive::ObjectPtr<ScheduleViewState>(
            Archive::Database::find(db).editObject(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID))
            ->setSpaceVisible(made, true);
    });

    // deleteSpace reports here which timelines it changed. The programme below must be listed,
    // since one of its elements was dropped and another lost a target.
    PendingRebuild pending;
    committed([&] { deleteSpace(made, pending); });
    EXPECT_FALSE(space(made));
    EXPECT_FALSE(Archive::getObject<PixelMatrix>(matrix, db));
    EXPECT_FALSE(Archive::getObject<FixtureSampler>(matrix, db));
    EXPECT_FALSE(UsageTracker::childSpaces(parent, 0, db).testBit(made));
    EXPECT_FALSE(offersSpace(made));
    EXPECT_TRUE(offersSpace(parent));
    EXPECT_TRUE(binding(scenesBinding)->source.isNull()) << "its property went with the space";
    EXPECT_FALSE(binding(otherBinding)->source.isNull());
    EXPECT_FALSE(Archive::ObjectPtr<ScheduleViewState>(
                     Archive::getObject(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID, db))
                     ->isSpaceVisible(made));
    const auto programme = Archive::getObject<Timeline>(timeline, db);
    ASSERT_EQ(programme->elementCount(), 1u) << "the element on the space alone went";
    EXPECT_EQ(programme->elements().begin()->content.targets, (std::set<FixOrGroupKey>{FixOrGroupKey(1, 0)}));
    EXPECT_TRUE(pending.count(timeline));

    EXPECT_TRUE(UsageTracker::isUserNumberFree(Space::ARRAY_ID, 3, none, db)) << "the user number is free again";
}

TEST_F(SpaceOperations, DeletingASpaceNeedsNoScheduleViewNorLibrary)
{
    ObjectId made = none;
    committed([&] { made = createSpace(QPointF(), square(10), none); });
    committed([&] {
        Archive::removeObject(ViewStates::ARRAY_ID,
                              Archive::getObject(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID, db), db);
    });
    PendingRebuild pending;
    committed([&] { deleteSpace(made, pending); });
    EXPECT_FALSE(space(made));
    // A second deletion of the same id must pass without effect. No timeline ever used the space,
    // so pending is still empty after both calls.
    committed([&] { deleteSpace(made, pending); });
    EXPECT_TRUE(pending.empty());
}

TEST_F(SpaceOperations, ExchangesRunTwiceLeaveEverythingAsItWas)
{
    const ObjectId other = spaces[1];
    ObjectId instance = none;
    committed([&] {
        auto *made = new FixtureInstance;
        made->location.spaceId = spaces[0];
        made->location.position = QPointF(3, 4);
        instance = addObject(FixtureInstance::ARRAY_ID, made);
    });
    const ObjectId child = addSpace(3, spaces[0]);
    buildIndex();
    const ProjectDump before = projectDump();

    // Each list goes in with the new values and comes out with the old ones, because the
    // operations exchange entry and stored value. The same call on the same list therefore
    // reverses itself: the instance goes from (3, 4) to (7, 8) and back to (3, 4).
    std::vector<Placement> instances{{instance, {other, QPointF(7, 8)}}};
    std::vector<Placement> moved{{child, {other, QPointF(1, 1)}}};
    PositionMap positions{{spaces[0], QPointF(-5, -5)}};
    committed([&] {
        swapFixtureInstancePlacements(instances);
        swapSpacePlacements(moved);
        swapSpacePositions(positions);
    });
    // A changed placement has to move the object's bit from the old space to the new one in the
    // usage index. Testing both spaces catches a bit that was added but not removed.
    EXPECT_TRUE(UsageTracker::fixtureInstancesInSpace(other, db).testBit(instance));
    EXPECT_FALSE(UsageTracker::fixtureInstancesInSpace(spaces[0], db).testBit(instance));
    EXPECT_TRUE(UsageTracker::childSpaces(other, 0, db).testBit(child));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(instance, db)->location.position, QPointF(7, 8));
    EXPECT_EQ(space(spaces[0])->location.position, QPointF(-5, -5));
    EXPECT_EQ(instances[0].location.spaceId, spaces[0]) << "the entry holds what was";
    committed([&] {
        swapFixtureInstancePlacements(instances);
        swapSpacePlacements(moved);
        swapSpacePositions(positions);
    });
    // The usage index may keep an emptied entry for the other space.
    EXPECT_EQ(changedArrays(before.arrays, projectDump().arrays), std::vector<quint32>{});
    // The dump comparison leaves out the usage index, so its answers are checked separately. An
    // emptied entry is fine as long as it has no bits set.
    EXPECT_TRUE(UsageTracker::fixtureInstancesInSpace(spaces[0], db).testBit(instance));
    EXPECT_FALSE(UsageTracker::fixtureInstancesInSpace(other, db).testBit(instance));
    EXPECT_TRUE(UsageTracker::childSpaces(spaces[0], 0, db).testBit(child));
    EXPECT_FALSE(UsageTracker::childSpaces(other, 0, db).any());
}

TEST_F(SpaceOperations, TheLibraryDefaultsFollowTheProject)
{
    committed([&] {
        // These objects are what the defaults are derived from. Giving the two inputs different
        // types makes both input properties appear, and the tag sets receive ids 0 and 1 in the
        // order they are added, which the removals further down depend on.
        Archive::editObject<Controller>(0, db)->setGpioInputType(0, 0);
        Archive::editObject<Controller>(0, db)->setGpioInputType(1, 1);
        addObject(DaliInterface::ARRAY_ID, new DaliInterface);
        addObject(TagSet::ARRAY_ID, new DayNightTagSet);
        addObject(TagSet::ARRAY_ID, new EmergencyTagSet);
    });
    IntegrationPropertyLibrary defaults;
    U::addDefaults(defaults, db);
    std::vector<QUuid> sourceTypes, targetTypes;
    for (const auto &entry : defaults.sources)
        sourceTypes.push_back(entry.property);
    for (const auto &entry : defaults.targets)
        targetTypes.push_back(entry.property);
    // The lists are compared as vectors, so the order of the types counts as well as their
    // presence. A type has one entry however many objects offer it: ActiveScene appears once
    // although two spaces provide it.
    EXPECT_EQ(sourceTypes, (std::vector<QUuid>{P::AnalogInput, P::DigitalInput, P::PushButton, P::DaliScene,
                                               P::DaliDirectLevel, P::DaliLevelDown, P::DaliLevelOff, P::DaliLevelUp,
                                               P::ActiveScene, P::IntensityMaster, P::ActiveTag, P::Emergency}));
    EXPECT_EQ(targetTypes, (std::vector<QUuid>{P::DigitalOutput, P::DaliScene, P::ActiveScene, P::IntensityMaster,
                                               P::ActiveTag, P::Emergency}));
    EXPECT_EQ(U::propertiesOfType(defaults, U::Sources, P::DaliScene).size(), 16);
    EXPECT_EQ(U::propertiesOfType(defaults, U::Targets, P::ActiveScene).size(), 2);
    EXPECT_TRUE(U::hasProperty(defaults, U::Sources, propertyKey(P::Emergency, 19, 0)));

    // Adding is idempotent; a tag set removal takes its own entries.
    IntegrationPropertyLibrary twice = defaults;
    U::addDefaults(twice, db);
    EXPECT_TRUE(twice.sources == defaults.sources && twice.targets == defaults.targets);
    // Set 1 is the emergency set, yet its property is stored under array 19, object 0. Removal
    // must find the entry from the kind of the set, as the set's own id is not in the key.
    U::removeTagSet(twice, 1, db);
    EXPECT_FALSE(U::hasProperty(twice, U::Targets, propertyKey(P::Emergency, 19, 0)));
    U::removeTagSet(twice, 0, db);
    EXPECT_TRUE(U::propertiesOfType(twice, U::Sources, P::ActiveTag).isEmpty());
    U::addTagSet(twice, 9, db);
    EXPECT_TRUE(U::propertiesOfType(twice, U::Sources, P::ActiveTag).isEmpty()) << "no such tag set";
}

TEST_F(SpaceOperations, BindingsLoseDeletedScenesAndUnofferedKeys)
{
    addIntegrationLibrary();
    auto scenes = std::make_shared<SceneEqualityTransformDefinition>();
    // Scene and tag definitions carry the same id on purpose. Deleting scene 5 must not clear the
    // reference to tag 5, so the kind of the definition has to be considered along with the
    // number.
    scenes->id = 5;
    auto tags = std::make_shared<TagEqualityTransformDefinition>();
    tags->id = 5;
    const IntegrationPropertyKey offered = propertyKey(P::ActiveScene, Space::ARRAY_ID, spaces[0]);
    const IntegrationPropertyKey gone = propertyKey(P::ActiveScene, Space::ARRAY_ID, 17);
    const ObjectId sceneBinding = addBinding(offered, propertyKey(P::DigitalOutput, 19, 0, 0), scenes);
    const ObjectId tagBinding = addBinding(offered, propertyKey(P::DigitalOutput, 19, 0, 1), tags);
    // This binding shares the scene definition with the first one. Writing the cleared id into
    // that object directly would change both bindings and the test's own pointer, hence the checks
    // that a copy was made.
    const ObjectId staleBinding = addBinding(gone, propertyKey(P::DigitalOutput, 19, 0, 0), scenes);
    const ObjectId emptyBinding = addBinding(IntegrationPropertyKey(), IntegrationPropertyKey());

    committed([&] { removeSceneReferencesFromBindings(bits({5}, 150)); });
    const auto cleaned = binding(sceneBinding);
    ASSERT_TRUE(cleaned->transform);
    // All bits set stands for no scene, since 0 is an ordinary id.
    EXPECT_EQ(static_cast<const SceneEqualityTransformDefinition &>(*cleaned->transform).id, 0xFFFFFFFFu);
    EXPECT_EQ(scenes->id, 5u) << "the shared definition stays as it was";
    EXPECT_EQ(static_cast<const TagEqualityTransformDefinition &>(*binding(tagBinding)->transform).id, 5u);

    const ProjectDump before = projectDump();
    // Source and target are judged separately. The stale binding loses only the source that names
    // space 17; its target is still offered and stays. Keys that were null already remain null.
    committed([&] { clearUnofferedBindingKeys(*library()); });
    EXPECT_TRUE(binding(staleBinding)->source.isNull());
    EXPECT_EQ(binding(staleBinding)->target, propertyKey(P::DigitalOutput, 19, 0, 0));
    EXPECT_EQ(binding(sceneBinding)->source, offered);
    EXPECT_TRUE(binding(emptyBinding)->source.isNull());
    EXPECT_EQ(changedArrays(before.arrays, projectDump().arrays), std::vector<quint32>{IntegrationBinding::ARRAY_ID});
}

TEST_F(SpaceOperations, DeletionsRepairCopiesOfExactlyTheirDefinitionKinds)
{
    // One row per definition kind and deletion. The state function turns the ids in a definition
    // into text, so rows of different kinds can share one loop. Rows with equal before and after
    // texts are those where the deletion must not touch the definition.
    struct Case
    {
        const char *name;
        std::shared_ptr<IntegrationTransformDefinition> definition;
        bool scenes;
        // The deleted ids; the state of the binding's copy afterwards.
        std::vector<quint32> deleted;
        std::function<std::string(const IntegrationTransformDefinition &)> state;
        std::string before, after;
    };
    const auto advanceIds = [](const IntegrationTransformDefinition &d) {
        std::string text;
        // Scene and tag advance definitions are both read through the id list type. The cast to a
        // reference throws std::bad_cast if a definition has no such part, so a wrong row fails
        // instead of reading other memory.
        for (const quint32 id : dynamic_cast<const IdListTransformData &>(d).ids)
            text += std::to_string(id) + ' ';
        return text;
    };
    const auto pairIds = [](const IntegrationTransformDefinition &d) {
        const auto &pair = static_cast<const ScenePairTransformDefinition &>(d);
        // The signed conversion prints the cleared id 0xFFFFFFFF as -1, which is why the pair row
        // expects "-1 -1" once scenes 4 and 9 are deleted.
        return std::to_string(qint32(pair.offId)) + ' ' + std::to_string(qint32(pair.onId));
    };
    const auto fractionTags = [](const IntegrationTransformDefinition &d) {
        std::string text;
        for (const auto &entry : static_cast<const TagFractionTransformDefinition &>(d).levels)
            text += std::to_string(entry.first) + ' ';
        return text;
    };
    auto advance = std::make_shared<SceneAdvanceTransformDefinition>();
    advance->ids = {3, 5, 8};
    auto pair = std::make_shared<ScenePairTransformDefinition>();
    pair->offId = 4;
    pair->onId = 9;
    auto fraction = std::make_shared<TagFractionTransformDefinition>();
    fraction->setLevel(2, 0.25);
    fraction->setLevel(6, 0.75);
    auto tagAdvance = std::make_shared<TagAdvanceTransformDefinition>();
    tagAdvance->ids = {3, 5, 8};
    auto sceneAdvanceForTags = std::make_shared<SceneAdvanceTransformDefinition>();
    sceneAdvanceForTags->ids = {3, 5, 8};
    const std::vector<Case> cases = {
        {"scene advance", advance, true, {5}, advanceIds, "3 5 8 ", "3 8 "},
        {"scene pair", pair, true, {4, 9}, pairIds, "4 9", "-1 -1"},
        {"tag fraction", fraction, false, {6}, fractionTags, "2 6 ", "2 "},
        {"a scene deletion leaves tag kinds", tagAdvance, true, {5}, advanceIds, "3 5 8 ", "3 5 8 "},
        {"a tag deletion leaves scene kinds", sceneAdvanceForTags, false, {5}, advanceIds, "3 5 8 ", "3 5 8 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId id = addBinding(IntegrationPropertyKey(), IntegrationPropertyKey(), c.definition);
        const ProjectDump before = projectDump();
        bitvector deleted(30);
        for (const quint32 d : c.deleted)
            deleted.setBit(d, true);
        committed([&] {
            if (c.scenes)
                removeSceneReferencesFromBindings(deleted);
            else
                removeTagReferencesFromBindings(deleted);
        });
        EXPECT_EQ(c.state(*binding(id)->transform), c.after);
        EXPECT_EQ(c.state(*c.definition), c.before) << "the shared definition stays as it was";
        if (c.after == c.before) {
            // The whole dump is compared, so even rewriting the binding with equal content would
            // have to leave no trace.
            EXPECT_EQ(projectDump(), before) << "nothing named: no change recorded";
        } else {
            EXPECT_NE(binding(id)->transform.get(), c.definition.get());
        }
        // The binding is removed so that the next row's deletion does not meet it; several rows
        // use id 5.
        committed([&] { Archive::removeObject(IntegrationBinding::ARRAY_ID, binding(id), db); });
    }

    // A class derived from a scene kind is not that kind.
    struct DerivedEquality : SceneEqualityTransformDefinition
    {
    };
    auto derived = std::make_shared<DerivedEquality>();
    derived->id = 5;
    const ObjectId id = addBinding(IntegrationPropertyKey(), IntegrationPropertyKey(), derived);
    committed([&] { removeSceneReferencesFromBindings(bits({5})); });
    // The id matches the deleted scene, yet the pointer is unchanged, so the exact type decides
    // and not mere descent. Copying the object as its base class would drop the derived part.
    EXPECT_EQ(binding(id)->transform.get(), derived.get());
}

TEST_F(SpaceOperations, ScheduleEventsLeaveWithTheirUsage)
{
    ObjectId sceneEvent = none, tagEvent = none;
    committed([&] {
        auto *scene = new Scene;
        scene->type = Scene::Static;
        addObject(Scene::ARRAY_ID, scene, 4);
        auto *forScene = new Lumek::SchedulingEvent;
        forScene->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
        forScene->targetId = 4;
        sceneEvent = addObject(Lumek::SchedulingEvent::ARRAY_ID, forScene);
        auto *forTag = new Lumek::SchedulingEvent;
        forTag->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        forTag->targetId = 7;
        tagEvent = addObject(Lumek::SchedulingEvent::ARRAY_ID, forTag);
    });
    // The index has to know both events before they are removed; otherwise the checks for cleared
    // bits would hold without proving anything.
    buildIndex();
    ASSERT_TRUE(UsageTracker::eventsOfScene(4, db).testBit(sceneEvent));
    ASSERT_TRUE(UsageTracker::eventsForTag(7, db).testBit(tagEvent));
    committed([&] {
        removeSchedulingEvent(sceneEvent);
        removeSchedulingEvent(tagEvent);
        // Removing an event id that does not exist is accepted and does not disturb the two
        // removals before it.
        removeSchedulingEvent(99);
    });
    EXPECT_EQ(Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db), 0u);
    EXPECT_FALSE(UsageTracker::eventsOfScene(4, db).testBit(sceneEvent));
    EXPECT_FALSE(UsageTracker::eventsForTag(7, db).testBit(tagEvent));
}

TEST_F(SpaceOperations, LengthsPullTheViewInside)
{
    const struct
    {
        const char *name;
        std::optional<TimelineTransformData> stored;
        qint32 length;
        qint32 storedLength;
        qint32 start, end;
    } cases[] = {
        {"shortened under the view", TimelineTransformData{40000, 55000}, 30000, 30000, 15000, 30000},
        {"view already inside", TimelineTransformData{5000, 20000}, 30000, 30000, 5000, 20000},
        {"whole view", TimelineTransformData{0, 60000}, 30000, 30000, 0, 30000},
        {"no stored range", std::nullopt, 30000, 30000, 0, 30000},
        {"lengthened", TimelineTransformData{40000, 55000}, 80000, 80000, 40000, 55000},
        {"below the shortest", TimelineTransformData{0, 10000}, 55, 100, 0, 55},
        {"beyond the longest", std::nullopt, 90000000, 86400000, 0, 90000000},
    };
    for (const auto &c : cases) {
        const ObjectId timeline = addTimeline(60000);
        committed([&] {
            auto state = Archive::ObjectPtr<TimelineViewState>(
                Archive::Database::find(db).editObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID));
            // Drops whatever range the new timeline may already have, so the rows without a stored
            // range really start without one.
            state->timelineTransforms.erase(timeline);
            if (c.stored)
                state->setTransform(timeline, *c.stored);
        });
        qint32 previous = 0;
        // The call returns the length it replaced, which is 60000 in each row because each row
        // gets a new timeline.
        committed([&] { previous = setTimelineLength(*Archive::editObject<Timeline>(timeline, db), c.length); });
        EXPECT_EQ(previous, 60000) << c.name;
        EXPECT_EQ(Archive::getObject<Timeline>(timeline, db)->properties().getLength(), c.storedLength) << c.name;
        TimelineTransformData range;
        Archive::ObjectPtr<TimelineViewState>(
            Archive::getObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID, db))
            ->transformFor(timeline, range);
        EXPECT_EQ(range.first, c.start) << c.name;
        EXPECT_EQ(range.second, c.end) << c.name;
    }

    // A project without the view state keeps the length change alone.
    committed([&] {
        Archive::removeObject(ViewStates::ARRAY_ID,
                              Archive::getObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID, db), db);
    });
    const ObjectId timeline = addTimeline(60000);
    committed([&] { setTimelineLength(*Archive::editObject<Timeline>(timeline, db), 20000); });
    EXPECT_EQ(Archive::getObject<Timeline>(timeline, db)->properties().getLength(), 20000);
}

TEST_F(SpaceOperations, PixelMatrixAndTimelineChecksTellTheRoomLeft)
{
    EXPECT_TRUE(confirmPixelMatrixCapacity(0));
    committed([&] {
        for (int i = 0; i < 256; ++i)
            addObject(PixelMatrix::ARRAY_ID, new PixelMatrix);
    });
    // With 256 matrices the project is full, but asking for none still succeeds. The single
    // warning counted below shows that the successful checks raised none.
    EXPECT_TRUE(confirmPixelMatrixCapacity(0));
    EXPECT_FALSE(confirmPixelMatrixCapacity(1));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to create these pixel matrices."));
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("You can only create 0 more pixel matrices in this project."));

    // Exactly 150 timelines fit at this point: the request passes now and fails once one has been
    // added. The warnings accumulate over the test, so the timeline message is the second.
    EXPECT_TRUE(confirmTimelineCapacity(150));
    committed([&] { addObject(Timeline::ARRAY_ID, new Timeline); });
    EXPECT_FALSE(confirmTimelineCapacity(150));
    ASSERT_EQ(capture.warnings.size(), 2u);
    EXPECT_EQ(capture.warnings[1].text, QStringLiteral("There is insufficient capacity to create the timeline(s)."));
}

TEST_F(SpaceOperations, SamplersFollowTheirSpacesAndAMissingOneRefusesTheRemoval)
{
    const ObjectId parent = spaces[0];
    std::vector<ObjectId> made(3, none);
    committed([&] {
        for (ObjectId &id : made)
            id = createSpace(QPointF(5, 5), square(20), parent);
    });
    bitvector matrices(256);
    for (const ObjectId id : made)
        matrices.setBit(space(id)->pixelMatrixId, false);
    std::vector<ObjectId> removedIds;
    {
        // Given in any order, the samplers come back in ascending id order.
        Archive::EditTransaction edit(db);
        for (const auto &sampler : removeSpaceFixtureSamplers(matrices))
            removedIds.push_back(sampler->objectId());
    }
    std::vector<ObjectId> expected;
    for (auto id = matrices.find_first(); id != bitvector::npos; id = matrices.find_next(id))
        expected.push_back(ObjectId(id));
    EXPECT_EQ(removedIds, expected);
    for (const ObjectId id : expected)
        EXPECT_TRUE(Archive::getObject<FixtureSampler>(id, db)) << "the edit was not committed";

    // A space that points at a sampler that is not there: the whole
    // deletion is refused and nothing of it is stored.
    const ObjectId broken = made[1];
    const ObjectId brokenMatrix = space(broken)->pixelMatrixId;
    // Only the sampler is removed. The space and its matrix stay and still name the missing id,
    // which is the damage that deleteSpace has to notice.
    committed([&] {
        Archive::removeObject(FixtureSampler::ARRAY_ID,
                              Archive::getLatestObject(FixtureSampler::ARRAY_ID, brokenMatrix, db), db);
    });
    // Taken after the damage is committed, so the comparison covers the refused deletion alone.
    const auto before = arrays();
    {
        Archive::EditTransaction edit(db);
        PendingRebuild pending;
        // The call fails with an error code and the transaction ends without a commit, so changes
        // made before the missing sampler was noticed are dropped with it.
        EXPECT_EQ(UsageTestSupport::errorCodeOf([&] { deleteSpace(broken, pending); }), 19);
    }
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(before, arrays()), std::vector<quint32>{});
    EXPECT_TRUE(space(broken));
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(brokenMatrix, db));
    // The index still answers for an undamaged sibling, so the refusal left its sampler mapping
    // intact.
    EXPECT_EQ(UsageTracker::spaceOfFixtureSampler(space(made[0])->pixelMatrixId, db), made[0]);
}
