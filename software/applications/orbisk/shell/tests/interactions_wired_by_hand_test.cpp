// Interactions wired as an integrator sets them up in a building: a hall
// and a foyer with their scenes, an occupancy and an emergency tag set, and
// the controller's inputs. Interactions are created, edited and deleted
// through the undo stack while the simulation plays; what each transform
// makes of the inputs around its edges is read back from the engine; what
// they name is deleted and brought back; the project is saved and opened.

#include "engine_edit_steps.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/commands/operations/tag_operations.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/integration_texts.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_gui/models/integration_transform_library_model.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/space_state.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/display_names.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/integrations/integration_transform_library.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/io/text_out_stream.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAbstractState>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPolygonF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace interactions_wired_by_hand {

using Archive::ObjectId;
using ShellTest::within;

// The id that stands for no object. Lookups return it when nothing is found, and transforms store
// it as an entry that names nothing, such as a pair whose off side changes nothing. Definitions
// hold their ids as quint32, so comparisons against them cast it to quint32(none) first.
constexpr ObjectId none = Archive::INVALID_OBJECT;

// Fills a key field by field, so a test states an endpoint in one line. The index tells apart
// endpoints that share an array and an object. With DigitalInput, 19, 0 an index of 2 is the input
// that gpio.inputName(2) names, and with DaliLevelUp an index of 15 reads as Group 15.
IntegrationPropertyKey propertyKey(const QUuid &property, quint32 array, quint32 object, quint32 index = 0)
{
    IntegrationPropertyKey k;
    k.propertyId = property;
    k.arrayId = array;
    k.objectId = object;
    k.index = index;
    return k;
}

