// Live-output records, the live mask and the output drivers, with a real
// project database and a consumer object on the application thread.

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/playback/output_driver.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/pixel_mapping.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "elements_test_support.h"
#include "playback_project.h"
#include "playback_test_support.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies of what an output event carried, since the event is gone once it has been handled.
struct DriversPacket
{
    uint32_t controllerId = 0;
    std::vector<uint8_t> bytes;
    // The thread that ran the handler, which need not be the one that posted the event.
    QThread *thread = nullptr;
};

// Stands in for the application's output side: it stores DMX and DALI events and leaves other
// events to QObject.
class DriversConsumer : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == OutputLive::DmxOutputEvent::eventType()) {
            const auto *dmx = static_cast<OutputLive::DmxOutputEvent *>(e);
            // The packet belongs to the event, so all PACKET_SIZE bytes are copied out here.
            packets.push_back({dmx->controllerId(),
                               std::vector<uint8_t>(dmx->packet(), dmx->packet() + OutputLive::PACKET_SIZE),
                               QThread::currentThread()});
            return true;
        }
        if (e->type() == OutputLive::DaliOutputEvent::eventType()) {
            dali.push_back(static_cast<OutputLive::DaliOutputEvent *>(e)->address);
            return true;
        }
        return QObject::event(e);
    }
    // Collects across frames until a test clears it; packets appear in the order in which they
    // were posted.
    std::vector<DriversPacket> packets;
    std::vector<DaliAddress> dali;
};

// Makes a universe of controller 1 that exists just in memory. The drivers take such a value
// directly; tests that need it looked up by id store it with addUniverse.
Universe driversUniverse(Archive::ObjectId id, quint16 kind, quint32 number, quint16 port = 0)
{
    UniverseKey key;
    key.kind = kind;
    key.number = number;
    key.port = port;
    Universe universe(1, key);
    universe.setObjectId(id);
    return universe;
}

// Gives each test an empty project database and a consumer that is not registered yet, so output
// stays off until goLive.
class DriversTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        // The address functions receive a universe id and no database, so they depend on the
        // current one being set.
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override
    {
        // The consumer is unregistered first so that nothing new is posted to it, and what is
        // still waiting is then discarded undelivered.
        OutputLive::setConsumer(nullptr);
        QCoreApplication::removePostedEvents(&consumer);
        Archive::deleteDatabase(db);
    }

    // Commits in a transaction of its own, so the object can be read as soon as the call returns.
    void add(Archive::ArrayId array, Archive::ObjectBase *object, Archive::ObjectId id)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
    }
    // The database takes over the object it is given, so the caller's universe is cloned.
    void addUniverse(const Universe &universe) { add(Universe::ARRAY_ID, universe.clone(), universe.objectId()); }
    // A KiNET universe finds its supply by number: supply 9 serves the universes with number 9.
    void addSupply(Archive::ObjectId id, quint8 protocol, bool colour, quint32 address)
    {
        auto *supply = new KinetPowerSupply;
        supply->protocol = protocol;
        supply->protocolOption = colour;
        supply->address = address;
        add(KinetPowerSupply::ARRAY_ID, supply, id);
    }
    void addController(Archive::ObjectId id, quint8 refreshRate)
    {
        auto *controller = new Controller;
        controller->setKind(1);
        controller->setRefreshRate(refreshRate);
        add(Controller::ARRAY_ID, controller, id);
    }
    void goLive() { OutputLive::setConsumer(&consumer); }
    // Delivers the posted events on this thread and returns the consumer's own list. It is a
    // reference that still holds earlier frames, so tests clear the list before a new frame and
    // copy it where they need it beyond that.
    std::vector<DriversPacket> &deliver()
    {
        QCoreApplication::sendPostedEvents(&consumer);
        return consumer.packets;
    }

    uint32_t db = 0;
    DriversConsumer consumer;
};

// A model of one block of 16 channels: a 16-bit function at 0-1, an 8-bit
// one at 2, a constant at 3 and a copy of channel 2 at 4.
FixtureModelElement driversModel()
{
    FixtureModelElement model;
    // Patch group 1 with its four channels comes first, so group 0 begins at model channel 4. The
    // offsets below count from the start of the model: 4 is channel 0 of the block, 6 is channel
    // 2.
    PatchPointData other;
    other.patchGroup = 1;
    other.channelCount = 4;
    PatchPointData block;
    block.patchGroup = 0;
    block.channelCount = 16;
    model.patchPoints = {other, block};
    Parameter wide;
    wide.type = Parameter::Ltp16;
    wide.offset = 4;
    Parameter narrow;
    narrow.type = Parameter::Ltp8;
    narrow.offset = 6;
    // Shares offset 8 with the duplicate below. Being virtual it takes no channel; its output of
    // 0x99 would show up in the packet if it did.
    Parameter skipped;
    skipped.type = Parameter::Ltp8;
    skipped.offset = 8;
    skipped.isVirtual = true;
    model.parameters.insert(10, wide);
    model.parameters.insert(0, narrow);
    model.parameters.insert(11, skipped);
    // Model channel 7 is channel 3 of the block, and 8 copying 6 means that channel 4 repeats
    // channel 2.
    model.constantChannels = {ConstChanInfo{7, 0x42}};
    model.duplicateChannels = {DuplicateChanInfo{8, 6}};
    return model;
}

// Live parameters to go with driversModel, under the same parameter numbers 10, 0 and 11. The
// fixture and the parameters point at each other's members, so an instance has to stay where it
// was built and must not be copied.
struct DriversElement
{
    ChannelDescription description = ElementsTest::channel(false);
    ElementsTest::FakeFixture fixture;
    // The parameters take the addresses of the fixture and the description, which are therefore
    // declared before them.
    PlayParam wide{10, &fixture, &description, 0, false};
    PlayParam narrow{0, &fixture, &description, 0, false};
    PlayParam skipped{11, &fixture, &description, 0, false};
    DriversElement()
    {
        fixture.params = {{10, &wide}, {0, &narrow}, {11, &skipped}};
        // The 16-bit output goes out as 0xAB and 0xCD; the 8-bit one sends its low byte, 0x77.
        wide.setOutput(0xABCD);
        narrow.setOutput(0x0077);
        skipped.setOutput(0x0099);
    }
};

// The offset counts from the start of the packet, not from the first slot: channel 10 of an
// Art-Net packet is at 68 + 10.
std::vector<uint8_t> driversSlots(const DriversPacket &packet, int offset, int count)
{
    return std::vector<uint8_t>(packet.bytes.begin() + offset, packet.bytes.begin() + offset + count);
}

} // namespace

TEST_F(DriversTest, InitPacketSetsKindMaskAndTheKindsSlotArea)
{
    struct Case
    {
        uint16_t kind;
        // Where the slots begin in the packet, or -1 for a kind that has no slot area.
        int slotOffset;
        int slotCount;
    };
    // The kinds differ in the room their address takes before the slots: two bytes from 66 put the
    // slots at 68, the nine bytes of kind 8 put them at 75.
    const Case cases[] = {{1, 68, 512},   {2, 68, 512},   {4, 68, 512}, {8, 75, 512},   {16, 68, 512},
                          {32, 71, 450},  {64, 68, 512},  {128, 72, 512}, {256, 72, 512}, {512, -1, 0},
                          {0xFFFF, -1, 0}};
    for (const Case &c : cases) {
        for (bool allLive : {false, true}) {
            // The filler differs from both 0x00 and 0xFF, so a byte that initPacket leaves alone
            // can be told from one it wrote.
            std::vector<uint8_t> packet(OutputLive::PACKET_SIZE, 0xEE);
            OutputLive::initPacket(packet.data(), c.kind, allLive);
            EXPECT_EQ(packet[0], uint8_t(c.kind >> 8)) << c.kind;
            EXPECT_EQ(packet[1], uint8_t(c.kind)) << c.kind;
            // 64 mask bytes hold one bit for each of 512 channels.
            for (int i = 2; i < 66; ++i)
                ASSERT_EQ(packet[size_t(i)], allLive ? 0xFF : 0x00) << c.kind << " mask byte " << i;
            for (int i = 66; i < OutputLive::PACKET_SIZE; ++i) {
                // Everything outside the slot area keeps its filler, including the address bytes
                // from 66 on. For kind 32 the zeroed part is 71 to 520.
                const bool slot = c.slotOffset >= 0 && i >= c.slotOffset && i < c.slotOffset + c.slotCount;
                ASSERT_EQ(packet[size_t(i)], slot ? 0x00 : 0xEE) << c.kind << " byte " << i;
            }
        }
    }
    // A fresh block carries no heap contents, beyond any slot area too.
    const OutputLive::Packet fresh = OutputLive::allocatePacket();
    for (int i = 0; i < OutputLive::PACKET_SIZE; ++i)
        ASSERT_EQ(fresh[size_t(i)], 0) << i;
}

