// What the running program sends its controller while Live Output is on: a
// project patched across the controller's DMX ports and two universes of
// each network protocol, played by the program's own engine and read back,
// message by message, by the fake controller at the other end of the link.

#include "live_output_wire_support.h"

#include "found_node.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractState>
#include <QAction>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <map>
#include <set>

namespace {

using Archive::ObjectId;
using LiveWire::RECORD_OFFSET;
using LiveWire::SLOTS;
using LiveWire::wireAddress;
using LiveWire::wireParameter;

// Functions of the models: 16-bit intensity, inverted-capable 16-bit pan,
// 8-bit tilt, and three 8-bit colours.
constexpr quint8 INTENSITY = 0, PAN = 8, TILT = 9;

// One level of a look, for one function of one fixture element. The value is in the function's own
// width: the tests pass 0x8000 to a 16-bit intensity and 200 to an 8-bit tilt, with no scaling
// between them.
Lkel wireLevel(quint32 element, quint8 function, quint16 value)
{
    Lkel e(function, value);
    // The id is cut to 16 bits here, so an element numbered 65536 or more would address another
    // fixture. A new project with a few fixtures stays far below that.
    e.setFixelId(quint16(element));
    e.setFirstTime(0);
    e.setSourceFlags(1);
    return e;
}

// What the test expects of one universe on the wire. The address finds its records, the object id
// asks the engine for its levels, and the two maps hold levels worked out by hand. Channels in
// neither map, such as an inverted pan or a curved intensity, are still compared with the engine.
// The maps have to be kept in step with each edit the test makes to the patch.
struct Patched
{
    ObjectId universe = Archive::INVALID_OBJECT;
    QByteArray address; // as wireAddress gives it
    // Where slot 0 lies in a record: 2 bytes of kind, 64 bytes of channel bits (one for each of
    // 512 slots), then the address fields. With 2 address bytes that gives 68; with KiNET's 9 it
    // gives 75.
    int slotOffset = 68;
    int slotCount = SLOTS; // KiNET: the bound cells
    // Channel -> the byte the scene's levels must give there, where that does
    // not depend on a curve or on inversion.
    std::map<int, uint8_t> plain;
    // High-byte channel -> a 16-bit level through the linear curve, which may
    // land one step off the level.
    std::map<int, uint16_t> linear;
};

// Builds the project through archive edits and compares records with the engine. The order
// matters: a model comes before its fixtures, a fixture before the patch record that names its
// element, and the elements before the look that sets their levels.
class LiveOutputWire : public LiveWire::LiveOutputWireFixture
{
protected:
    // Adds a model with exactly one element, which addFixture relies on when it takes the first
    // element id.
    ObjectId addModel(const FixtureModelElement &element, int channels)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.clear();
        model->spec.geometry.append({0, 0});
        // A copy takes the patch point, so the caller's element is left as it was. The single
        // point starts at offset 0 and covers all the channels, which lets one patch record place
        // the whole fixture.
        FixtureModelElement e = element;
        e.patchPoints = {PatchPointData{0, quint16(channels)}};
        model->elements.append(e);
        return add(34, model);
    }

