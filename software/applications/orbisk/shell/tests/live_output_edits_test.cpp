// What the controller receives while Live Output is on and the user edits
// the patch and the outputs through the program's own commands, with undo
// and redo: each expected byte comes from the patch and the scene's levels.

#include "live_output_edit_fixture.h"

#include "engine_edit_steps.h"
#include "simulation_test_support.h"

#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/util/bitvector.h"

#include <set>

namespace {

using Archive::ObjectId;
using LiveWire::numberedAddress;
using LiveWire::wireAddress;

using LiveWire::KINET_SLOT_OFFSET;
using LiveWire::NONE;
using LiveWire::SLOT_OFFSET;

// The tests patch fixtures with undoable commands, switch live output on, play one static scene
// and compare slot bytes in the records the fake controller reports. A check made with wireShows
// counts only records that arrive after it is called, so frames from before an edit cannot satisfy
// it. Presence is proved by waiting for bytes, absence by collecting the addresses seen over a
// fixed time. Commands share one undo history within a test, so undo and redo calls must follow
// the order of the pushes. The scene is added outside that history and refers to elements by id.
class LiveOutputEdits : public LiveWire::LiveOutputEditFixture
{
};

} // namespace

// A move, an unpatch and a universe deletion run in turn on the same project. Each is done,
// undone, redone and undone again, so the next one starts from the original patch. Leaving out a
// final undo would break the expectations of the steps after it.
TEST_F(LiveOutputEdits, PatchEditsAcrossProtocolsFollowOnTheWireWithUndoAndRedo)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    // A fatal assertion inside a helper returns only from that helper, so the test has to ask for
    // the failure itself before going on.
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey colour = addColourModel();
    // Art-Net net 1, sub-net 2, universe 3 (port-address 0x123) and sACN
    // universe 7 beside the new project's two DMX ports.
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x123), key(UniverseKey::Sacn, 7)});
    // The indexing below relies on this count, and on the universes coming back in the order of
    // the keys.
    ASSERT_EQ(universes.size(), 2u);
    const ObjectId artnet = universes[0], sacn = universes[1];
    const QByteArray artnetAt = numberedAddress(UniverseKey::ArtNet, 0x123),
                     sacnAt = numberedAddress(UniverseKey::Sacn, 7), dmxAt = numberedAddress(UniverseKey::Dmx, 0);
    // The model has three 8-bit functions on consecutive channels, so A takes channels 10 to 12
    // and B takes 100 to 102, counted from 0.
    const auto [a, aElement] = patchNew(colour, artnet, 10);
    const auto [b, bElement] = patchNew(colour, sacn, 100);
    ASSERT_NE(aElement, NONE);
    ASSERT_NE(bElement, NONE);
    // Byte n goes to function n + 1: A's 0x11 lands on channel 10, 0x22 on 11 and 0x33 on 12. The
    // two fixtures share no value, so swapped levels would show.
    const QByteArray aLevels = QByteArray::fromHex("112233"), bLevels = QByteArray::fromHex("445566"),
                     dark(3, '\0');

    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_EQ(engine->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
    play({{aElement, aLevels}, {bElement, bLevels}});
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    // The DMX port has no fixture, yet a record is still required for it: without one, sent()
    // answers an empty array, which differs from three zero bytes.
    ASSERT_TRUE(wireShows({{artnetAt, 10, aLevels}, {sacnAt, 100, bLevels}, {dmxAt, 0, dark}}, &why)) << why;
    // The sets must be equal, so an extra network address fails as well as a missing one. DMX
    // records are left out by addressesNow().
    EXPECT_EQ(addressesNow(), (std::set<QByteArray>{artnetAt, sacnAt}));

    // A's patch dragged from the Art-Net universe to the sACN one: its old
    // channels go dark, its new ones carry its levels, B stays.
    PatchRecordContainer onArtnet, onSacn;
    onArtnet.patchFixture(a, 0, quint32(artnet), 10);
    onSacn.patchFixture(a, 0, quint32(sacn), 200);
    // The new patch is passed first and the one it replaces second. Channels 200 to 202 are clear
    // of B's 100 to 102, so B's levels must not change.
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(onSacn, onArtnet, engine, nullptr)));
    // Both lists name A's old and new places, so a fixture that was copied rather than moved, or
    // that left its last levels behind, fails.
    const std::vector<std::tuple<QByteArray, int, QByteArray>> moved = {
        {artnetAt, 10, dark}, {sacnAt, 200, aLevels}, {sacnAt, 100, bLevels}};
    const std::vector<std::tuple<QByteArray, int, QByteArray>> before = {
        {artnetAt, 10, aLevels}, {sacnAt, 200, dark}, {sacnAt, 100, bLevels}};
    EXPECT_TRUE(wireShows(moved, &why)) << "moved: " << why;
    undo();
    EXPECT_TRUE(wireShows(before, &why)) << "move undone: " << why;
    redo();
    EXPECT_TRUE(wireShows(moved, &why)) << "move redone: " << why;
    undo();
    EXPECT_TRUE(wireShows(before, &why)) << "move undone again: " << why;

    // B unpatched (an unplaced fixture goes with its patch), and back.
    PatchRecordContainer bPatch;
    bPatch.patchFixture(b, 0, quint32(sacn), 100);
    // The container names B's patch as it stands now, channel 100 of the sACN universe, since it
    // says what to take away.
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(bPatch, engine)));
    EXPECT_TRUE(wireShows({{sacnAt, 100, dark}, {artnetAt, 10, aLevels}}, &why)) << "unpatched: " << why;
    undo();
    // B itself was removed here, unlike A in the move, so the scene is started again before its
    // levels are expected. The look holds element ids, so the levels return only if undo brings
    // the element back under its old id.
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(wireShows({{sacnAt, 100, bLevels}, {artnetAt, 10, aLevels}}, &why)) << "unpatch undone: " << why;
    redo();
    EXPECT_TRUE(wireShows({{sacnAt, 100, dark}}, &why)) << "unpatch redone: " << why;
    undo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(wireShows({{sacnAt, 100, bLevels}}, &why)) << "unpatch undone again: " << why;

    // The Art-Net universe deleted: no record names it any more, the others
    // go on; undone, it comes back with A's levels.
    bitvector deleted(64);
    // The bits are indexed by object id, not by the Art-Net number or the position in the list of
    // added universes.
    deleted.setBit(artnet, true);
    ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine, deleted)));
    // wireShows can prove only that something arrives. Here addressesNow() first lets older frames
    // drain and then collects for a while, so a universe that was still being sent would turn up
    // in the set.
    EXPECT_EQ(addressesNow(), (std::set<QByteArray>{sacnAt})) << "universe deleted";
    undo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(wireShows({{artnetAt, 10, aLevels}, {sacnAt, 100, bLevels}}, &why)) << "deletion undone: " << why;
    EXPECT_EQ(addressesNow(), (std::set<QByteArray>{artnetAt, sacnAt})) << "deletion undone";
    redo();
    EXPECT_EQ(addressesNow(), (std::set<QByteArray>{sacnAt})) << "deletion redone";
    undo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(wireShows({{artnetAt, 10, aLevels}}, &why)) << "deletion undone again: " << why;
}