// Gives each test a new project with two spaces, five scenes and two tag sets, and the steps to
// work on it. Edits go through push() onto the undo stack, while scenes, tags and masters are
// driven straight through PlaybackAPI and leave no undo step. An edit made while playing needs a
// few engine frames before the engine answers to it, which is what settle() is for. Results are
// read back from the engine by plays(), keeps(), tagIs() and masterIs(), or from the archive by
// binding().
class InteractionsWiredByHand : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        // Archive lookups in this class go through this database id, so it has to be taken before
        // the first space or tag set is made.
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        hall = addSpace(QPointF(100, 100));
        foyer = addSpace(QPointF(1400, 100));
        ASSERT_NE(hall, none);
        ASSERT_NE(foyer, none);
        hallA = addScene(hall, QPointF(100, 400));
        hallB = addScene(hall, QPointF(300, 400));
        hallC = addScene(hall, QPointF(500, 400));
        foyerA = addScene(foyer, QPointF(100, 400));
        foyerB = addScene(foyer, QPointF(300, 400));
        occupancy = addTagSet(TagSet::Occupancy);
        emergency = addTagSet(TagSet::Emergency);
        ASSERT_NE(occupancy, none);
        ASSERT_NE(emergency, none);
        // The place in the set decides the meaning: entry 0 is the resting tag and entry 1 the
        // raised one, for the occupancy as for the emergency set. The names bear this out later,
        // where the tag at 1 reads "Occupied". Using at() makes a set without tags throw here
        // instead of handing on a stray id.
        unoccupied = tagsOf(occupancy).at(0);
        occupied = tagsOf(occupancy).at(1);
        normal = tagsOf(emergency).at(0);
        alarm = tagsOf(emergency).at(1);
        // Drops the steps that drew the spaces and scenes, so that an undo() in a test can take
        // back only what that test pushed. Tests that add more objects of their own before the
        // part that matters clear the stack again for the same reason.
        engine()->undoManager()->projectStack()->clear();
    }
    void TearDown() override
    {
        // A test that failed while reopening may leave no project, so there is nothing to stop or
        // close then. Otherwise the simulation is stopped before the project closes, and the
        // modified mark is cleared first because the tests leave edits that were not saved.
        if (app.project() && app.project()->dbId() >= 0) {
            stop();
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    ObjectId addSpace(const QPointF &at) { return drawSpace(at); }
    ObjectId addScene(ObjectId space, const QPointF &at) { return placeScene(Scene::Static, space, at); }
    // As the tag set wizard adds a preset.
    ObjectId addTagSet(quint8 kind)
    {
        // The set is written in a transaction of its own and no command is pushed, so undo() does
        // not take it back. Events are processed after the commit so that whatever listens to the
        // archive has seen the new set before a test uses it.
        Archive::EditTransaction edit(db);
        const ObjectId id = createTagSet(kind, nullptr);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
    std::vector<ObjectId> tagsOf(ObjectId set) const
    {
        // Copies the ids in the order the set keeps them. A set that no longer exists gives an
        // empty list, which makes activeTagOf() answer none for a deleted set, while callers that
        // use at() on the result need the set to exist.
        const auto s = Archive::getObject<TagSet>(set, db);
        return s ? std::vector<ObjectId>(s->tagIds.begin(), s->tagIds.end()) : std::vector<ObjectId>();
    }

    // The endpoints' keys as the interactions wizard offers them.
    static IntegrationPropertyKey sceneOf(ObjectId space)
    {
        // Endpoints of a space use array 45 with the space's id as the object. The same pair turns
        // up as {45, hall} where a later test looks for providers that should have left the
        // catalogue.
        return propertyKey(IntegrationProperties::ActiveScene, 45, space);
    }
    static IntegrationPropertyKey masterOf(ObjectId space)
    {
        return propertyKey(IntegrationProperties::IntensityMaster, 45, space);
    }
    static IntegrationPropertyKey tagOf(ObjectId set) { return propertyKey(IntegrationProperties::ActiveTag, 46, set); }
    // This key holds no tag set: its object is 0 whichever emergency set is meant. Two emergency
    // sets therefore share one endpoint, and an interaction on it outlives the deletion of one set
    // as long as another remains.
    static IntegrationPropertyKey emergencyState() { return propertyKey(IntegrationProperties::Emergency, 19, 0); }

    // Creates an interaction through the undo stack and returns its id, which stays the same over
    // undo, redo and a reopen. The transform is shared with the caller, not copied: tests hold on
    // to their pointer to compare it with the stored one later, so a definition should be filled
    // in before it is bound and left alone afterwards. Without a transform the two ends are joined
    // directly, as from a scene to a scene.
    ObjectId bind(const IntegrationPropertyKey &source, const IntegrationPropertyKey &target,
                  std::shared_ptr<IntegrationTransformDefinition> transform = nullptr)
    {
        IntegrationBinding binding;
        binding.source = source;
        binding.target = target;
        binding.transform = std::move(transform);
        auto command = std::make_unique<CreateIntegrationBindingCommand>(binding, engine());
        // The command is moved into push() on the next line, so a plain pointer is kept to ask it
        // for the id it created. The id is known only once the command has run.
        CreateIntegrationBindingCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        // Gives a playing engine the frames to take up the new interaction. Without them an edge
        // set off right after bind() could pass before the interaction listens.
        settle();
        return made->createdId();
    }
    Archive::ObjectPtr<IntegrationBinding> binding(ObjectId id) const
    {
        // Looks the interaction up afresh at each call, so it shows the state after the last edit,
        // undo or redo. It is null when the interaction does not exist, for example after its
        // creation was undone, and tests assert on that before they look inside.
        return Archive::getObject<IntegrationBinding>(id, db);
    }
    // Saved as a new file in a folder of the test's own and opened from there.
    void saveAndReopen(const QString &name)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so that nothing goes on with a project that
        // was not opened.
        ASSERT_TRUE(saved.isValid());
        ASSERT_TRUE(saveAsNew(saved.filePath(name)));
        ASSERT_TRUE(closeAndOpen(saved.filePath(name)));
        // The project opened again is a database of its own, and binding(), tagsOf() and the
        // searches for scenes look in db. The object ids held by the fixture stay valid, since
        // they are stored with the project.
        db = Archive::currentDatabaseId();
    }
    static bitvector bits(ObjectId id, size_t size = 1000)
    {
        // The set of one object that the delete commands take. The second argument of setBit() is
        // not the value of the bit: other sets in these tests are filled with false there and
        // select their objects just the same.
        bitvector b(size);
        b.setBit(quint32(id), true);
        return b;
    }

    // ---- Playing

    void play()
    {
        // Returns once the simulation runs and has had a few frames, so a test may bind or
        // activate right away. Interactions may be made before or after this call; most tests make
        // them while playing, so that the edit itself has to reach the engine.
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        ASSERT_TRUE(simulating());
        settle();
    }
    void stop() { ShellTest::stopSimulation(engine()); }
    bool simulating() const { return ShellTest::simulating(engine()); }
    // A few engine frames, so that the engine has taken the last edit and
    // delivered what it set off.
    static void settle() { ShellTest::engineFrames(5); }

    // This and the calls below act on playback alone, as a person at a panel would. They add
    // nothing to the undo stack, so a test can drive the engine between an edit and its undo
    // without changing what undo() takes back.
    static void start(ObjectId scene) { PlaybackAPI::startScene(quint32(scene), 0, PlaybackAPI::currentTime()); }
    static void activate(ObjectId tag) { PlaybackAPI::activateTag(quint32(tag), PlaybackAPI::currentTime()); }
    static void setMaster(ObjectId space, qint32 level)
    {
        // The level is a fraction of 0x10000: 0x10000 is full, 0x8000 is 50 % and 0x4000 is 25 %.
        // Reading back through masterPercent() gives whole percent, so small differences in level
        // do not show there.
        PlaybackAPI::setGroupFader(GroupFaderKey::spaceKey(quint32(space)), PlaybackAPI::currentTime(), level, 0, 0);
    }
    static ObjectId activeScene(ObjectId space)
    {
        return ObjectId(PlaybackAPI::spaceState(quint32(space)).activeScene);
    }
    static int masterPercent(ObjectId space)
    {
        return PlaybackAPI::groupFaderPercent(GroupFaderKey::spaceKey(quint32(space)));
    }
    static bool isActive(ObjectId tag) { return PlaybackAPI::activeTags().testBit(quint32(tag)); }
    ObjectId activeTagOf(ObjectId set) const
    {
        // Takes the first active tag in the set's order. None comes back both when no tag of the
        // set is active and when the set itself is gone.
        for (ObjectId tag : tagsOf(set))
            if (isActive(tag))
                return tag;
        return none;
    }

    // Waits for the space to play the scene; the message names what it plays.
    static ::testing::AssertionResult plays(ObjectId space, ObjectId scene)
    {
        // Polls until the scene plays, so it suits a change that is expected to come. The result
        // is returned rather than asserted, which lets the caller choose between EXPECT and ASSERT
        // and add words of its own. The failure text reads the engine again after the wait, so it
        // tells what played at the end.
        if (within([&] { return activeScene(space) == scene; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "space " << int(space) << " plays scene " << int(activeScene(space))
                                             << ", not " << int(scene);
    }
    // Waits a while and checks that the space still plays the scene.
    static ::testing::AssertionResult keeps(ObjectId space, ObjectId scene)
    {
        // The counterpart of plays() for a change that must not come. The scene already plays when
        // this is called, so polling would succeed at once and prove nothing. Letting the frames
        // pass first gives an unwanted change the time to show, and then one look decides.
        settle();
        if (activeScene(space) == scene)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "space " << int(space) << " plays scene " << int(activeScene(space))
                                             << ", not " << int(scene);
    }
    ::testing::AssertionResult tagIs(ObjectId set, ObjectId tag, int ms = 20000) const
    {
        // Like plays(), this succeeds at once if the tag is active already. To prove that an
        // interaction set the tag, the test has to start from another tag; to prove that nothing
        // moved, it has to let the engine run first.
        if (within([&] { return activeTagOf(set) == tag; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tag set " << int(set) << " has tag " << int(activeTagOf(set))
                                             << " active, not " << int(tag);
    }
    static ::testing::AssertionResult masterIs(ObjectId space, int percent, int ms = 20000)
    {
        // Compares whole percent, so a level such as 0.75 set by a transform is matched by 75
        // without a tolerance. A master that stands at the value already passes at once, so tests
        // move it away before they expect an interaction to bring it there.
        if (within([&] { return masterPercent(space) == percent; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "space " << int(space) << " master at " << masterPercent(space)
                                             << "%, not " << percent << "%";
    }

    // The folder that saveAndReopen() writes into. QTemporaryDir removes it with the fixture,
    // after TearDown() has closed the project that was opened from it.
    QTemporaryDir saved;
    // Has to be set again whenever a test closes and opens the project, whether through
    // saveAndReopen() or by hand.
    uint32_t db = 0;
    ObjectId hall = none, foyer = none;
    ObjectId hallA = none, hallB = none, hallC = none, foyerA = none, foyerB = none;
    ObjectId occupancy = none, emergency = none;
    ObjectId unoccupied = none, occupied = none, normal = none, alarm = none;
};

template <class Definition> std::shared_ptr<Definition> made()
{
    // The pointer is to a definition that can still be changed, so a test sets its parameters
    // through it. Once passed to bind() the same object is what the interaction holds, and later
    // checks that compare pointers tell an untouched transform from a repaired copy.
    return std::make_shared<Definition>();
}

// The emergency state switches the foyer between two scenes and the
// occupancy between its tags; a pair entry of none leaves the target as it
// is.
TEST_F(InteractionsWiredByHand, TheEmergencyStateTogglesScenesAndTags)
{
    // Both pairs listen to the same state. On alarm the foyer goes from foyerA to foyerB and the
    // occupancy to occupied; back to normal the foyer returns to foyerA, while the occupancy pair
    // has no off entry and chooses nothing.
    auto scenes = made<ScenePairTransformDefinition>();
    scenes->offId = foyerA;
    scenes->onId = foyerB;
    auto tags = made<TagPairTransformDefinition>();
    tags->offId = none;
    tags->onId = occupied;
    play();
    bind(emergencyState(), sceneOf(foyer), scenes);
    bind(emergencyState(), tagOf(occupancy), tags);
    start(foyerA);
    ASSERT_TRUE(plays(foyer, foyerA));
    // Nothing has activated a tag of this set yet: with the project playing, the first tag of the
    // occupancy is active by itself. The test relies on it, since the alarm has to move the set to
    // the other tag.
    ASSERT_TRUE(tagIs(occupancy, unoccupied));

    activate(alarm);
    EXPECT_TRUE(plays(foyer, foyerB));
    EXPECT_TRUE(tagIs(occupancy, occupied));
    // Moves the occupancy by hand while the alarm still stands. The pair does not push it back to
    // occupied, because it acts when the state changes and not for as long as it lasts, and the
    // off edge that follows then meets a tag it could disturb.
    activate(unoccupied);
    ASSERT_TRUE(tagIs(occupancy, unoccupied));
    activate(normal);
    EXPECT_TRUE(plays(foyer, foyerA));
    EXPECT_TRUE(tagIs(occupancy, unoccupied)) << "off names no tag: the occupancy stays";
}

// Advance over the hall's own list: each press of the emergency state
// steps from the scene the hall plays; a scene outside the list starts the
// list again; the off edge chooses nothing.
TEST_F(InteractionsWiredByHand, AdvanceStepsFromWhatTheHallPlays)
{
    auto advance = made<SceneAdvanceTransformDefinition>();
    // With Custom content the list in ids is what is stepped through, in the order written here.
    // Scenes of the hall that are not listed, such as its Off scene, are passed over.
    advance->content = SceneAdvanceTransformDefinition::Custom;
    advance->ids = {quint32(hallA), quint32(hallB), quint32(hallC)};
    play();
    bind(emergencyState(), sceneOf(hall), advance);
    start(hallB);
    ASSERT_TRUE(plays(hall, hallB));

    // Starting from hallB, hallC and hallA in turn covers a plain step, the wrap from the last
    // entry to the first, and the step from the first entry. The expected scene depends on what
    // plays, not on how often the state was raised before.
    const struct
    {
        ObjectId from;
        ObjectId to;
    } steps[] = {{hallB, hallC}, {hallC, hallA}, {hallA, hallB}};
    for (const auto &step : steps) {
        SCOPED_TRACE("from scene " + std::to_string(int(step.from)));
        start(step.from);
        ASSERT_TRUE(plays(hall, step.from));
        activate(alarm);
        EXPECT_TRUE(plays(hall, step.to));
        // Going back to normal serves two ends: it shows that the off edge leaves the scene alone,
        // and it makes the next alarm an edge again. An alarm activated while one stands would
        // change nothing.
        activate(normal);
        EXPECT_TRUE(keeps(hall, step.to)) << "the off edge chooses nothing";
    }
    // The hall has an Off scene that the fixture did not place, so it is searched for by type and
    // space. It serves as a scene that plays in the hall but is missing from the advance list.
    const ObjectId hallOff = [&] {
        for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
            if (scenes.current()->type == Scene::Off && scenes.current()->location.spaceId == hall)
                return scenes.current()->objectId();
        return none;
    }();
    ASSERT_NE(hallOff, none);
    start(hallOff);
    ASSERT_TRUE(plays(hall, hallOff));
    // The playing scene has no place in the list, so there is no next entry to take and the
    // advance begins with the first, hallA.
    activate(alarm);
    EXPECT_TRUE(plays(hall, hallA)) << "a scene outside the list starts it again";
}

// Scene and tag matches raise the emergency state; the occupancy drives
// the hall's master through a level per tag, the master raises the state
// at its threshold and not below it.
TEST_F(InteractionsWiredByHand, MatchesLevelsAndThresholdsAtTheirEdges)
{
    play();
    {
        // The four blocks share the emergency state and the occupancy, so the first three delete
        // their interaction before the next one starts. Left standing, an earlier interaction
        // would answer to the same inputs and blur which one caused the result.
        auto match = made<SceneEqualityTransformDefinition>();
        match->id = hallB;
        const ObjectId id = bind(sceneOf(hall), emergencyState(), match);
        start(hallA);
        EXPECT_TRUE(tagIs(emergency, normal)) << "another scene";
        // The order hallA, hallB, hallC takes the state from normal to alarm and back. The first
        // check alone would also hold without any interaction, since normal is where the state
        // rests; the two that follow need a real change.
        start(hallB);
        EXPECT_TRUE(tagIs(emergency, alarm)) << "the matching scene";
        start(hallC);
        EXPECT_TRUE(tagIs(emergency, normal)) << "another scene again";
        ASSERT_TRUE(push(std::make_unique<DeleteIntegrationBindingsCommand>(bits(id), engine())));
    }
    {
        auto match = made<TagEqualityTransformDefinition>();
        match->id = occupied;
        const ObjectId id = bind(tagOf(occupancy), emergencyState(), match);
        activate(occupied);
        EXPECT_TRUE(tagIs(emergency, alarm)) << "the matching tag";
        activate(unoccupied);
        EXPECT_TRUE(tagIs(emergency, normal)) << "the other tag";
        ASSERT_TRUE(push(std::make_unique<DeleteIntegrationBindingsCommand>(bits(id), engine())));
    }
    {
        // Each tag of the source carries a level for the master: 0.75 for occupied shows as 75 %
        // and 0.25 for unoccupied as 25 %. Neither is full or zero, so a master left untouched is
        // not taken for a driven one.
        auto levels = made<TagFractionTransformDefinition>();
        levels->setLevel(quint32(occupied), 0.75);
        levels->setLevel(quint32(unoccupied), 0.25);
        const ObjectId id = bind(tagOf(occupancy), masterOf(foyer), levels);
        activate(occupied);
        EXPECT_TRUE(masterIs(foyer, 75));
        activate(unoccupied);
        EXPECT_TRUE(masterIs(foyer, 25));
        ASSERT_TRUE(push(std::make_unique<DeleteIntegrationBindingsCommand>(bits(id), engine())));
    }
    {
        auto threshold = made<FractionThresholdTransformDefinition>();
        threshold->threshold = 0.5;
        // With above set, the state is raised from the threshold on, the threshold itself
        // included. That is why the first row uses exactly 0x8000, which equals 0.5, and the
        // second the nearest whole percent below it.
        threshold->above = true;
        bind(masterOf(hall), emergencyState(), threshold);
        // The master reports whole percent: 0x8000 is 50 %, 0x7D71 is 49 %.
        const struct
        {
            qint32 level;
            ObjectId state;
        } levels[] = {{0x8000, alarm}, {0x7D71, normal}, {0x10000, alarm}, {0, normal}};
        // The expected states alternate between alarm and normal, so every row has to change the
        // state. Two equal rows in succession would let the second pass on what the first left
        // behind.
        for (const auto &l : levels) {
            SCOPED_TRACE("master level " + std::to_string(l.level));
            setMaster(hall, l.level);
            EXPECT_TRUE(tagIs(emergency, l.state));
        }
    }
}

// On/off levels: a toggle whose off level is "no change" leaves the
// master where it is, raise and lower step from the master's present
// level and stop at full and at zero.
TEST_F(InteractionsWiredByHand, LevelTogglesAndStepsStopAtTheirEnds)
{
    play();
    auto toggle = made<FractionPairTransformDefinition>();
    // The lowest double marks a side without a level. Zero cannot serve for that, because it is a
    // level a master may be sent to.
    toggle->offLevel = std::numeric_limits<double>::lowest();
    toggle->onLevel = 0.75;
    const ObjectId id = bind(emergencyState(), masterOf(foyer), toggle);
    setMaster(foyer, 0x4000);
    ASSERT_TRUE(masterIs(foyer, 25));
    activate(alarm);
    EXPECT_TRUE(masterIs(foyer, 75));
    // The alarm still stands while the master is put back to 25 %, and the toggle does not pull it
    // up to 75 % again because no edge occurs. The off edge then meets a master that differs from
    // the on level, so a level set by mistake would show.
    setMaster(foyer, 0x4000);
    ASSERT_TRUE(masterIs(foyer, 25));
    activate(normal);
    // The master is at 25 % already, so masterIs() would succeed at once. The frames here give the
    // off edge the time to act before the look.
    settle();
    EXPECT_TRUE(masterIs(foyer, 25)) << "no change";

    const struct
    {
        double step;
        qint32 from;
        int to;
    } steps[] = {{0.1, 0xF333 /* 95 % */, 100}, {-0.25, 0x8000, 25}, {-0.5, 0x4000, 0}};
    // The rows work out as 95 % plus 10 %, which would be 105 % and stops at 100; 50 % less 25 %,
    // which is 25; and 25 % less 50 %, which would fall below zero and stops at 0. One interaction
    // is edited for all three, so its id stays in use.
    for (const auto &s : steps) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        auto raise = made<FractionRaiseLowerTransformDefinition>();
        raise->step = s.step;
        // Replacing writes a whole interaction, not just the transform, so source and target have
        // to be given again. Left null, the edit would cut the interaction off from both ends.
        IntegrationBinding edited;
        edited.source = emergencyState();
        edited.target = masterOf(foyer);
        edited.transform = raise;
        ASSERT_TRUE(push(std::make_unique<ReplaceIntegrationBindingCommand>(id, edited, engine())));
        settle();
        // The state is normal whenever a row begins, so the alarm two lines on is an edge. The
        // master is given its frames first, because the step is counted from the level the engine
        // has at that edge.
        setMaster(foyer, s.from);
        settle();
        activate(alarm);
        EXPECT_TRUE(masterIs(foyer, s.to));
        activate(normal);
        // The scene to compare with is read before keeps() lets the frames pass. In effect this
        // gives the off edge time to act, so that the look at the master on the next line can
        // reveal a step that should not happen.
        EXPECT_TRUE(keeps(foyer, activeScene(foyer)));
        EXPECT_TRUE(masterIs(foyer, s.to)) << "the off edge steps nothing";
    }
}

// Created, edited and deleted while the project plays, each undone and
// redone: the engine follows each step at once.
TEST_F(InteractionsWiredByHand, EditsOfAnInteractionReachThePlayingProject)
{
    play();
    // Only the on side is set. The off side keeps its default, which names no scene, so going back
    // to normal moves neither space and each press is decided by the alarm alone.
    auto toFoyerB = made<ScenePairTransformDefinition>();
    toFoyerB->onId = foyerB;
    auto toFoyerA = made<ScenePairTransformDefinition>();
    toFoyerA->onId = foyerA;
    // Brings the project to one known state, with normal active and both spaces on their first
    // scenes, and then raises the alarm. The caller's expected scene is either foyerB, which only
    // an interaction on the foyer can bring, or foyerA for no interaction there. The hall is set
    // back as well, so that callers can look at it after the press.
    const auto pressAndExpect = [&](ObjectId expected, const std::string &step) {
        SCOPED_TRACE(step);
        activate(normal);
        settle();
        start(foyerA);
        ASSERT_TRUE(plays(foyer, foyerA));
        start(hallA);
        // Nothing waits for the hall to reach hallA here; callers check the hall after the press,
        // with plays() if it should have moved and with keeps() if it should not.
        activate(alarm);
        // The foyer's other scene is foyerB: anything else proves nothing.
        EXPECT_TRUE(expected == foyerA ? keeps(foyer, foyerA) : plays(foyer, expected));
    };

    const ObjectId id = bind(emergencyState(), sceneOf(foyer), toFoyerB);
    ASSERT_NE(id, none);
    pressAndExpect(foyerB, "created");
    // The foyer would follow the alarm if the engine still held the interaction. The press that
    // comes next shows that undoing the creation takes it out of the playing project and not just
    // out of the archive.
    undo();
    EXPECT_FALSE(binding(id));
    pressAndExpect(foyerA, "creation undone");
    redo();
    ASSERT_TRUE(binding(id)) << "redo puts the same id back";
    pressAndExpect(foyerB, "creation redone");

    // An edit to another target: the hall's scene.
    auto toHallC = made<ScenePairTransformDefinition>();
    toHallC->onId = hallC;
    IntegrationBinding edited;
    edited.source = emergencyState();
    edited.target = sceneOf(hall);
    edited.transform = toHallC;
    // The interaction keeps its id while its target moves from the foyer to the hall. Both halves
    // are checked: the foyer no longer follows and the hall now does, so the old target has to be
    // let go as well as the new one taken up.
    ASSERT_TRUE(push(std::make_unique<ReplaceIntegrationBindingCommand>(id, edited, engine())));
    pressAndExpect(foyerA, "edited to the hall");
    EXPECT_TRUE(plays(hall, hallC));
    undo();
    ASSERT_TRUE(binding(id));
    EXPECT_EQ(binding(id)->target, sceneOf(foyer));
    pressAndExpect(foyerB, "edit undone");
    EXPECT_TRUE(keeps(hall, hallA));
    redo();
    pressAndExpect(foyerA, "edit redone");
    EXPECT_TRUE(plays(hall, hallC));
    // Ends with the interaction on the foyer again, which leaves the hall free for the second one.
    // From here on one alarm is expected to move both spaces.
    undo();

    const ObjectId second = bind(emergencyState(), sceneOf(hall), toHallC);
    ASSERT_NE(second, none);
    // Both ids go into one command, so a single undo() has to bring back both interactions and a
    // single redo() has to remove both.
    bitvector both(1000);
    both.setBit(quint32(id), true);
    both.setBit(quint32(second), true);
    ASSERT_TRUE(push(std::make_unique<DeleteIntegrationBindingsCommand>(both, engine())));
    EXPECT_FALSE(binding(id));
    EXPECT_FALSE(binding(second));
    pressAndExpect(foyerA, "both deleted");
    EXPECT_TRUE(keeps(hall, hallA));
    undo();
    ASSERT_TRUE(binding(id));
    ASSERT_TRUE(binding(second));
    // One press now tests two interactions: the foyer is checked inside the helper and the hall on
    // the next line.
    pressAndExpect(foyerB, "the deletion undone");
    EXPECT_TRUE(plays(hall, hallC));
    redo();
    pressAndExpect(foyerA, "the deletion redone");
    EXPECT_TRUE(keeps(hall, hallA));
}

// What an interaction names is deleted while the project plays: the
// interaction loses the scene, or its key and transform with a deleted
// space, tag set or input; nothing else changes. Undo brings it back
// whole and playing, redo takes it away again.
TEST_F(InteractionsWiredByHand, DeletingWhatAnInteractionNamesAndUndoingIt)
{
    play();
    auto foyerPair = made<ScenePairTransformDefinition>();
    foyerPair->offId = foyerA;
    foyerPair->onId = foyerB;
    // This pair and the levels form a chain: the alarm makes the occupancy occupied, and that tag
    // sends the hall's master to 75 %. Deleting the tag set therefore breaks two interactions, one
    // at its target and one at its source.
    auto occupiedOnAlarm = made<TagPairTransformDefinition>();
    occupiedOnAlarm->onId = occupied;
    auto levels = made<TagFractionTransformDefinition>();
    levels->setLevel(quint32(occupied), 0.75);
    levels->setLevel(quint32(unoccupied), 0.25);
    auto hallPair = made<ScenePairTransformDefinition>();
    hallPair->onId = hallC;

    const ObjectId toFoyer = bind(emergencyState(), sceneOf(foyer), foyerPair);
    const ObjectId toOccupancy = bind(emergencyState(), tagOf(occupancy), occupiedOnAlarm);
    const ObjectId toMaster = bind(tagOf(occupancy), masterOf(hall), levels);
    const ObjectId toHall = bind(emergencyState(), sceneOf(hall), hallPair);
    // The transform names no scene on either side, so this interaction moves nothing in the hall.
    // It is here for its source, which disappears when the controller's input stops being digital.
    const ObjectId fromButton = bind(propertyKey(IntegrationProperties::DigitalInput, 19, 0, 0), sceneOf(hall),
                                     made<ScenePairTransformDefinition>());
    {
        // The library lists which endpoints the project offers at present. If input 0 were not
        // offered as a source to begin with, its loss further down would show nothing.
        const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
        ASSERT_TRUE(library);
        ASSERT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Sources,
                                                           binding(fromButton)->source))
            << "a new project's first input is digital";
    }
    const std::vector<ObjectId> all{toFoyer, toOccupancy, toMaster, toHall, fromButton};
    for (ObjectId id : all)
        ASSERT_NE(id, none);
    // Copies of the interactions as they were made. A copy shares the transform with the original,
    // so comparing pointers later tells whether a step left the very same definition in place or
    // put another one there.
    std::map<ObjectId, IntegrationBinding> before;
    for (ObjectId id : all)
        before[id] = *binding(id);

    // Alarm, then back: what the interactions that still stand do.
    const auto alarmAndBack = [&](const std::string &step, bool foyerFollows, bool occupancyFollows,
                                  bool masterFollows) {
        SCOPED_TRACE(step);
        // Sets every input of the interactions to a known value before the alarm, so a run does
        // not depend on what the step before it left. It needs both scenes, both occupancy tags
        // and the hall to exist, which is why the loop below does not call it after deleting the
        // foyer or the tag set.
        activate(normal);
        settle();
        start(foyerA);
        start(hallA);
        activate(unoccupied);
        // Making the occupancy unoccupied sends the master to 25 %, so the full level is set after
        // it. From 100 % the outcomes can be told apart.
        setMaster(hall, 0x10000);
        settle();
        activate(alarm);
        EXPECT_TRUE(foyerFollows ? plays(foyer, foyerB) : keeps(foyer, foyerA));
        EXPECT_TRUE(plays(hall, hallC));
        EXPECT_TRUE(tagIs(occupancy, occupancyFollows ? occupied : unoccupied));
        // Three outcomes: 100 means the interaction on the master is gone, 75 means the alarm
        // reached the master through the occupied tag, and 25 would mean that the master follows a
        // tag which the alarm did not change.
        EXPECT_TRUE(masterIs(hall, !masterFollows ? 100 : occupancyFollows ? 75 : 25));
        activate(normal);
    };
    // Interactions listed as changed are only required to exist; what became of them is left to
    // the row's own check. For the others both keys and the transform have to be as recorded, the
    // transform down to the same object. An empty list asks for a complete return.
    const auto expectWhole = [&](const std::string &step, std::vector<ObjectId> changed) {
        for (ObjectId id : all) {
            SCOPED_TRACE(step + ", interaction " + std::to_string(int(id)));
            const auto now = binding(id);
            ASSERT_TRUE(now);
            if (std::find(changed.begin(), changed.end(), id) != changed.end())
                continue;
            EXPECT_EQ(now->source, before[id].source);
            EXPECT_EQ(now->target, before[id].target);
            EXPECT_EQ(now->transform, before[id].transform) << "the same definition, shared";
        }
    };
    alarmAndBack("all standing", true, true, true);

    const struct Deletion
    {
        const char *what;
        // A function rather than a finished command, because the command is to be built when its
        // row is reached. The row on the controller reads the ports as they stand at that moment.
        std::function<std::unique_ptr<ArchiveCommand>()> command;
        std::vector<ObjectId> changed;
        std::function<void()> check; // what the deletion made of the changed ones
        bool foyerFollows, occupancyFollows, masterFollows;
    } deletions[] = {
        {"the foyer's second scene",
         [&] { return std::make_unique<DeleteSceneCommand>(bits(foyerB, 2000), engine()); },
         {toFoyer},
         [&] {
             // Losing a scene repairs the transform instead of removing it: the off side keeps
             // foyerA, the on side falls back to none, and both keys stay, since neither names a
             // scene. The alarm then leaves the foyer where it is.
             const auto *pair = dynamic_cast<const ScenePairTransformDefinition *>(binding(toFoyer)->transform.get());
             ASSERT_TRUE(pair);
             EXPECT_EQ(pair->offId, quint32(foyerA));
             EXPECT_EQ(pair->onId, quint32(none));
             EXPECT_EQ(binding(toFoyer)->target, sceneOf(foyer));
             EXPECT_EQ(foyerPair->onId, quint32(foyerB)) << "the shared definition is never changed";
         },
         false, true, true},
        {"the foyer",
         [&] { return std::make_unique<DeleteSpacesCommand>(bits(foyer, 2000), engine()); },
         {toFoyer},
         [&] {
             // Losing the target space costs the key, and the transform goes with it. The source
             // is untouched, so the interaction remains as one that still has its input.
             EXPECT_TRUE(binding(toFoyer)->target.isNull());
             EXPECT_FALSE(binding(toFoyer)->transform);
             EXPECT_EQ(binding(toFoyer)->source, emergencyState());
         },
         false, true, true},
        {"the occupancy tag set",
         [&] { return std::make_unique<DeleteTagSetCommand>(engine(), bits(occupancy, 2000)); },
         {toOccupancy, toMaster},
         [&] {
             // One deletion hits two interactions from different ends: the first loses its target
             // and the second its source. Both drop their transforms, and each keeps the key at
             // the end that still exists.
             EXPECT_TRUE(binding(toOccupancy)->target.isNull());
             EXPECT_FALSE(binding(toOccupancy)->transform);
             EXPECT_TRUE(binding(toMaster)->source.isNull());
             EXPECT_FALSE(binding(toMaster)->transform);
             EXPECT_EQ(binding(toMaster)->target, masterOf(hall));
         },
         false, false, false},
        {"the controller's first input made analog",
         [&] {
             // The command takes both ports together, so the second is read and handed back as it
             // is. Only the first gets another type, and with it the digital input that the
             // interaction listens to goes.
             const auto controller = Archive::getObject<Controller>(0, db);
             GpioInputPort first = controller->gpioInputPort(0), second = controller->gpioInputPort(1);
             first.type = 0;
             return std::make_unique<ConfigureGpioInputPortsCommand>(first, second, engine());
         },
         {fromButton},
         [&] {
             EXPECT_TRUE(binding(fromButton)->source.isNull());
             EXPECT_FALSE(binding(fromButton)->transform);
         },
         true, true, true},
    };
    for (const Deletion &d : deletions) {
        const std::string what = d.what;
        SCOPED_TRACE(what);
        ASSERT_TRUE(push(d.command()));
        settle();
        expectWhole(what + " deleted", d.changed);
        d.check();
        // The common run activates tags of the occupancy, which no longer exist here, so the same
        // course is played without them. The interactions on the two spaces still work, and the
        // master stays at 100 % because nothing is left to drive it.
        if (what == "the occupancy tag set") {
            // Its tags are gone with it: nothing to follow, the master stays.
            activate(normal);
            settle();
            start(foyerA);
            start(hallA);
            setMaster(hall, 0x10000);
            settle();
            activate(alarm);
            EXPECT_TRUE(plays(hall, hallC));
            EXPECT_TRUE(plays(foyer, foyerB));
            EXPECT_TRUE(masterIs(hall, 100));
            activate(normal);
        } else if (what != "the foyer") {
            alarmAndBack(what + " deleted", d.foyerFollows, d.occupancyFollows, d.masterFollows);
        }
        // Each row goes through delete, undo, redo and undo. The second undo shows that the redo
        // did not spoil what undo needs, and it hands the next row the same project that this one
        // began with.
        undo();
        settle();
        expectWhole(what + " undone", {});
        alarmAndBack(what + " undone", true, true, true);
        redo();
        settle();
        expectWhole(what + " redone", d.changed);
        d.check();
        undo();
        settle();
        expectWhole(what + " undone again", {});
    }
    // A last run with everything in place shows that the deletions and returns together left the
    // playing project as it was.
    alarmAndBack("everything back", true, true, true);
}

// Every kind of transform saved with the project and opened again: keys
// and parameters come back as they were stored, and the opened project
// plays its interactions.
TEST_F(InteractionsWiredByHand, SavedAndOpenedInteractionsKeepEveryParameter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto pair = made<FractionPairTransformDefinition>();
    pair->offLevel = std::numeric_limits<double>::lowest();
    // This level and the step below have exact binary forms, while 0.3 and 0.8 further down do
    // not. The comparison of stored text thus covers both sorts of numbers.
    pair->onLevel = 0.625;
    auto raise = made<FractionRaiseLowerTransformDefinition>();
    raise->step = -0.125;
    auto threshold = made<FractionThresholdTransformDefinition>();
    threshold->threshold = 0.3;
    threshold->above = false;
    auto sceneAdvance = made<SceneAdvanceTransformDefinition>();
    sceneAdvance->ids = {quint32(hallC), quint32(hallA)};
    sceneAdvance->content = SceneAdvanceTransformDefinition::Custom;
    sceneAdvance->mode = SceneAdvanceTransformDefinition::Random;
    auto tagAdvance = made<TagAdvanceTransformDefinition>();
    // The list is filled although the content is AllTags. It has to come back from the file all
    // the same, just as the threshold's false and the lowest double have to.
    tagAdvance->ids = {quint32(occupied)};
    tagAdvance->content = TagAdvanceTransformDefinition::AllTags;
    auto sceneMatch = made<SceneEqualityTransformDefinition>();
    sceneMatch->id = hallB;
    auto tagMatch = made<TagEqualityTransformDefinition>();
    tagMatch->id = occupied;
    auto lookup = made<SceneLookupTransformDefinition>();
    // A lookup of 16 entries of which two are named, the last possible index among them. The rest
    // stay at none, and the positions have to survive as well as the ids, since the position is
    // the number being mapped.
    lookup->resize(16);
    lookup->ids[3] = hallB;
    lookup->ids[15] = hallC;
    auto numbers = made<SceneNumberTransformDefinition>();
    numbers->setRange(0, 15);
    // The two numbers are the ends of the range set just before, 0 and 15, so both limits are
    // stored with a scene.
    numbers->setNumber(quint32(hallA), 0);
    numbers->setNumber(quint32(hallC), 15);
    auto scenePair = made<ScenePairTransformDefinition>();
    scenePair->offId = foyerA;
    scenePair->onId = foyerB;
    auto tagPair = made<TagPairTransformDefinition>();
    tagPair->offId = unoccupied;
    tagPair->onId = none;
    auto levels = made<TagFractionTransformDefinition>();
    levels->setLevel(quint32(occupied), 0.8);
    levels->setLevel(quint32(unoccupied), 0.0);
    const auto dali = propertyKey(IntegrationProperties::DaliScene, 12, 0, 7);
    // A space that no interaction names. It is deleted after the reopen to set off the repair of
    // interactions when there is nothing to repair.
    const ObjectId garden = addSpace(QPointF(100, 1400));
    ASSERT_NE(garden, none);

    // Kept as plain values next to the stored interactions, so that the same list serves to create
    // them and to compare them after the reopen.
    const std::vector<IntegrationBinding> wired = [&] {
        std::vector<IntegrationBinding> list;
        const auto add = [&](const IntegrationPropertyKey &source, const IntegrationPropertyKey &target,
                             std::shared_ptr<IntegrationTransformDefinition> transform) {
            IntegrationBinding b;
            b.source = source;
            b.target = target;
            b.transform = std::move(transform);
            list.push_back(b);
        };
        add(emergencyState(), masterOf(hall), pair);
        add(emergencyState(), masterOf(foyer), raise);
        add(masterOf(hall), emergencyState(), threshold);
        add(emergencyState(), sceneOf(hall), sceneAdvance);
        add(emergencyState(), tagOf(occupancy), tagAdvance);
        add(sceneOf(hall), emergencyState(), sceneMatch);
        add(tagOf(occupancy), emergencyState(), tagMatch);
        add(dali, sceneOf(hall), lookup);
        add(sceneOf(hall), dali, numbers);
        add(emergencyState(), sceneOf(foyer), scenePair);
        add(emergencyState(), tagOf(occupancy), tagPair);
        add(tagOf(occupancy), masterOf(foyer), levels);
        // The one entry without a transform. The file has to tell a missing transform from one
        // with default parameters.
        add(sceneOf(hall), sceneOf(foyer), nullptr);
        return list;
    }();
    // Filled in the order of wired, so ids[i] is the interaction made from wired[i]. The loops
    // below count on that pairing, also after the project has been closed and opened.
    std::vector<ObjectId> ids;
    for (const IntegrationBinding &b : wired)
        ids.push_back(bind(b.source, b.target, b.transform));

    // The stored form of each, in the stream's text layout.
    const auto streamed = [&](ObjectId id) {
        // Writes one interaction to a small file and returns its bytes, which compares every
        // stored parameter without naming them per kind. A missing interaction gives an empty
        // array, so callers assert that it exists before they compare.
        const auto b = binding(id);
        if (!b)
            return QByteArray();
        const QString file = folder.filePath(QStringLiteral("binding.txt"));
        {
            // The stream is closed and destroyed before the file is opened for reading, so that
            // what was written is complete on disk.
            TextOutStream out(CurrentStreamVersion);
            out.open(file);
            b->write(out);
            out.close();
        }
        QFile written(file);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    // Inside this test the name means these texts and hides the fixture's folder of the same name;
    // the files go into the local folder instead.
    std::vector<QByteArray> saved;
    for (ObjectId id : ids)
        saved.push_back(streamed(id));

    const QString path = folder.path() + QStringLiteral("/interactions.kmproj");
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    // Without the new id binding() would go on looking in the database that was just closed.
    db = Archive::currentDatabaseId();

    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE("interaction " + std::to_string(int(ids[i])));
        const auto b = binding(ids[i]);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->source, wired[i].source);
        EXPECT_EQ(b->target, wired[i].target);
        // The opened project has built its transforms anew, so pointers to the old definitions
        // cannot match. Presence, kind and stored text are compared instead.
        ASSERT_EQ(bool(b->transform), bool(wired[i].transform));
        if (b->transform) {
            EXPECT_EQ(b->transform->typeCode(), wired[i].transform->typeCode());
        }
        EXPECT_EQ(streamed(ids[i]), saved[i]);
    }

    // The opened project offers what they name again: deleting a space
    // that none of them names clears nothing.
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bits(garden, 2000), engine())));
    // Deleting a space goes over the interactions and clears ends that are no longer offered. The
    // stored text has to be the same as before, which shows that the opened project lists the
    // endpoints these interactions use.
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE("interaction " + std::to_string(int(ids[i])) + " after a space was deleted");
        const auto b = binding(ids[i]);
        ASSERT_TRUE(b);
        EXPECT_EQ(streamed(ids[i]), saved[i]);
    }
    undo();

    // The opened project plays them. Two are kept, so that no other one
    // answers back: the emergency state toggles the foyer, the occupancy
    // sets its master.
    bitvector others(1000);
    // The definitions made before saving serve as labels here: wired still holds them, and the
    // index leads to the id in the opened project. What remains is the toggle of the foyer and the
    // levels on its master.
    for (size_t i = 0; i < ids.size(); ++i)
        if (wired[i].transform != scenePair && wired[i].transform != levels)
            others.setBit(quint32(ids[i]), true);
    ASSERT_TRUE(push(std::make_unique<DeleteIntegrationBindingsCommand>(others, engine())));
    play();
    // The foyer starts on the on scene, so the alarm shows nothing yet. It is raised so that the
    // return to normal is an off edge, and that edge brings foyerA.
    start(foyerB);
    ASSERT_TRUE(plays(foyer, foyerB));
    activate(alarm);
    settle();
    activate(normal);
    EXPECT_TRUE(plays(foyer, foyerA));
    activate(alarm);
    EXPECT_TRUE(plays(foyer, foyerB));
    activate(occupied);
    // The levels 0.8 and 0.0 come back as 80 % and 0 %. Zero is played as a level, unlike the
    // lowest double, which stands for no change.
    EXPECT_TRUE(masterIs(foyer, 80));
    activate(unoccupied);
    EXPECT_TRUE(masterIs(foyer, 0));
}

// A wall panel's DALI scenes mapped to the hall's scenes: deleting the
// scene of one number leaves that number unassigned and every other
// number on its own scene; undo maps it again.
TEST_F(InteractionsWiredByHand, DeletingAMappedSceneKeepsTheOtherNumbers)
{
    auto lookup = made<SceneLookupTransformDefinition>();
    // Sixteen numbers, four of them mapped. The scene hallB stands at two places, 1 and 9, so that
    // its deletion shows whether each mention is cleared and not just the first.
    lookup->resize(16);
    lookup->ids[0] = hallA;
    lookup->ids[1] = hallB;
    lookup->ids[2] = hallC;
    lookup->ids[9] = hallB;
    const ObjectId id = bind(propertyKey(IntegrationProperties::DaliScene, 12, 0, 3), sceneOf(hall), lookup);
    const auto mapped = [&] {
        // Reads the stored transform again at each call, because a deletion puts another
        // definition in its place. If the transform were missing or of another kind the result
        // would be empty and match none of the expected lists.
        const auto *now = dynamic_cast<const SceneLookupTransformDefinition *>(binding(id)->transform.get());
        return now ? std::vector<quint32>(now->ids.begin(), now->ids.end()) : std::vector<quint32>();
    };
    std::vector<quint32> expected(16, quint32(none));
    expected[0] = hallA;
    expected[1] = hallB;
    expected[2] = hallC;
    expected[9] = hallB;
    ASSERT_EQ(mapped(), expected);

    // No frames are waited for and nothing plays: the lookup is already repaired when push()
    // returns, so the repair belongs to the command.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bits(hallA, 2000), engine())));
    // The entry is blanked, not taken out. Removing it would move hallB from 1 to 0 and each later
    // scene one number down, so the panel's buttons would start the wrong scenes.
    std::vector<quint32> withoutA = expected;
    withoutA[0] = quint32(none);
    EXPECT_EQ(mapped(), withoutA) << "number 1 still starts the hall's second scene";
    undo();
    EXPECT_EQ(mapped(), expected);
    // The list is whole again after the undo, so this deletion starts from the same mapping.
    // Places 1 and 9 are blanked together, while 0 and 2 keep their scenes.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bits(hallB, 2000), engine())));
    std::vector<quint32> withoutB = expected;
    withoutB[1] = withoutB[9] = quint32(none);
    EXPECT_EQ(mapped(), withoutB);
}

// What the integrator sees on the control dashboard: the count of
// interactions and the attention dot while one of them has lost what it
// named; undo clears the dot, redo shows it again.
TEST_F(InteractionsWiredByHand, TheDashboardMarksAnInteractionThatLostItsTarget)
{
    ControlContextWidget dashboard(engine());
    dashboard.resize(900, 320);
    dashboard.show();
    QApplication::processEvents();
    CardButton *card = dashboard.card(ControlContextWidget::InteractionsCard);
    // Asks the card's style for the dot rather than comparing pixels. The pictures saved below are
    // for people to look at and are not compared with anything.
    const auto marked = [&] { return bool(card->cardStyle.flags & CardStyle::ShowMarker); };
    const auto shot = [&](const char *name) {
        QApplication::processEvents();
        // The pictures go to the folder named by the environment variable, or to the system's
        // temporary folder when it is not set. A folder that cannot be written to fails the
        // expectation.
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath());
        EXPECT_TRUE(dashboard.grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    };

    auto pair = made<ScenePairTransformDefinition>();
    pair->onId = foyerB;
    const ObjectId toFoyer = bind(emergencyState(), sceneOf(foyer), pair);
    // A second interaction on the foyer, without a transform. Two scenes can be joined directly,
    // so it does not count as a problem and the dot stays off until the space is deleted.
    bind(sceneOf(hall), sceneOf(foyer));
    QApplication::processEvents();
    EXPECT_EQ(card->cardStyle.subtitle, QStringLiteral("2 interactions"));
    EXPECT_FALSE(marked());

    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bits(foyer, 2000), engine())));
    QApplication::processEvents();
    EXPECT_TRUE(marked()) << "both interactions lost the foyer";
    // Losing the target does not remove an interaction, so the count stays at two while the dot
    // reports that something is missing.
    EXPECT_EQ(card->cardStyle.subtitle, QStringLiteral("2 interactions"));
    const QModelIndex row = engine()->integrationBindings()->index(0, 0);
    EXPECT_EQ(row.data(LumekItemModels::IntegrationBindings::ProblemTextRole).toString(),
              QStringLiteral("No output."));
    shot("interactions_dashboard_foyer_deleted.png");

    undo();
    QApplication::processEvents();
    EXPECT_FALSE(marked());
    ASSERT_TRUE(binding(toFoyer));
    // The dot is about problems in the project, so its disappearance is backed by the interaction
    // itself: with target and transform returned, no problem flag is left.
    EXPECT_EQ(binding(toFoyer)->getProblems(), 0u);
    shot("interactions_dashboard_foyer_back.png");
    redo();
    QApplication::processEvents();
    EXPECT_TRUE(marked());
}