TEST_F(DriversTest, FillAddressWritesEachKindsAddressFields)
{
    addUniverse(driversUniverse(3, UniverseKey::ArtNet, 0x0102));
    addUniverse(driversUniverse(4, UniverseKey::Sacn, 0x12345));
    addUniverse(driversUniverse(5, UniverseKey::WvkDmx, 0x0A0B, 0x0C0D));
    addUniverse(driversUniverse(6, UniverseKey::Kinet, 9, 0x0003));
    addUniverse(driversUniverse(7, UniverseKey::Dvi, 0x0102));
    addSupply(9, 2, true, 0x0A000102);

    // Returns bytes 66 to 74, the longest address. For a shorter address the tail already shows
    // slots, which initPacket has zeroed.
    auto filled = [](uint16_t kind, uint32_t universe, uint8_t extra) {
        std::vector<uint8_t> packet(OutputLive::PACKET_SIZE, 0xEE);
        OutputLive::initPacket(packet.data(), kind, true);
        OutputLive::fillAddress(packet.data(), universe, extra);
        return std::vector<uint8_t>(packet.begin() + 66, packet.begin() + 75);
    };
    using Bytes = std::vector<uint8_t>;
    // Two address bytes with the high byte first, then seven zero slots.
    EXPECT_EQ(filled(4, 3, 0), (Bytes{0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}));
    // Numbers wider than 16 bits keep their low 16 bits.
    EXPECT_EQ(filled(16, 4, 0), (Bytes{0x23, 0x45, 0, 0, 0, 0, 0, 0, 0}));
    // Number, port and the extra byte fill 66 to 70. Byte 71 is neither address nor slot and keeps
    // the filler; the slots start at 72.
    EXPECT_EQ(filled(128, 5, 0x5A), (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0x5A, 0xEE, 0, 0, 0}));
    // The supply's protocol 2 and colour flag 1, the port 3, the universe number as 0x00 0x09,
    // then the supply's address in four bytes.
    EXPECT_EQ(filled(8, 6, 0), (Bytes{2, 1, 3, 0x00, 0x09, 0x0A, 0x00, 0x01, 0x02}));
    EXPECT_EQ(filled(32, 7, 0), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0}));
    // A universe that does not exist writes nothing.
    EXPECT_EQ(filled(4, 40, 0), (Bytes{0xEE, 0xEE, 0, 0, 0, 0, 0, 0, 0}));
}

// The frame's own header decides which bytes are written and the universe supplies the values, so
// the Art-Net universe 3 can also fill frames of kinds 1, 2 and 16.
TEST_F(DriversTest, SetAddressChangesOnlyTheAddressBytesOfTheFramesKind)
{
    addUniverse(driversUniverse(3, UniverseKey::ArtNet, 0x0102));
    addUniverse(driversUniverse(5, UniverseKey::WvkSdi, 0x0A0B, 0x0C0D));
    addUniverse(driversUniverse(6, UniverseKey::Kinet, 9, 0x0003));
    addUniverse(driversUniverse(7, UniverseKey::TemDmx, 0x00030405));
    addUniverse(driversUniverse(8, UniverseKey::Kinet, 12, 0x0001));
    addSupply(9, 2, true, 0x0A000102);
    using Bytes = std::map<int, uint8_t>;
    struct Case
    {
        uint16_t kind;
        uint32_t universe;
        uint8_t value;
        // Packet offset to expected byte; offsets that are not listed must keep the filler.
        Bytes written;
    };
    const Bytes number{{66, 0x01}, {67, 0x02}};
    const Case cases[] = {
        {1, 3, 0, number},
        {2, 3, 0, number},
        {4, 3, 0, number},
        {16, 3, 0, number},
        {256, 5, 7, {{66, 0x0A}, {67, 0x0B}, {68, 0x0C}, {69, 0x0D}, {70, 7}}},
        {128, 5, 9, {{66, 0x0A}, {67, 0x0B}, {68, 0x0C}, {69, 0x0D}, {70, 9}}},
        {64, 7, 0, {{66, 0x04}, {67, 0x05}}},
        {8, 6, 0, {{66, 2}, {67, 1}, {68, 3}, {69, 0}, {70, 9}, {71, 0x0A}, {72, 0}, {73, 1}, {74, 2}}},
        // A KiNET universe whose power supply is gone, kinds without an
        // address, and a universe that does not exist.
        {8, 8, 0, {}},
        {32, 3, 0, {}},
        {512, 3, 0, {}},
        {4, 40, 0, {}},
    };
    for (const Case &c : cases) {
        // Built by hand without initPacket, so the mask and the slots hold the filler too and a
        // stray write anywhere in the packet would be noticed.
        std::vector<uint8_t> frame(OutputLive::PACKET_SIZE, 0xEE);
        frame[0] = uint8_t(c.kind >> 8);
        frame[1] = uint8_t(c.kind);
        // Starts as a copy of the frame, so the comparison covers the untouched bytes as well as
        // the address.
        std::vector<uint8_t> expected = frame;
        for (const auto &byte : c.written)
            expected[size_t(byte.first)] = byte.second;
        OutputLive::setAddress(frame.data(), c.universe, c.value);
        EXPECT_EQ(frame, expected) << "kind " << c.kind << " universe " << c.universe;
    }
}

TEST_F(DriversTest, PostsReachTheConsumerOnItsThreadOnlyWhileRegistered)
{
    OutputLive::Packet packet = OutputLive::allocatePacket();
    EXPECT_FALSE(OutputLive::isActive());
    // Without a consumer the post fails and the packet stays with the caller, who may use it
    // again; the same packet is posted further down.
    EXPECT_FALSE(OutputLive::postDmxOutput(5, packet));
    EXPECT_TRUE(packet) << "the caller keeps its packet";

    goLive();
    EXPECT_TRUE(OutputLive::isActive());
    packet[100] = 0x33;
    bool posted = false;
    // Posted from a second thread, as an engine would do. The event waits in the queue of the
    // consumer's thread, so nothing arrives before deliver().
    std::thread engine([&] { posted = OutputLive::postDmxOutput(5, packet); });
    engine.join();
    EXPECT_TRUE(posted);
    EXPECT_FALSE(packet) << "the event took the packet over";
    ASSERT_EQ(deliver().size(), 1u);
    EXPECT_EQ(consumer.packets[0].controllerId, 5u);
    EXPECT_EQ(consumer.packets[0].bytes[100], 0x33);
    // The handler ran on the application thread although the post came from another one.
    EXPECT_EQ(consumer.packets[0].thread, QCoreApplication::instance()->thread());

    // Only the registered consumer can unregister itself.
    DriversConsumer other;
    OutputLive::unregisterConsumer(&other);
    EXPECT_TRUE(OutputLive::isActive());
    OutputLive::unregisterConsumer(&consumer);
    EXPECT_FALSE(OutputLive::isActive());
}

