/*
 * Pushes the commands that set up a project (interactions, fixture library, discovered devices)
 * through a command stack and compares the project after doing, undoing and redoing them. The
 * tests share one class that adds lookups by array and by model key to the base project. A command
 * is moved into the stack when it is pushed, so a test that wants its results takes a raw pointer
 * first and reads through it afterwards. A push that answers false means the command found nothing
 * it could do, while some failures surface later, as archive errors or as an empty result.
 */
#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/commands/integration_binding_commands.h"

#include "commands_test_support.h"
#include "library_test_support.h"

#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/function.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;

namespace ProjectSetupCommandsTest {

// The library can supply both of these models, but the project holds neither until a command
// brings it in. The key with 999 used further down stands for a model that cannot be supplied.
const FixtureModelKey pixelBar(42, 90, 0);
const FixtureModelKey cellWash(42, 300, 1);
// The array in which imported models leave their functions behind after undo.
constexpr Archive::ArrayId functionArray = 1;

class SetupCommands : public CommandsProject
{
protected:
    quint64 count(Archive::ArrayId array) const { return Archive::arrayObjectCount(array, db); }
    // Answers INVALID_OBJECT when the project holds no model for the key; the tests use that to
    // check for absence.
    ObjectId modelOf(FixtureModelKey key) const { return UsageTracker::fixtureModelForKey(key.word(), db); }
    // Two parts: 3 channels on patch point 0, 4 on patch point 1.
    ObjectId addTwoPartModel()
    {
        // The 3 and 4 channels matter later: a device of this model at address 10 gets its second
        // part at 10 + 3 = 13.
        FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, 50, 0), false, 2);
        model.elements[0].patchPoints[0].channelCount = 3;
        model.elements[1].patchPoints[0].patchGroup = 1;
        model.elements[1].patchPoints[0].channelCount = 4;
        ObjectId id = 0;
        // The model is stored before buildIndex runs, so the new index can take it in.
        committed([&] { id = addObject(34, model.clone()); });
        buildIndex();
        return id;
    }

    RepositoryFixtureLibrary library;
    // Collects the warnings raised during one test, so a silent refusal can be told from one that
    // informs the user.
    OperationsTestSupport::WarningCapture capture;
};

// --- Interactions

IntegrationBinding binding(quint32 index, std::shared_ptr<IntegrationTransformDefinition> transform = nullptr)
{
    // Both ends get new UUIDs on each call, so two bindings with the same index are still
    // different objects. The index is what a test reads back to tell which binding is stored.
    IntegrationBinding made;
    made.source = {QUuid::createUuid(), 45, 0, index};
    made.target = {QUuid::createUuid(), 45, 1, index};
    made.transform = std::move(transform);
    return made;
}

