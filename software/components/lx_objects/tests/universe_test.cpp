/*
 * Checks the records for universes, remote devices and DALI scenes, mostly by setting values,
 * sending the object through roundTrip() and comparing the copy. A universe is identified by a key
 * of kind, number and port, and the kind decides which of these gives the universe number, the
 * displayed number and the device. Remote devices work in a similar way: the type decides which
 * values exist, and setting one that the type lacks has no effect. The DALI case needs a database,
 * because its number is stored in another object.
 */
#include "lx_objects/project_records.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

using ModelFixture::roundTrip;

TEST(UniverseKey, LabelsChannelCountsAndNumbers)
{
    struct Case
    {
        quint16 kind;
        const char *label;
        int channels;
        quint32 number;
        quint16 port;
        quint16 universeNumber;
        quint16 displayNumber;
        quint32 deviceId;
    };
    // The displayed number is often the universe number plus one, but Art-Net and DVI show it
    // unchanged. KiNET takes its universe from the port, so port 5 is shown as 6, and sACN uses
    // the low 16 bits, so 0x10009 gives 9 and is shown as 10. The kinds with a device id return
    // the whole number there. Kind 3 is unknown, not a mix of 1 and 2.
    const Case cases[] = {
        {1, "DMX", 512, 3, 0, 3, 4, 0},
        {2, "Pathport", 512, 7, 0, 7, 8, 0},
        {4, "Art-Net", 512, 0x0123, 0, 0x0123, 0x0123, 0},
        {8, "KiNET", 512, 0xABCDEF01, 5, 5, 6, 0},
        {16, "sACN", 512, 0x10009, 0, 9, 10, 0},
        {32, "DVI", 512, 2, 0, 2, 2, 0},
        {64, "TEM DMX", 512, 0x20003, 0, 0, 3, 0x20003},
        {128, "WVK DMX", 512, 6, 1, 1, 2, 6},
        {256, "WVK SDI", 1536, 6, 2, 2, 3, 6},
        {3, "Unknown", 512, 4, 0, 0, 4, 0},
        {1024, "Unknown", 512, 4, 0, 0, 4, 0},
    };
    for (const Case &c : cases) {
        const UniverseKey key{c.kind, c.number, c.port};
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(key.label(), c.label);
        EXPECT_EQ(key.channelCount(), c.channels);
        EXPECT_EQ(key.universeNumber(), c.universeNumber);
        EXPECT_EQ(key.deviceId(), c.deviceId);
        EXPECT_EQ(Universe(1, key).displayNumber(), c.displayNumber);
        const Universe copy = roundTrip(Universe(1, key));
        // The kinds listed here store only the low 16 bits of the number, so sACN 0x10009 comes
        // back as 9. The others keep all 32 bits, as KiNET 0xABCDEF01 does. The port survives for
        // every kind in the table.
        EXPECT_EQ(copy.key(), (UniverseKey{c.kind, key.kind == 1 || key.kind == 2 || key.kind == 4 ||
                                                       key.kind == 16 || key.kind == 32 || key.kind == 3 ||
                                                       key.kind == 1024
                                                   ? c.number & 0xFFFF
                                                   : c.number,
                                           c.port}));
    }
    EXPECT_EQ(UniverseKey{16}.label(true), "sACN (Net3)");
    EXPECT_EQ((UniverseKey{512}.channelCount()), 64);
    // The text splits the address into its high byte and two nibbles, followed by the decimal
    // value: 0x0123 is 1, 2, 3 and 291.
    EXPECT_EQ(artNetAddressText(0x0123), "1/2/3 (291)");
    EXPECT_EQ(artNetAddressText(0x7FFF), "127/15/15 (32767)");
}

TEST(Universe, OptionsPrioritiesAndRecordSets)
{
    Universe sacn(4, UniverseKey{16, 1, 0});
    EXPECT_EQ(sacn.protocolOption(), 100);
    EXPECT_EQ(sacn.sacnOption(), 3);
    EXPECT_EQ(sacn.channelPriority(511), 255);
    sacn.setChannelPriority(7, 20);
    // Channels run from 0 to 511, so these two calls fall just outside. They must return without
    // an error and leave channel 7 at 20.
    sacn.setChannelPriority(512, 20);
    sacn.setChannelPriority(-1, 20);
    EXPECT_EQ(sacn.channelPriority(7), 20);

    Universe art(4, UniverseKey{4, 1, 0});
    EXPECT_EQ(art.protocolOption(), 0);
    art.setChannelPriority(7, 20);
    EXPECT_EQ(art.channelPriority(7), 0) << "only sACN keeps priorities";

    // The order ignores the last field: two records that differ only there are one.
    sacn.addPatchRecord({5, 2, 1, 1});
    sacn.addPatchRecord({5, 2, 1, 9});
    sacn.addPatchRecord({5, 1, 1, 1});
    sacn.addPatchRecord({4, 9, 3, 1});
    ASSERT_EQ(sacn.patchRecords().size(), 3u);
    EXPECT_EQ(sacn.patchRecords().begin()->first, 4u);
    // The last field plays no part in the search, so 77 still finds the record. Its value is 1,
    // not 9, because adding the duplicate kept the earlier record.
    EXPECT_EQ(sacn.findPatchRecord({5, 2, 1, 77})->fourth, 1);
    EXPECT_EQ(sacn.findPatchRecord({5, 3, 1, 1}), nullptr);
    DruPatchRecord dru;
    dru.first = 8;
    sacn.addDruPatchRecord(dru);
    // memberIds() hands out the set itself, so the insertion changes the universe directly.
    sacn.memberIds().insert(12);

    const Universe copy = roundTrip(sacn);
    EXPECT_EQ(copy.channelPriority(7), 20);
    EXPECT_EQ(copy.patchRecords().size(), 3u);
    EXPECT_EQ(copy.druPatchRecords().size(), 1u);
    EXPECT_EQ(copy.memberIds(), std::set<quint32>{12});
    // Removal returns how many records went, and it too ignores the last field: 0 here matches the
    // stored 1. A second attempt finds nothing.
    EXPECT_EQ(sacn.removePatchRecord({5, 2, 1, 0}), 1);
    EXPECT_EQ(sacn.removePatchRecord({5, 2, 1, 0}), 0);
    EXPECT_EQ(sacn.removeDruPatchRecord(dru), 1);
}