TEST_F(DriversTest, DaliLevelsArePostedOnlyForLiveShortAddresses)
{
    // Line 2 is the DALI universe 3, as the usage tracker knows it.
    add(Universe::ARRAY_ID, new Universe(1, UniverseKey{UniverseKey::Dali, 2, 0}), 3);
    {
        Archive::EditTransaction edit(db);
        UsageTracker::registerUsageTypes(db);
        edit.commit();
    }
    // The mask object is shared by the whole process, so the test puts it back with clear() at its
    // end.
    OutputLiveMask &mask = OutputLiveMask::instance();
    std::vector<OutputLiveMask::MaskType> types;
    int channelMasks = 0;
    int masks = 0;
    QObject::connect(&mask, &OutputLiveMask::maskTypeChanged, &consumer,
                     [&](OutputLiveMask::MaskType type) { types.push_back(type); });
    QObject::connect(&mask, &OutputLiveMask::channelMaskChanged, &consumer, [&] { ++channelMasks; });
    QObject::connect(&mask, &OutputLiveMask::maskChanged, &consumer, [&] { ++masks; });
    goLive();
    struct Case
    {
        OutputLiveMask::MaskType type;
        uint8_t line;
        uint8_t address;
        bool posted;
    };
    // The order matters: the mask type changes just once along the list, from AllLive to
    // PerUniverse, and the recorded signals are compared with that.
    const Case cases[] = {
        // Every address is live as constructed, on known lines and others.
        {OutputLiveMask::AllLive, 2, 0x46, true},
        {OutputLiveMask::AllLive, 9, 0x46, true},
        // The universe's own mask: bit (address AND 63).
        {OutputLiveMask::PerUniverse, 2, 0x45, true},
        {OutputLiveMask::PerUniverse, 2, 0x7F, true},
        {OutputLiveMask::PerUniverse, 2, 0x46, false},
        // A line the tracker does not know gets the full mask.
        {OutputLiveMask::PerUniverse, 9, 0x46, true},
    };
    // Two words of 32 bits. Address 0x45 AND 63 is 5, bit 5 of the first word; 0x7F AND 63 is 63,
    // bit 31 of the second; 0x46 AND 63 is 6, which is not set.
    mask.setUniverseMask(3, OutputLiveMask::Mask{1u << 5, 1u << 31});
    for (const Case &c : cases) {
        mask.setMaskType(c.type);
        consumer.dali.clear();
        DaliAddress command;
        command.bytes[0] = c.line;
        command.bytes[1] = c.address;
        OutputLive::postDaliLevelIfLive(command);
        QCoreApplication::sendPostedEvents(&consumer);
        EXPECT_EQ(consumer.dali.size(), c.posted ? 1u : 0u) << int(c.line) << " " << int(c.address);
    }
    // Setting the type it already has emits nothing, so six calls leave one entry.
    EXPECT_EQ(types, (std::vector<OutputLiveMask::MaskType>{OutputLiveMask::PerUniverse}));
    EXPECT_EQ(channelMasks, 1);
    // One for the universe's mask and one for the change of type: maskChanged covers both, while
    // channelMaskChanged counts the first alone.
    EXPECT_EQ(masks, 2);
    EXPECT_EQ(mask.findForLine(2), (OutputLiveMask::Mask{1u << 5, 1u << 31}));
    // A universe without its own mask has nothing live.
    add(Universe::ARRAY_ID, new Universe(1, UniverseKey{UniverseKey::ArtNet, 1, 0}), 4);
    // 16 words of 32 bits are the 512 channels of a universe whose width was not set.
    EXPECT_EQ(mask.find(4), OutputLiveMask::Mask(16, 0u));

    // The address used here is live by its mask, so it is the absent consumer that stops the
    // level.
    OutputLive::setConsumer(nullptr);
    DaliAddress command;
    command.bytes[0] = 2;
    command.bytes[1] = 0x45;
    consumer.dali.clear();
    OutputLive::postDaliLevelIfLive(command);
    QCoreApplication::sendPostedEvents(&consumer);
    EXPECT_TRUE(consumer.dali.empty());
    mask.clear();
    EXPECT_EQ(mask.maskType(), OutputLiveMask::AllLive);
}

TEST_F(DriversTest, MaskLookupsGiveTheUniversesWidthAndRefuseIdsOutsideTheArray)
{
    OutputLiveMask &mask = OutputLiveMask::instance();
    // One universe narrower and one wider than the default of 512; universe 5 is left at the
    // default.
    mask.setUniverseWidth(3, 64);
    mask.setUniverseWidth(4, 1536);
    EXPECT_EQ(mask.find(3).size() * 32, 64u);
    EXPECT_EQ(mask.find(4).size() * 32, 1536u);
    EXPECT_EQ(mask.find(5).size() * 32, 512u);
    // 64 is the first id outside the array. Such ids read as a full mask of default width, and
    // setting a width for one of them changes nothing.
    for (uint32_t id : {64u, 0xFFFFFFFFu})
        EXPECT_EQ(mask.find(id).size() * 32, 512u) << id;
    mask.setUniverseWidth(0xFFFFFFFF, 64);
    EXPECT_EQ(mask.find(0xFFFFFFFF).size() * 32, 512u);
    for (uint32_t id : {3u, 4u, 5u, 63u, 0xFFFFFFFFu}) {
        for (uint32_t word : mask.find(id))
            ASSERT_EQ(word, 0xFFFFFFFFu) << id;
        std::vector<uint8_t> packet(OutputLive::PACKET_SIZE, 0);
        OutputLiveMask::copyToPacket(mask.find(id), packet.data());
        // The 64 channels of universe 3 fill 8 bytes, 2 to 9, and the rest of the packet's mask
        // stays 0. The 1536 channels of universe 4 are more than the packet can take, so its first
        // 512 go out.
        for (int i = 2; i < 66; ++i)
            ASSERT_EQ(packet[size_t(i)], id == 3 && i >= 10 ? 0x00 : 0xFF) << id << " byte " << i;
    }
    // Puts the default width back, as the mask object outlives the test.
    mask.setUniverseWidth(3, 512);
    mask.setUniverseWidth(4, 512);
}

TEST_F(DriversTest, DriversAcceptOnlyTheirKeyRanges)
{
    struct Case
    {
        uint16_t kind;
        uint32_t number;
        uint16_t port;
        bool accepted;
    };
    // Pairs on either side of a limit: the last accepted number or port and the first one refused.
    const Case cases[] = {
        {UniverseKey::ArtNet, 0x7FFF, 0, true}, {UniverseKey::ArtNet, 0x8000, 0, false},
        {UniverseKey::Sacn, 63998, 0, true},    {UniverseKey::Sacn, 63999, 0, false},
        {UniverseKey::Kinet, 63, 0xFFFE, true}, {UniverseKey::Kinet, 64, 0, false},
        {UniverseKey::Kinet, 1, 0xFFFF, false}, {UniverseKey::Dmx, 0xFFFF, 0, true},
    };
    // Kinet number 63 needs a stored supply, since a port without one sends no packet even when
    // its key is accepted.
    addSupply(63, 1, false, 0x7F000001);
    for (const Case &c : cases) {
        goLive();
        ControllerOutputSet set(1);
        const Universe universe = driversUniverse(2, c.kind, c.number, c.port);
        set.addUniverse(universe);
        const OutputChannel *begin = nullptr;
        const OutputChannel *end = nullptr;
        // A refused universe gets no entry, so looking up its channels and parking one both answer
        // false.
        EXPECT_EQ(set.channels(universe, begin, end), c.accepted) << c.kind << " " << c.number;
        EXPECT_EQ(set.park(universe, 0, 1), c.accepted) << c.kind << " " << c.number;
        consumer.packets.clear();
        set.output();
        if (c.kind != UniverseKey::Dmx) {
            EXPECT_EQ(deliver().size(), c.accepted ? 1u : 0u) << c.kind << " " << c.number;
        }
    }
    // Kinds without a driver make none.
    ControllerOutputSet set(1);
    set.addUniverse(driversUniverse(2, UniverseKey::Dvi, 0));
    EXPECT_EQ(set.driver(UniverseKey::Dvi), nullptr);
    // With no driver made there is nothing to run, and output reports that.
    EXPECT_FALSE(set.output());
}

