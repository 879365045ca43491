/*
 * Pushes station commands onto an undo stack over a scene project and checks what they leave in
 * the archive, the usage index and the selection. The fixture puts its own model library behind
 * the static source of the create command, so a test picks a touch station or a keypad by model
 * id. A typical test creates its stations, then sends the command under test through a round trip
 * that leaves it applied, so the next undo takes back just that command. Refusals show as a push
 * that returns false.
 */
#include "orbisk/commands/station_commands.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/physical_station.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "scene_test_support.h"

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::WarningCapture;

namespace {

const QUuid stationTestPhysicalModel(QStringLiteral("0D8E3A55-2E1B-4D57-9C55-6A1F2B1D6E01"));

// The repository's models and one physical station model.
QVector<StationModel> stationTestModels()
{
    // The keypad is appended behind the built-in models, so the first built-in model, which
    // SetUp() takes as the touch model, is also found in this library. The 100 is the kind that
    // makes a station do without a remote device.
    QVector<StationModel> models = builtInStationModels();
    models.push_back({QStringLiteral("Keypad"), stationTestPhysicalModel, 100, QSize()});
    return models;
}

// Returns a reference to the pointer, so SetUp() and TearDown() assign through the call. The
// library source is a lambda without captures and cannot reach the fixture's own member, which is
// why the pointer has to live in a static.
const StationLibrary *&stationTestLibrary()
{
    static const StationLibrary *library = nullptr;
    return library;
}

class StationCommands : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        // The 100 for stations is also the width of the sets that stationSet() builds, and a test
        // compares such a set directly with the selection; change the two together.
        selection.reset(new SelectionManager({{Scene::ARRAY_ID, 150},
                                              {Space::ARRAY_ID, 30},
                                              {Station::ARRAY_ID, 100},
                                              {RemoteDevice::ARRAY_ID, 256}}));
        testSelection() = selection.get();
        // The library has to exist before its address is published on the next line and before a
        // command asks the source for it.
        library = std::make_unique<StationLibrary>(stationTestModels());
        stationTestLibrary() = library.get();
        AbstractCreateStationCommand::setStationLibrarySource(
            [](LumekAppEngine *) { return stationTestLibrary(); });
        touchModel = builtInStationModels().front().modelId;
    }
    void TearDown() override
    {
        // The source and the pointer are static and outlast this fixture, while the library dies
        // with it. Both are cleared here, while the library still exists, so that a later test
        // cannot reach a freed one.
        AbstractCreateStationCommand::setStationLibrarySource(nullptr);
        stationTestLibrary() = nullptr;
        SceneProject::TearDown();
    }

    // Creates a station through the stack and returns its id. The stack takes the command over, so
    // a raw pointer is kept from before the move to read the id that the push assigned. Use it
    // just for creations that must succeed; refusals are tested with a direct push.
    ObjectId created(const QUuid &model, const SpaceLocation &location)
    {
        auto command = std::make_unique<CreateStationCommand>(model, location, nullptr);
        auto *kept = command.get();
        EXPECT_TRUE(CommandTestSupport::push(stack, std::move(command)));
        return ObjectId(kept->stationId());
    }
    // The create and delete commands put the objects themselves back; the
    // usage index may keep emptied entries and its number cursor, so the
    // objects are compared whole and the index through its answers.
    static void expectObjectsRoundTrip(const OperationsTestSupport::RoundTrip &trip)
    {
        // A failed assertion here leaves this helper but not the calling test. The next check
        // demands that the command changed some array, since a command that did nothing would pass
        // both comparisons after it.
        ASSERT_TRUE(trip.pushed);
        EXPECT_NE(trip.redone.arrays, trip.before.arrays);
        EXPECT_EQ(changedArrays(trip.before.arrays, trip.undone.arrays), std::vector<quint32>{});
        EXPECT_EQ(changedArrays(trip.redone.arrays, trip.redoneAgain.arrays), std::vector<quint32>{});
    }
    Archive::ConstObjectPtr<Station> station(ObjectId id) const { return Archive::getObject<Station>(id, db); }
    Archive::ConstObjectPtr<TouchStation> touch(ObjectId id) const
    {
        // Touch stations are stored in the array of the plain stations, so the lookup goes by
        // Station::ARRAY_ID and the handle is converted afterwards.
        return Archive::ConstObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, id, db));
    }
    Archive::ConstObjectPtr<RemoteDevice> device(ObjectId id) const { return Archive::getObject<RemoteDevice>(id, db); }
    // Ids must lie below 100. Bit 99 is the highest one and serves a test as an id that names no
    // station.
    static bitvector stationSet(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(100);
        for (const ObjectId id : ids)
            bits.setBit(id, true);
        return bits;
    }

    std::unique_ptr<StationLibrary> library;
    QUuid touchModel;
};