// The interaction list names both ends of every interaction in words, the
// way the integrator reads them: controller inputs by the edition's names,
// DALI groups by number, spaces and tag sets by their names, long names
// whole. The names follow a rename, undo and reopen; an end that lost what
// it named says so.
TEST_F(InteractionsWiredByHand, TheInteractionListNamesBothEndsInWords)
{
    // Renames as the property panel does: the model writes to the selected spaces, so the space is
    // selected first and events are processed to let the model follow the selection. The new name
    // is one step on the undo stack, which the undo() after the second rename of the hall relies
    // on.
    const auto rename = [&](ObjectId space, const QString &name) {
        bitvector ids(30);
        ids.setBit(quint32(space), false);
        engine()->selectionManager()->selectSpaces(ids, 5);
        QCoreApplication::processEvents();
        ASSERT_TRUE(engine()->spacePropertyModel()->setValue(SpacePropertyModel::Name, name));
        QCoreApplication::processEvents();
    };
    const QString longName = QStringLiteral("Ground floor north wing reception and waiting area beside the "
                                            "main staircase (phase 2)");
    rename(hall, QStringLiteral("Hall"));
    rename(foyer, longName);
    // The device and port names come from the same tables the application uses, so the expected
    // texts follow the edition instead of fixing its wording here.
    const QString device = deviceModelName(7, 0, false);
    const GpioProperties &gpio = app.flavour()->gpioProperties();
    ASSERT_FALSE(device.isEmpty());

    struct Row
    {
        IntegrationPropertyKey source;
        IntegrationPropertyKey target;
        QString name;
        ObjectId id = none;
    };
    // Between them the rows cover both directions: a space, a tag set, a controller port or a DALI
    // group as source or target. The foyer with its long name stands once as target and once as
    // source, so a text that gets shortened would fail at either end.
    std::vector<Row> rows = {
        {emergencyState(), sceneOf(hall), QStringLiteral("Emergency - Active Scene in Hall")},
        {tagOf(occupancy), masterOf(foyer), QStringLiteral("Active Tag in Occupancy - Intensity Master in ") + longName},
        {propertyKey(IntegrationProperties::DigitalInput, 19, 0, 2), sceneOf(hall),
         device + QLatin1Char(' ') + gpio.inputName(2) + QStringLiteral(" - Active Scene in Hall")},
        {propertyKey(IntegrationProperties::PushButton, 19, 0, 0), tagOf(emergency),
         device + QStringLiteral(" Push Button - Active Tag in Emergency")},
        {sceneOf(foyer), propertyKey(IntegrationProperties::DigitalOutput, 19, 0, 1),
         QStringLiteral("Active Scene in ") + longName + QStringLiteral(" - ") + device + QLatin1Char(' ') +
             gpio.outputName(1)},
        {propertyKey(IntegrationProperties::DigitalInput, 19, 0, 10),
         propertyKey(IntegrationProperties::DaliLevelUp, 12, 0, 15),
         device + QLatin1Char(' ') + gpio.inputName(10) + QStringLiteral(" - DALI Level Up in Group 15")},
    };
    for (Row &row : rows)
        row.id = bind(row.source, row.target);
    QCoreApplication::processEvents();

    const LumekItemModels::IntegrationBindings *list = engine()->integrationBindings();
    // The row is looked up by id, because an interaction's place in the list is not what is
    // tested. A missing row gives a text that matches no expected name, so the failure is easy to
    // read.
    const auto shown = [&](ObjectId id) {
        const int at = list->rowOf(id);
        return at < 0 ? QStringLiteral("(no row)") : list->index(at, 0).data().toString();
    };
    const auto expectNames = [&](const char *when) {
        // Two ways to the same words are held together here: the list's display text and the
        // summary function. If one of them changes its wording alone, this fails.
        for (const Row &row : rows) {
            SCOPED_TRACE(when);
            EXPECT_EQ(shown(row.id), row.name);
            EXPECT_EQ(integrationBindingSummary(quint32(row.id), *app.flavour()), row.name);
        }
    };
    ASSERT_EQ(list->rowCount(), int(rows.size()));
    expectNames("made");

    // Only the hall's name changes, so the expected texts are adapted by replacing " in Hall". The
    // leading words keep the replacement to the ends that name the space.
    rename(hall, QStringLiteral("Main Hall"));
    for (Row &row : rows)
        row.name.replace(QStringLiteral(" in Hall"), QStringLiteral(" in Main Hall"));
    expectNames("renamed");
    undo();
    for (Row &row : rows)
        row.name.replace(QStringLiteral(" in Main Hall"), QStringLiteral(" in Hall"));
    expectNames("rename undone");

    // The foyer deleted: its ends no longer name anything.
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bits(foyer, 2000), engine())));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(rows[1].id), QStringLiteral("Active Tag in Occupancy - ???"));
    EXPECT_EQ(shown(rows[4].id), QStringLiteral("??? - ") + device + QLatin1Char(' ') + gpio.outputName(1));
    EXPECT_EQ(shown(rows[0].id), rows[0].name);
    undo();
    expectNames("deletion undone");

    ASSERT_NO_FATAL_FAILURE(saveAndReopen(QStringLiteral("named.kmproj")));
    expectNames("reopened");
}