TEST_F(DriversTest, BindParkAndUnbindFollowTheModelsBlock)
{
    goLive();
    DriversElement element;
    const FixtureModelElement model = driversModel();
    ControllerOutputSet set(1);
    const Universe universe = driversUniverse(2, UniverseKey::ArtNet, 0x0102);
    set.addUniverse(universe);
    // The range names patch group 0, start channel 10 and 16 channels, so it picks the model's
    // second patch point.
    set.bind(universe, 7, model, PatchRange{0, 10, 16}, element.fixture);
    set.output();
    ASSERT_EQ(deliver().size(), 1u);
    const DriversPacket &packet = consumer.packets[0];
    EXPECT_EQ(packet.bytes[66], 0x01);
    EXPECT_EQ(packet.bytes[67], 0x02);
    // High byte first; the virtual function takes no channel.
    EXPECT_EQ(driversSlots(packet, 68 + 10, 6), (std::vector<uint8_t>{0xAB, 0xCD, 0x77, 0x42, 0x77, 0x00}));

    // The cells follow the parameters frame by frame.
    element.wide.setOutput(0x1234);
    consumer.packets.clear();
    set.output();
    EXPECT_EQ(driversSlots(deliver()[0], 78, 2), (std::vector<uint8_t>{0x12, 0x34}));

    // An overlapping range changes nothing; after unbinding it binds again.
    const FixtureModelElement other = driversModel();
    // Channels 15 to 30 collide with the bound 10 to 25, and then the whole range is refused,
    // including its free part.
    set.bind(universe, 8, other, PatchRange{0, 15, 16}, element.fixture);
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    ASSERT_TRUE(set.channels(universe, begin, end));
    // An Art-Net universe has its 512 cells from the start. They are changed in place, so begin
    // stays in use through the binds and parks below.
    EXPECT_EQ(end - begin, 512);
    EXPECT_FALSE(begin[25].taken());
    // Parked on a bound channel, to show that unbinding takes away the source and leaves the
    // parked value.
    set.park(universe, 11, 0x99);
    set.unbind(universe, PatchRange{0, 10, 16});
    EXPECT_FALSE(begin[10].taken());
    EXPECT_EQ(begin[11].value(), 0x99) << "parked values stay";
    set.bind(universe, 8, other, PatchRange{0, 15, 16}, element.fixture);
    EXPECT_TRUE(begin[15].taken());
    // A range passing the end binds nothing; one ending on the last channel does.
    set.bind(universe, 9, model, PatchRange{0, 500, 16}, element.fixture);
    EXPECT_FALSE(begin[500].taken());
    set.bind(universe, 9, model, PatchRange{0, 496, 16}, element.fixture);
    EXPECT_TRUE(begin[496].taken());
    set.unbind(universe, PatchRange{0, 496, 16});
    EXPECT_FALSE(begin[496].taken());

    // A parked channel outputs its parked value over the bound one.
    consumer.packets.clear();
    set.park(universe, 15, 0x55);
    set.output();
    EXPECT_EQ(deliver()[0].bytes[68 + 15], 0x55);
    set.unpark(universe, 15);
    // An index past the end must leave the universe as it is; the frame that follows is sent as
    // usual.
    set.park(universe, 600, 1);
    consumer.packets.clear();
    set.output();
    // Channel 15 now carries the first byte of the second binding, the high byte of 0x1234.
    EXPECT_EQ(deliver()[0].bytes[68 + 15], 0x12);

    // The universe was not added to this set, so there is no cell to park.
    EXPECT_FALSE(set.park(driversUniverse(3, UniverseKey::ArtNet, 9), 0, 1)) << "no entry";
}

// Every kind of cell a universe may be handed, in one row: each slot of the
// packet is what the cell itself answers, and a later park or a second swap
// is seen in the next frame.
TEST_F(DriversTest, PacketsCarryWhatEachCellAnswersAfterTheCellsChange)
{
    goLive();
    const uint16_t level = 0xA55A;
    // Points at the high byte of level in memory, the second byte on a little-endian machine, so
    // the bound cells read 0xA5 on either byte order.
    const uint8_t *levelHigh = reinterpret_cast<const uint8_t *>(&level) + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0);
    auto cell = [](uint8_t flags, uint64_t source = 0, uint8_t parked = 0, uint8_t second = 0, uint8_t third = 0) {
        OutputChannel c;
        c.flags = flags;
        c.source = source;
        c.parkedValue = parked;
        c.secondValue = second;
        c.thirdValue = third;
        return c;
    };
    // A bound cell keeps the address of its source byte as an integer.
    const uint64_t pointer = uint64_t(reinterpret_cast<uintptr_t>(levelHigh));
    // The cells in order: a constant sends its low byte (0x1234 gives 0x34), a parked value wins
    // over a bound one, a valid second value wins over the third and over the constant, and a
    // third value wins over the bound source. A parked or second value also works without a
    // source.
    const std::vector<OutputChannel> row = {
        cell(0),
        cell(OutputChannel::Constant, 0x1234),
        cell(OutputChannel::Bound, pointer),
        cell(OutputChannel::Bound | OutputChannel::Parked, pointer, 0x11),
        cell(OutputChannel::Constant | OutputChannel::SecondValid | OutputChannel::ThirdValid, 0x77, 0, 0x22, 0x33),
        cell(OutputChannel::Bound | OutputChannel::ThirdValid, pointer, 0, 0, 0x44),
        cell(OutputChannel::Parked, 0, 0x55),
        cell(OutputChannel::SecondValid, 0, 0, 0x66),
    };
    ControllerOutputSet set(1);
    const Universe universe = driversUniverse(2, UniverseKey::ArtNet, 3);
    set.addUniverse(universe);
    OutputChannels cells(512);
    std::copy(row.begin(), row.end(), cells.begin());
    // The rows change places: the set plays the new cells and the variable holds the set's former
    // row.
    set.swapChannels(universe, cells);
    set.output();
    ASSERT_EQ(deliver().size(), 1u);
    EXPECT_EQ(driversSlots(consumer.packets[0], 68, int(row.size())),
              (std::vector<uint8_t>{0x00, 0x34, 0xA5, 0x11, 0x22, 0x44, 0x55, 0x66}));

    set.park(universe, 2, 0x99);
    // Parking works on the unpatched first cell too, which until now sent 0.
    set.park(universe, 0, 0x98);
    consumer.packets.clear();
    set.output();
    EXPECT_EQ(driversSlots(deliver()[0], 68, 3), (std::vector<uint8_t>{0x98, 0x34, 0x99}));

    // The previous row back: the frame reads it, not the row handed out.
    set.swapChannels(universe, cells);
    // Clearing the returned row would disturb the frame if the driver still read from it. The
    // parked values left with that row, so all three slots are 0.
    cells.clear();
    consumer.packets.clear();
    set.output();
    EXPECT_EQ(driversSlots(deliver()[0], 68, 3), (std::vector<uint8_t>{0x00, 0x00, 0x00}));
}