TEST_F(StationCommands, ATouchStationComesWithItsRemoteDeviceAndKeepsItsIds)
{
    const auto trip = checkedRoundTrip(std::make_unique<CreateStationCommand>(touchModel, at(10, 10), nullptr));
    expectObjectsRoundTrip(trip);
    // The round trip ends with the command applied, so it can be read back from the stack and its
    // station is in the archive.
    const auto *command = dynamic_cast<const CreateStationCommand *>(stack.command(0));
    EXPECT_EQ(command->text(), "Create Station");
    const ObjectId id = ObjectId(command->stationId());
    ASSERT_TRUE(touch(id));
    EXPECT_EQ(touch(id)->identity.number(), 1u);
    EXPECT_EQ(touch(id)->location, at(10, 10));
    const ObjectId deviceId = UsageTracker::remoteDeviceFor(id, db);
    ASSERT_NE(deviceId, Archive::INVALID_OBJECT);
    EXPECT_EQ(device(deviceId)->key().type, stationKindForModelUuid(touchModel));
    EXPECT_TRUE(UsageTracker::stationsInSpace(spaces[0], db).testBit(id));

    // Undo has to remove the station and its device together and release number 1; otherwise the
    // next station could not take that number.
    stack.undo();
    EXPECT_FALSE(station(id));
    EXPECT_FALSE(device(deviceId));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 1, Archive::INVALID_OBJECT, db));
    EXPECT_FALSE(selection->isSelected(Station::ARRAY_ID, id));
    stack.redo();
    EXPECT_EQ(station(id)->identity.number(), 1u);
    // Redo must bring back the same device id, not merely some device: other commands name objects
    // by id, so a new id would leave later steps of the history pointing at nothing.
    EXPECT_EQ(UsageTracker::remoteDeviceFor(id, db), deviceId);

    // A second station: the next number, the next device number, and it
    // alone is selected with its device.
    const ObjectId second = created(touchModel, at(20, 20));
    EXPECT_EQ(station(second)->identity.number(), 2u);
    const ObjectId secondDevice = UsageTracker::remoteDeviceFor(second, db);
    EXPECT_NE(device(secondDevice)->key().variant, device(deviceId)->key().variant);
    EXPECT_EQ(selection->selection(Station::ARRAY_ID), stationSet({second}));
    EXPECT_TRUE(selection->isSelected(RemoteDevice::ARRAY_ID, secondDevice));
}

TEST_F(StationCommands, AStationModelOfKind100NeedsNoRemoteDevice)
{
    // The remote-device array full: the physical station does not ask for room.
    fill<RemoteDevice>(RemoteDevice::ARRAY_ID);
    buildIndex();
    // Capturing starts before the keypad is made and runs to the end. The empty list after the
    // keypad, then exactly one warning after the touch station, ties the warning to the touch
    // station alone.
    WarningCapture capture;
    const ObjectId keypad = created(stationTestPhysicalModel, at(5, 5));
    ASSERT_TRUE(station(keypad));
    EXPECT_EQ(station(keypad)->typeCode(), PhysicalStation::TYPE_CODE);
    EXPECT_EQ(UsageTracker::remoteDeviceFor(keypad, db), Archive::INVALID_OBJECT);
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateStationCommand>(touchModel, at(5, 5), nullptr)));
    ASSERT_EQ(capture.warnings.size(), 1u) << "the touch station does";
}