    // A fixture of the model; answers its one element.
    quint32 addFixture(ObjectId model, bool invertPan, quint16 curve, ObjectId *fixtureId = nullptr)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        // Adding the fixture and setting it up are one transaction, so it is not committed without
        // its model, inversion or curve.
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        // The add fills in id, which the user id below is made from, so it has to come first.
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        fixture->setFixtureModel(model, db);
        fixture->setUserObjectId(UserObjectId(quint32(100 + id), QString()));
        fixture->setFixtureFlags(invertPan, false, false);
        fixture->setDimmerCurve(curve);
        // The element ids are read only after the model is set, since the elements come from the
        // model.
        const quint32 element = fixture->elementIds().front();
        edit.commit();
        if (fixtureId)
            *fixtureId = id;
        return element;
    }

    // A patch record for channels counted from 0. The test builds the same record again, from the
    // same three values, when it removes a patch, so those values must match the ones first used.
    static PatchRecord patch(quint32 element, int first, int count)
    {
        PatchRecord record;
        record.first = element;
        record.second = 0;
        record.third = quint16(first);
        record.fourth = quint16(count);
        return record;
    }

    // The engine's own level of every slot of the universe.
    static QByteArray engineLevels(const Patched &p)
    {
        // Slots the engine gives no value for stay 0, so an unbound slot is expected as 0 on the
        // wire. The result is 512 bytes long whatever is bound, and a record cut short cannot
        // compare equal to it.
        QByteArray levels(SLOTS, '\0');
        for (int c = 0; c < SLOTS; ++c) {
            uint8_t v = 0;
            if (PlaybackAPI::universeChannelValue(p.universe, c, v))
                levels[c] = char(v);
        }
        return levels;
    }

    // Every patched universe's last record carries what the engine holds now.
    bool steady(const std::vector<Patched> &universes, size_t from, QString *why = nullptr) const
    {
        // The records are gathered first and the engine is read afterwards, so the two can differ
        // while levels are changing. Callers therefore poll this until it holds. It only shows
        // that wire and engine agree, not that an edit has taken effect.
        const auto last = latest(from);
        for (const Patched &p : universes) {
            const auto it = last.find(p.address);
            if (it == last.end()) {
                if (why)
                    *why = QStringLiteral("no record for %1").arg(QString::fromLatin1(p.address.toHex()));
                return false;
            }
            const QByteArray bytes = it->second.mid(p.slotOffset, SLOTS);
            if (bytes != engineLevels(p)) {
                // Only the first 16 slots are quoted, as a hint; the mismatch may lie further on.
                // The text is written on failure alone, so after a success it still holds the last
                // failed poll.
                if (why)
                    *why = QStringLiteral("%1: %2").arg(QString::fromLatin1(p.address.toHex()),
                                                        QString::fromLatin1(bytes.left(16).toHex()));
                return false;
            }
        }
        return true;
    }

};

} // namespace