// Rows whose stretches of fixed cells (constants, parked, unpatched) lie
// right against live ones, one cell either side of the length that goes out
// as a block, and a stretch of live bytes that follow one another: every
// slot of every driver's packet is what its cell answers, frame after frame
// and after the cells change under a running universe.
TEST_F(DriversTest, EverySlotIsWhatItsCellAnswersAroundStretchesOfFixedCells)
{
    // The shortest stretch of fixed cells that goes out as a block; the rows below are laid out
    // one cell under, at and over it.
    const int block = OutputDriver::MIN_RUN;
    // Live sources two bytes apart, and a stretch of consecutive ones.
    std::vector<uint16_t> levels(512);
    // The first row draws 2 x block - 1 consecutive bytes from here, so 64 bytes suffice up to a
    // block of 32. A larger MIN_RUN needs a longer stretch.
    std::vector<uint8_t> stretch(64);
    // Rewrites the sources in place. The rows store addresses into both vectors, so neither may be
    // resized once a row has been built.
    auto step = [&](int frame) {
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = uint16_t(0x0101 * (frame + 1) + i * 3 + 1);
        for (size_t i = 0; i < stretch.size(); ++i)
            stretch[i] = uint8_t(frame * 37 + i * 5 + 1);
    };
    // c constant, p parked, . unpatched, b live, d the previous cell's
    // source again, l the next byte of the consecutive stretch.
    auto row = [&](std::vector<std::pair<char, int>> layout) {
        OutputChannels cells(512);
        size_t at = 0;
        size_t level = 0;
        size_t consecutive = 0;
        for (auto [kind, count] : layout) {
            // Stops at 512 cells, so a layout may end with a count larger than the space left, as
            // the '.' entries do.
            for (int k = 0; k < count && at < cells.size(); ++k, ++at) {
                OutputChannel &cell = cells[at];
                // Neighbouring cells get different values, so a block copied from one cell too
                // early or too late is visible.
                const uint8_t distinct = uint8_t(at * 7 + 3);
                if (kind == 'c') {
                    cell.flags = OutputChannel::Constant;
                    cell.source = distinct;
                } else if (kind == 'p') {
                    cell.flags = OutputChannel::Parked;
                    cell.parkedValue = distinct;
                } else if (kind == 'b' || kind == 'l' || (kind == 'd' && at > 0)) {
                    // b sources lie two bytes apart and d repeats the address before it, so
                    // neither continues a run of consecutive bytes; l does.
                    const uint8_t *byte = kind == 'b'   ? reinterpret_cast<const uint8_t *>(&levels[level++])
                                          : kind == 'l' ? &stretch[consecutive++]
                                                        : reinterpret_cast<const uint8_t *>(uintptr_t(cells[at - 1].source));
                    cell.flags = OutputChannel::Bound;
                    cell.source = uint64_t(reinterpret_cast<uintptr_t>(byte));
                }
            }
        }
        return cells;
    };
    const std::vector<OutputChannels> rows = {
        row({{'c', block - 1}, {'b', 1}, {'c', block}, {'b', 1}, {'p', block + 1}, {'b', 1}, {'d', 1}, {'l', block},
             {'b', 1}, {'l', block - 1}, {'c', 1}, {'.', 300}, {'c', 1}, {'b', 1}, {'.', 400}}),
        row({{'c', 512}}),
        row({{'b', 2}, {'.', block - 2}, {'c', 1}, {'b', 1}, {'p', 2}, {'.', block - 2}, {'b', 1}, {'.', 300},
             {'c', block}, {'.', 512}}),
        row({{'b', 330}, {'p', 20}, {'b', 146}, {'c', block - 4}, {'.', 3}, {'c', 1}}),
    };

    struct Case
    {
        const char *name;
        uint16_t kind;
        uint32_t number;
        uint16_t port;
        Archive::ObjectId controller;
        int offset;
        // The slots the driver fills; those after it must go out as 0.
        int width;
    };
    const Case cases[] = {
        {"Art-Net", UniverseKey::ArtNet, 3, 0, 1, 68, 512},
        {"sACN", UniverseKey::Sacn, 3, 0, 1, 68, 512},
        {"DMX", UniverseKey::Dmx, 0, 0, 1, 68, 512},
        {"DMX at 340 slots", UniverseKey::Dmx, 0, 0, 5, 68, 340},
        {"KiNET", UniverseKey::Kinet, 9, 4, 1, 75, 512},
    };
    // Refresh rate 3 gives controller 5 DMX ports of 340 slots, while controller 1 keeps 512.
    addController(5, 3);
    addSupply(9, 3, true, 0xC0A80105);
    goLive();
    for (const Case &c : cases) {
        ControllerOutputSet set(c.controller);
        const Universe universe = driversUniverse(2, c.kind, c.number, c.port);
        set.addUniverse(universe);
        int frame = 0;
        auto expectFrame = [&](const std::string &when) {
            // New source values for every frame, so a driver that sent the bytes of the last frame
            // again would fail.
            step(++frame);
            consumer.packets.clear();
            set.output();
            ASSERT_EQ(deliver().size(), 1u) << c.name << " " << when;
            const OutputChannel *begin = nullptr;
            const OutputChannel *end = nullptr;
            ASSERT_TRUE(set.channels(universe, begin, end));
            std::vector<uint8_t> expected(512, 0);
            // What each cell answers by itself is the reference for the packet. Slots past the
            // width or past the row's end are expected to be 0.
            for (int i = 0; i < c.width && begin + i < end; ++i)
                expected[size_t(i)] = begin[i].value();
            EXPECT_EQ(driversSlots(consumer.packets[0], c.offset, 512), expected) << c.name << " " << when;
        };
        for (size_t r = 0; r < rows.size(); ++r) {
            // A copy, because the swap hands the set's previous row back in its argument and the
            // rows are used again for the next driver.
            OutputChannels cells = rows[r];
            set.swapChannels(universe, cells);
            const std::string name = "row " + std::to_string(r);
            expectFrame(name);
            // The second frame runs on cells that did not change, so whatever the driver prepared
            // for the first one must still be right.
            expectFrame(name + ", next frame");
            // Parked in the middle of a fixed stretch, on a live cell and on
            // the last slot; then back.
            for (int index : {block / 2, block - 1, c.width - 1})
                set.park(universe, index, uint8_t(0xF0 + index % 8));
            expectFrame(name + ", parked");
            for (int index : {block / 2, block - 1, c.width - 1})
                set.unpark(universe, index);
            expectFrame(name + ", unparked");
        }
        // A range bound over a fixed stretch and unbound again.
        DriversElement element;
        // Unpatched cells throughout, so the range at 100 lies inside one long fixed stretch and
        // splits it.
        OutputChannels empty(512);
        set.swapChannels(universe, empty);
        set.bind(universe, 7, driversModel(), PatchRange{0, 100, 16}, element.fixture);
        expectFrame("bound");
        element.narrow.setOutput(0x00C3);
        expectFrame("bound, next value");
        set.unbind(universe, PatchRange{0, 100, 16});
        expectFrame("unbound");
    }
}

// Several universes on one driver: every frame posts one packet each, in
// the order of their numbers, each with its own number and bytes.
TEST_F(DriversTest, EachUniverseOfADriverGoesOutInItsOwnPacketInTheOrderOfTheirNumbers)
{
    goLive();
    // Added out of order on purpose: sorted they are 2, 9 and 0x0105, and the last one uses both
    // address bytes.
    const std::vector<uint32_t> numbers{9, 2, 0x0105};
    std::vector<std::vector<uint16_t>> levels(numbers.size(), std::vector<uint16_t>(512));
    for (const uint16_t kind : {UniverseKey::ArtNet, UniverseKey::Sacn}) {
        ControllerOutputSet set(1);
        std::vector<Universe> universes;
        for (size_t u = 0; u < numbers.size(); ++u) {
            universes.push_back(driversUniverse(Archive::ObjectId(2 + u), kind, numbers[u]));
            set.addUniverse(universes.back());
            // Live cells in every slot but a constant one, so that nothing
            // goes out as a block, and a short tail.
            OutputChannels cells(512);
            // Ends three cells early, so slots 509 to 511 are unpatched and form the short tail.
            for (size_t i = 0; i + 3 < cells.size(); ++i) {
                cells[i].flags = OutputChannel::Bound;
                cells[i].source = uint64_t(reinterpret_cast<uintptr_t>(&levels[u][i]));
            }
            cells[40].flags = OutputChannel::Constant;
            // The constant differs by universe, 0x40 to 0x42, so a packet with another universe's
            // cells would show.
            cells[40].source = 0x40 + u;
            set.swapChannels(universes.back(), cells);
        }
        for (int frame = 0; frame < 2; ++frame) {
            for (size_t u = 0; u < levels.size(); ++u)
                for (size_t i = 0; i < levels[u].size(); ++i)
                    levels[u][i] = uint16_t((u + 1) * 61 + i * 7 + frame * 13);
            consumer.packets.clear();
            set.output();
            const std::vector<DriversPacket> &packets = deliver();
            ASSERT_EQ(packets.size(), numbers.size()) << kind << " frame " << frame;
            // Position in the output to index in numbers: the packet for number 2 comes first,
            // then 9, then 0x0105.
            std::vector<size_t> byNumber{1, 0, 2};
            for (size_t p = 0; p < packets.size(); ++p) {
                const size_t u = byNumber[p];
                EXPECT_EQ(packets[p].bytes[OutputLive::ADDRESS_OFFSET], uint8_t(numbers[u] >> 8)) << kind << " " << p;
                EXPECT_EQ(packets[p].bytes[OutputLive::ADDRESS_OFFSET + 1], uint8_t(numbers[u])) << kind << " " << p;
                const OutputChannel *begin = nullptr;
                const OutputChannel *end = nullptr;
                ASSERT_TRUE(set.channels(universes[u], begin, end));
                std::vector<uint8_t> expected;
                // Read from the universe's own cells after the frame, while the levels are
                // unchanged.
                for (const OutputChannel *c = begin; c != end; ++c)
                    expected.push_back(c->value());
                EXPECT_EQ(expected[40], 0x40 + u);
                EXPECT_EQ(driversSlots(packets[p], 68, 512), expected) << kind << " frame " << frame << " packet " << p;
            }
        }
    }
}