// What the transforms of stored interactions say, with the project's own
// scene and tag names: a deleted scene reads as no change, or as never
// matching, and its name is back on undo and after a reopen.
TEST_F(InteractionsWiredByHand, TransformSentencesNameTheProjectsScenesAndTags)
{
    auto pair = made<ScenePairTransformDefinition>();
    pair->offId = quint32(hallA);
    pair->onId = quint32(hallB);
    auto toC = made<ScenePairTransformDefinition>();
    toC->onId = quint32(hallC);
    auto match = made<SceneEqualityTransformDefinition>();
    match->id = quint32(hallB);
    auto tagMatch = made<TagEqualityTransformDefinition>();
    tagMatch->id = quint32(occupied);
    auto tags = made<TagPairTransformDefinition>();
    tags->offId = quint32(unoccupied);
    tags->onId = quint32(occupied);
    // Two texts per interaction: the one with all scenes in place and the one after hallB is
    // deleted. Where both are equal, the row shows that the deletion does not touch it.
    struct Row
    {
        ObjectId id;
        QString text;
        QString withoutB;
    };
    const QString a = DisplayNames::sceneName(qint32(hallA)), b = DisplayNames::sceneName(qint32(hallB)),
                  c = DisplayNames::sceneName(qint32(hallC));
    // Blank names would make the expected sentences pass or fail for the wrong reason, so they are
    // ruled out first.
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
    EXPECT_EQ(DisplayNames::tagName(qint32(occupied)), QStringLiteral("Occupied"));
    const std::vector<Row> rows = {
        {bind(emergencyState(), sceneOf(hall), pair), QStringLiteral("Toggle between %1 and %2").arg(a, b),
         QStringLiteral("Toggle between %1 and no change").arg(a)},
        {bind(emergencyState(), sceneOf(hall), toC), QStringLiteral("Toggle between no change and %1").arg(c),
         QStringLiteral("Toggle between no change and %1").arg(c)},
        {bind(sceneOf(hall), emergencyState(), match), QStringLiteral("Input matches %1").arg(b),
         QStringLiteral("Never")},
        {bind(tagOf(occupancy), emergencyState(), tagMatch), QStringLiteral("Input matches Occupied"),
         QStringLiteral("Input matches Occupied")},
        {bind(emergencyState(), tagOf(occupancy), tags), QStringLiteral("Toggle between Unoccupied and Occupied"),
         QStringLiteral("Toggle between Unoccupied and Occupied")},
    };
    // Takes the transform from the archive each time, so the sentence describes what is stored
    // after the last step and not the definition the test built.
    const auto said = [&](ObjectId id) {
        const auto stored = binding(id);
        return stored ? integrationTransformDescription(stored->transform) : QStringLiteral("(gone)");
    };
    for (const Row &row : rows)
        EXPECT_EQ(said(row.id).toStdString(), row.text.toStdString());

    // Two rows change: the toggle from hallA to hallB now ends in no change, and the match on
    // hallB can no longer be met and reads "Never". The toggle to hallC and both tag transforms
    // keep their sentences.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bits(hallB, 2000), engine())));
    for (const Row &row : rows)
        EXPECT_EQ(said(row.id).toStdString(), row.withoutB.toStdString());
    undo();
    for (const Row &row : rows)
        EXPECT_EQ(said(row.id).toStdString(), row.text.toStdString()) << "undone";

    ASSERT_NO_FATAL_FAILURE(saveAndReopen(QStringLiteral("transforms.kmproj")));
    for (const Row &row : rows)
        EXPECT_EQ(said(row.id).toStdString(), row.text.toStdString()) << "reopened";
}

