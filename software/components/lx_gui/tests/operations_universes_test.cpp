/*
 * Covers creating, deleting, restoring and moving universes, together with the power supplies,
 * remote devices and DALI interfaces connected with them. The later tests deal with patch records:
 * a container of records is put onto universes and taken off again, the sACN priority bytes are
 * saved and written back, and the timelines that use the affected targets are collected for
 * rebuilding. Edits happen in committed transactions, and undo is judged by comparing both the
 * archive arrays and the tracker's usage data with an earlier dump. The error cases open a
 * transaction by hand and leave it uncommitted.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/dali_interface.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

using namespace OperationsTestSupport;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

class UniverseOperations : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildStandardProject();
    }

    // What the number means depends on the kind. For sACN and Art-Net it is a universe number,
    // while the TEM and DALI tests pass the id of the device or interface the universe belongs to.
    ObjectId newUniverse(ObjectId controller, quint16 kind, quint32 number)
    {
        UniverseKey key;
        key.kind = kind;
        key.number = number;
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = createUniverse(controller, key); });
        return id;
    }

    ObjectId newFixture(ObjectId model)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        // The qualified name is needed because this helper hides the free function of the same
        // name.
        committed([&] { id = VastelOperations::newFixture(model)->objectId(); });
        return id;
    }

    // Returns a null handle when the universe is gone, which the deletion test uses as its check.
    Archive::ConstObjectPtr<Universe> universe(ObjectId id) const { return Archive::getObject<Universe>(id, db); }

    // A timeline whose elements target the keys, one element each, with the
    // usage index built again.
    ObjectId timelineTargeting(std::initializer_list<FixOrGroupKey> keys)
    {
        auto *timeline = new Timeline;
        timeline->setLength(60000);
        timeline->allocateRowId();
        TimelineChangeSet changes;
        qint32 start = 0;
        // Elements last 1000 and start 2000 apart, so the first runs from 0 to 1000 and the second
        // from 2000 to 3000. They never overlap on the one row they share.
        for (const FixOrGroupKey &key : keys) {
            TimelineEl content;
            content.setKind(11);
            content.targets = {key};
            timeline->createElement(content, start, start + 1000, 100, 200, -1, -1, changes);
            start += 2000;
        }
        ObjectId id = 0;
        committed([&] { id = addObject(Timeline::ARRAY_ID, timeline); });
        // The tracker has to know which targets the new timeline uses, otherwise the patch
        // operations could not find it when they collect timelines to rebuild.
        buildIndex();
        return id;
    }

    // Compares arrays and usage separately, so a failure lists the arrays that differ.
    void expectSameProjectAs(const ProjectDump &before) const
    {
        const ProjectDump now = projectDump();
        EXPECT_EQ(changedArrays(before.arrays, now.arrays), std::vector<quint32>{});
        EXPECT_EQ(now.usage, before.usage);
    }

    // Checks that pending contains at least what is expected; further timelines or keys are
    // allowed. An empty expectation is refused first, because the loop would then pass without
    // checking anything.
    static void expectCovers(const PendingRebuild &pending, const PendingRebuild &expected)
    {
        ASSERT_FALSE(expected.empty());
        for (const auto &timeline : expected) {
            const auto found = pending.find(timeline.first);
            ASSERT_NE(found, pending.end()) << "timeline " << timeline.first;
            for (const quint32 key : timeline.second)
                EXPECT_TRUE(found->second.count(key)) << "key " << key;
        }
    }
};

} // namespace

TEST_F(UniverseOperations, NewUniversesTakeTheirKindsDefaults)
{
    const ObjectId sacn = newUniverse(0, UniverseKey::Sacn, 5);
    const ObjectId artNet = newUniverse(0, UniverseKey::ArtNet, 6);
    // A new sACN universe starts with option values 100 and 3 and with priority 255 on its
    // channels, sampled at the first, a middle and the last of 512. Art-Net starts with protocol
    // option 0.
    EXPECT_EQ(universe(sacn)->protocolOption(), 100);
    EXPECT_EQ(universe(sacn)->sacnOption(), 3);
    for (int channel : {0, 255, 511})
        EXPECT_EQ(universe(sacn)->channelPriority(channel), 255);
    EXPECT_EQ(universe(artNet)->protocolOption(), 0);
    EXPECT_TRUE(UsageTracker::universesOfController(0, db).count(sacn));
    // The capacity check gives its answer as a bool: 65 is refused and 1 is accepted.
    EXPECT_FALSE(confirmUniverseCapacity(65));
    EXPECT_TRUE(confirmUniverseCapacity(1));
}

TEST_F(UniverseOperations, DeletedUniversesComeBackAsTheyWere)
{
    const ObjectId sacn = newUniverse(0, UniverseKey::Sacn, 5);
    const ProjectDump before = projectDump();
    // Selects one universe of the standard project and the new sACN one. The removed list must
    // come back ordered by id.
    bitvector both(64);
    both.setBit(universes[1], false);
    both.setBit(sacn, false);
    std::vector<Archive::ObjectPtr<Universe>> removed;
    committed([&] { deleteUniversesInto(both, removed); });
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0]->objectId(), universes[1]) << "lowest id first";
    EXPECT_FALSE(universe(sacn));
    EXPECT_FALSE(UsageTracker::universesOfController(0, db).count(sacn));
    bitvector restored(64);
    // Restoring also reports which ids came back. That set must equal the one used for the
    // deletion.
    committed([&] { restoreUniverses(removed, restored); });
    EXPECT_EQ(restored, both);
    expectSameProjectAs(before);

    // A missing universe is the archive's error; the edit is abandoned.
    Archive::EditTransaction edit(db);
    EXPECT_THROW(deleteUniverse(40), Archive::archive_exception);
}

TEST_F(UniverseOperations, TemUniversesSwitchTheirDevicesPort)
{
    RDKey key;
    key.type = 105;
    ObjectId device = 0;
    committed([&] { device = addObject(RemoteDevice::ARRAY_ID, new RemoteDevice(key)); });
    // Mode 7 is neither of the values expected below, so the later checks show that deletion and
    // restoration really wrote the port mode.
    committed([&] { Archive::editObject<RemoteDevice>(device, db)->block<RemoteDeviceBlocks::TemA>()->gatewayMode = 7; });
    // The universe is tied to its device through the key, whose number is the device's id.
    const ObjectId tem = newUniverse(0, UniverseKey::TemDmx, device);
    auto portMode = [&] { return Archive::getObject<RemoteDevice>(device, db)->block<RemoteDeviceBlocks::TemA>()->gatewayMode; };
    Archive::ObjectPtr<Universe> removed;
    // Deleting the universe sets the device's mode to 1, and restoring it sets 3. The earlier 7
    // does not return.
    committed([&] { removed = deleteUniverse(tem); });
    EXPECT_EQ(portMode(), 1);
    committed([&] { restoreUniverse(removed); });
    EXPECT_EQ(portMode(), 3);
    // A device without a gateway block, or none at all, is left alone.
    committed([&] { EXPECT_EQ(setRemoteDevicePortMode(device + 1, 2), 1); });
}

TEST_F(UniverseOperations, UniversesMoveToAnotherControllerWithTheirIndex)
{
    ObjectId second = 0;
    committed([&] { second = addObject(Controller::ARRAY_ID, new Controller); });
    // The move takes an editable universe from the open transaction. The index has to change in
    // both directions, from universe to controller and from controller to its universes.
    committed([&] { moveUniverseToController(*Archive::editObject<Universe>(universes[0], db), second); });
    EXPECT_EQ(universe(universes[0])->controllerId(), second);
    EXPECT_EQ(UsageTracker::controllerOfUniverse(universes[0], db), second);
    EXPECT_FALSE(UsageTracker::universesOfController(0, db).count(universes[0]));

    ObjectId dali = 0;
    committed([&] { dali = addObject(DaliInterface::ARRAY_ID, new DaliInterface); });
    const ObjectId daliUniverse = newUniverse(0, UniverseKey::Dali, dali);
    // Here the universe is not named directly. It is found through the DALI interface's id, which
    // was used as its key number.
    committed([&] { moveDaliInterfaceUniverse(dali, second); });
    EXPECT_EQ(universe(daliUniverse)->controllerId(), second);
    const ProjectDump before = projectDump();
    // No interface exists under this id, so the call must neither throw nor change anything.
    committed([&] { moveDaliInterfaceUniverse(dali + 5, 0); });
    expectSameProjectAs(before);
}

TEST_F(UniverseOperations, PowerSuppliesTakeNumbersAndAddresses)
{
    KinetPowerSupplyDescription description{KinetPowerSupplyType{QStringLiteral("MPC8"), 8, 3, false},
                                            QStringLiteral("Roof\nfeed"), 0x0A000001};
    ObjectId first = 0, second = 0, third = 0;
    // Number 0 asks for a free number, which is 1 in this project. The line break in the name
    // becomes a space.
    committed([&] { first = createKinetPowerSupply(description, 0); });
    // The second and third supplies have address 0 and are not entered by identity, so the map
    // below holds the first supply alone.
    description.address = 0;
    committed([&] { second = createKinetPowerSupply(description, 7); });
    // Number 7 went to the second supply one step earlier, so the third receives a different
    // number and creation still succeeds.
    committed([&] { third = createKinetPowerSupply(description, 7); });
    const auto supply = Archive::getObject<KinetPowerSupply>(first, db);
    EXPECT_EQ(supply->userId.name(), QStringLiteral("Roof feed"));
    EXPECT_EQ(supply->typeName, QStringLiteral("MPC8"));
    EXPECT_EQ(supply->ports, 8u);
    EXPECT_TRUE(supply->secondText.isEmpty());
    EXPECT_EQ(supply->userId.number(), 1u);
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(second, db)->userId.number(), 7u);
    EXPECT_NE(Archive::getObject<KinetPowerSupply>(third, db)->userId.number(), 7u) << "taken numbers are not shared";
    const auto usage = UsageTracker::committedUsageRecord<UsageTracker::KinetPowerSupplyUsage>(db);
    EXPECT_EQ(usage->supplyByIdentity, (std::map<quint32, ObjectId>{{0x0A000001u, first}}));

    bitvector both(64);
    both.setBit(first, false);
    both.setBit(second, false);
    // The deletion must clear the identity entry and free number 7. The third supply is still
    // there, but with address 0 it adds nothing to the map.
    committed([&] { deleteKinetPowerSupplies(both); });
    EXPECT_TRUE(UsageTracker::committedUsageRecord<UsageTracker::KinetPowerSupplyUsage>(db)->supplyByIdentity.empty());
    EXPECT_TRUE(UsageTracker::isUserNumberFree(KinetPowerSupply::ARRAY_ID, 7, Archive::INVALID_OBJECT, db));
    EXPECT_FALSE(Archive::getObject<KinetPowerSupply>(first, db));
}

TEST_F(UniverseOperations, PatchesLeaveAndReturnWithTheirChannelBytes)
{
    const ObjectId sacn = newUniverse(0, UniverseKey::Sacn, 5);
    const ObjectId fixture = newFixture(models[0]);
    // The timeline targets the fixture, so every change to the fixture's patch has to report this
    // timeline in pending.
    const ObjectId timeline = timelineTargeting({Archive::getObject<Fixture>(fixture, db)->fixOrGroupKey()});
    PatchRecordContainer records;
    // The records are only collected in the container here; restorePatchesWithUsers below puts
    // them onto the universes. The priorities 10, 11 and 12 differ from the default 255, so a lost
    // byte would show.
    committed([&] {
        records.patchFixture(fixture, 0, sacn, 10);
        records.patchFixture(fixture, 0, universes[1], 0);
        for (int channel = 10; channel < 13; ++channel)
            Archive::editObject<Universe>(sacn, db)->setChannelPriority(channel, quint8(channel));
    });
    // The fixture has three channels and is patched twice, which makes six records, three for each
    // universe.
    ASSERT_EQ(records.size(), 6u);
    PendingRebuild pending;
    committed([&] { restorePatchesWithUsers(records, nullptr, pending); });
    EXPECT_EQ(universe(sacn)->patchRecords().size(), 3u);
    EXPECT_EQ(universe(universes[1])->patchRecords().size(), 3u);
    EXPECT_TRUE(pending.count(timeline));
    const ProjectDump patched = projectDump();

    // Starts with old content to show that a removal replaces what is in the list instead of
    // adding to it.
    SavedChannelBytes saved{{1, 2, 3}};
    pending.clear();
    committed([&] { removePatchesWithUsers(records, &saved, pending); });
    // One entry is saved for each sACN record, holding that channel's priority. The three records
    // on the other universe add no entry.
    EXPECT_EQ(saved, (SavedChannelBytes{{10}, {11}, {12}})) << "the sACN entries only, in the records' order";
    EXPECT_TRUE(universe(sacn)->patchRecords().empty());
    EXPECT_TRUE(universe(universes[1])->patchRecords().empty());
    // Taking the patch away returns the channels to the default priority 255. The saved bytes are
    // therefore the only copy, and the restoration needs them.
    for (int channel = 10; channel < 13; ++channel)
        EXPECT_EQ(universe(sacn)->channelPriority(channel), 255);
    EXPECT_TRUE(pending.count(timeline));

    committed([&] { restorePatchesWithUsers(records, &saved, pending); });
    expectSameProjectAs(patched);
    // Nothing to do for no records.
    committed([&] { removePatchesWithUsers(PatchRecordContainer(), &saved, pending); });
    // With no records the saved list is not even cleared, so its three entries remain.
    EXPECT_EQ(saved.size(), 3u);
}

TEST_F(UniverseOperations, ChannelLoopsStayInsideTheTable)
{
    const ObjectId sacn = newUniverse(0, UniverseKey::Sacn, 5);
    const ObjectId fixture = newFixture(models[1]);
    PatchRecordContainer records;
    // The fixture's four channels start at 510 and so reach 513, two past the last channel of the
    // table, 511.
    committed([&] { records.patchFixture(fixture, 0, sacn, 510); });
    // Copies a valid record and changes its range, so that the fixture and universe ids stay
    // usable. From 508, a count of 600 runs far past the end.
    PatchRecordContainer::Entry wide = *records.begin();
    wide.address = 508;
    wide.channelCount = 600;
    records.appendRecord(wide);
    PendingRebuild pending;
    committed([&] { restorePatchesWithUsers(records, nullptr, pending); });
    SavedChannelBytes saved;
    committed([&] { removePatchesWithUsers(records, &saved, pending); });
    // Every record keeps an entry, even one with no bytes, so entries and records stay matched by
    // position. Address 511 gives one byte, 512 none, and the wide record gives four, for 508 to
    // 511.
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[1].size(), 1u);
    EXPECT_EQ(saved[2].size(), 0u) << "channel 512 lies past the table";
    EXPECT_EQ(saved[4].size(), 4u);
    // Writing back must respect the same limit. All five records return to the universe, including
    // those that lie past the table.
    committed([&] { restorePatchesWithUsers(records, &saved, pending); });
    EXPECT_EQ(universe(sacn)->patchRecords().size(), 5u);
    // Restoring onto a universe that is gone is the archive's error.
    PatchRecordContainer lost;
    // The first record names an existing universe and the second names 60, which does not exist.
    // One bad record is enough to make the call throw, and this edit is never committed.
    lost.appendRecord(*records.begin());
    PatchRecordContainer::Entry elsewhere = *records.begin();
    elsewhere.universeId = 60;
    lost.appendRecord(elsewhere);
    Archive::EditTransaction edit(db);
    EXPECT_THROW(restorePatchesWithUsers(lost, nullptr, pending), Archive::archive_exception);
}

TEST_F(UniverseOperations, DaliPatchesReachTheInterfaceAndItsScenes)
{
    ObjectId dali = 0;
    committed([&] {
        auto *daliInterface = new DaliInterface;
        daliInterface->groups[2].name = QStringLiteral("Hall");
        dali = addObject(DaliInterface::ARRAY_ID, daliInterface);
    });
    const ObjectId daliUniverse = newUniverse(0, UniverseKey::Dali, dali);
    const ObjectId fixture = newFixture(models[2]);
    // The timeline targets the interface and index 2 on it, not the fixture. It can therefore be
    // reported only if the patch operation goes from the DALI universe to its interface.
    timelineTargeting({FixOrGroupKey(6, quint16(dali)), FixOrGroupKey(8, quint16(dali), 2)});
    PatchRecordContainer records;
    committed([&] { records.patchFixture(fixture, 0, daliUniverse, 3); });
    PendingRebuild pending;
    // Passing a null pointer means that no channel bytes are saved. The records were never put
    // onto the universe, yet the removal still has to collect the timeline's elements.
    committed([&] { removePatchesWithUsers(records, nullptr, pending); });
    PendingRebuild expected;
    // The expectation is gathered by asking for each of the two keys directly, and the removal
    // must have found at least the same elements.
    collectTimelineElementsUsing(FixOrGroupKey(6, quint16(dali)), expected, true);
    collectTimelineElementsUsing(FixOrGroupKey(8, quint16(dali), 2), expected, true);
    expectCovers(pending, expected);
}