// Two pixel elements: the first with a 16-bit intensity, an 8-bit amber and
// an 8-bit function no pixel carries (default 0x21); the second with an
// 8-bit yellow, a 16-bit white and a 16-bit function no pixel carries
// (default 0xBEEF).
std::vector<FixtureModelElement> driversPixelElements()
{
    // The keys the parameters are inserted under below are the component types that setComponent
    // takes: 0 intensity, 5 amber, 3 yellow and 6 white.
    auto parameter = [](qint32 type, quint16 offset, quint16 defaultValue = 0) {
        Parameter p;
        p.type = type;
        p.offset = offset;
        p.defaultValue = defaultValue;
        return p;
    };
    FixtureModelElement first;
    // Four channels here and five in the second element, so a pair of pixels covers nine, the
    // length of the ranges used in the test.
    first.patchPoints = {PatchPointData{0, 4}};
    first.parameters.insert(0, parameter(Parameter::Ltp16, 0));
    first.parameters.insert(5, parameter(Parameter::Ltp8, 2));
    first.parameters.insert(7, parameter(Parameter::Ltp8, 3, 0x21));
    FixtureModelElement second;
    second.patchPoints = {PatchPointData{0, 5}};
    second.parameters.insert(3, parameter(Parameter::Ltp8, 0));
    second.parameters.insert(6, parameter(Parameter::Htp16, 1));
    second.parameters.insert(9, parameter(Parameter::Ltp16, 3, 0xBEEF));
    return {first, second};
}

TEST_F(DriversTest, PixelMappingsSendTheirPixelComponents)
{
    goLive();
    // Four pixels over two elements: the elements repeat, so pixels 0 and 2 use the first and
    // pixels 1 and 3 the second.
    PixelMapping mapping(driversPixelElements(), 4);
    // Pixel 2 (the first element): intensity 0x1234, amber 0xAB00; pixel 3:
    // yellow 0x7700, white 0xC0DE.
    ASSERT_TRUE(mapping.setComponent(2, 0, 0x1234));
    ASSERT_TRUE(mapping.setComponent(2, 5, 0xAB00));
    ASSERT_TRUE(mapping.setComponent(3, 3, 0x7700));
    ASSERT_TRUE(mapping.setComponent(3, 6, 0xC0DE));
    EXPECT_FALSE(mapping.setComponent(3, 4, 1)) << "no pixel carries colour temperature";
    // Pixels run from 0 to 3, so 4 lies outside and is refused.
    EXPECT_FALSE(mapping.setComponent(4, 0, 1));

    ControllerOutputSet set(1);
    const Universe universe = driversUniverse(2, UniverseKey::ArtNet, 3);
    set.addUniverse(universe);
    // Nine channels from 20, starting at pixel 2: its four channels, then the five of pixel 3.
    set.bindPixels(universe, mapping, PatchRange{0, 20, 9}, 2);
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    ASSERT_TRUE(set.channels(universe, begin, end));
    // Sources: offset + stride x pixel, plus 1 for a high byte.
    struct Slot
    {
        int channel;
        uint8_t flags;
        uint64_t source;
    };
    // FrameArray8 has a stride of 8 and FrameArray4 of 4. Intensity of pixel 2 is 8 x 2 = 16, with
    // the high byte at 17 sent first; yellow of pixel 3 is 4 + 8 x 3 + 1 = 29; white is 2 + 4 x 3
    // = 14 and 15. Functions that no pixel carries become constants with their default, 0xBEEF
    // split into two.
    const Slot bound[] = {
        {20, OutputChannel::FrameArray8, 17}, {21, OutputChannel::FrameArray8, 16},
        {22, OutputChannel::FrameArray4, 9},  {23, OutputChannel::Constant, 0x21},
        {24, OutputChannel::FrameArray8, 29}, {25, OutputChannel::FrameArray4, 15},
        {26, OutputChannel::FrameArray4, 14}, {27, OutputChannel::Constant, 0xBE},
        {28, OutputChannel::Constant, 0xEF},
    };
    for (const Slot &slot : bound) {
        EXPECT_EQ(begin[slot.channel].flags, slot.flags) << slot.channel;
        EXPECT_EQ(begin[slot.channel].source, slot.source) << slot.channel;
    }
    set.output();
    ASSERT_EQ(deliver().size(), 1u);
    // Starts one slot early and ends one late, so the zeros at both ends show that the range did
    // not spill over.
    EXPECT_EQ(driversSlots(consumer.packets[0], 68 + 19, 11),
              (std::vector<uint8_t>{0x00, 0x12, 0x34, 0xAB, 0x21, 0x77, 0xC0, 0xDE, 0xBE, 0xEF, 0x00}));

    // The channels follow the buffers frame by frame.
    mapping.setComponent(2, 0, 0xFF01);
    consumer.packets.clear();
    set.output();
    EXPECT_EQ(driversSlots(deliver()[0], 68 + 20, 2), (std::vector<uint8_t>{0xFF, 0x01}));

    // Taken channels stay; another mapping cannot share the universe's
    // pixels; after unbinding the range binds again.
    PixelMapping other(driversPixelElements(), 4);
    // Channels 24 to 32 overlap the bound 20 to 28, so nothing is bound, not even the free
    // channels from 29 on.
    set.bindPixels(universe, other, PatchRange{0, 24, 9}, 0);
    EXPECT_FALSE(begin[30].taken());
    // These channels are free; it is the first mapping's hold on the universe that refuses them.
    set.bindPixels(universe, other, PatchRange{0, 40, 9}, 0);
    EXPECT_FALSE(begin[40].taken());
    set.unbind(universe, PatchRange{0, 20, 9});
    EXPECT_FALSE(begin[20].taken());
    // Unbinding the first range released the universe, so the same call now succeeds.
    set.bindPixels(universe, other, PatchRange{0, 40, 9}, 0);
    EXPECT_EQ(begin[40].flags, OutputChannel::FrameArray8);
    EXPECT_EQ(begin[40].source, 1u) << "pixel 0";

    // A range shorter than the elements binds what lies inside it; KiNET
    // ports grow to hold the range.
    addSupply(9, 3, true, 0xC0A80105);
    const Universe port = driversUniverse(4, UniverseKey::Kinet, 9, 4);
    set.addUniverse(port);
    // Three channels hold intensity and amber of pixel 2; its fourth channel, the constant, falls
    // outside the range.
    set.bindPixels(port, mapping, PatchRange{0, 0, 3}, 2);
    ASSERT_TRUE(set.channels(port, begin, end));
    ASSERT_EQ(end - begin, 3);
    EXPECT_EQ(begin[2].flags, OutputChannel::FrameArray4);
    consumer.packets.clear();
    set.output();
    ASSERT_EQ(deliver().size(), 2u);
    // The KiNET packet follows the Art-Net one and its slots start at 75. The fourth slot is 0
    // because the port has three cells.
    EXPECT_EQ(driversSlots(consumer.packets[1], 75, 4), (std::vector<uint8_t>{0xFF, 0x01, 0xAB, 0x00}));
}