// Universes past the protocols' numbering (Art-Net's 15-bit port-address,
// sACN's 63999 universes) never reach the wire; the last valid ones do.
TEST_F(LiveOutputEdits, UniversesOutsideTheProtocolsNumberingSendNothing)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey colour = addColourModel();
    // Each pair straddles a limit. 0x7FFF is the largest 15-bit value and 0x8000 needs a sixteenth
    // bit; keys 0 to 63998 make 63999 universes, so key 63999 is the first one too many.
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x7FFF), key(UniverseKey::ArtNet, 0x8000),
                                         key(UniverseKey::Sacn, 63998), key(UniverseKey::Sacn, 63999)});
    ASSERT_EQ(universes.size(), 4u);
    std::vector<std::pair<quint32, QByteArray>> levels;
    for (size_t i = 0; i < universes.size(); ++i) {
        // Three channels from 509 end at 511, the last of 512 slots, so the check also covers the
        // end of the slot data.
        const auto [fixture, element] = patchNew(colour, universes[i], 509);
        ASSERT_NE(element, NONE) << i;
        // The levels differ by universe: 0x10, 0x20, 0x30 and 0x40 for indices 0 to 3. The valid
        // universes are 0 and 2, whose entries are compared below.
        levels.push_back({element, QByteArray(3, char(0x10 * (i + 1)))});
    }
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play(levels);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    const QByteArray lastArtnet = numberedAddress(UniverseKey::ArtNet, 0x7FFF),
                     lastSacn = numberedAddress(UniverseKey::Sacn, 63998);
    ASSERT_TRUE(wireShows({{lastArtnet, 509, levels[0].second}, {lastSacn, 509, levels[2].second}}, &why)) << why;
    // The out-of-range universes have patched fixtures with levels too, so this equality shows
    // that they are not sent under some other network address either.
    EXPECT_EQ(addressesNow(), (std::set<QByteArray>{lastArtnet, lastSacn}));
}