// A tag set switched off and on again while the project plays: its
// interaction rests while it is off and works again once it is back.
TEST_F(InteractionsWiredByHand, ATagSetSwitchedOffAndOnAgainDrivesItsInteractionAgain)
{
    play();
    auto levels = made<TagFractionTransformDefinition>();
    levels->setLevel(quint32(occupied), 0.75);
    levels->setLevel(quint32(unoccupied), 0.25);
    bind(tagOf(occupancy), masterOf(hall), levels);
    activate(occupied);
    ASSERT_TRUE(masterIs(hall, 75));
    activate(unoccupied);
    ASSERT_TRUE(masterIs(hall, 25));

    ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(occupancy), false)));
    settle();
    // Full level is a value the interaction does not produce. Had the switched off set still
    // driven the master, activating occupied would bring it to 75 %.
    setMaster(hall, 0x10000);
    activate(occupied);
    settle();
    EXPECT_TRUE(masterIs(hall, 100)) << "a switched off set drives nothing";

    // Two ways for the set to come back: switched on directly, and switched off and then undone.
    // The second begins with the set on, as the first leaves it.
    const struct
    {
        const char *step;
        std::function<void()> enable;
    } steps[] = {{"switched on", [&] { ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(occupancy), true))); }},
                 {"switched off again, undone", [&] {
                      ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(occupancy), false)));
                      settle();
                      undo();
                  }}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        step.enable();
        settle();
        setMaster(hall, 0x10000);
        ASSERT_TRUE(masterIs(hall, 100));
        // Activates both tags in turn, because the interaction answers to a change and either tag
        // may be active from before. Ending on unoccupied has to give 25 %, and going back to
        // occupied 75 %.
        activate(occupied);
        activate(unoccupied);
        EXPECT_TRUE(masterIs(hall, 25));
        activate(occupied);
        EXPECT_TRUE(masterIs(hall, 75));
    }
}