TEST_F(StationCommands, UnknownModelsGoneSourcesAndAFullProjectAreRefused)
{
    // Creating and then deleting a station yields an id that was valid once and now names nothing,
    // which is what the copy and the delete below are given.
    const ObjectId source = created(touchModel, at(5, 5));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<DeleteStationCommand>(stationSet({source}), nullptr)));
    // The three pushes that follow fail for a missing model, a missing copy source and a missing
    // station to delete. They are refused silently and leave the project dump as it was; a warning
    // is kept for the lack of room tested further down.
    WarningCapture capture;
    const auto before = projectDump();
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CreateStationCommand>(QUuid::createUuid(), at(5, 5), nullptr)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CopyStationCommand>(source, at(5, 5), nullptr)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteStationCommand>(stationSet({source}), nullptr)));
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_EQ(projectDump(), before);

    // With the station array full the remaining room is 0, and that number appears in the
    // informative text. The count of one warning also confirms that the earlier refusals added
    // none.
    fill<TouchStation>(Station::ARRAY_ID);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateStationCommand>(touchModel, at(5, 5), nullptr)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create these stations.");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 0 more stations in this project.");
}

TEST_F(StationCommands, ACopyInAnotherSpaceKeepsOnlyThatSpacesPages)
{
    const ObjectId source = created(touchModel, at(5, 5));
    // The source gets one page for each of two spaces, edited directly and not through a command.
    // The copy goes to spaces[1], so just that entry may survive in it; a page for spaces[0] would
    // belong to a space the copy is not in.
    committed([&] {
        const Archive::ObjectPtr<TouchStation> edited(Archive::editObject(Station::ARRAY_ID, source, db));
        PageSet pages;
        pages.spacePages[spaces[0]].append(PageSet::PageEntry());
        pages.spacePages[spaces[1]].append(PageSet::PageEntry());
        edited->pageSets = {pages};
        edited->identity.setName(QStringLiteral("Lobby panel"));
    });
    const auto trip = checkedRoundTrip(std::make_unique<CopyStationCommand>(source, at(7, 7, spaces[1]), nullptr));
    expectObjectsRoundTrip(trip);
    const auto *command = dynamic_cast<const CopyStationCommand *>(stack.command(stack.count() - 1));
    EXPECT_EQ(command->text(), "Copy Station");
    const auto copy = touch(ObjectId(command->stationId()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->location, at(7, 7, spaces[1]));
    // The source holds number 1, so the copy must take the next one instead of duplicating it. The
    // same goes for the remote device, which is compared at the end.
    EXPECT_EQ(copy->identity.number(), 2u);
    ASSERT_EQ(copy->pageSets.size(), 1);
    EXPECT_EQ(copy->pageSets[0].spacePages.count(spaces[0]), 0u);
    EXPECT_EQ(copy->pageSets[0].spacePages.count(spaces[1]), 1u);
    EXPECT_NE(UsageTracker::remoteDeviceFor(copy->objectId(), db), UsageTracker::remoteDeviceFor(source, db));
}

TEST_F(StationCommands, DeletedStationsComeBackWithTheirDevices)
{
    const ObjectId a = created(touchModel, at(5, 5));
    const ObjectId b = created(stationTestPhysicalModel, at(6, 6));
    const ObjectId deviceA = UsageTracker::remoteDeviceFor(a, db);
    // Both stations are selected first, so that the empty selection after the delete is an effect
    // of the command and not the starting state.
    selection->select(Station::ARRAY_ID, stationSet({a, b}), SelectionManager::Replace);
    // Id 99 names no station. The delete still goes through for the two that exist, whereas a set
    // holding nothing but a missing station is refused in an earlier test.
    const auto trip = checkedRoundTrip(std::make_unique<DeleteStationCommand>(stationSet({a, b, 99}), nullptr));
    expectObjectsRoundTrip(trip);
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Delete Station");
    EXPECT_FALSE(station(a) || station(b) || device(deviceA));
    EXPECT_TRUE(selection->selection(Station::ARRAY_ID).none());
    stack.undo();
    EXPECT_EQ(UsageTracker::remoteDeviceFor(a, db), deviceA);
    EXPECT_EQ(station(b)->identity.number(), 2u);
}

TEST_F(StationCommands, ASerialNumberBelongsToOneDeviceOfAKind)
{
    const ObjectId a = created(touchModel, at(5, 5));
    const ObjectId b = created(touchModel, at(6, 6));
    const ObjectId keypad = created(stationTestPhysicalModel, at(7, 7));
    const ObjectId deviceA = UsageTracker::remoteDeviceFor(a, db);
    const ObjectId deviceB = UsageTracker::remoteDeviceFor(b, db);
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetStationSerialNumber>(nullptr, a, "SN-1")));
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Set station serial number");
    EXPECT_EQ(device(deviceA)->nameFor(0), "SN-1");

    // Giving b the serial that a holds changes two devices in one step: b gets "SN-1" and a is
    // left with an empty name. Undo must therefore restore both, and no number is handed out, so
    // the exact comparison can be used.
    const auto trip = checkedRoundTrip(std::make_unique<SetStationSerialNumber>(nullptr, b, "SN-1"));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(device(deviceB)->nameFor(0), "SN-1");
    EXPECT_EQ(device(deviceA)->nameFor(0), "") << "the other device gave it up";
    // The index is asked by kind and serial and must name the new holder; an entry left behind for
    // the old device would answer with deviceA.
    const auto holder = UsageTracker::deviceWithSerial(stationKindForModelUuid(touchModel), "SN-1", db);
    EXPECT_EQ(holder.first, deviceB);
    EXPECT_EQ(holder.second, 0);

    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetStationSerialNumber>(nullptr, b, "SN-1")))
        << "already the device's";
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetStationSerialNumber>(nullptr, keypad, "SN-2")))
        << "no remote device";
}