TEST_F(SetupCommands, InteractionsAreCreatedReplacedAndDeletedUnderTheirIds)
{
    auto create = std::make_unique<CreateIntegrationBindingCommand>(binding(1), nullptr);
    EXPECT_EQ(create->text(), "Create Interaction");
    // Ownership moves to the stack below; the command stays alive there, so its created id can
    // still be read through this pointer.
    auto *made = create.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(create)));
    const ObjectId first = made->createdId();
    ASSERT_TRUE(Archive::getObject<IntegrationBinding>(first, db)) << "redo puts the same id back";

    // The replacement shares its transform, which outlives the command.
    auto transform = std::make_shared<SceneNumberTransformDefinition>();
    // Watches the transform without keeping it alive, so the check below depends on who else still
    // holds it.
    std::weak_ptr<IntegrationTransformDefinition> watch = transform;
    {
        auto replace = std::make_unique<ReplaceIntegrationBindingCommand>(first, binding(2, transform), nullptr);
        EXPECT_EQ(replace->text(), "Edit Interaction");
        // Drops the test's own reference. Left in place, it would keep the transform alive and the
        // check for expiry would prove nothing.
        transform.reset();
        CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(replace)));
        // Destroys the command together with its undo data, which leaves the stored binding as the
        // holder of the transform.
        stack.clear();
    }
    ASSERT_FALSE(watch.expired());
    // The same pointer, not merely an equal transform: replacing must not clone it.
    EXPECT_EQ(Archive::getObject<IntegrationBinding>(first, db)->transform.get(), watch.lock().get());
    EXPECT_EQ(Archive::getObject<IntegrationBinding>(first, db)->source.index, 2u);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<ReplaceIntegrationBindingCommand>(Archive::INVALID_OBJECT, binding(3), nullptr)));

    // With the binding that was created first and then replaced, these two bring the project to
    // three.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<CreateIntegrationBindingCommand>(binding(4), nullptr)));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<CreateIntegrationBindingCommand>(binding(5), nullptr)));
    // Bit positions are object ids, and the cursor sets one for each binding found.
    bitvector all(64);
    for (auto cursor = Archive::objects<IntegrationBinding>(db); cursor.next();)
        all.setBit(cursor.current()->objectId(), false);
    ASSERT_EQ(all.count(), 3u);
    auto remove = std::make_unique<DeleteIntegrationBindingsCommand>(all, nullptr);
    EXPECT_EQ(remove->text(), "Delete Interactions");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(remove)));
    EXPECT_EQ(count(IntegrationBinding::ARRAY_ID), 0u);
    // The round trip ends with the command redone, so the count was 0 above and a single undo
    // brings all three back.
    stack.undo();
    EXPECT_EQ(count(IntegrationBinding::ARRAY_ID), 3u);
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<DeleteIntegrationBindingsCommand>(bitvector(64), nullptr)));
}

TEST_F(SetupCommands, AnIdThatNamesNoInteractionFailsThroughThePipeline)
{
    CommandTestSupport::EditHookRecorder hooks;
    // Id 7 names no interaction, but the set is not empty, so the command is not refused up front
    // like one with an empty set.
    bitvector missing(64);
    missing.setBit(7, false);
    const auto before = projectDump();
    // Both pushes answer true although nothing can be changed. The failure happens while the
    // command runs and reaches the hooks as an archive error labelled with the command text.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<DeleteIntegrationBindingsCommand>(missing, nullptr)));
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<ReplaceIntegrationBindingCommand>(9, binding(1), nullptr)));
    ASSERT_EQ(hooks.archiveErrors.size(), 2u);
    EXPECT_EQ(hooks.archiveErrors[0].label, "Delete Interactions command");
    EXPECT_EQ(hooks.archiveErrors[1].label, "Edit Interaction command");
    // A failed command must leave no partial change behind.
    CommandDatabase::expectSameProject(projectDump(), before);
}

// --- Library configuration

