// A controller's settings as a commissioning engineer changes them over a
// patched show: what the project keeps after each edit, its undo and redo.

#include "orbisk/commands/controller_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "commands_test_support.h"

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;

namespace {

class ControllerEdits : public ControllerProject
{
protected:
    void selectUniverse(ObjectId id)
    {
        selection->select(Universe::ARRAY_ID, universeSet({id}), 5);
        ASSERT_TRUE(selection->isSelected(Universe::ARRAY_ID, id));
    }
    UniverseKey secondDmx() const
    {
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = 1;
        return key;
    }
    // Patches of the cache that name a universe the project no longer has.
    size_t patchesOnMissingUniverses() const
    {
        size_t count = 0;
        for (const PatchRecordContainer::Entry &entry : PatchCache::instance().records())
            count += Archive::getObject<Universe>(entry.universeId, db) ? 0 : 1;
        return count;
    }
};

} // namespace

// The engineer turns mirroring on over a DMX 2 that still carries fixtures,
// having agreed to unpatch it: the fixtures come off, none is left on a port
// that is gone, and undo puts universe and patch back as they were.
TEST_F(ControllerEdits, MirroringOverAPatchedSecondPortUnpatchesItAndUndoPutsItBack)
{
    setControllerKind(7);
    const ObjectId second = UsageTracker::universeForKey(0, secondDmx(), db);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    const ObjectId model = addChannelModel(41, {3});
    const ObjectId onSecond = addFixture(model, 1, 10, second);
    ASSERT_FALSE(patchOf(onSecond).empty());
    const auto before = projectDump();

    const auto trip = checkedRoundTrip(std::make_unique<SetDmxMirroredCommand>(true, nullptr));
    ASSERT_TRUE(trip.pushed);
    expectExactRoundTrip(trip);
    EXPECT_TRUE(controller()->dmxMirrored());
    EXPECT_FALSE(Archive::getObject<Universe>(second, db));
    EXPECT_TRUE(patchOf(onSecond).empty()) << "DMX 2's fixtures are unpatched";
    EXPECT_EQ(patchesOnMissingUniverses(), 0u);

    stack.undo();
    expectSameProject(projectDump(), before);
    EXPECT_EQ(addressesOf(onSecond), (std::vector<quint16>{10}));
    stack.redo();
    EXPECT_TRUE(patchOf(onSecond).empty());
    EXPECT_EQ(patchesOnMissingUniverses(), 0u);
}

// The chosen controller drives 1024 channels: once it is assigned, a patch
// that the project's first limit of 512 refused goes through; with the
// assignment undone the old limit holds again.
TEST_F(ControllerEdits, TheAssignedControllersCapacityIsThePatchLimit)
{
    OperationsTestSupport::WarningCapture capture;
    const ObjectId rgb16 = addChannelModel(42, {6, 6, 6});
    const auto draw = [&](quint64 count, ObjectId universe) {
        return std::make_unique<CreateAndPatchFixturesCommand>(keyOf(rgb16), count, universe, 0,
                                                               PatchRecordContainer(), nullptr, nullptr);
    };
    ASSERT_EQ(controller()->channelCapacity(), 512u);
    // 28 x 18 = 504 channels on the first universe, 18 more on the second.
    ASSERT_TRUE(CommandTestSupport::push(stack, draw(28, universes[0])));
    EXPECT_FALSE(CommandTestSupport::push(stack, draw(1, universes[1])));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("Adding this patch will exceed the maximum of 512 patched channels."));
    capture.warnings.clear();

    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("SN-1024"), 1024, bitvector(), nullptr)));
    EXPECT_EQ(controller()->channelCapacity(), 1024u);
    EXPECT_TRUE(CommandTestSupport::push(stack, draw(1, universes[1])));
    EXPECT_EQ(PatchCache::instance().usedChannels(universes[1]), 18u);
    EXPECT_TRUE(capture.warnings.empty());

    stack.undo();
    stack.undo();
    EXPECT_EQ(controller()->channelCapacity(), 512u);
    EXPECT_TRUE(controller()->nameFor(0).isEmpty());
    EXPECT_FALSE(CommandTestSupport::push(stack, draw(1, universes[1]))) << "the first limit holds again";
    EXPECT_EQ(capture.warnings.size(), 1u);
}

// Whichever run takes DMX 2 away, a redo of mirroring on or an undo of
// mirroring off, the selection lets go of it first.
TEST_F(ControllerEdits, EveryRunThatTakesTheSecondPortAwayDeselectsIt)
{
    setControllerKind(7);
    const ObjectId second = UsageTracker::universeForKey(0, secondDmx(), db);
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(true, nullptr)));
    stack.undo();
    ASSERT_TRUE(Archive::getObject<Universe>(second, db));
    selectUniverse(second);
    stack.redo();
    EXPECT_FALSE(Archive::getObject<Universe>(second, db));
    EXPECT_FALSE(selection->isSelected(Universe::ARRAY_ID, second)) << "redo of mirroring on";

    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(false, nullptr)));
    const ObjectId created = UsageTracker::universeForKey(0, secondDmx(), db);
    ASSERT_NE(created, Archive::INVALID_OBJECT);
    selectUniverse(created);
    stack.undo();
    EXPECT_FALSE(Archive::getObject<Universe>(created, db));
    EXPECT_FALSE(selection->isSelected(Universe::ARRAY_ID, created)) << "undo of mirroring off";
    stack.redo();
    EXPECT_TRUE(Archive::getObject<Universe>(created, db));
    EXPECT_EQ(UsageTracker::universeForKey(0, secondDmx(), db), created);
}