// Two universes of one Art-Net address share the one universe on the wire;
// deleting either leaves the other's fixtures going out.
TEST_F(LiveOutputEdits, TwoUniversesOfOneAddressAndEitherDeleted)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey colour = addColourModel();
    // The keys are equal but the objects are separate. The deletions below tell them apart by
    // object id, while a record's address cannot.
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 5), key(UniverseKey::ArtNet, 5)});
    ASSERT_EQ(universes.size(), 2u);
    // Channels 0 to 2 and 20 to 22 do not overlap, so both sets of levels can be read from the one
    // merged record.
    const auto [a, aElement] = patchNew(colour, universes[0], 0);
    const auto [b, bElement] = patchNew(colour, universes[1], 20);
    ASSERT_NE(aElement, NONE);
    ASSERT_NE(bElement, NONE);
    const QByteArray aLevels = QByteArray::fromHex("a1a2a3"), bLevels = QByteArray::fromHex("b1b2b3"),
                     dark(3, '\0'), at5 = numberedAddress(UniverseKey::ArtNet, 5);
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play({{aElement, aLevels}, {bElement, bLevels}});
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(wireShows({{at5, 0, aLevels}, {at5, 20, bLevels}}, &why)) << why;

    // With gone at 0, channel 0 must go dark while channel 20 keeps b1b2b3; with gone at 1 it is
    // the other way round. The undo at the end of each turn restores both universes for the next.
    for (size_t gone = 0; gone < 2; ++gone) {
        bitvector deleted(64);
        deleted.setBit(universes[gone], true);
        ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine, deleted)));
        EXPECT_TRUE(wireShows({{at5, 0, gone == 0 ? dark : aLevels}, {at5, 20, gone == 1 ? dark : bLevels}}, &why))
            << "universe " << gone << " deleted: " << why;
        undo();
        PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
        EXPECT_TRUE(wireShows({{at5, 0, aLevels}, {at5, 20, bLevels}}, &why))
            << "deletion of " << gone << " undone: " << why;
    }
}