// One project goes through the whole life of the output: steady frames, a shared address, an
// unpatch, a move, a deletion, a blackout and two ways of stopping. Each stage starts from what
// the one before left, and takes a new event index so that older records cannot satisfy its waits.
TEST_F(LiveOutputWire, EveryProtocolsUniversesReachTheControllerAsTheEnginePlaysThem)
{
    NETTEST_IN_NAMESPACE();
    LiveOutputManager *live = engine->liveOutputManager();
    ASSERT_NE(live, nullptr);
    connectController();
    // An ASSERT inside a helper only returns from that helper, so the test itself has to stop here
    // if the controller did not connect.
    ASSERT_FALSE(HasFatalFailure());

    // A spot (16-bit intensity and pan, 8-bit tilt, a constant) and a colour
    // fixture (three 8-bit functions).
    FixtureModelElement spot;
    // The offsets fill six channels: intensity on 0 and 1, pan on 2 and 3, tilt on 4 and the
    // constant on 5, with the high byte of a 16-bit function first. The expectations below use the
    // same offsets from the spot's start.
    spot.parameters.insert(INTENSITY, wireParameter(Parameter::Ltp16, 0));
    spot.parameters.insert(PAN, wireParameter(Parameter::Ltp16, 2));
    spot.parameters.insert(TILT, wireParameter(Parameter::Ltp8, 4));
    spot.constantChannels.append(ConstChanInfo{5, 0x5A});
    const ObjectId spotModel = addModel(spot, 6);
    FixtureModelElement colour;
    for (quint16 f = 1; f <= 3; ++f)
        colour.parameters.insert(f, wireParameter(Parameter::Ltp8, quint16(f - 1)));
    const ObjectId colourModel = addModel(colour, 3);

    auto *supply = new KinetPowerSupply;
    // These settings come back in the address of the KiNET records: 02 01 for the protocol and its
    // option, then the port, the supply's id and this network address.
    supply->protocol = 2;
    supply->protocolOption = true;
    supply->address = 0x0A260063;
    // An id whose two bytes differ, so their order shows.
    const ObjectId supplyId = add(KinetPowerSupply::ARRAY_ID, supply, 0x25);

    Look look;
    std::vector<Patched> universes;
    std::vector<quint32> spots, colours;
    // Filled only for rows that have a spot. Rows 0 to 5 all have one, so an index up to 5 here
    // and in spots is also the row's index in universes; a row without a spot placed before them
    // would break the later lookups.
    std::vector<ObjectId> spotFixtures;
    // kind, number, port; the spot's start, its pan inverted, its curve (1
    // does not dim); the colour fixture's start. A spot at 508 runs past the
    // universe's end and is not bound; one at 506 ends on the last channel.
    const struct
    {
        quint16 kind;
        // The universe's number, or for KiNET the object id of the supply, whose outputs are then
        // told apart by port.
        quint32 number;
        quint16 port;
        // A start of -1, here or for the colour fixture, leaves that fixture out of the row.
        int spotAt;
        bool invert;
        quint16 curve;
        int colourAt;
    } layout[] = {
        {UniverseKey::Dmx, 0, 0, 0, false, 0, 6},
        {UniverseKey::Dmx, 1, 0, 100, true, 1, 300},
        {UniverseKey::ArtNet, 0x0000, 0, 506, false, 0, 0},
        {UniverseKey::ArtNet, 0x7FFF, 0, 508, true, 0, 20},
        {UniverseKey::Sacn, 0, 0, 200, true, 1, 0},
        {UniverseKey::Sacn, 63998, 0, 0, false, 0, 509},
        {UniverseKey::Kinet, supplyId, 0, -1, false, 0, 0},
        {UniverseKey::Kinet, supplyId, 1, 10, true, 1, -1},
    };
    // The row number is mixed into the levels, so a record carrying another universe's data shows
    // up as a wrong value.
    int n = 0;
    for (const auto &u : layout) {
        UniverseKey key;
        key.kind = u.kind;
        key.number = u.number;
        key.port = u.port;
        auto *universe = new Universe(0, key);
        Patched p;
        const bool kinet = u.kind == UniverseKey::Kinet;
        p.slotOffset = kinet ? 75 : 68;
        int end = 0;
        if (u.spotAt >= 0) {
            ObjectId fixtureId = Archive::INVALID_OBJECT;
            const quint32 element = addFixture(spotModel, u.invert, u.curve, &fixtureId);
            spotFixtures.push_back(fixtureId);
            universe->addPatchRecord(patch(element, u.spotAt, 6));
            // Row 1 gets intensity 0x9000 and pan 0x3101. The last row, 7, reaches 0xF000; a ninth
            // row would wrap the intensity to 0.
            const quint16 intensity = quint16(0x8000 + 0x1000 * n), pan = quint16(0x3000 + 0x0101 * n);
            const uint8_t tilt = uint8_t(200 - n);
            look.appendElement(wireLevel(element, INTENSITY, intensity));
            look.appendElement(wireLevel(element, PAN, pan));
            look.appendElement(wireLevel(element, TILT, tilt));
            // A spot at 506 needs channels 506 to 511 and fits, as 506 + 6 is 512. One at 508
            // would need 514, so its four channels inside the universe are expected to stay 0,
            // although its levels are in the look.
            if (u.spotAt + 6 <= SLOTS) {
                if (!u.curve)
                    p.linear[u.spotAt] = intensity;
                // An inverted pan is not predicted here; it is checked against the engine's
                // levels, and for the second DMX port against its inverted value further down.
                if (!u.invert) {
                    p.plain[u.spotAt + 2] = uint8_t(pan >> 8);
                    p.plain[u.spotAt + 3] = uint8_t(pan);
                }
                p.plain[u.spotAt + 4] = tilt;
                p.plain[u.spotAt + 5] = 0x5A;
                end = std::max(end, u.spotAt + 6);
            } else {
                for (int c = u.spotAt; c < SLOTS; ++c)
                    p.plain[c] = 0;
            }
            spots.push_back(element);
        }
        if (u.colourAt >= 0) {
            const quint32 element = addFixture(colourModel, false, 0);
            universe->addPatchRecord(patch(element, u.colourAt, 3));
            for (quint8 f = 1; f <= 3; ++f) {
                const uint8_t level = uint8_t(40 * f + n);
                look.appendElement(wireLevel(element, f, level));
                p.plain[u.colourAt + f - 1] = level;
            }
            // One past the last bound channel. The KiNET row with three colours at 0 ends at 3,
            // and the one with a spot at 10 ends at 16, so the empty cells 0 to 9 count as inside
            // it.
            end = std::max(end, u.colourAt + 3);
            colours.push_back(element);
        }
        p.slotCount = kinet ? end : SLOTS;
        p.universe = add(Universe::ARRAY_ID, universe);
        // The kind goes out high byte first, as does the number, so sACN 63998 ends in f9 fe.
        // KiNET adds nine bytes instead: for port 0 they are 02 01 00 00 25 0a 26 00 63.
        QByteArray address(2, '\0');
        address[0] = char(u.kind >> 8);
        address[1] = char(u.kind);
        if (kinet)
            address += QByteArray::fromHex("0201") + char(u.port) + char(supplyId >> 8) + char(supplyId) +
                       QByteArray::fromHex("0a260063");
        else
            address += QByteArray(1, char(u.number >> 8)) + char(u.number);
        p.address = address;
        universes.push_back(p);
        ++n;
    }
    // All the fixtures' levels are in one scene, so a single start or release drives every
    // universe in the layout.
    auto *scene = new StaticScene;
    scene->look = look;
    const ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);

    // Live output on: every universe goes out, frame after frame.
    size_t from = fake.eventCount();
    live->liveOutputAction()->setChecked(true);
    ASSERT_EQ(live->mode(), LiveOutputManager::LiveOutput);
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    QString why;
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); }, 10000)) << why.toStdString();

    // A window of frames at steady levels: each record's header, each slot.
    from = fake.eventCount();
    // Read next to the event index, so that the frames and the records are counted over the same
    // stretch of time.
    const uint32_t firstFrame = PlaybackEngine::instance().frameCount();
    NetTest::spin(1500);
    const uint32_t frames = PlaybackEngine::instance().frameCount() - firstFrame;
    std::map<QByteArray, int> counts;
    const std::vector<QByteArray> window = records(from);
    for (const QByteArray &r : window) {
        const QByteArray address = wireAddress(r);
        ++counts[address];
        const auto p = std::find_if(universes.begin(), universes.end(),
                                    [&](const Patched &u) { return u.address == address; });
        ASSERT_NE(p, universes.end()) << "a record for no patched universe: " << address.toHex().constData();
        EXPECT_EQ(r.mid(2, 64), QByteArray(64, char(0xFF))) << "every channel live";
        const QByteArray bytes = r.mid(p->slotOffset, SLOTS);
        for (const auto &[channel, value] : p->plain)
            ASSERT_EQ(uint8_t(bytes[channel]), value) << address.toHex().constData() << " channel " << channel;
        // The high byte is followed by its low byte on the next channel, and they are compared as
        // one number: for 0x8000, anything from 0x7FFF to 0x8001 passes, though both bytes may
        // differ.
        for (const auto &[channel, level] : p->linear) {
            const int sent = (uint8_t(bytes[channel]) << 8) | uint8_t(bytes[channel + 1]);
            ASSERT_LE(std::abs(sent - int(level)), 1) << address.toHex().constData() << " channel " << channel;
        }
        // Past the last bound cell a KiNET record must be padded with zeros. For the other kinds
        // slotCount is 512, so both sides are empty.
        EXPECT_EQ(bytes.mid(p->slotCount), QByteArray(SLOTS - p->slotCount, '\0')) << address.toHex().constData();
        ASSERT_EQ(bytes, engineLevels(*p)) << address.toHex().constData();
    }
    ASSERT_EQ(counts.size(), universes.size());
    // One record per universe per frame: never more than the frames, give
    // or take the frame at each edge of the window, every universe alike,
    // and the frames' records all arrive.
    for (const auto &[address, count] : counts) {
        EXPECT_LE(count, int(frames) + 2) << address.toHex().constData();
        EXPECT_LE(std::abs(count - counts.begin()->second), 1) << address.toHex().constData();
    }
    // Records still on the link when the window was read are missing from its counts, so the lower
    // limit is polled instead, counting again from the same event.
    EXPECT_TRUE(NetTest::waitUntil([&] {
        std::map<QByteArray, int> arrived;
        for (const QByteArray &r : records(from))
            ++arrived[wireAddress(r)];
        return arrived.size() == universes.size() &&
               std::all_of(arrived.begin(), arrived.end(), [&](const auto &a) { return a.second + 2 >= int(frames); });
    }));
    // Inverted pan and a curve on intensity change what goes out.
    {
        const auto last = latest(from);
        // The second DMX port has its spot at 100. Without curve and inversion its first four
        // bytes would be 90 00 31 01; the inverted pan is 0xFFFF - 0x3101, which is 0xCEFE.
        const QByteArray dmx1 = last.at(universes[1].address).mid(68 + 100, 4);
        EXPECT_NE(dmx1, QByteArray::fromHex("90003101")) << "curve and inversion";
        EXPECT_EQ(uint16_t((uint8_t(dmx1[2]) << 8) | uint8_t(dmx1[3])), uint16_t(0xFFFF - 0x3101))
            << "inverted pan";
    }

    // A fixture patched on a second universe object with the same Art-Net
    // address shares the one universe on the wire.
    Look more = look;
    {
        UniverseKey key;
        key.kind = UniverseKey::ArtNet;
        key.number = 0;
        // The twin is not added to universes, as the list is searched by address and the first
        // Art-Net entry already stands for it. Its channels 100 to 102 go into that entry's
        // expectations.
        auto *twin = new Universe(0, key);
        const quint32 element = addFixture(colourModel, false, 0);
        twin->addPatchRecord(patch(element, 100, 3));
        add(Universe::ARRAY_ID, twin);
        for (quint8 f = 1; f <= 3; ++f) {
            more.appendElement(wireLevel(element, f, uint8_t(10 * f)));
            universes[2].plain[100 + f - 1] = uint8_t(10 * f);
        }
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(sceneId, db)->look = more;
        edit.commit();
    }
    // Released and started again after the edit, so that what plays is the look with the new
    // elements.
    PlaybackAPI::releaseScene(sceneId, 0, PlaybackAPI::currentTime());
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    from = fake.eventCount();
    // The exact bytes, 10, 20 and 30, are awaited before steady is asked, because wire and engine
    // can also agree on the state before the edit. The later stages wait for a visible change
    // first for the same reason.
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            const auto last = latest(from);
            const auto it = last.find(universes[2].address);
            return it != last.end() && it->second.mid(68 + 100, 3) == QByteArray::fromHex("0a141e");
        },
        10000));
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); }, 10000)) << why.toStdString();

    // Unpatching the colour fixture of DMX port 0: its channels go to 0 and
    // the rest stays.
    {
        Archive::EditTransaction edit(db);
        // Only the patch goes. The fixture and its levels in the scene remain, so the zeros show
        // that the patch decides what reaches the wire.
        Archive::editObject<Universe>(universes[0].universe, db)->removePatchRecord(patch(colours[0], 6, 3));
        edit.commit();
        for (int c = 6; c < 9; ++c)
            universes[0].plain[c] = 0;
    }
    from = fake.eventCount();
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            const auto last = latest(from);
            const auto it = last.find(universes[0].address);
            return it != last.end() && it->second.mid(68 + 6, 3) == QByteArray(3, '\0');
        },
        10000));
    {
        const QByteArray r = latest(from).at(universes[0].address);
        for (const auto &[channel, value] : universes[0].plain)
            EXPECT_EQ(uint8_t(r[68 + channel]), value) << "channel " << channel;
    }

    // The spot of DMX port 0 moves to channel 50, and the spot of the first
    // sACN universe is deleted as the program deletes fixtures: what they
    // left goes to 0, the rest stays.
    {
        Archive::EditTransaction edit(db);
        const auto universe = Archive::editObject<Universe>(universes[0].universe, db);
        // Both halves of the move are in one transaction, so no committed state has the spot
        // unpatched or patched twice.
        universe->removePatchRecord(patch(spots[0], 0, 6));
        universe->addPatchRecord(patch(spots[0], 50, 6));
        edit.commit();
        // The expectations move with the spot. Channels 0 and 1 have no entry in plain, because
        // the intensity is kept in linear, so for them only the zero left behind is set; the
        // intensity itself is moved just below.
        for (int c = 0; c < 6; ++c) {
            const auto it = universes[0].plain.find(c);
            if (it != universes[0].plain.end())
                universes[0].plain[50 + c] = it->second;
            universes[0].plain[c] = 0;
        }
        universes[0].linear = {{50, universes[0].linear.at(0)}};
        // The bits are indexed by object id, not by element id, so the size has to be above the
        // highest fixture id.
        bitvector deleted(2000);
        deleted.setBit(spotFixtures[4], true);
        ASSERT_TRUE(engine->undoManager()->push(std::make_unique<DeleteFixturesCommand>(deleted, engine)));
        // All six of the deleted spot's channels go to 0, its constant on 205 included. The colour
        // fixture at 0 to 2 of the same universe keeps its levels.
        for (int c = 200; c < 206; ++c)
            universes[4].plain[c] = 0;
    }
    from = fake.eventCount();
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            const auto last = latest(from);
            const auto dmx = last.find(universes[0].address);
            const auto sacn = last.find(universes[4].address);
            // Any byte that is not 0 at the new place is enough to end this wait; the exact values
            // are compared after steady holds.
            return dmx != last.end() && sacn != last.end() && dmx->second.mid(68 + 50, 6) != QByteArray(6, '\0') &&
                   sacn->second.mid(68 + 200, 6) == QByteArray(6, '\0');
        },
        10000));
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); }, 10000)) << why.toStdString();
    for (const size_t u : {size_t(0), size_t(4)}) {
        const QByteArray r = latest(from).at(universes[u].address);
        for (const auto &[channel, value] : universes[u].plain)
            EXPECT_EQ(uint8_t(r[68 + channel]), value) << u << " channel " << channel;
        for (const auto &[channel, level] : universes[u].linear)
            EXPECT_LE(std::abs(((uint8_t(r[68 + channel]) << 8) | uint8_t(r[69 + channel])) - int(level)), 1);
    }

    // Blackout: everything released at once, and what went out before is
    // never seen again.
    PlaybackAPI::releaseAll(PlaybackAPI::currentTime(), 0, true, true);
    from = fake.eventCount();
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            // The colours of the first Art-Net universe, 42, 82 and 122 until now, mark the moment
            // the release reaches the wire.
            const auto last = latest(from);
            const auto it = last.find(universes[2].address);
            return it != last.end() && it->second.mid(68 + 0, 3) == QByteArray(3, '\0');
        },
        10000));
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); }, 10000)) << why.toStdString();
    for (const Patched &p : universes) {
        const QByteArray levels = engineLevels(p);
        // Channels expected at 0 could not change, and the constant 0x5A does not come from the
        // scene, so both are passed over. The others must differ from their old level rather than
        // be 0, which leaves open where a function rests. Reading the engine is enough, as steady
        // has just matched it with the wire.
        for (const auto &[channel, value] : p.plain)
            if (value != 0 && value != 0x5A) {
                EXPECT_NE(uint8_t(levels[channel]), value) << p.address.toHex().constData() << " " << channel;
            }
    }

    // Off, by the action and by closing the project while live: the stop
    // form, and not one record after it.
    const auto endsWithOneStop = [&](const std::function<void()> &stop, const char *what) {
        // Taken before the stop is asked for, so a stop form that arrives at once is still
        // counted.
        const size_t start = fake.eventCount();
        stop();
        ASSERT_TRUE(NetTest::waitUntil([&] { return stopsSince(start) == 1; })) << what;
        size_t stopAt = start;
        // A stop form is 30 bytes, 28 of header and project id and 2 of ffff, which makes 60 hex
        // digits. The length tells it from a full record.
        for (size_t i = start; i < fake.eventCount(); ++i)
            if (fake.events()[i].value("type").toInt() == NetMessage::LIVE_OUTPUT &&
                fake.events()[i].value("hex").toString().size() == 60)
                stopAt = i;
        // Time for late records or a second stop form to arrive; without it the two checks below
        // would pass simply by being early.
        NetTest::spin(600);
        EXPECT_TRUE(records(stopAt + 1).empty()) << what;
        EXPECT_EQ(stopsSince(start), 1u) << what;
    };
    endsWithOneStop([&] { live->liveOutputAction()->setChecked(false); }, "switched off");
    from = fake.eventCount();
    live->liveOutputAction()->setChecked(true);
    // Output has to be flowing again before the project is closed, or the close would not be
    // tested while live. The count is of records in total, not of different universes.
    ASSERT_TRUE(NetTest::waitUntil([&] { return records(from).size() >= universes.size(); }));
    // The wait for the stop compares with the uuid saved in SetUp, so it still works once the
    // database is closed.
    endsWithOneStop(
        [&] {
            // The stop still names the project that was open.
            ASSERT_EQ(uuid, Archive::databaseUuid(db));
            LumekApp &app = ShellTest::app();
            app.setProjectModified(false);
            ASSERT_TRUE(app.closeProject());
        },
        "project closed");
    // Nothing in the test unchecked the action this time, so closing the project must have done
    // it.
    EXPECT_FALSE(live->liveOutputAction()->isChecked());
}

