/*
 * Exercises creating, copying, moving, removing and restoring stations and their remote devices
 * against a small project database. Edits run in committed transactions, and the results are then
 * read back through the archive, the usage tracker and whole-project dumps taken before and after.
 * The fixture builds a space, a child inside it and a sibling beside it, since the tests largely
 * ask which pages and targets survive when a station changes space. Undo is checked by feeding
 * what a removal or move handed back into the matching call and comparing the project again.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/station_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/archive_exception.h"

#include <gtest/gtest.h>

namespace {

using namespace VastelOperations;
using Archive::ObjectId;
using OperationsTestSupport::ProjectOperationsDatabase;

// Model id given to touchModel, so that the stations built from it can be read back as
// TouchStation.
const QUuid touchModelId(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

class StationOperations : public ProjectOperationsDatabase
{
protected:
    // The base set-up must run first and buildStandardProject must fill spaces before spaces[0]
    // can be a parent. The index is built last so that the tracker knows the child space as well.
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildStandardProject();
        // spaces[0] holds child; spaces[1] is a sibling.
        child = addSpace(3, spaces[0]);
        buildIndex();
        touchModel.name = QStringLiteral("Panel");
        touchModel.modelId = touchModelId;
        touchModel.modelClass = 1;
    }

    // Gives every listed space one page, and points the welcome page's zone A at targetSpace with
    // mode 4. That target is the part the tests watch: when its space falls out of reach, the mode
    // drops to 0.
    PageSet pagesFor(std::initializer_list<quint32> spaceIds, quint32 targetSpace) const
    {
        PageSet set;
        for (const quint32 id : spaceIds)
            set.spacePages[id] = {PageSet::PageEntry{1, 0}};
        set.welcome.zoneA.mode = 4;
        set.welcome.zoneA.data = targetSpace;
        return set;
    }

    // Pages cover the space, its child and the sibling, with the sibling as the welcome target,
    // whatever space the station itself is placed in. The model pointer refers to the fixture's
    // own touchModel, so the result must not outlive the test.
    StationParameters parameters(ObjectId space, quint32 number, const QString &name = QString()) const
    {
        StationParameters p;
        p.model = &touchModel;
        p.userNumber = number;
        p.name = name;
        p.location.spaceId = space;
        p.location.position = QPointF(5, 5);
        p.pageSets = {pagesFor({spaces[0], child, spaces[1]}, spaces[1])};
        return p;
    }

    // Gives a null handle once the station has been removed, which the removal test relies on.
    Archive::ObjectPtr<TouchStation> station(ObjectId id) const
    {
        return Archive::ObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, id, db));
    }
    Archive::ObjectPtr<AudioBuses> audioBuses() const
    {
        return Archive::ObjectPtr<AudioBuses>(Archive::getObject(0, AudioBuses::OBJECT_ID, db));
    }
    Archive::ObjectPtr<TimecodeBuses> timecodeBuses() const
    {
        return Archive::ObjectPtr<TimecodeBuses>(Archive::getObject(0, TimecodeBuses::OBJECT_ID, db));
    }
    // The tracker's sets may be shorter than the id asked for, so the size is checked before the
    // bit is tested. An id past the end counts as not a member.
    static bool has(const bitvector &set, ObjectId id) { return id < set.size() && set.test(id); }

    // Creates a device and, in the same transaction, lets the caller change its fields through the
    // callback. The new id is captured by reference because committed runs the work inside a
    // lambda.
    ObjectId addDevice(quint8 kind, int number, const std::function<void(RemoteDevice &)> &set = nullptr)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            id = createRemoteDevice(kind, number, -1, Archive::INVALID_OBJECT);
            if (set)
                set(*Archive::editObject<RemoteDevice>(id, db));
        });
        return id;
    }

    StationModel touchModel;
    ObjectId child = Archive::INVALID_OBJECT;
};

TEST_F(StationOperations, CreateCopyRemoveAndRestoreKeepIdsNumbersAndPages)
{
    ObjectId first = Archive::INVALID_OBJECT;
    // The name holds a bare line feed and a carriage return with line feed. Each break becomes one
    // space, so the pair does not leave two.
    committed([&] { first = createStation(parameters(spaces[0], 4, QStringLiteral("Lobby\nNorth\r\nDoor"))); });
    ASSERT_NE(first, Archive::INVALID_OBJECT);
    EXPECT_EQ(station(first)->name(), QStringLiteral("Lobby North Door"));
    EXPECT_EQ(station(first)->pageSets.front().spacePages.size(), 3u);
    EXPECT_TRUE(has(UsageTracker::stationsInSpace(spaces[0], db), first));
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 4, Archive::INVALID_OBJECT, db));

    // A copy into the sibling space keeps only that space's pages and loses
    // the target in the first space's subtree; within the space all stay.
    ObjectId copied = Archive::INVALID_OBJECT;
    ObjectId same = Archive::INVALID_OBJECT;
    // Both copies start from the same three pages, and restrictPageSets trims them for the
    // destination before copyStation is called.
    committed([&] {
        StationParameters into = parameters(spaces[1], 5);
        into.pageSets = restrictPageSets(station(first)->pageSets, spaces[1]);
        copied = copyStation(first, into);
        StationParameters within = parameters(spaces[0], 6);
        within.pageSets = restrictPageSets(station(first)->pageSets, spaces[0]);
        same = copyStation(first, within);
        // Copying a station that does not exist reports INVALID_OBJECT rather than throwing, so
        // the transaction around it can still commit the two good copies.
        EXPECT_EQ(copyStation(999, parameters(spaces[0], 7)), Archive::INVALID_OBJECT);
    });
    const PageSet &trimmed = station(copied)->pageSets.front();
    // Of the three pages the sibling's alone is left. The welcome target is the sibling itself, so
    // it stays valid and mode 4 is kept.
    EXPECT_EQ(trimmed.spacePages.size(), 1u);
    EXPECT_EQ(trimmed.spacePages.count(spaces[1]), 1u);
    EXPECT_EQ(trimmed.welcome.zoneA.mode, 4);
    const PageSet &kept = station(same)->pageSets.front();
    // The pages of spaces[0] and its child remain, two of three. The welcome target was the
    // sibling, outside this subtree, so the mode is reset to 0 and the data is cleared.
    EXPECT_EQ(kept.spacePages.size(), 2u);
    EXPECT_EQ(kept.welcome.zoneA.mode, 0);
    EXPECT_FALSE(kept.welcome.zoneA.data.isValid());

    // Removal and restoration under the same ids give back the same project.
    committed([&] { createStationRemoteDevice(parameters(spaces[0], 4), first); });
    // Taken after the remote device was created, so the final comparison covers the device and its
    // link to the station too.
    const auto before = projectDump();
    const ObjectId device = UsageTracker::remoteDeviceFor(first, db);
    ASSERT_NE(device, Archive::INVALID_OBJECT);
    std::vector<RemovedStation> removed;
    // The set is built with a size and the one id it holds. The size copied + 1 has to lie above
    // first, which holds as long as the later copy got the higher id.
    committed([&] { removed = removeStations(bitvector(copied + 1, first)); });
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_FALSE(station(first));
    // Removing the station takes its remote device along, and the user number 4 becomes free
    // again.
    EXPECT_FALSE(Archive::getObject<RemoteDevice>(device, db));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Station::ARRAY_ID, 4, Archive::INVALID_OBJECT, db));
    // Restoring empties the list it is given and brings back the station together with its device
    // under their old ids.
    committed([&] { restoreStations(removed); });
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(UsageTracker::remoteDeviceFor(first, db), device);
    EXPECT_EQ(projectDump(), before);
}

TEST_F(StationOperations, ArchiveErrorsReachTheCallerAndChangeNothing)
{
    ObjectId id = Archive::INVALID_OBJECT;
    committed([&] { id = createStation(parameters(spaces[0], 1)); });
    RemovedStation removed;
    // The removal record is restored once, which should succeed, and is then used a second time
    // while its id is occupied.
    committed([&] { removed = removeStation(id); });
    committed([&] { restoreStation(removed); });
    // The id is taken now: a second restoration must fail.
    ASSERT_TRUE(station(id));
    const auto before = projectDump();
    {
        // The transaction is opened by hand here because the exception must be caught while it is
        // still open. It is then abandoned explicitly, and the dump proves that nothing of the
        // failed restoration stayed.
        Archive::EditTransaction edit(db);
        EXPECT_THROW(restoreStation(removed), Archive::archive_exception);
        Archive::Database::find(db).abandonEditTransaction();
    }
    EXPECT_EQ(projectDump(), before);
}

// Station a goes from spaces[0] to the sibling, and b goes from the child up to spaces[0], so one
// call covers both a move out of the subtree and a move within it.
TEST_F(StationOperations, MovesSwapPlacementsAndUndoByRunningAgain)
{
    ObjectId a = Archive::INVALID_OBJECT;
    ObjectId b = Archive::INVALID_OBJECT;
    committed([&] {
        a = createStation(parameters(spaces[0], 1));
        b = createStation(parameters(child, 2));
    });
    const auto before = projectDump();
    SpaceLocation toSibling{spaces[1], QPointF(1, 2)};
    StationPlacements moves{{a, toSibling}, {b, SpaceLocation{spaces[0], QPointF(3, 4)}}};
    committed([&] { moveStations(moves); });
    EXPECT_EQ(station(a)->location.spaceId, spaces[1]);
    EXPECT_EQ(station(a)->location.position, QPointF(1, 2));
    EXPECT_TRUE(has(UsageTracker::stationsInSpace(spaces[1], db), a));
    EXPECT_FALSE(has(UsageTracker::stationsInSpace(child, db), b));
    // In spaces[0] station b may show that space and its child, hence two pages. Its welcome
    // target was the sibling, so the mode falls to 0.
    EXPECT_EQ(station(b)->pageSets.front().spacePages.size(), 2u) << "the sibling's pages went";
    EXPECT_EQ(station(b)->pageSets.front().welcome.zoneA.mode, 0);
    // The moved station's pages follow its new space.
    EXPECT_EQ(station(a)->pageSets.front().spacePages.size(), 1u);
    // moveStations writes the old location of each station back into the list. After the call
    // entry 0 names spaces[0] and entry 1 the child, which is what makes the list usable for undo.
    EXPECT_EQ(moves[0].second.spaceId, spaces[0]);
    EXPECT_EQ(moves[1].second.spaceId, child);

    // Undo: the same call with the swapped list, and the pages as they were.
    StationPlacements undo = moves;
    // Moving back restores the locations but not the pages trimmed on the way, so the page sets
    // are written again in the same transaction. The set both is sized by b and therefore expects
    // b to be the higher id.
    committed([&] {
        moveStations(undo);
        bitvector both(b + 1, a);
        both.setBit(b, false);
        setStationPageSets(both, parameters(spaces[0], 1).pageSets);
    });
    EXPECT_EQ(projectDump().arrays, before.arrays);
    // The tracker may keep an emptied member set for the sibling; the members
    // are what count.
    EXPECT_TRUE(has(UsageTracker::stationsInSpace(spaces[0], db), a));
    EXPECT_TRUE(has(UsageTracker::stationsInSpace(child, db), b));
    EXPECT_FALSE(has(UsageTracker::stationsInSpace(spaces[1], db), a));
}

TEST_F(StationOperations, RemoteDeviceNumbersAndModeByte)
{
    constexpr quint8 kind = 'p';
    EXPECT_EQ(firstFreeRemoteDeviceNumber(kind), 1);
    for (const int number : {1, 2, 4})
        addDevice(kind, number);
    // With 1, 2 and 4 taken the search returns the first gap, 3, not the number after the highest.
    // Numbers are counted per kind, so 'o' still starts at 1.
    EXPECT_EQ(firstFreeRemoteDeviceNumber(kind), 3);
    EXPECT_EQ(firstFreeRemoteDeviceNumber('o'), 1);
    committed([&] {
        // Fills 3 to 200 but skips 4, which was added above. The next free number is then 201, so
        // the search does not stop at 200.
        for (int number = 3; number <= 200; ++number)
            if (number != 4)
                createRemoteDevice(kind, number, -1, Archive::INVALID_OBJECT);
    });
    EXPECT_EQ(firstFreeRemoteDeviceNumber(kind), 201);

    const ObjectId gateway = addDevice('i', 1);
    const auto before = projectDump();
    // An unknown device id gives 1 and leaves the project as it was.
    committed([&] { EXPECT_EQ(setRemoteDeviceModeByte(12345, 3), 1); });
    EXPECT_EQ(projectDump(), before);
    // The call returns the value it replaces: the new gateway held 1, and after 3 has been stored
    // the next call returns 3. A caller can undo by passing the returned value back.
    committed([&] { EXPECT_EQ(setRemoteDeviceModeByte(gateway, 3), 1); });
    committed([&] { EXPECT_EQ(setRemoteDeviceModeByte(gateway, 1), 3); });
}

TEST_F(StationOperations, GatewayGivesBackAndClaimsItsBuses)
{
    // One gateway set-up and the buses it should hold. An audioIndex of -1 means that no audio bus
    // is expected.
    struct Case
    {
        const char *name;
        quint8 mode;
        quint8 busNumber;
        quint8 timecodeBus;
        int audioIndex;
        std::vector<int> timecodeIndexes;
    };
    // Bus numbers map to indexes by subtracting a base: 202 gives audio index 2 from 200, while
    // 101 gives timecode index 1 from 100. The mode decides how busNumber is read, so 105 in mode
    // 2 is timecode index 5. In the last case 199 lies below the audio base and 112 matches no
    // timecode bus.
    const std::vector<Case> cases = {
        {"audio bus 202 and timecode 101", 1, 202, 101, 2, {1}},
        {"timecode bus number 105 and timecode 100", 2, 105, 100, -1, {0, 5}},
        {"out of range numbers hold nothing", 1, 199, 112, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway fields are written straight into the block, so this step alone does not
        // acquire the buses they name. The value 6 in gatewayByte2 is expected again below as the
        // channel count.
        const ObjectId device = addDevice('i', 1, [&](RemoteDevice &d) {
            auto *gateway = d.block<RemoteDeviceBlocks::TemA>();
            gateway->gatewayMode = c.mode;
            gateway->gatewayValue = c.busNumber;
            gateway->gatewayByte1 = c.timecodeBus;
            gateway->gatewayByte2 = 6;
        });
        // The project holds the buses the device names.
        committed([&] {
            // The buses are acquired by hand so that the removal has something to give back. In
            // the out of range case both steps are skipped and the tables stay empty.
            Archive::ObjectPtr<AudioBuses> audio(Archive::Database::find(db).editObject(0, AudioBuses::OBJECT_ID));
            Archive::ObjectPtr<TimecodeBuses> timecode(
                Archive::Database::find(db).editObject(0, TimecodeBuses::OBJECT_ID));
            if (c.audioIndex >= 0)
                audio->acquire(quint32(c.audioIndex));
            for (const int index : c.timecodeIndexes)
                timecode->acquire(quint32(index));
        });
        const auto before = projectDump();
        Archive::ObjectPtr<RemoteDevice> removed;
        committed([&] { removed = removeRemoteDevice(device); });
        ASSERT_TRUE(removed);
        const auto audio = audioBuses();
        const auto timecode = timecodeBuses();
        // Looks at the whole table and not just the named index. This works because each round
        // removes its device at the end, so no bus is left over from the case before.
        for (quint32 i = 0; i < AudioBuses::BUS_COUNT; ++i)
            EXPECT_FALSE(audio->isUsed(i)) << i;
        for (quint32 i = 0; i < TimecodeBuses::MIN_BUS_COUNT; ++i)
            EXPECT_FALSE(timecode->isUsed(i)) << i;
        // Restoring claims the buses again from the device's own fields. The audio bus then
        // reports 6 channels, although it was first acquired without a count.
        committed([&] { restoreRemoteDevice(removed); });
        const auto restoredAudio = audioBuses();
        if (c.audioIndex >= 0) {
            EXPECT_TRUE(restoredAudio->isUsed(quint32(c.audioIndex)));
            EXPECT_EQ(restoredAudio->channels(quint32(c.audioIndex)), 6);
        }
        for (const int index : c.timecodeIndexes)
            EXPECT_TRUE(timecodeBuses()->isUsed(quint32(index)));
        committed([&] { removeRemoteDevice(device); });
    }
    // Removing an unknown device gives a null handle instead of an exception.
    committed([&] { EXPECT_FALSE(removeRemoteDevice(777)); });
}

TEST_F(StationOperations, DeletedSpacesLeaveTheTouchStationsPages)
{
    ObjectId id = Archive::INVALID_OBJECT;
    committed([&] { id = createStation(parameters(spaces[0], 1)); });
    // The first set names the deleted spaces and the second the stations to clean. Deleting the
    // sibling takes one of the three pages and also the welcome target that pointed at it.
    committed([&] { removeSpaceReferences(bitvector(spaces[1] + 1, spaces[1]), bitvector(id + 1, id)); });
    const PageSet &set = station(id)->pageSets.front();
    EXPECT_EQ(set.spacePages.count(spaces[1]), 0u);
    EXPECT_EQ(set.spacePages.size(), 2u);
    EXPECT_EQ(set.welcome.zoneA.mode, 0);
    // A deletion that names nothing the station uses changes nothing.
    const auto before = projectDump();
    // Space 99 appears in no page or target of the station, so the same call must leave even the
    // usage data untouched.
    committed([&] { removeSpaceReferences(bitvector(100, 99), bitvector(id + 1, id)); });
    EXPECT_EQ(projectDump(), before);
}

} // namespace