using UniverseDatabase = ModelFixture::Database;

TEST_F(UniverseDatabase, DaliNumbersComeFromTheInterface)
{
    auto *dali = new DaliInterface;
    dali->userObjectId = UserObjectId(0x10007, "Bus");
    const Archive::ObjectId id = add(DaliInterface::ARRAY_ID, dali);
    // For this kind the key holds the archive id of the interface, not a universe number. The
    // number comes from the low 16 bits of the interface's user id, 0x10007, giving 7, and is
    // displayed without adding one. That is why the database must be passed in.
    const UniverseKey key{512, id, 0};
    EXPECT_EQ(key.universeNumber(db), 7);
    EXPECT_EQ(Universe(1, key).displayNumber(db), 7);
    EXPECT_EQ(key.label(), "DALI");
}

TEST(RemoteDevice, DefaultsAccessorsAndRoundTripForEveryType)
{
    for (quint8 type = 100; type <= 113; ++type) {
        SCOPED_TRACE(type);
        RemoteDevice device(RDKey{type, 1});
        device.setName("Hall");
        device.setNameFor(0, "S-1");
        device.setNameFor(9, "S-9");
        // Both setters are called for every type, but only 106 keeps a linked object and only 111
        // to 113 keep a station. The other types go on reporting 0xFFFFFFFF, before and after the
        // round trip.
        device.setLinkedObjectId(33);
        device.setStationId(44);
        EXPECT_EQ(device.linkedObjectId(), type == 106 ? 33u : 0xFFFFFFFFu);
        EXPECT_EQ(device.stationId(), type >= 111 ? 44u : 0xFFFFFFFFu);
        // Type 101 has inputs at 3 and 5, type 102 at 3 but not at 5. An index a type does not
        // have answers false.
        EXPECT_EQ(device.hasInput(3), type == 101 || type == 102);
        EXPECT_EQ(device.hasInput(5), type == 101);
        EXPECT_FALSE(device.hasInput(8));
        EXPECT_EQ(device.gatewayValue(), 0);

        const RemoteDevice copy = roundTrip(device);
        EXPECT_EQ(copy.key(), (RDKey{type, 1}));
        EXPECT_EQ(copy.name(), "Hall");
        EXPECT_EQ(copy.nameFor(9), "S-9");
        EXPECT_EQ(copy.nameFor(5), "");
        EXPECT_EQ(copy.linkedObjectId(), device.linkedObjectId());
        EXPECT_EQ(copy.stationId(), device.stationId());
    }
    const RemoteDevice tem44(RDKey{102, 0});
    const auto *io = tem44.block<RemoteDeviceBlocks::TemIo>();
    // An ASSERT and not an EXPECT, because the lines after it dereference the pointer.
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->ports[3].type, 2);
    EXPECT_EQ(io->ports[3].param2, 50);
    EXPECT_EQ(io->ports[4].type, 1);
    EXPECT_EQ(io->ioWord, 9830400);
    const RemoteDevice wux(RDKey{107, 0});
    const auto *buttons = wux.block<RemoteDeviceBlocks::ButtonStation>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->buttons[15][1], 255);
}

TEST(DaliScene, LevelsRoundTripAndAbsentTarget)
{
    DaliScene scene;
    scene.name = "Evening";
    // Each pair is a target and its level. Target 2 is not listed and reads as 255, so that value
    // also stands for "no level" and callers cannot tell the two apart.
    scene.levels = {{3, 10}, {1, 200}};
    const DaliScene copy = roundTrip(scene);
    EXPECT_EQ(copy.name, "Evening");
    EXPECT_EQ(copy.levelFor(1), 200);
    EXPECT_EQ(copy.levelFor(2), 255);
}