// Tags deleted from a set of three: the interactions that name them by
// tag lose exactly those tags, a scene transform whose ids happen to be the
// same numbers is left alone; undo brings every one back.
TEST_F(InteractionsWiredByHand, DeletingATagTakesItOutOfTheTagTransformsOnly)
{
    const ObjectId mode = addTagSet(TagSet::Custom);
    ASSERT_NE(mode, none);
    {
        // The custom set comes with two tags, so a third is added in a transaction, which the size
        // check below confirms. Three are needed so that an advance still has somewhere to go
        // after the middle one is deleted.
        Archive::EditTransaction edit(db);
        const auto made = Archive::addNewObject<Tag>(db);
        LumekOperations::addTagToSet(*Archive::editObject<Tag>(made->objectId(), db), mode);
        edit.commit();
        QCoreApplication::processEvents();
    }
    const std::vector<ObjectId> modes = tagsOf(mode);
    ASSERT_EQ(modes.size(), 3u);
    const quint32 m1 = modes[0], m2 = modes[1], m3 = modes[2];
    engine()->undoManager()->projectStack()->clear();

    auto advance = made<TagAdvanceTransformDefinition>();
    advance->content = TagAdvanceTransformDefinition::Custom;
    advance->ids = {m1, m2, m3};
    auto levels = made<TagFractionTransformDefinition>();
    levels->setLevel(m1, 0.1);
    levels->setLevel(m2, 0.5);
    levels->setLevel(m3, 0.9);
    auto pair = made<TagPairTransformDefinition>();
    pair->offId = m1;
    pair->onId = m2;
    auto match = made<TagEqualityTransformDefinition>();
    match->id = m2;
    auto scenes = made<ScenePairTransformDefinition>();
    // Uses the numbers of two tags as scene ids on purpose. A repair that looked at the number
    // alone, without asking what kind of object the transform names, would clear these entries
    // too.
    scenes->offId = m1;
    scenes->onId = m2;
    const auto input = propertyKey(IntegrationProperties::DigitalInput, 19, 0, 0);
    const auto output = propertyKey(IntegrationProperties::DigitalOutput, 19, 0, 0);
    play();
    // This interaction and the next work as a chain: the alarm steps the set to its next tag, and
    // that tag's level goes to the hall's master. One alarm therefore tests both.
    const ObjectId advancing = bind(emergencyState(), tagOf(mode), advance);
    const ObjectId levelling = bind(tagOf(mode), masterOf(hall), levels);
    const ObjectId pairing = bind(input, tagOf(mode), pair);
    const ObjectId matching = bind(tagOf(mode), output, match);
    const ObjectId sceneIds = bind(input, output, scenes);
    const std::vector<ObjectId> all{advancing, levelling, pairing, matching, sceneIds};
    std::map<ObjectId, std::shared_ptr<const IntegrationTransformDefinition>> before;
    for (ObjectId id : all)
        before[id] = binding(id)->transform;

    // Puts the set on its first tag, which shows as 10 %, and raises the alarm. With three tags
    // the step goes to m2 and 50 %; with m2 deleted it goes to m3 and 90 %.
    const auto advanceFromFirst = [&](ObjectId next, int percent, const std::string &step) {
        SCOPED_TRACE(step);
        activate(normal);
        // An interaction follows changes only: m1 may be active already, and
        // whether its first activation was still to be delivered when the
        // interactions were made depends on the engine's pace.
        activate(ObjectId(m3));
        activate(ObjectId(m1));
        EXPECT_TRUE(masterIs(hall, 10));
        activate(alarm);
        EXPECT_TRUE(tagIs(mode, next));
        EXPECT_TRUE(masterIs(hall, percent));
    };
    advanceFromFirst(m2, 50, "all three tags");

    ASSERT_TRUE(push(std::make_unique<DeleteTagsCommand>(engine(), bits(m2, 2000))));
    settle();
    // A plain pointer into the stored interaction, good until the interaction is edited again. The
    // pointers taken from it below are used before the undo() puts the former transforms back.
    const auto of = [&](ObjectId id) { return binding(id)->transform.get(); };
    const auto *advanced = dynamic_cast<const TagAdvanceTransformDefinition *>(of(advancing));
    const auto *levelled = dynamic_cast<const TagFractionTransformDefinition *>(of(levelling));
    const auto *paired = dynamic_cast<const TagPairTransformDefinition *>(of(pairing));
    const auto *matched = dynamic_cast<const TagEqualityTransformDefinition *>(of(matching));
    ASSERT_TRUE(advanced && levelled && paired && matched);
    // The middle entry is taken out and the order of the others kept, so the advance closes the
    // gap. Pairs and matches have fixed places, so there the tag turns into none instead.
    EXPECT_EQ(advanced->ids, (QVector<quint32>{m1, m3}));
    EXPECT_EQ(levelled->levels, (std::map<quint32, double>{{m1, 0.1}, {m3, 0.9}}));
    EXPECT_EQ(paired->offId, m1);
    EXPECT_EQ(paired->onId, quint32(none));
    EXPECT_EQ(matched->id, quint32(none));
    EXPECT_EQ(binding(sceneIds)->transform, before[sceneIds]) << "scene ids are no tags";
    EXPECT_EQ(advance->ids.size(), 3) << "the shared definition is never changed";
    advanceFromFirst(m3, 90, "the second tag deleted");

    undo();
    settle();
    // Compares pointers, so undo has to bring back the very definitions that were bound and not
    // equal copies. The scene transform passes because it was not replaced at all.
    for (ObjectId id : all)
        EXPECT_EQ(binding(id)->transform, before[id]) << "interaction " << int(id);
    advanceFromFirst(m2, 50, "the deletion undone");
}

// Advance over the hall's own scenes in the order of their numbers, with
// and without its Off scene; at random, never the scene that plays.
TEST_F(InteractionsWiredByHand, AdvanceOverTheHallsScenesFollowsTheirNumbers)
{
    // The numbers run against the order in which the scenes were made: hallC has 10, hallB 20 and
    // hallA 50. Stepping in order of creation or of id would therefore give a different sequence.
    const struct
    {
        ObjectId scene;
        quint32 number;
    } numbers[] = {{hallA, 50}, {hallB, 20}, {hallC, 10}};
    for (const auto &n : numbers)
        ASSERT_TRUE(push(std::make_unique<SetSceneNumberCommand>(n.scene, n.number, QStringLiteral("Number"))));
    ObjectId hallOff = none;
    quint32 offNumber = 0;
    for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
        if (scenes.current()->type == Scene::Off && scenes.current()->location.spaceId == hall) {
            hallOff = scenes.current()->objectId();
            // The Off scene's number is read and not assumed, so the expected order holds wherever
            // it falls among 10, 20 and 50.
            offNumber = scenes.current()->id.number();
        }
    ASSERT_NE(hallOff, none);
    // By number: 10, 20, 50, and the Off scene where its own number falls.
    std::vector<std::pair<quint32, ObjectId>> byNumber{{10, hallC}, {20, hallB}, {50, hallA}};
    const std::vector<ObjectId> withoutOff{hallC, hallB, hallA};
    byNumber.emplace_back(offNumber, hallOff);
    // A stable sort keeps entries of equal number as they were added, so the Off scene, added
    // last, would come after a scene with the same number.
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<ObjectId> withOff;
    for (const auto &entry : byNumber)
        withOff.push_back(entry.second);

    play();
    auto advance = made<SceneAdvanceTransformDefinition>();
    const ObjectId id = bind(emergencyState(), sceneOf(hall), advance);
    const struct
    {
        const char *what;
        quint8 content;
        const std::vector<ObjectId> &order;
    } contents[] = {{"all scenes", SceneAdvanceTransformDefinition::AllScenes, withOff},
                    {"all but Off", SceneAdvanceTransformDefinition::AllScenesExceptOff, withoutOff}};
    for (const auto &c : contents) {
        SCOPED_TRACE(c.what);
        auto edited = made<SceneAdvanceTransformDefinition>();
        edited->content = c.content;
        // Starts from a copy of the stored interaction and changes its transform alone, which
        // keeps source and target without spelling them out again.
        IntegrationBinding value = *binding(id);
        value.transform = edited;
        ASSERT_TRUE(push(std::make_unique<ReplaceIntegrationBindingCommand>(id, value, engine())));
        settle();
        start(c.order.front());
        ASSERT_TRUE(plays(hall, c.order.front()));
        // Runs one step past the end of the list, and the remainder brings the index back to the
        // start. Without the Off scene the steps go from hallC to hallB, hallA and hallC again.
        for (size_t i = 1; i <= c.order.size(); ++i) {
            activate(alarm);
            EXPECT_TRUE(plays(hall, c.order[i % c.order.size()])) << "step " << i;
            activate(normal);
            settle();
        }
    }

    // A scene added to the hall while bound joins the advance at its number.
    const ObjectId hallD = addScene(hall, QPointF(700, 400));
    // The interaction still has the content that leaves out the Off scene, and its transform lists
    // no scenes. With number 60 the new scene comes after hallA at 50, so the next alarm reaches
    // it without any edit of the interaction.
    ASSERT_TRUE(push(std::make_unique<SetSceneNumberCommand>(hallD, 60, QStringLiteral("Number"))));
    settle();
    start(hallA);
    ASSERT_TRUE(plays(hall, hallA));
    activate(alarm);
    EXPECT_TRUE(plays(hall, hallD));
    activate(normal);
    settle();
    activate(alarm);
    EXPECT_TRUE(plays(hall, hallC)) << "and wraps to the first";
    activate(normal);

    auto random = made<SceneAdvanceTransformDefinition>();
    random->content = SceneAdvanceTransformDefinition::Custom;
    random->mode = SceneAdvanceTransformDefinition::Random;
    random->ids = {quint32(hallA), quint32(hallB), quint32(hallC)};
    IntegrationBinding value = *binding(id);
    value.transform = random;
    ASSERT_TRUE(push(std::make_unique<ReplaceIntegrationBindingCommand>(id, value, engine())));
    settle();
    start(hallA);
    ASSERT_TRUE(plays(hall, hallA));
    // Chance could hide a repeated scene in a single press, so eight are made. The playing scene
    // is read before each alarm, and the wait is for anything else, followed by a check that the
    // choice came from the list.
    for (int i = 0; i < 8; ++i) {
        const ObjectId current = activeScene(hall);
        activate(alarm);
        EXPECT_TRUE(within([&] { return activeScene(hall) != current; }))
            << "press " << i << " kept scene " << int(current);
        EXPECT_TRUE(activeScene(hall) == hallA || activeScene(hall) == hallB || activeScene(hall) == hallC);
        activate(normal);
        settle();
    }
}

// Two emergency tag sets offer the one emergency state: deleting either
// leaves the interactions of the state standing, and the set that stays
// drives them.
TEST_F(InteractionsWiredByHand, DeletingOneOfTwoEmergencySetsKeepsTheEmergencyInteractions)
{
    const ObjectId second = addTagSet(TagSet::Emergency);
    ASSERT_NE(second, none);
    // Both sets have tags of their own although they share one endpoint, so the second set's tags
    // have to be kept apart to show which set drives the interaction.
    const ObjectId secondNormal = tagsOf(second).at(0), secondAlarm = tagsOf(second).at(1);
    engine()->undoManager()->projectStack()->clear();
    play();
    auto pair = made<ScenePairTransformDefinition>();
    pair->offId = foyerA;
    pair->onId = foyerB;
    const ObjectId id = bind(emergencyState(), sceneOf(foyer), pair);

    ASSERT_TRUE(push(std::make_unique<DeleteTagSetCommand>(engine(), bits(emergency, 2000))));
    settle();
    // The deleted set was one of two behind the emergency state. The key, the transform and the
    // offer of the state as source and as target all have to stay, because the state itself still
    // exists.
    ASSERT_TRUE(binding(id));
    EXPECT_EQ(binding(id)->source, emergencyState());
    EXPECT_EQ(binding(id)->transform, std::shared_ptr<const IntegrationTransformDefinition>(pair));
    {
        const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
        ASSERT_TRUE(library);
        EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Sources,
                                                           emergencyState()));
        EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Targets,
                                                           emergencyState()));
    }
    start(foyerA);
    ASSERT_TRUE(plays(foyer, foyerA));
    activate(secondAlarm);
    EXPECT_TRUE(plays(foyer, foyerB)) << "the set that stays drives the interaction";
    activate(secondNormal);
    EXPECT_TRUE(plays(foyer, foyerA));

    // The last one deleted takes the state with it.
    ASSERT_TRUE(push(std::make_unique<DeleteTagSetCommand>(engine(), bits(second, 2000))));
    settle();
    EXPECT_TRUE(binding(id)->source.isNull());
    // Two undo steps, in reverse: the first brings back the second set and with it the state, the
    // next brings back the first set. The interaction then has its source and its own transform
    // again.
    undo();
    undo();
    settle();
    EXPECT_EQ(binding(id)->source, emergencyState());
    EXPECT_EQ(binding(id)->transform, std::shared_ptr<const IntegrationTransformDefinition>(pair));
}