TEST_F(DriversTest, DmxPortsFollowTheRefreshRate)
{
    goLive();
    // Refresh rate 3 limits a DMX port to 340 slots.
    addController(1, 3);
    DriversElement element;
    ControllerOutputSet set(1);
    const Universe port0 = driversUniverse(2, UniverseKey::Dmx, 0);
    set.addUniverse(port0);
    set.addUniverse(driversUniverse(3, UniverseKey::Dmx, 2));
    // Fills the 340 slots with values that wrap after 255, slot 255 carrying 0.
    for (int i = 0; i < 340; ++i)
        set.park(port0, i, uint8_t(i + 1));
    EXPECT_TRUE(set.output());
    ASSERT_EQ(deliver().size(), 2u) << "two entries make two ports";
    const DriversPacket &first = consumer.packets[0];
    std::vector<uint8_t> expected(512, 0);
    for (int i = 0; i < 340; ++i)
        expected[size_t(i)] = uint8_t(i + 1);
    EXPECT_EQ(driversSlots(first, 68, 512), expected);
    EXPECT_EQ((std::vector<uint8_t>(first.bytes.begin(), first.bytes.begin() + 2)), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(first.bytes[66], 0);
    EXPECT_EQ(first.bytes[67], 0);
    // The second universe has number 2 but goes out as port 1: the packets count ports and not
    // universe numbers.
    EXPECT_EQ(consumer.packets[1].bytes[67], 1);
    EXPECT_EQ(driversSlots(consumer.packets[1], 68, 512), std::vector<uint8_t>(512, 0));
    // The slots end at 68 + 512 = 580, and the bytes behind them must be 0.
    for (int i = 580; i < OutputLive::PACKET_SIZE; ++i)
        EXPECT_EQ(first.bytes[size_t(i)], 0) << i;

    // Back to 512 cells: the new tail is zero.
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Controller>(1, db)->setRefreshRate(2);
        edit.commit();
    }
    // The set does not notice the committed rate by itself here; the refresh resizes the ports.
    set.refreshSettings();
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    ASSERT_TRUE(set.channels(port0, begin, end));
    EXPECT_EQ(end - begin, 512);
    // The parked cells survive the resize: slot 339 still holds 340 AND 255, which is 84.
    EXPECT_EQ(begin[339].value(), 340 & 0xFF);
    EXPECT_EQ(begin[340].value(), 0);
}

TEST_F(DriversTest, KinetPortsCarryTheirSupplyAndOnlyTheBoundBytes)
{
    goLive();
    addSupply(9, 3, true, 0xC0A80105);
    DriversElement element;
    ControllerOutputSet set(1);
    const Universe universe = driversUniverse(2, UniverseKey::Kinet, 9, 4);
    set.addUniverse(universe);
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    // The universe is accepted and has an entry, so the lookup succeeds although there are no
    // cells yet.
    ASSERT_TRUE(set.channels(universe, begin, end));
    EXPECT_EQ(begin, end) << "KiNET cells grow with the bindings";
    set.bind(universe, 7, driversModel(), PatchRange{0, 0, 5}, element.fixture);
    // 510 + 3 passes the 512 slots of a port, so this range binds nothing and the port stays at
    // five cells.
    set.bind(universe, 7, driversModel(), PatchRange{0, 510, 3}, element.fixture);
    ASSERT_TRUE(set.channels(universe, begin, end));
    EXPECT_EQ(end - begin, 5);
    EXPECT_TRUE(set.output());
    ASSERT_EQ(deliver().size(), 1u);
    const DriversPacket &packet = consumer.packets[0];
    // The complete packet is compared, so a byte outside the five bound slots would fail the test
    // as well.
    std::vector<uint8_t> expected(OutputLive::PACKET_SIZE, 0);
    expected[1] = 8;
    std::fill(expected.begin() + 2, expected.begin() + 66, 0xFF);
    // Protocol, colour flag, port, the number in two bytes and the supply's address in four take
    // offsets 66 to 74; the five bound slots follow from 75.
    const uint8_t address[] = {3, 1, 4, 0x00, 0x09, 0xC0, 0xA8, 0x01, 0x05, 0xAB, 0xCD, 0x77, 0x42, 0x77};
    std::copy(std::begin(address), std::end(address), expected.begin() + 66);
    EXPECT_EQ(packet.bytes, expected);

    // A deleted supply sends nothing for its ports.
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(KinetPowerSupply::ARRAY_ID, Archive::getLatestObject(KinetPowerSupply::ARRAY_ID, 9, db), db);
        edit.commit();
    }
    consumer.packets.clear();
    // The driver still has its entry and reports that it ran; the lookup of the supply is what
    // fails, and no packet is posted.
    EXPECT_TRUE(set.output());
    EXPECT_TRUE(deliver().empty());
}

TEST_F(DriversTest, OutputSetsCountTheirUniversesAndNothingGoesOutWhileOff)
{
    ControllerOutputSet set(1);
    const Universe a = driversUniverse(2, UniverseKey::ArtNet, 5);
    // Same number as a under another id, so both share one entry in the driver.
    const Universe b = driversUniverse(3, UniverseKey::ArtNet, 5);
    set.addUniverse(a);
    set.addUniverse(b);
    auto *driver = static_cast<ArtNetOutputDriver *>(set.driver(UniverseKey::ArtNet));
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->entries().size(), 1u);
    EXPECT_EQ(driver->entries().begin()->second.universeId, 2u) << "the first entry stays";
    // Entries go by number, so taking b out removes the entry that a made. The driver itself is
    // counted by universes and stays until a is removed too.
    set.removeUniverse(b);
    EXPECT_TRUE(driver->entries().empty());
    EXPECT_EQ(set.driver(UniverseKey::ArtNet), driver) << "the driver lives while a universe uses it";
    EXPECT_FALSE(set.output()) << "an empty map outputs nothing";
    set.removeUniverse(a);
    EXPECT_EQ(set.driver(UniverseKey::ArtNet), nullptr);

    for (quint16 kind : {UniverseKey::ArtNet, UniverseKey::Sacn, UniverseKey::Dmx})
        set.addUniverse(driversUniverse(4, kind, 0));
    // Nobody is registered as consumer, so the drivers run and post nothing.
    EXPECT_TRUE(set.output());
    EXPECT_TRUE(deliver().empty());

    // One packet per universe per frame, each a 587-byte record in kind order.
    goLive();
    set.output();
    ASSERT_EQ(deliver().size(), 3u);
    // DMX is kind 1, Art-Net 4 and sACN 16. The packets follow that order although the DMX
    // universe was added last.
    EXPECT_EQ(consumer.packets[0].bytes[1], 1);
    EXPECT_EQ(consumer.packets[1].bytes[1], 4);
    EXPECT_EQ(consumer.packets[2].bytes[1], 16);
}

TEST_F(DriversTest, ASetPassedByOffLiveWhileQuietSendsWhatAnAlwaysLiveSetSends)
{
    DriversElement element;
    // DMX numbers with gaps: a port without a universe has an entry of its own.
    const Universe dmx1 = driversUniverse(2, UniverseKey::Dmx, 1);
    const Universe dmx4 = driversUniverse(3, UniverseKey::Dmx, 4);
    const Universe dmx6 = driversUniverse(4, UniverseKey::Dmx, 6);
    const Universe artNet = driversUniverse(5, UniverseKey::ArtNet, 2);
    const Universe sacn = driversUniverse(6, UniverseKey::Sacn, 3);
    // The same edits go to both sets, so the two differ just in whether their quiet frames were
    // run.
    const std::vector<std::function<void(ControllerOutputSet &)>> edits{
        [&](ControllerOutputSet &set) {
            set.addUniverse(dmx1);
            set.addUniverse(artNet);
            set.bind(dmx1, 7, driversModel(), PatchRange{0, 10, 5}, element.fixture);
        },
        [&](ControllerOutputSet &set) { set.addUniverse(dmx4); },
        [&](ControllerOutputSet &set) {
            set.park(artNet, 3, 0x21);
            set.addUniverse(sacn);
        },
        [&](ControllerOutputSet &set) { set.addUniverse(dmx6); },
        [&](ControllerOutputSet &set) { set.removeUniverse(dmx4); },
    };
    // The first set skips frames while it is quiet and off live; the second is output in every
    // frame with a consumer registered.
    ControllerOutputSet passed(1);
    ControllerOutputSet live(1);
    for (const auto &edit : edits) {
        edit(passed);
        edit(live);
        // Two frames after each edit: the first may have work left from the edit, and after the
        // second the set has to be quiet.
        for (int frame = 0; frame < 2; ++frame) {
            // The engine's rule for frames that send nothing.
            if (!passed.quietUnlessLive())
                passed.output();
            goLive();
            live.output();
            // Taken offline again, so that the other set finds no consumer in its next frame.
            OutputLive::setConsumer(nullptr);
        }
        EXPECT_TRUE(passed.quietUnlessLive());
    }
    // Throws away the packets the live set posted during the loop; what counts is the one frame
    // that follows.
    deliver();
    consumer.packets.clear();

    goLive();
    live.output();
    // Copied, because deliver returns the consumer's own list and that is cleared before the
    // second set runs.
    const std::vector<DriversPacket> expected = deliver();
    consumer.packets.clear();
    passed.output();
    const std::vector<DriversPacket> &sent = deliver();
    ASSERT_EQ(sent.size(), expected.size());
    // Keeps two empty lists from passing as equal.
    ASSERT_GE(sent.size(), 3u) << "DMX, Art-Net and sACN packets";
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].bytes, expected[i].bytes) << "packet " << i;
}