TEST_F(StationCommands, NumbersAreOneSetAndRenumberingsMerge)
{
    const ObjectId a = created(touchModel, at(5, 5));
    const ObjectId b = created(stationTestPhysicalModel, at(6, 6));
    // The touch station has number 1 and the keypad 2: both classes draw from one range, so a may
    // not take 2 although b is of another class.
    const quint32 numberB = station(b)->identity.number();
    const int steps = stack.count();
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetStationNumberCommand>(a, numberB, "Set Station Number")))
        << "another station's number";
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetStationNumberCommand>(a, station(a)->identity.number(), "Set Station Number")))
        << "its own number";
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetStationNumberCommand>(77, 9, "Set Station Number")))
        << "no such station";
    // None of the three refusals, a taken number, the station's own number and the unknown id 77,
    // may leave a step on the stack.
    EXPECT_EQ(stack.count(), steps);

    // The number cursor moves on with a claimed number, so the objects are
    // compared whole and the index through its answers.
    const auto trip = checkedRoundTrip(std::make_unique<SetStationNumberCommand>(a, 40, "Set Station Number"));
    expectObjectsRoundTrip(trip);
    EXPECT_EQ(station(a)->identity.number(), 40u);
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Set Station Number");
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 40, a, db));
    // A second renumbering of the same station is the same undo step.
    const int afterFirst = stack.count();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetStationNumberCommand>(a, 41, "Set Station Number")));
    EXPECT_EQ(stack.count(), afterFirst);
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 40, a, db)) << "released by the merged step";
    // The merged step runs from the first old value to the last new one: 1 to 40 and 40 to 41
    // became 1 to 41. One undo therefore leads to 1, not to 40, and frees 41.
    stack.undo();
    EXPECT_EQ(station(a)->identity.number(), 1u);
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 41, a, db));
}

TEST_F(StationCommands, SkinsGoToTouchStationsAndMovesMerge)
{
    const ObjectId panel = created(touchModel, at(5, 5));
    const ObjectId keypad = created(stationTestPhysicalModel, at(6, 6));
    const SetTouchStationTaggedSkinMapCommand::TaggedSkins skins{{3, 1}, {4, 2}};
    // The set mixes a touch station with a keypad, which has no skins. The command applies to the
    // panel and passes over the keypad; given the keypad alone it has nothing to change and is
    // refused.
    const auto trip = checkedRoundTrip(
        std::make_unique<SetTouchStationTaggedSkinMapCommand>(stationSet({panel, keypad}), skins));
    expectObjectsRoundTrip(trip);
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Assign touch station skins to tags");
    EXPECT_EQ(touch(panel)->taggedSkins, skins);
    EXPECT_TRUE(UsageTracker::stationsWithSkinTag(3, db).testBit(panel));
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetTouchStationTaggedSkinMapCommand>(stationSet({keypad}), skins)));

    // A nudge, then an x edit of the same stations: one undo step.
    const int steps = stack.count();
    // The panel goes from (5, 5) by (2, 3) to (7, 8), then x is set to 30 and the missing y leaves
    // 8, giving (30, 8). The keypad goes from (6, 6) over (8, 9) to (30, 9). The undo must return
    // to the places before the nudge.
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<OffsetStationPositionCommand>(stationSet({panel, keypad}), QPointF(2, 3))));
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<SetStationPositionCommand>(stationSet({panel, keypad}), 30.0, std::nullopt)));
    EXPECT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(stack.command(steps)->text(), "Set Station Position");
    EXPECT_EQ(station(panel)->location.position, QPointF(30, 8));
    stack.undo();
    EXPECT_EQ(station(panel)->location.position, QPointF(5, 5));
    EXPECT_EQ(station(keypad)->location.position, QPointF(6, 6));
    stack.redo();
    EXPECT_EQ(station(keypad)->location.position, QPointF(30, 9));
}