// A transform picked as the binding editor offers them: the kinds that fit
// the chosen input and output, sorted by name; the one picked starts with
// its defaults, preset for DALI scenes where the input or output is one,
// and the interaction it makes has no problems.
TEST_F(InteractionsWiredByHand, TheTransformsOfferedFitTheInputAndOutput)
{
    const IntegrationTransformLibrary &library = *engine()->integrationTransformLibrary();
    // The filter model sits on a model of the library, as in the editor. Its rows are sorted by
    // name and reduced to the kinds that fit, so they do not agree with the library's own
    // numbering.
    IntegrationTransformLibraryModel kinds(library);
    IntegrationTransformLibrarySortFilterModel offered;
    offered.setSourceModel(&kinds);
    const auto dali = propertyKey(IntegrationProperties::DaliScene, 12, 0, 3);
    // Each row gives the two ends, the names expected in order, the one to pick and a look at its
    // defaults. The check may be empty, and a row without a pick expects no kind at all, as from a
    // scene to a master.
    const struct
    {
        const char *what;
        IntegrationPropertyKey source, target;
        QStringList names;
        QString picked;
        std::function<void(const IntegrationTransformDefinition &)> check;
    } rows[] = {
        {"emergency to a scene", emergencyState(), sceneOf(hall), {"Advance", "Toggle"}, "Toggle",
         [](const IntegrationTransformDefinition &d) {
             // The cast is made on a reference, so a definition of another kind throws and fails
             // the test instead of letting the checks be skipped.
             const auto &pair = dynamic_cast<const ScenePairTransformDefinition &>(d);
             EXPECT_EQ(pair.offId, quint32(none));
             EXPECT_EQ(pair.onId, quint32(none));
         }},
        {"a DALI scene to a scene", dali, sceneOf(hall), {"Mapping"}, "Mapping",
         [](const IntegrationTransformDefinition &d) {
             // A lookup for DALI scenes starts with 16 entries, none of them assigned. The size
             // comes from the presets for DALI scenes, which are applied before this check runs.
             EXPECT_EQ(dynamic_cast<const SceneLookupTransformDefinition &>(d).ids,
                       QVector<quint32>(16, quint32(none)));
         }},
        {"a scene to a DALI scene", sceneOf(hall), dali, {"Number"}, "Number",
         [](const IntegrationTransformDefinition &d) {
             const auto &numbers = dynamic_cast<const SceneNumberTransformDefinition &>(d);
             EXPECT_EQ(numbers.minimum, 0);
             EXPECT_EQ(numbers.maximum, 15);
             EXPECT_TRUE(numbers.numbers.empty());
         }},
        {"a scene to the emergency state", sceneOf(hall), emergencyState(), {"Scene match"}, "Scene match",
         [](const IntegrationTransformDefinition &d) {
             EXPECT_EQ(dynamic_cast<const SceneEqualityTransformDefinition &>(d).id, quint32(none));
         }},
        {"a master to the emergency state", masterOf(hall), emergencyState(), {"Threshold"}, "Threshold",
         [](const IntegrationTransformDefinition &d) {
             const auto &threshold = dynamic_cast<const FractionThresholdTransformDefinition &>(d);
             EXPECT_EQ(threshold.threshold, 0.5);
             EXPECT_TRUE(threshold.above);
         }},
        {"emergency to a master", emergencyState(), masterOf(hall), {"Raise/Lower", "Toggle"}, "Raise/Lower",
         [](const IntegrationTransformDefinition &d) {
             EXPECT_EQ(dynamic_cast<const FractionRaiseLowerTransformDefinition &>(d).step, 0.0);
         }},
        {"a tag to a master", tagOf(occupancy), masterOf(hall), {"Level"}, "Level",
         [](const IntegrationTransformDefinition &d) {
             EXPECT_TRUE(dynamic_cast<const TagFractionTransformDefinition &>(d).levels.empty());
         }},
        {"a tag to the emergency state", tagOf(occupancy), emergencyState(), {"Matches"}, "Matches", nullptr},
        {"emergency to a tag", emergencyState(), tagOf(occupancy), {"Advance", "Toggle"}, "Advance",
         [](const IntegrationTransformDefinition &d) {
             const auto &advance = dynamic_cast<const TagAdvanceTransformDefinition &>(d);
             EXPECT_TRUE(advance.ids.isEmpty());
             EXPECT_EQ(advance.content, 0);
             EXPECT_EQ(advance.mode, 0);
         }},
        {"a scene to a master", sceneOf(hall), masterOf(hall), {}, QString(), nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The filter goes by the value types of the two properties, not by the endpoints
        // themselves, so the hall stands for any space here.
        offered.setValueTypes(IntegrationPropertyRegistry::valueTypeOf(row.source.propertyId),
                              IntegrationPropertyRegistry::valueTypeOf(row.target.propertyId));
        QStringList names;
        int picked = -1;
        for (int r = 0; r < offered.rowCount(); ++r) {
            const QModelIndex index = offered.index(r, 0);
            names << index.data().toString();
            if (index.data().toString() == row.picked)
                picked = int(index.data(IntegrationTransformLibraryModel::RowRole).toULongLong());
        }
        EXPECT_EQ(names, row.names);
        if (row.picked.isEmpty())
            continue;
        ASSERT_GE(picked, 0);
        IntegrationBinding made;
        made.source = row.source;
        made.target = row.target;
        std::shared_ptr<IntegrationTransformDefinition> transform(library.create(picked));
        ASSERT_TRUE(transform);
        // The presets depend on what the two ends are, so source and target have to be set before
        // this call. The transform is attached afterwards.
        applyDaliSceneTransformDefaults(made, *transform);
        if (row.check)
            row.check(*transform);
        made.transform = transform;
        // The interactions pile up from row to row. The project does not play in this test, so
        // they do not answer one another.
        const ObjectId id = bind(made.source, made.target, made.transform);
        ASSERT_TRUE(binding(id));
        EXPECT_EQ(binding(id)->getProblems(), 0u);
    }
}

// The space an interaction listens to deleted while it plays and brought
// back: the interaction loses its input and its transform, and after undo
// the hall's scene raises the emergency state again.
TEST_F(InteractionsWiredByHand, DeletingTheSpaceAnInteractionListensToAndUndoingIt)
{
    play();
    auto match = made<SceneEqualityTransformDefinition>();
    match->id = hallB;
    const ObjectId id = bind(sceneOf(hall), emergencyState(), match);
    // Shows that the interaction works before the space is taken away. Going on to hallA leaves
    // the state at normal, so an alarm after the undo has to come from the scene and is not left
    // over.
    start(hallB);
    ASSERT_TRUE(tagIs(emergency, alarm));
    start(hallA);
    ASSERT_TRUE(tagIs(emergency, normal));

    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bits(hall, 2000), engine())));
    settle();
    EXPECT_TRUE(binding(id)->source.isNull());
    EXPECT_FALSE(binding(id)->transform);
    EXPECT_EQ(binding(id)->target, emergencyState());
    // The value is compared whole, so it also shows what is not reported: the target still exists
    // and adds no flag of its own.
    EXPECT_EQ(binding(id)->getProblems(), quint32(IntegrationBinding::NoSource | IntegrationBinding::MissingProperties));

    undo();
    settle();
    EXPECT_EQ(binding(id)->source, sceneOf(hall));
    EXPECT_EQ(binding(id)->transform, std::shared_ptr<const IntegrationTransformDefinition>(match));
    // Starting the scene again proves that the engine and not just the archive has the space and
    // the interaction back, and hallC then shows that the match lets go.
    start(hallB);
    EXPECT_TRUE(tagIs(emergency, alarm));
    start(hallC);
    EXPECT_TRUE(tagIs(emergency, normal));
    redo();
    settle();
    EXPECT_TRUE(binding(id)->source.isNull());
    // The redo removes the input while the state is normal, and it has to stay there: losing its
    // source must not make the interaction raise anything.
    EXPECT_TRUE(tagIs(emergency, normal));
}