TEST_F(SetupCommands, LibraryConfigurationAddsModelsWithFunctionsAndRemovesUnused)
{
    const ObjectId used = models[0];
    const FixtureModelKey unused = keyOf(models[2]);
    // Gives the first model a fixture, which is what later protects it from removal.
    addFixture(used, 1);
    const quint64 functionsBefore = count(functionArray);
    // Of the five keys to add, two count: models[1] is already in the project, 999 is unknown and
    // the second cellWash repeats the first. Of the two to remove, the one in use is dropped.
    auto command = std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{pixelBar, cellWash, keyOf(models[1]), FixtureModelKey(42, 999, 0), cellWash},
        QList<FixtureModelKey>{keyOf(used), unused}, nullptr);
    EXPECT_EQ(command->text(), "Configure Fixture Library");
    auto *made = command.get();
    // Read before the push: the command has already sorted out the removable models when it is
    // constructed.
    EXPECT_EQ(made->modelsToRemove().count(), 1u) << "the used model stays";
    const auto trip = checkedRoundTrip(std::move(command));
    ASSERT_TRUE(trip.pushed);
    // Undo leaves the new functions in the project, and nothing else.
    EXPECT_EQ(changedArrays(trip.before.arrays, trip.undone.arrays),
              std::vector<quint32>{functionArray});
    // The exact round trip used elsewhere would fail here, because undo keeps the functions. Redo
    // is therefore compared with the first redo.
    CommandDatabase::expectSameProject(trip.redoneAgain, trip.redone);
    EXPECT_EQ(made->addedModels().count(), 2u) << "a key named twice comes in once";
    EXPECT_NE(modelOf(pixelBar), Archive::INVALID_OBJECT);
    EXPECT_NE(modelOf(cellWash), Archive::INVALID_OBJECT);
    EXPECT_EQ(modelOf(unused), Archive::INVALID_OBJECT);
    const quint64 functionsAfter = count(functionArray);
    EXPECT_GE(functionsAfter, functionsBefore + 4) << "at least Cyan, Magenta, Yellow and White";
    const ObjectId added = modelOf(pixelBar);
    stack.undo();
    EXPECT_EQ(modelOf(pixelBar), Archive::INVALID_OBJECT);
    EXPECT_NE(modelOf(unused), Archive::INVALID_OBJECT);
    EXPECT_EQ(count(functionArray), functionsAfter) << "functions stay";
    stack.redo();
    // The model has to return under its old id, or later commands that refer to it would miss it.
    EXPECT_EQ(modelOf(pixelBar), added);

    // Nothing left to do: a key the project holds and a model in use.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<AddAndRemoveFixtureModelsCommand>(
                                                     QList<FixtureModelKey>{pixelBar},
                                                     QList<FixtureModelKey>{keyOf(used)}, nullptr)));
    // Neither the unknown key nor the model in use caused a warning, and the refusal just above
    // was silent too.
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(SetupCommands, LibraryConfigurationNeedsFreeFunctionIds)
{
    committed([&] {
        // Uses up function ids until two are left, fewer than the new models need.
        while (UsageTracker::freeFunctionCount(db) > 2)
            UsageTracker::takeFunctionId(db);
    });
    // Two removed models make room for two, but the four functions do not fit.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<AddAndRemoveFixtureModelsCommand>(
                   QList<FixtureModelKey>{pixelBar, cellWash},
                   QList<FixtureModelKey>{keyOf(models[1]), keyOf(models[2])}, nullptr)));
    // Unlike a command with nothing to do, running out of ids is reported, and exactly once.
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(modelOf(pixelBar), Archive::INVALID_OBJECT);
}

// --- Discovered fixtures