namespace {

// Runs the output through the real playback engine, which is one object for the whole process and
// has to be put back after each test.
class DriversEngine : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
    }
    void TearDown() override
    {
        // Output goes off before the engine is unloaded, so the engine cannot post to the consumer
        // while it shuts down its project.
        OutputLive::setConsumer(nullptr);
        QCoreApplication::removePostedEvents(&consumer);
        PlaybackEngine::instance().setFactories(PlaybackEngine::standardFactories());
        PlaybackEngine::instance().unload();
        PlaybackTest::Project::TearDown();
    }

    DriversConsumer consumer;
};

} // namespace

TEST_F(DriversEngine, TheEngineSendsOnePacketPerPatchedUniversePerFrame)
{
    const quint32 elementId = addPatchedFixture();
    // The universes below name controller 2, which therefore has to exist.
    add(Controller::ARRAY_ID, new Controller, 2);
    auto *universe = new Universe(2, UniverseKey{UniverseKey::ArtNet, 0x0102, 0});
    PatchRecord record;
    record.first = elementId;
    record.second = 0;
    // Three channels from channel 10: two for the 16-bit value and one that carries 0x5A.
    record.third = 10;
    record.fourth = 3;
    universe->addPatchRecord(record);
    add(Universe::ARRAY_ID, universe);
    // Nothing is patched here, yet the universe has to go out in every frame just the same.
    add(Universe::ARRAY_ID, new Universe(2, UniverseKey{UniverseKey::Sacn, 7, 0}));

    PlaybackEngine &engine = PlaybackEngine::instance();
    // The factories are set before the reload, which builds the elements and the output with them.
    engine.setFactories(standardPlaybackFactories({}));
    engine.reload(QString(), false);
    engine.resume();
    auto *element = dynamic_cast<PlayFixElement *>(engine.element(elementId));
    ASSERT_NE(element, nullptr);
    OutputLive::setConsumer(&consumer);
    {
        EngineFrameDriver driver(engine);
        driver.runFrames(3);
    }
    QCoreApplication::sendPostedEvents(&consumer);
    ASSERT_FALSE(consumer.packets.empty());
    // With two packets in a frame the total is even whatever the number of frames, and the last
    // two belong to the last frame, Art-Net before sACN.
    ASSERT_EQ(consumer.packets.size() % 2, 0u) << "an Art-Net and an sACN packet in every frame";
    const DriversPacket &artNet = consumer.packets[consumer.packets.size() - 2];
    const DriversPacket &sacn = consumer.packets.back();
    EXPECT_EQ(artNet.controllerId, 2u);
    EXPECT_EQ(artNet.bytes[1], 4);
    EXPECT_EQ(sacn.bytes[1], 16);
    EXPECT_EQ(artNet.bytes[66], 0x01);
    EXPECT_EQ(artNet.bytes[67], 0x02);
    const uint16_t value = element->param(7)->output();
    EXPECT_EQ(value, 0x1234) << "the default value plays while nothing else does";
    EXPECT_EQ(driversSlots(artNet, 68 + 10, 3),
              (std::vector<uint8_t>{uint8_t(value >> 8), uint8_t(value), 0x5A}));
    // The channels on either side, 9 and 13, stay 0, so the fixture took its three channels and no
    // more.
    EXPECT_EQ(driversSlots(artNet, 68 + 9, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(driversSlots(artNet, 68 + 13, 1), std::vector<uint8_t>{0});
}

TEST_F(DriversEngine, ChannelsAreParkedAndReadThroughTheEntryPoints)
{
    const quint32 elementId = addPatchedFixture();
    add(Controller::ARRAY_ID, new Controller, 2);
    auto *universe = new Universe(2, UniverseKey{UniverseKey::Sacn, 3, 0});
    PatchRecord record;
    record.first = elementId;
    record.second = 0;
    record.third = 0;
    record.fourth = 3;
    universe->addPatchRecord(record);
    const Archive::ObjectId universeId = add(Universe::ARRAY_ID, universe);
    // Controller 39 is not stored, so this universe exists without an output set behind it.
    const Archive::ObjectId orphan = add(Universe::ARRAY_ID, new Universe(39, UniverseKey{UniverseKey::Sacn, 4, 0}));

    PlaybackEngine &engine = PlaybackEngine::instance();
    engine.setFactories(standardPlaybackFactories({}));
    engine.reload(QString(), false);
    engine.resume();
    OutputLive::setConsumer(&consumer);

    // The channels are copied into this vector, which is therefore a snapshot and does not follow
    // later parks.
    std::vector<OutputChannel> channels;
    EXPECT_FALSE(PlaybackAPI::universeChannels(9999, channels));
    EXPECT_FALSE(PlaybackAPI::universeChannels(orphan, channels)) << "its controller has no output set";
    EXPECT_FALSE(PlaybackAPI::parkChannel(9999, 0, 1));
    EXPECT_FALSE(PlaybackAPI::parkChannel(orphan, 0, 1));
    ASSERT_TRUE(PlaybackAPI::universeChannels(universeId, channels));
    ASSERT_EQ(channels.size(), 512u);
    EXPECT_TRUE(channels[0].taken());
    // The fixture takes channels 0 to 2, so channel 3 is the first free one.
    EXPECT_FALSE(channels[3].taken());

    // Parked from another thread while frames run.
    EngineFrameDriver driver(engine);
    std::thread caller([&] {
        // The parked value is cut to its low byte: 0x1FF goes out as 0xFF.
        EXPECT_TRUE(PlaybackAPI::parkChannel(universeId, 1, 0x1FF));
        EXPECT_TRUE(PlaybackAPI::parkChannel(universeId, 600, 1)) << "an index past the end parks nothing";
    });
    driver.runFrames(2);
    caller.join();
    // The frames that ran beside the caller may or may not carry the park, so their packets are
    // dropped. The caller has been joined, so the next frame is sure to show it.
    QCoreApplication::sendPostedEvents(&consumer);
    consumer.packets.clear();
    driver.runFrames(1);
    QCoreApplication::sendPostedEvents(&consumer);
    ASSERT_EQ(consumer.packets.size(), 1u);
    EXPECT_EQ(driversSlots(consumer.packets[0], 68, 3), (std::vector<uint8_t>{0x12, 0xFF, 0x5A}));

    PlaybackAPI::unparkChannel(universeId, 1);
    QCoreApplication::sendPostedEvents(&consumer);
    consumer.packets.clear();
    driver.runFrames(1);
    QCoreApplication::sendPostedEvents(&consumer);
    ASSERT_EQ(consumer.packets.size(), 1u);
    // The bound low byte 0x34 is back, so parking had covered the binding without removing it.
    EXPECT_EQ(driversSlots(consumer.packets[0], 68, 3), (std::vector<uint8_t>{0x12, 0x34, 0x5A}));
}