// A KiNET power supply's address and its deletion, with undo, while live.
TEST_F(LiveOutputEdits, KinetSupplyEditsFollowOnTheWire)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey colour = addColourModel();
    KinetPowerSupplyType type;
    type.name = QStringLiteral("Two ports");
    type.portCount = 2;
    type.protocolVersion = 2;
    type.chromasic = true;
    const quint32 address = 0x0A000107, moved = 0x0A0001C8;
    auto create = std::make_unique<CreateKinetPowerSuppliesCommand>(
        engine, std::multiset<VastelOperations::KinetPowerSupplyDescription>{{type, QStringLiteral("PDS"), address}});
    // The pointer is taken before the command is moved into push(), because the ids it is asked
    // for exist only once it has run.
    CreateKinetPowerSuppliesCommand *created = create.get();
    ASSERT_TRUE(push(std::move(create)));
    const auto supply = quint32(created->supplies().find_first());
    std::vector<ObjectId> ports;
    // The set is walked in ascending id order, so ports[1] is the universe with the higher id. Its
    // port number is read from its key rather than assumed.
    for (auto u = created->universes().find_first(); u != bitvector::npos; u = created->universes().find_next(u))
        ports.push_back(ObjectId(u));
    ASSERT_EQ(ports.size(), 2u);
    const auto second = Archive::getObject<Universe>(ports[1], db);
    ASSERT_TRUE(second.isValid());
    const auto [fixture, element] = patchNew(colour, ports[1], 3);
    ASSERT_NE(element, NONE);
    const QByteArray levels = QByteArray::fromHex("0c0d0e");
    const auto kinetAddress = [&](quint32 ip) {
        // The sum starts with a QByteArray, so each char is appended as a byte instead of being
        // added as a number. The supply id gives its low 16 bits, high byte first, and the IP
        // follows from its top byte down, which makes 11 bytes in all.
        QByteArray a = QByteArray::fromHex("0008") + char(2) + char(1) + char(second->key().port) +
                       char(supply >> 8) + char(supply);
        for (int shift = 24; shift >= 0; shift -= 8)
            a += char(ip >> shift);
        return a;
    };
    // wireShows reads slots at offset 68, but KiNET slots start at 75, hence a separate check.
    // Since mid() cuts short at the end of the data, comparing 6 and then 506 bytes also demands a
    // record with all 512 slots.
    const auto kinetShows = [&](quint32 ip) {
        const size_t from = fake.eventCount();
        return NetTest::waitUntil([&] {
            const auto last = latest(from);
            const auto it = last.find(kinetAddress(ip));
            // The bound cells (six: three before the fixture), zeros after.
            return it != last.end() && it->second.mid(KINET_SLOT_OFFSET, 6) == QByteArray(3, '\0') + levels &&
                   it->second.mid(KINET_SLOT_OFFSET + 6, 506) == QByteArray(506, '\0');
        });
    };
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play({{element, levels}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(kinetShows(address));
    // The port without a fixture has no bound cell; it still goes out.
    EXPECT_EQ(addressesNow().size(), 2u);

    // The fixture and its patch stay as they are, so the levels must follow to the new address
    // without the scene being started again.
    ASSERT_TRUE(push(std::make_unique<SetKinetPowerSupplyAddressCommand>(supply, moved)));
    EXPECT_TRUE(kinetShows(moved)) << "new address";
    undo();
    EXPECT_TRUE(kinetShows(address)) << "address undone";

    bitvector supplies(64);
    supplies.setBit(supply, true);
    ASSERT_TRUE(push(std::make_unique<DeleteKinetPowerSuppliesCommand>(engine, supplies)));
    // Both ports must fall silent, including the one without a fixture; the DMX ports do not count
    // here.
    EXPECT_TRUE(addressesNow().empty()) << "supply deleted";
    undo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(kinetShows(address)) << "deletion undone";
    // The later runs replay the kept edit rather than deleting and creating anew.
    redo();
    EXPECT_TRUE(addressesNow().empty()) << "deletion redone";
    undo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(kinetShows(address)) << "deletion undone again";
    // The address change was undone before the deletion was pushed, so it is no longer in the
    // history. Beneath the deletion lie just the patch and then the supply.
    undo(); // the patch
    undo(); // the supply
    EXPECT_TRUE(addressesNow().empty()) << "supply undone";
    redo();
    // Only the supply is back at this point. Its two ports are sent although neither has a fixture
    // until the next redo.
    EXPECT_EQ(addressesNow().size(), 2u) << "supply redone";
    redo();
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    EXPECT_TRUE(kinetShows(address)) << "patch redone";
}

// The controller dropping its session while live: once it is back, Live
// Output (still on, or switched on again) carries the levels playing now.
TEST_F(LiveOutputEdits, AReceiverThatGoesAwayAndComesBack)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey colour = addColourModel();
    const auto universes = addUniverses({key(UniverseKey::Sacn, 1)});
    ASSERT_EQ(universes.size(), 1u);
    const auto [fixture, element] = patchNew(colour, universes[0], 0);
    ASSERT_NE(element, NONE);
    const QByteArray levels = QByteArray::fromHex("203040"), at1 = numberedAddress(UniverseKey::Sacn, 1);
    LiveOutputManager *live = engine->liveOutputManager();
    live->liveOutputAction()->setChecked(true);
    play({{element, levels}});
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(wireShows({{at1, 0, levels}}, &why)) << why;

    // Taken before the close command, so that a quick reconnection is not missed and the first
    // connection's event is not mistaken for the new one.
    const size_t closed = fake.eventCount();
    fake.command(QJsonObject{{"cmd", "close"}, {"serial", ShellTest::FakeControllerSerial}});
    // The session reopens by itself; Live Output either went off with the
    // controller or goes on into the new session.
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            for (size_t i = closed; i < fake.eventCount(); ++i)
                if (fake.events()[i].value("event") == QLatin1String("connected"))
                    return true;
            return false;
        },
        20000));
    ASSERT_TRUE(ShellTest::waitForLiveOutput(live));
    if (!live->liveOutputAction()->isChecked())
        live->liveOutputAction()->setChecked(true);
    EXPECT_EQ(live->mode(), LiveOutputManager::LiveOutput);
    // The scene is not started again, so the levels have to come from the playback that was
    // running when the session closed.
    EXPECT_TRUE(wireShows({{at1, 0, levels}}, &why)) << "back: " << why;
}