TEST_F(SetupCommands, DiscoveredDevicesBecomePatchedFixtures)
{
    const ObjectId twoPart = addTwoPartModel();
    // An orphan in the way, and a placed fixture whose patch goes.
    const ObjectId orphan = addFixture(models[0], 1, 10);
    // The difference from the orphan is the instance added next. Both lose their patch, but only
    // the fixture without an instance is deleted.
    const ObjectId placed = addFixture(models[0], 2, 100);
    addInstance(placed, spaces[0]);
    // Starts from the orphan's records and appends those of the placed fixture, so a single
    // container tells the command everything it must take off the universe.
    PatchRecordContainer displaced = patchOf(orphan);
    for (const auto &entry : patchOf(placed))
        displaced.appendRecord(entry);

    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    dmx.number = 1;
    auto command = std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, dmx, displaced);
    EXPECT_EQ(command->text(), "Commit Discovered Fixtures");
    // Added out of order on purpose: the command keeps its devices sorted by start address. The
    // second device at 10 is dropped although its model differs from the first.
    command->addDiscoveredFixture(60, 0, pixelBar);
    command->addDiscoveredFixture(10, 0, keyOf(twoPart));
    command->addDiscoveredFixture(10, 0, pixelBar);
    command->addDiscoveredFixture(30, 0, pixelBar);
    command->addDiscoveredFixture(505, 0, pixelBar);
    command->addDiscoveredFixture(200, 0, FixtureModelKey(42, 999, 0));
    command->addDiscoveredFixture(0xFFFF, 0, keyOf(twoPart));
    auto *made = command.get();
    std::vector<quint32> starts;
    for (const auto &device : made->devices())
        starts.push_back(device.startAddress);
    EXPECT_EQ(starts, (std::vector<quint32>{10, 30, 60, 200, 505, 0xFFFF})) << "the first at 10 stays";

    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    const auto fixtures = made->createdFixtures();
    // Six devices are listed and three become fixtures, those at 10, 30 and 60. The one at 200 has
    // an unknown model, the one at 505 runs past the end and 0xFFFF is no address.
    ASSERT_EQ(fixtures.size(), 3u) << "no fixture for an unknown model or one past the universe";
    EXPECT_EQ(addressesOf(fixtures[0]), (std::vector<quint16>{10, 13}));
    std::vector<qint32> parts;
    // The sign carries the patch point: positive for point 0, negative for any other. The sorted
    // result -13, 10 shows that the second part went to its own patch point.
    for (const auto &entry : patchOf(fixtures[0]))
        parts.push_back(entry.patchPoint == 0 ? entry.address : -entry.address);
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<qint32>{-13, 10}));
    EXPECT_EQ(addressesOf(fixtures[1]).front(), 30);
    EXPECT_EQ(addressesOf(fixtures[2]).front(), 60);
    const ObjectId imported = modelOf(pixelBar);
    ASSERT_NE(imported, Archive::INVALID_OBJECT);
    EXPECT_EQ(fixture(fixtures[1])->fixtureModelId(), imported);
    EXPECT_EQ(fixture(fixtures[2])->fixtureModelId(), imported) << "imported once";
    // The fourth fixture this test makes, after the orphan, the placed one and the one at 10.
    EXPECT_EQ(fixture(fixtures[1])->userObjectId().name(), "Pixel Bar 4");
    EXPECT_TRUE(defaultGroupOf(imported)->containsMember(fixture(fixtures[1])->fixOrGroupKey().value));
    EXPECT_FALSE(fixture(orphan)) << "the orphan went";
    ASSERT_TRUE(fixture(placed)) << "a placed fixture stays";
    EXPECT_TRUE(patchOf(placed).empty());
    stack.undo();
    // Undo has to restore the deleted orphan together with its patch, and take the imported model
    // out again.
    EXPECT_EQ(addressesOf(orphan).front(), 10);
    EXPECT_EQ(modelOf(pixelBar), Archive::INVALID_OBJECT);
}

TEST_F(SetupCommands, DiscoveryCommitRefusesWhatCannotBeCommitted)
{
    UniverseKey nowhere;
    nowhere.kind = UniverseKey::Dmx;
    nowhere.number = 77;
    auto lost = std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, nowhere, PatchRecordContainer());
    lost->addDiscoveredFixture(1, 0, keyOf(models[0]));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::move(lost))) << "a key that names no universe";
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    dmx.number = 1;
    // The universe exists this time, but no device was added, so there is nothing to commit.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, dmx, PatchRecordContainer())));
    EXPECT_TRUE(capture.warnings.empty());

    // Without a free user number nothing is created for the device.
    committed([&] {
        // Claims 1 to 65535 for fixtures, so that a new one finds no number left.
        for (quint32 number = 1; number < 65536; ++number)
            UsageTracker::claimUserNumber(Fixture::ARRAY_ID, number, true, 1, db);
    });
    const quint64 fixtures = count(Fixture::ARRAY_ID);
    auto full = std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, dmx, PatchRecordContainer());
    full->addDiscoveredFixture(1, 0, keyOf(models[0]));
    auto *made = full.get();
    // The push is accepted; the missing number shows only in the empty list of created fixtures
    // and the unchanged count.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(full)));
    EXPECT_TRUE(made->createdFixtures().empty());
    EXPECT_EQ(count(Fixture::ARRAY_ID), fixtures);
}

} // namespace ProjectSetupCommandsTest