// Several things deleted in one step while the project plays: three scenes
// of two spaces (a timeline among them), then both spaces, then both tag
// sets, then both inputs made analog. Each step repairs every interaction
// that named what went, leaves the others and every definition it copied
// from as they were, and takes the catalogue of properties with it; undo
// brings interactions and catalogue back whole, redo takes them again.
TEST_F(InteractionsWiredByHand, SeveralDeletedInOneStepAndEachUndoneAndRedone)
{
    // A timeline is made besides the plain scenes, so that the deletion covers a scene of another
    // type. It then gets a place in the lookup, the numbers and the advance.
    const ObjectId timeline = placeScene(Scene::TimelineScene, hall, QPointF(700, 400));
    ASSERT_NE(timeline, none);
    engine()->undoManager()->projectStack()->clear();
    play();
    const quint32 X = quint32(none);
    const auto u = [](ObjectId id) { return quint32(id); };

    auto lookup = made<SceneLookupTransformDefinition>();
    lookup->resize(16);
    // The scenes to be deleted, hallA and the timeline, stand between ones that stay. That way the
    // result shows whether places are kept, as in this lookup, or closed up, as in the advance
    // list.
    lookup->ids[0] = u(hallA);
    lookup->ids[1] = u(hallB);
    lookup->ids[2] = u(timeline);
    lookup->ids[3] = u(hallC);
    auto numbers = made<SceneNumberTransformDefinition>();
    numbers->setRange(0, 15);
    numbers->setNumber(u(hallA), 1);
    numbers->setNumber(u(timeline), 2);
    numbers->setNumber(u(hallC), 3);
    auto advance = made<SceneAdvanceTransformDefinition>();
    advance->ids = {u(hallA), u(timeline), u(hallB), u(hallC)};
    auto match = made<SceneEqualityTransformDefinition>();
    match->id = u(foyerB);
    auto pair = made<ScenePairTransformDefinition>();
    pair->offId = u(foyerA);
    pair->onId = u(foyerB);
    auto levels = made<TagFractionTransformDefinition>();
    levels->setLevel(u(unoccupied), 0.25);
    levels->setLevel(u(occupied), 0.75);
    auto tags = made<TagAdvanceTransformDefinition>();
    tags->ids = {u(unoccupied), u(occupied)};

    // The two DALI endpoints differ in their index, 3 and 0, so the lookup and the numbers work on
    // separate ones.
    const auto daliIn = propertyKey(IntegrationProperties::DaliScene, 12, 0, 3);
    const auto daliOut = propertyKey(IntegrationProperties::DaliScene, 12, 0, 0);
    const auto input = [](quint32 port) { return propertyKey(IntegrationProperties::DigitalInput, 19, 0, port); };
    const ObjectId byLookup = bind(daliIn, sceneOf(hall), lookup);
    const ObjectId byNumber = bind(sceneOf(hall), daliOut, numbers);
    const ObjectId byAdvance = bind(emergencyState(), sceneOf(hall), advance);
    const ObjectId byMatch = bind(sceneOf(foyer), emergencyState(), match);
    const ObjectId byPair = bind(emergencyState(), sceneOf(foyer), pair);
    const ObjectId byLevels = bind(tagOf(occupancy), masterOf(foyer), levels);
    const ObjectId byTags = bind(emergencyState(), tagOf(occupancy), tags);
    const ObjectId fromFirst = bind(input(0), sceneOf(hall), made<ScenePairTransformDefinition>());
    // An interaction without a transform, so that the loss of a key is also tried where there is
    // no transform to lose.
    const ObjectId fromSecond = bind(input(1), masterOf(hall));
    const std::vector<ObjectId> all{byLookup, byNumber, byAdvance, byMatch, byPair,
                                    byLevels, byTags,   fromFirst, fromSecond};
    std::map<ObjectId, IntegrationBinding> before;
    for (ObjectId id : all) {
        ASSERT_NE(id, none);
        ASSERT_TRUE(binding(id));
        before[id] = *binding(id);
    }
    // Returns copies of both lists of offered endpoints, so that a list taken now can be compared
    // with one taken after a later step. A missing library is reported and gives empty lists.
    const auto catalogue = [&] {
        const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
        EXPECT_TRUE(library);
        return library ? std::make_pair(library->sources, library->targets)
                       : std::make_pair(IntegrationPropertyUpkeep::Catalogue(), IntegrationPropertyUpkeep::Catalogue());
    };
    const auto offered = catalogue();
    {
        const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
        // Every end is required to be on offer at the start. Otherwise its absence after a
        // deletion would prove nothing.
        for (ObjectId id : all) {
            SCOPED_TRACE(int(id));
            EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Sources,
                                                               before[id].source));
            EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Targets,
                                                               before[id].target));
        }
    }

    // Flattens the scene ids of whichever kind of transform an interaction holds, so the results
    // can be compared as plain lists. Numbers become pairs, as in hallC, 3. Transforms on tags,
    // and interactions without a transform, give an empty list.
    const auto sceneIds = [&](ObjectId id) {
        const IntegrationTransformDefinition *d = binding(id)->transform.get();
        if (const auto *l = dynamic_cast<const SceneLookupTransformDefinition *>(d))
            return std::vector<quint32>(l->ids.begin(), l->ids.end());
        if (const auto *a = dynamic_cast<const SceneAdvanceTransformDefinition *>(d))
            return std::vector<quint32>(a->ids.begin(), a->ids.end());
        if (const auto *n = dynamic_cast<const SceneNumberTransformDefinition *>(d)) {
            std::vector<quint32> flat;
            for (const auto &entry : n->numbers) {
                flat.push_back(entry.first);
                flat.push_back(quint32(entry.second));
            }
            return flat;
        }
        if (const auto *m = dynamic_cast<const SceneEqualityTransformDefinition *>(d))
            return std::vector<quint32>{m->id};
        if (const auto *p = dynamic_cast<const ScenePairTransformDefinition *>(d))
            return std::vector<quint32>{p->offId, p->onId};
        return std::vector<quint32>();
    };
    // Keys lost by each binding in a step: 's' source, 't' target.
    using Lost = std::map<ObjectId, std::string>;
    // There are three cases. An interaction missing from the list has to be untouched, down to the
    // same shared transform. One listed with letters has lost those keys and its transform. One
    // listed with an empty text keeps both keys, while its transform has changed and is checked by
    // the caller.
    const auto expectKeys = [&](const std::string &step, const Lost &lost) {
        for (ObjectId id : all) {
            SCOPED_TRACE(step + ", interaction " + std::to_string(int(id)));
            const auto now = binding(id);
            ASSERT_TRUE(now);
            const auto it = lost.find(id);
            const std::string keys = it == lost.end() ? std::string() : it->second;
            EXPECT_EQ(now->source.isNull(), keys.find('s') != std::string::npos);
            EXPECT_EQ(now->target.isNull(), keys.find('t') != std::string::npos);
            if (!now->source.isNull()) {
                EXPECT_EQ(now->source, before[id].source);
            }
            if (!now->target.isNull()) {
                EXPECT_EQ(now->target, before[id].target);
            }
            if (!keys.empty()) {
                EXPECT_FALSE(now->transform) << "a lost key takes the transform";
            } else if (it == lost.end()) {
                EXPECT_EQ(now->transform, before[id].transform) << "untouched, still shared";
            }
        }
    };
    const auto expectAsBefore = [&](const std::string &step) {
        expectKeys(step, {});
        EXPECT_EQ(catalogue(), offered) << step;
    };
    // Looks at the definitions the test made and still holds. Repairs have to work on copies,
    // because undo puts these same objects back and would otherwise restore altered ones.
    const auto definitionsUntouched = [&] {
        EXPECT_EQ(lookup->ids[2], u(timeline));
        EXPECT_EQ(numbers->numbers.size(), 3u);
        EXPECT_EQ(advance->ids.size(), 4);
        EXPECT_EQ(match->id, u(foyerB));
        EXPECT_EQ(pair->onId, u(foyerB));
        EXPECT_EQ(levels->levels.size(), 2u);
        EXPECT_EQ(tags->ids.size(), 2);
    };

    // Three scenes of two spaces.
    bitvector scenes(2000);
    for (ObjectId id : {hallA, timeline, foyerB})
        scenes.setBit(quint32(id), false);
    // What remains of each kind once hallA, the timeline and foyerB are gone: the lookup has
    // blanks at 0 and 2, the numbers keep hallC with 3, the advance closes up to hallB and hallC,
    // the match names nothing and the pair keeps its off side.
    const auto scenesGone = [&](const std::string &step) {
        SCOPED_TRACE(step);
        std::vector<quint32> mapped(16, X);
        mapped[1] = u(hallB);
        mapped[3] = u(hallC);
        EXPECT_EQ(sceneIds(byLookup), mapped) << "numbers keep their places";
        EXPECT_EQ(sceneIds(byNumber), (std::vector<quint32>{u(hallC), 3}));
        EXPECT_EQ(sceneIds(byAdvance), (std::vector<quint32>{u(hallB), u(hallC)}));
        EXPECT_EQ(sceneIds(byMatch), std::vector<quint32>{X});
        EXPECT_EQ(sceneIds(byPair), (std::vector<quint32>{u(foyerA), X}));
        Lost changed;
        for (ObjectId id : {byLookup, byNumber, byAdvance, byMatch, byPair})
            changed[id] = std::string();
        // Scenes are no keys: every key stays, the changed keep a transform of their own.
        for (auto &entry : changed) {
            const auto now = binding(entry.first);
            EXPECT_EQ(now->source, before[entry.first].source);
            EXPECT_EQ(now->target, before[entry.first].target);
            // The stored transform has to be another object than before. This together with the
            // untouched originals shows that a copy was repaired.
            EXPECT_NE(now->transform, before[entry.first].transform);
        }
        expectKeys(step, changed);
        EXPECT_EQ(catalogue(), offered) << "scenes offer no properties of their own";
        definitionsUntouched();
    };
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(scenes, engine())));
    settle();
    scenesGone("three scenes deleted");
    undo();
    settle();
    expectAsBefore("three scenes undone");
    redo();
    settle();
    scenesGone("three scenes redone");
    undo();
    settle();
    expectAsBefore("three scenes undone again");
    start(hallA);
    EXPECT_TRUE(plays(hall, hallA));

    // One row per deletion: the command, the keys each interaction loses by it, the property types
    // that vanish altogether and the single providers that go. Interactions not listed under lost
    // are expected to stay as they are.
    const struct Step
    {
        const char *what;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
        Lost lost;
        std::vector<QUuid> typesGone;
        std::vector<std::pair<quint32, ObjectId>> providersGone;
    } steps[] = {
        {"both spaces",
         [&] {
             // Both spaces go in one command. Every interaction with an end in the hall or the
             // foyer is listed, and byTags is the one left out, since it runs from the emergency
             // state to the occupancy.
             bitvector spaces(2000);
             spaces.setBit(quint32(hall), false);
             spaces.setBit(quint32(foyer), false);
             return std::make_unique<DeleteSpacesCommand>(spaces, engine());
         },
         {{byLookup, "t"},
          {byNumber, "s"},
          {byAdvance, "t"},
          {byMatch, "s"},
          {byPair, "t"},
          {byLevels, "t"},
          {fromFirst, "t"},
          {fromSecond, "t"}},
         {},
         {{45, hall}, {45, foyer}}},
        {"both tag sets",
         [&] {
             // With the last emergency set gone the state itself is no longer offered, so
             // interactions lose it as source or as target. The tag advance has the state at one
             // end and the occupancy at the other and so loses both.
             bitvector sets(2000);
             sets.setBit(quint32(occupancy), false);
             sets.setBit(quint32(emergency), false);
             return std::make_unique<DeleteTagSetCommand>(engine(), sets);
         },
         {{byAdvance, "s"}, {byMatch, "t"}, {byPair, "s"}, {byLevels, "s"}, {byTags, "st"}},
         {IntegrationProperties::ActiveTag, IntegrationProperties::Emergency},
         {{46, occupancy}, {46, emergency}}},
        {"both inputs made analog",
         [&] {
             const auto controller = Archive::getObject<Controller>(0, db);
             GpioInputPort first = controller->gpioInputPort(0), second = controller->gpioInputPort(1);
             first.type = 0;
             second.type = 0;
             return std::make_unique<ConfigureGpioInputPortsCommand>(first, second, engine());
         },
         {{fromFirst, "s"}, {fromSecond, "s"}},
         {IntegrationProperties::DigitalInput},
         {}},
    };
    for (const Step &step : steps) {
        const std::string what = step.what;
        SCOPED_TRACE(what);
        // Checks a deletion from two sides: the interactions have lost just what the row lists,
        // and the catalogue no longer offers what went. It is used after the push and again after
        // the redo, which have to agree.
        const auto gone = [&](const std::string &when) {
            expectKeys(what + when, step.lost);
            const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
            ASSERT_TRUE(library);
            // A vanished type is looked for in two ways, by asking for its properties and by going
            // through the first 20 columns. It thus may not remain as an entry without providers
            // either.
            for (const QUuid &type : step.typesGone) {
                for (int selector : {IntegrationPropertyUpkeep::Sources, IntegrationPropertyUpkeep::Targets}) {
                    EXPECT_TRUE(IntegrationPropertyUpkeep::propertiesOfType(*library, selector, type).isEmpty())
                        << IntegrationPropertyRegistry::nameOf(type).toStdString();
                    for (int column = 0; column < 20; ++column)
                        EXPECT_NE(IntegrationPropertyUpkeep::propertyTypeAt(*library, selector, column), type);
                }
            }
            for (const auto &catalogue : {library->sources, library->targets}) {
                for (const auto &entry : catalogue) {
                    for (const auto &provider : entry.providers) {
                        for (const auto &gone : step.providersGone)
                            EXPECT_FALSE(provider.arrayId == gone.first && provider.objectId == gone.second)
                                << IntegrationPropertyRegistry::nameOf(entry.property).toStdString() << " of "
                                << gone.first << "/" << int(gone.second);
                    }
                }
            }
            // The reverse of the checks above: a key that an interaction kept has to be one the
            // catalogue still offers. This catches an end that should have been cleared but was
            // overlooked.
            for (ObjectId id : all) {
                const auto now = binding(id);
                if (!now->source.isNull()) {
                    EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Sources,
                                                                       now->source))
                        << "interaction " << int(id) << " keeps a source that is offered";
                }
                if (!now->target.isNull()) {
                    EXPECT_TRUE(IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Targets,
                                                                       now->target))
                        << "interaction " << int(id) << " keeps a target that is offered";
                }
            }
            definitionsUntouched();
        };
        ASSERT_TRUE(push(step.command()));
        settle();
        gone(" deleted");
        undo();
        settle();
        expectAsBefore(what + " undone");
        redo();
        settle();
        gone(" redone");
        undo();
        settle();
        expectAsBefore(what + " undone again");
    }
    // After all the deletions and returns the engine has to play as at the start. Setting the
    // foyer and the state first makes the alarm an edge with a visible result.
    start(foyerA);
    activate(normal);
    settle();
    activate(alarm);
    EXPECT_TRUE(plays(foyer, foyerB)) << "everything back plays as before";
    activate(normal);
}

// A stage inside the hall, with a scene of its own: deleting the hall takes
// the stage with it, and the interactions of the stage lose what they named
// as those of the hall do.
TEST_F(InteractionsWiredByHand, DeletingASpaceRepairsTheInteractionsOfTheSpacesInsideIt)
{
    // The first argument names the hall as the space around the new one, and that is what makes
    // the stage go when the hall is deleted. The outline repeats its first point at the end to
    // close the shape.
    auto command = std::make_unique<CreateSpaceCommand>(
        hall, QPointF(50, 50), QPolygonF({{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}}), engine());
    // Kept so that the id of the new space can be read once push() has taken and run the command.
    CreateSpaceCommand *drawn = command.get();
    ASSERT_TRUE(push(std::move(command)));
    const ObjectId stage = ObjectId(drawn->spaceId());
    ASSERT_NE(stage, none);
    const ObjectId stageScene = addScene(stage, QPointF(100, 100));
    ASSERT_NE(stageScene, none);
    // Leaves the deletion of the hall as the step that undo() takes back, with the interactions
    // made below beneath it on the stack.
    engine()->undoManager()->projectStack()->clear();

    auto pair = made<ScenePairTransformDefinition>();
    pair->offId = foyerA;
    pair->onId = quint32(stageScene);
    // Only the wizard keeps the scenes to the output's space; a hand-made
    // toggle may name any.
    const ObjectId toStage = bind(emergencyState(), sceneOf(stage), made<ScenePairTransformDefinition>());
    const ObjectId toFoyer = bind(emergencyState(), sceneOf(foyer), pair);
    // Has the stage as its source, whereas toStage has it as its target, so the repair is tried at
    // both ends.
    const ObjectId fromStage = bind(masterOf(stage), masterOf(foyer));
    // Answers whether the stage's scene is among the targets on offer. It is asked before the
    // deletion, after it and after the undo, and a missing library counts as not offered.
    const auto offersStage = [&] {
        const auto library = IntegrationPropertyUpkeep::latestLibrary(db);
        return library && IntegrationPropertyUpkeep::hasProperty(*library, IntegrationPropertyUpkeep::Targets,
                                                                 sceneOf(stage));
    };
    ASSERT_TRUE(offersStage());

    // The command names the hall alone. What the checks below find about the stage, its scene and
    // its interactions has to follow from the nesting. They come without a wait, as nothing plays
    // and the repair is done within the command.
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bits(hall, 2000), engine())));
    EXPECT_FALSE(Archive::getObject<Space>(stage, db)) << "the stage goes with the hall";
    EXPECT_FALSE(offersStage());
    EXPECT_TRUE(binding(toStage)->target.isNull());
    EXPECT_FALSE(binding(toStage)->transform);
    EXPECT_TRUE(binding(fromStage)->source.isNull());
    EXPECT_EQ(binding(fromStage)->target, masterOf(foyer));
    // This interaction keeps both ends, since the foyer still stands, and loses only the scene
    // that lay in the stage. Deleting a space thus has to repair transforms by the scenes inside
    // it too, not just keys by the space.
    const auto *repaired = dynamic_cast<const ScenePairTransformDefinition *>(binding(toFoyer)->transform.get());
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->offId, quint32(foyerA));
    EXPECT_EQ(repaired->onId, quint32(none)) << "the stage's scene went with it";
    undo();
    // The one undo has to return the inner space along with the outer one: the stage is offered
    // again, both keys point to it, and the foyer's toggle has the definition it was bound with.
    EXPECT_TRUE(offersStage());
    EXPECT_EQ(binding(toStage)->target, sceneOf(stage));
    EXPECT_EQ(binding(fromStage)->source, masterOf(stage));
    EXPECT_EQ(binding(toFoyer)->transform, std::shared_ptr<const IntegrationTransformDefinition>(pair));
}

} // namespace interactions_wired_by_hand