// Live Output on while the simulation plays and the project is edited: the
// wire follows each edit and its undo, Stop, and the project closing while
// it plays.
TEST_F(LiveOutputWire, EditsWhileSimulatedReachTheWireAndClosingWhilePlayingStopsIt)
{
    NETTEST_IN_NAMESPACE();
    LiveOutputManager *live = engine->liveOutputManager();
    ASSERT_NE(live, nullptr);
    connectController();
    ASSERT_FALSE(HasFatalFailure());

    FixtureModelElement colour;
    for (quint16 f = 1; f <= 3; ++f)
        colour.parameters.insert(f, wireParameter(Parameter::Ltp8, quint16(f - 1)));
    const ObjectId model = addModel(colour, 3);
    UniverseKey key;
    key.kind = UniverseKey::Dmx;
    // The key's number is left at its default, and the two zero bytes at the end of the expected
    // address rely on that being 0.
    auto *universe = new Universe(0, key);
    ObjectId second = Archive::INVALID_OBJECT;
    const quint32 first = addFixture(model, false, 0);
    // Two ids are kept for this fixture: its element, for patch and levels, and its object id, for
    // the deletion.
    const quint32 other = addFixture(model, false, 0, &second);
    universe->addPatchRecord(patch(first, 0, 3));
    universe->addPatchRecord(patch(other, 10, 3));
    // The plain and linear maps stay empty; this test compares three channels at a time, and whole
    // universes through steady.
    Patched p;
    p.universe = add(Universe::ARRAY_ID, universe);
    p.address = QByteArray(1, char(key.kind >> 8)) + char(key.kind) + QByteArray(2, '\0');
    Look look;
    for (quint8 f = 1; f <= 3; ++f) {
        look.appendElement(wireLevel(first, f, uint8_t(40 * f)));
        look.appendElement(wireLevel(other, f, uint8_t(40 * f + 10)));
    }
    auto *scene = new StaticScene;
    scene->look = look;
    const ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);
    const std::vector<Patched> universes{p};

    // Three channels of the newest record since an event. With no record yet the answer is empty,
    // which equals neither the levels nor three zeros, so a wait cannot end on silence.
    const auto sent = [&](size_t from, int at) {
        const auto last = latest(from);
        const auto it = last.find(p.address);
        return it == last.end() ? QByteArray() : it->second.mid(p.slotOffset + at, 3);
    };
    // The levels set above in hex: 40, 80 and 120 for the first fixture, 50, 90 and 130 for the
    // other.
    const QByteArray firstLevels = QByteArray::fromHex("2850" "78"), otherLevels = QByteArray::fromHex("325a82");
    SimulatorActions &controls = engine->simulationController()->actions();
    // The queued state changes are run before the scene is started, so that it starts in a
    // simulation that is already playing.
    const auto play = [&] {
        controls.action(SimulatorActions::Play)->trigger();
        flushQueuedCalls(engine->stateMachine());
        QCoreApplication::processEvents();
        PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    };
    live->liveOutputAction()->setChecked(true);
    ASSERT_EQ(live->mode(), LiveOutputManager::LiveOutput);
    play();
    size_t from = fake.eventCount();
    QString why;
    ASSERT_TRUE(NetTest::waitUntil([&] { return sent(from, 10) == otherLevels && sent(from, 0) == firstLevels; }))
        << sent(from, 0).toHex().constData() << " " << sent(from, 10).toHex().constData();

    // The second fixture deleted while it plays, then back.
    bitvector deleted(2000);
    deleted.setBit(second, true);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<DeleteFixturesCommand>(deleted, engine)));
    from = fake.eventCount();
    EXPECT_TRUE(NetTest::waitUntil([&] { return sent(from, 10) == QByteArray(3, '\0'); }))
        << sent(from, 10).toHex().constData();
    // The neighbour on the same universe keeps its levels, so the deletion cleared only its own
    // channels.
    EXPECT_EQ(sent(from, 0), firstLevels);
    engine->undoManager()->group()->undo();
    QCoreApplication::processEvents();
    // The scene is started again once the undo has been processed, and the wait then looks for the
    // restored fixture's levels at channel 10.
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    from = fake.eventCount();
    EXPECT_TRUE(NetTest::waitUntil([&] { return sent(from, 10) == otherLevels; }))
        << sent(from, 10).toHex().constData();
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); })) << why.toStdString();

    // Stopped, then played again from the start: the scene's levels come
    // back on the wire.
    controls.action(SimulatorActions::Stop)->trigger();
    flushQueuedCalls(engine->stateMachine());
    QCoreApplication::processEvents();
    // Stop must really have ended the simulation, or the next play would not be a new start.
    EXPECT_FALSE(engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active());

    // Closed while it plays with Live Output on: the stop form once, and not
    // one record after it.
    play();
    from = fake.eventCount();
    ASSERT_TRUE(NetTest::waitUntil([&] { return sent(from, 0) == firstLevels && sent(from, 10) == otherLevels; }))
        << sent(from, 0).toHex().constData() << " " << sent(from, 10).toHex().constData();
    ASSERT_TRUE(NetTest::waitUntil([&] { return steady(universes, from, &why); })) << why.toStdString();
    // Taken before the close so that its stop form is counted, and only after steady output, so
    // that there is something to stop.
    const size_t start = fake.eventCount();
    ShellTest::app().setProjectModified(false);
    ASSERT_TRUE(ShellTest::app().closeProject());
    ASSERT_TRUE(NetTest::waitUntil([&] { return stopsSince(start) == 1; }));
    size_t stopAt = start;
    for (size_t i = start; i < fake.eventCount(); ++i)
        if (fake.events()[i].value("type").toInt() == NetMessage::LIVE_OUTPUT &&
            fake.events()[i].value("hex").toString().size() == 60)
            stopAt = i;
    NetTest::spin(600);
    EXPECT_TRUE(records(stopAt + 1).empty());
    EXPECT_EQ(stopsSince(start), 1u);
    // The test neither switched Live Output off nor pressed Stop after the last play, so closing
    // the project has to end both.
    EXPECT_FALSE(live->liveOutputAction()->isChecked());
    EXPECT_FALSE(engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active());
}