// Stations dropped between whole units: a place typed lands exactly, also
// one less than a unit away; a nudge stays whole; the outline still stops
// both.
TEST_F(StationCommands, APlaceTypedIsReachedExactlyAndANudgeStaysWhole)
{
    const ObjectId panel = created(touchModel, at(10.25, 10.5));
    const ObjectId keypad = created(stationTestPhysicalModel, at(60.75, 20.5));
    const bitvector both = stationSet({panel, keypad});
    // Each command is built when its case runs, after the undo of the case before. The nudge of
    // 5.5 moves by 5, so 10.25 becomes 15.25 and the fraction stays. Typing 140 stops at 99.25 and
    // 99.75, which is 89 and 39 whole units on; one more unit would pass 100.
    const TwoPlacesCase cases[] = {
        {"typed", [&] { return std::make_unique<SetStationPositionCommand>(both, 30.0, std::nullopt); },
         {30, 10.5}, {30, 20.5}},
        {"under a unit", [&] { return std::make_unique<SetStationPositionCommand>(both, 10.0, 10.75); },
         {10, 10.75}, {10, 10.75}},
        {"nudged", [&] { return std::make_unique<OffsetStationPositionCommand>(both, QPointF(5.5, 0)); },
         {15.25, 10.5}, {65.75, 20.5}},
        {"past the outline", [&] { return std::make_unique<SetStationPositionCommand>(both, 140.0, std::nullopt); },
         {99.25, 10.5}, {99.75, 20.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto trip = checkedRoundTrip(c.make());
        CommandDatabase::expectExactRoundTrip(trip);
        EXPECT_EQ(station(panel)->location.position, c.first);
        EXPECT_EQ(station(keypad)->location.position, c.second);
        // Without this undo the next case would start from the place reached here, and could merge
        // into this step, as moves of the same stations do.
        stack.undo();
        EXPECT_EQ(station(panel)->location.position, QPointF(10.25, 10.5));
    }
}

TEST_F(StationCommands, MovingToAnotherSpaceKeepsThePlanPosition)
{
    // The inner space sits at (20, 30) in the outer one, so a station at (25, 40) outside is at
    // (5, 10) inside. The command works this out in its constructor, which is why locations() can
    // be checked before the push.
    committed([&] {
        const auto inner = Archive::editObject<Space>(spaces[1], db);
        inner->location.spaceId = spaces[0];
        inner->location.position = QPointF(20, 30);
    });
    buildIndex();
    const ObjectId panel = created(touchModel, at(25, 40));
    auto command = std::make_unique<SetStationSpaceLocationCommand>(stationSet({panel}), spaces[1], nullptr);
    ASSERT_EQ(command->locations().size(), 1u);
    EXPECT_EQ(command->locations()[0].second, at(5, 10, spaces[1]));
    const auto trip = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(station(panel)->location, at(5, 10, spaces[1]));
    EXPECT_TRUE(UsageTracker::stationsInSpace(spaces[1], db).testBit(panel));
    EXPECT_FALSE(UsageTracker::stationsInSpace(spaces[0], db).testBit(panel));

    // This constructor takes finished placements and a step text instead of a target space. It
    // puts the panel back into spaces[0] at (1, 1) without converting the position; an empty list
    // is refused.
    VastelOperations::StationPlacements back{{panel, at(1, 1)}};
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<SetStationSpaceLocationCommand>(back, nullptr, QStringLiteral("Move Station"))));
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Move Station");
    EXPECT_EQ(station(panel)->location, at(1, 1));
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetStationSpaceLocationCommand>(VastelOperations::StationPlacements{}, nullptr,
                                                                QStringLiteral("Move Station"))));
}

} // namespace
