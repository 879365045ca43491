/*
 * Checks how the discovery model lists devices, marks clashes, finds free channel runs and plans
 * new start addresses. Small helpers turn short tuples into device infos and patch records and
 * read the results back in the model's own sorted order, which can differ from the input order.
 * Devices are set first, then the existing patch, which yields the gaps, and the address plan is
 * made from those. Devices report 1-based addresses while the model, the patch records and the
 * expected values are 0-based, so a start of 21 reads back as 20. The last test compares random
 * layouts with a Python script.
 */
#include "orbisk/commands/operations/rdm_discovery_model.h"

#include "lx_objects/remote_device.h"

#include "tarnix_core/util/log.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

using Rdm::DiscoveryModel;

namespace RdmDiscoveryTest {

// The case tables fill this by position, so reordering the fields would quietly change what the
// cases mean.
struct Discovered
{
    quint16 manufacturer;
    quint16 model;
    quint8 personality;
    quint16 footprint;
    // 1-based as devices report it; 0xFFFF none.
    quint16 start;
    // Rows that leave this out share one device id, so in those cases devices differ by type,
    // footprint and address alone.
    quint32 device = 1;
    quint16 subDevice = 0;
};

// Copies the start address unchanged; the conversion to 0-based is left to the model under test.
std::vector<Rdm::DeviceInfo> infos(const std::vector<Discovered> &devices)
{
    std::vector<Rdm::DeviceInfo> out;
    for (const Discovered &d : devices) {
        Rdm::DeviceInfo info;
        info.id.manufacturer = d.manufacturer;
        info.id.device = d.device;
        info.id.subDevice = d.subDevice;
        info.modelId = d.model;
        info.currentPersonality = d.personality;
        info.footprint = d.footprint;
        info.startAddress = d.start;
        out.push_back(info);
    }
    return out;
}

// Records of universe 7 at (0-based address, channel count).
PatchRecordContainer kept(const std::vector<std::pair<int, int>> &ranges)
{
    PatchRecordContainer records;
    quint32 fixture = 0;
    for (const auto &range : ranges) {
        PatchRecordContainer::Entry entry;
        // The fixture id takes the counter before the increment and the element id after it, so
        // the first record gets 0 and 1. No two records share a fixture.
        entry.fixtureId = fixture++;
        entry.elementId = fixture;
        entry.universeId = 7;
        // Nothing is limited to 512 here, which lets a test build damaged records such as 65000
        // with 1000 channels.
        entry.address = quint16(range.first);
        entry.channelCount = quint16(range.second);
        records.appendRecord(entry);
    }
    return records;
}

// Results follow the order of the model, so expected values must be listed by address and not by
// input row.
std::vector<std::pair<qint32, quint8>> addressesAndFlags(DiscoveryModel &model)
{
    std::vector<std::pair<qint32, quint8>> out;
    for (const DiscoveryModel::DiscoveredDevice &device : model.allDevices())
        out.emplace_back(device.currentAddress, device.flags);
    return out;
}

std::vector<qint32> newAddresses(DiscoveryModel &model)
{
    std::vector<qint32> out;
    for (const DiscoveryModel::DiscoveredDevice &device : model.allDevices())
        out.push_back(device.newAddress);
    return out;
}

// Registers itself for its own lifetime. The sink holds a pointer to this object, so the
// destructor has to unregister it before the lines are gone.
class LogCapture
{
public:
    LogCapture() { Tarnix::addLogSink(&LogCapture::sink, this); }
    ~LogCapture() { Tarnix::removeLogSink(&LogCapture::sink); }
    std::vector<std::pair<uint32_t, std::string>> lines;

private:
    // A static member, since the log takes a plain function; the instance comes back through the
    // user pointer.
    static void sink(uint32_t code, int64_t, const char *text, void *user)
    {
        static_cast<LogCapture *>(user)->lines.emplace_back(code, text);
    }
};

TEST(RdmDiscoveryModel, ListsDevicesInOrderAndMarksClashes)
{
    struct Case
    {
        const char *name;
        std::vector<Discovered> devices;
        // Per device in device order: 0-based address and flags.
        std::vector<std::pair<qint32, quint8>> expected;
    };
    // In the second case the starts 21, 6 and 1 become 20, 5 and 0. The 20-channel device covers
    // 5-24 and so meets both 0-9 and 20-29, which do not meet each other. In the touching case 0-9
    // and 10-19 share no channel, so an end equal to the next start is no clash.
    const Case cases[] = {
        {"identical pair, then a third over both",
         {{1, 2, 1, 10, 1}, {1, 2, 1, 10, 1}, {1, 3, 1, 4, 5}},
         {{0, DiscoveryModel::Identical | DiscoveryModel::Clashes},
          {0, DiscoveryModel::Identical | DiscoveryModel::Clashes},
          {4, DiscoveryModel::Clashes}}},
        {"a long device spans two that miss each other",
         {{1, 1, 1, 10, 21}, {1, 1, 1, 20, 6}, {1, 1, 1, 10, 1}},
         {{0, DiscoveryModel::Clashes}, {5, DiscoveryModel::Clashes}, {20, DiscoveryModel::Clashes}}},
        {"touching devices do not clash", {{1, 1, 1, 10, 11}, {1, 1, 1, 10, 1}}, {{0, 0}, {10, 0}}},
        // The short one ends before the third starts though the long one
        // that started first is still open.
        {"a short device ends inside a long one",
         {{1, 1, 1, 100, 1}, {1, 2, 1, 5, 11}, {1, 3, 1, 5, 21}},
         {{0, DiscoveryModel::Clashes}, {10, DiscoveryModel::Clashes}, {20, DiscoveryModel::Clashes}}},
        {"footprint 0 is left out; order by address, maker, model, personality",
         {{9, 1, 1, 1, 3}, {2, 9, 1, 0, 1}, {2, 5, 2, 1, 3}, {2, 5, 1, 1, 3}},
         {{2, DiscoveryModel::Clashes}, {2, DiscoveryModel::Clashes}, {2, DiscoveryModel::Clashes}}},
    };
    for (const Case &c : cases) {
        DiscoveryModel model;
        model.setDevices(infos(c.devices));
        EXPECT_EQ(addressesAndFlags(model), c.expected) << c.name;
    }
    // The three devices in the last case give equal pairs of address and flags, so their order
    // cannot be seen there. Here all share one address, and maker 2 with model 4 and personality 7
    // must come before model 5 with personality 1: the model outranks the personality.
    DiscoveryModel ordered;
    ordered.setDevices(infos({{9, 1, 1, 1, 3}, {2, 5, 2, 1, 3}, {2, 5, 1, 1, 3}, {2, 4, 7, 1, 3}}));
    std::vector<std::tuple<quint16, quint16, quint8>> order;
    for (const auto &device : ordered.allDevices())
        order.emplace_back(device.manufacturerId, device.modelId, device.personality);
    EXPECT_EQ(order, (std::vector<std::tuple<quint16, quint16, quint8>>{{2, 4, 7}, {2, 5, 1}, {2, 5, 2}, {9, 1, 1}}));
}

TEST(RdmDiscoveryModel, KeptPatchGivesGapsAndMarksDevicesInTheWay)
{
    DiscoveryModel model;
    // At 95 (in the kept 0-99), at 150 (free), past the end, without address.
    model.setDevices(infos({{1, 1, 1, 10, 96}, {1, 2, 1, 10, 151}, {1, 3, 1, 10, 508}, {1, 4, 1, 10, 0xFFFF}}));
    // The range 10-14 lies inside 0-99 and must not open a gap after 14. What is left free is
    // 100-199 and 210-511, which is 302 channels.
    const PatchRecordContainer records = kept({{0, 100}, {10, 5}, {200, 10}});
    // When the patch is kept there is nothing to take off, so the returned container is empty.
    EXPECT_TRUE(model.setExistingPatch(records.patchesOfUniverse(7), true).empty());
    EXPECT_EQ(model.gaps(), (std::vector<DiscoveryModel::AddressGap>{{100, 100, 100}, {210, 302, 210}}));
    std::vector<quint8> bits;
    for (const auto &device : model.allDevices())
        bits.push_back(device.flags & DiscoveryModel::ClashesWithPatch);
    // The first device covers 95-104 and meets the kept 0-99. The third starts at 507 and would
    // need channels up to 516, and the last has no address; both carry the same flag as a clash
    // with the patch.
    EXPECT_EQ(bits, (std::vector<quint8>{4, 0, 4, 4}));

    // Without keeping, the records come back to be taken off and the
    // universe is free.
    const PatchRecordContainer off = model.setExistingPatch(records.patchesOfUniverse(7), false);
    EXPECT_TRUE(off == records);
    EXPECT_EQ(model.gaps(), (std::vector<DiscoveryModel::AddressGap>{{0, 512, 0}}));
    bits.clear();
    for (const auto &device : model.allDevices())
        bits.push_back(device.flags & DiscoveryModel::ClashesWithPatch);
    // The first device is free now. The last two stay marked, because their trouble does not come
    // from the patch.
    EXPECT_EQ(bits, (std::vector<quint8>{0, 0, 4, 4}));

    // A damaged record past channel 512 occupies only what lies inside.
    const PatchRecordContainer damaged = kept({{500, 200}, {65000, 1000}});
    // The first record would end at 700 and is cut at 512. The second lies wholly outside, and its
    // end of 66000 does not even fit in 16 bits, so it must not wrap round into the universe.
    model.setExistingPatch(damaged.patchesOfUniverse(7), true);
    EXPECT_EQ(model.gaps(), (std::vector<DiscoveryModel::AddressGap>{{0, 500, 0}}));
}

TEST(RdmDiscoveryModel, BestFitPlacesLargestFootprintsFirst)
{
    LogCapture log;
    // Gaps of 20 (at 0) and 16 (at 30) channels.
    const PatchRecordContainer records = kept({{20, 10}, {46, 466}});
    DiscoveryModel model;
    // The order of placing decides the result. The 16 goes first and fills the 16-gap exactly,
    // then the 8 takes the 20-gap. Were the 8 placed first, it would choose the 16-gap, where less
    // is left over.
    model.setDevices(infos({{1, 1, 1, 8, 1}, {1, 2, 1, 16, 1}}));
    model.setExistingPatch(records.patchesOfUniverse(7), true);
    ASSERT_TRUE(model.autoAddress(false));
    EXPECT_EQ(newAddresses(model), (std::vector<qint32>{0, 30})) << "8 into the 20-gap, 16 into the 16-gap";
    EXPECT_TRUE(log.lines.empty());

    // Equal leftovers: the gap with the lower start.
    const PatchRecordContainer even = kept({{10, 10}, {30, 482}});
    // The free runs are 0-9 and 20-29, and ten channels fill either one exactly, so the tie has to
    // be broken by the start.
    model.setDevices(infos({{1, 1, 1, 10, 300}}));
    model.setExistingPatch(even.patchesOfUniverse(7), true);
    ASSERT_TRUE(model.autoAddress(false));
    EXPECT_EQ(newAddresses(model), std::vector<qint32>{0});

    // Identical devices at one address share their new address when grouped;
    // a device left out of readdressing keeps its own.
    DiscoveryModel grouped;
    grouped.setDevices(infos({{1, 1, 1, 4, 101}, {1, 1, 1, 4, 101}, {1, 1, 1, 4, 201}}));
    const PatchRecordContainer none;
    // An empty patch is still set before planning, which gives the plan the whole universe to work
    // with.
    grouped.setExistingPatch(none.patchesOfUniverse(7), true);
    ASSERT_TRUE(grouped.autoAddress(true));
    EXPECT_EQ(newAddresses(grouped), (std::vector<qint32>{0, 0, 4}));
    // Planning again starts afresh: the third device moves from 4 to 8 because the pair no longer
    // shares its channels.
    ASSERT_TRUE(grouped.autoAddress(false));
    EXPECT_EQ(newAddresses(grouped), (std::vector<qint32>{0, 4, 8}));
    int readdressed = 0;
    for (const auto &device : grouped.devicesToReaddress()) {
        EXPECT_NE(device.newAddress, device.currentAddress);
        ++readdressed;
    }
    // The plan gives 0, 4 and 8 while the devices stand at 100, 100 and 200, so all three have to
    // move.
    EXPECT_EQ(readdressed, 3);
}

TEST(RdmDiscoveryModel, OutOfSpaceAnswersFalseAndLogsTheUnplaced)
{
    LogCapture log;
    // 30 free channels; two 20-channel devices, the second a sub-device.
    const PatchRecordContainer records = kept({{30, 482}});
    DiscoveryModel model;
    // The first device takes 0-19 of the 30 free channels, and the 10 left over are too few for
    // the second.
    model.setDevices(infos({{0x4a50, 1, 1, 20, 1, 0x12345678}, {0x4a50, 1, 2, 20, 301, 0xabc, 3}}));
    model.setExistingPatch(records.patchesOfUniverse(7), true);
    EXPECT_FALSE(model.autoAddress(false));
    EXPECT_EQ(newAddresses(model), (std::vector<qint32>{0, 300})) << "the unplaced keeps its address";
    EXPECT_TRUE(model.hasProblems());
    // One heading line, then a line per unplaced device with maker, device id and sub-device, the
    // first two in hexadecimal padded to 4 and 8 digits. The first device was placed and does not
    // appear.
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {133, "Auto-address out of space, can't fit:\n"}, {133, "\t4a50:00000abc:3\n"}};
    EXPECT_EQ(log.lines, expected);

    // Nothing fits at all.
    log.lines.clear();
    const PatchRecordContainer full = kept({{0, 512}});
    model.setExistingPatch(full.patchesOfUniverse(7), true);
    EXPECT_FALSE(model.autoAddress(false));
    // With no free channel both devices keep the addresses they report, and nothing remains of the
    // earlier plan.
    EXPECT_EQ(newAddresses(model), (std::vector<qint32>{0, 300}));
}

// A device left at its address still answers on its channels: the plan
// goes round it, and a plan made before it was left out does not move it.
TEST(RdmDiscoveryModel, DevicesLeftWhereTheyAreKeepTheirChannels)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> patch;
        std::vector<Discovered> devices;
        // Positions in the model's sorted order, not in the devices column. In the last case the
        // input starts at 501 and then 1, so index 1 means the device at 500.
        std::vector<size_t> leftOut;
        bool fits;
        std::vector<qint32> planned;
    };
    // In the first case the device left at 2-9 splits the universe into 0-1 and 10-511, so the
    // other two go to 10 and 18. In the third, 496-511 is free but the device at 500 holds
    // everything to the end; the 4 channels before it cannot take 8, and the other device stays at
    // 0.
    const Case cases[] = {
        {"splits the gap it stands in", {}, {{1, 1, 1, 8, 1}, {1, 1, 1, 8, 3}, {1, 2, 1, 8, 5}}, {1},
         true, {10, 2, 18}},
        {"holds the gap behind the patch", {{0, 24}}, {{1, 1, 1, 12, 1}, {1, 1, 1, 12, 25}, {1, 1, 1, 12, 30}}, {1},
         true, {36, 24, 48}},
        {"reaching past the end holds up to it", {{0, 496}}, {{1, 1, 1, 8, 1}, {1, 1, 1, 20, 501}}, {1},
         false, {0, 500}},
        {"without an address holds nothing", {{4, 508}}, {{1, 1, 1, 4, 0xFFFF}, {1, 2, 1, 4, 0xFFFF}}, {0},
         true, {0xFFFF, 0}},
        {"takes the only room, and the earlier plan goes", {{0, 500}}, {{1, 1, 1, 12, 501}, {1, 1, 1, 12, 1}}, {1}, false, {0, 500}},
    };
    for (const Case &c : cases) {
        const PatchRecordContainer records = kept(c.patch);
        DiscoveryModel model;
        model.setDevices(infos(c.devices));
        model.setExistingPatch(records.patchesOfUniverse(7), true);
        // A first plan with every device, then the chosen ones left out.
        model.autoAddress(false);
        size_t index = 0;
        // Taken by reference, because the flags have to change in the model itself. The index
        // advances once for each device, whether it is left out or not.
        for (auto &device : model.allDevices()) {
            if (std::find(c.leftOut.begin(), c.leftOut.end(), index++) != c.leftOut.end())
                device.flags |= DiscoveryModel::NotReaddressed;
        }
        // The second plan must undo the first. In the last case the device at 0 was first given
        // 500, but the one left standing there now holds that room, so it returns to 0 and the
        // answer is false.
        EXPECT_EQ(model.autoAddress(false), c.fits) << c.what;
        EXPECT_EQ(newAddresses(model), c.planned) << c.what;
        for (const auto &device : model.devicesToReaddress())
            EXPECT_FALSE(device.flags & DiscoveryModel::NotReaddressed) << c.what;
    }
}

TEST(RdmDiscoveryModel, QueriesSkipDevicesLeftOutOfReaddressing)
{
    DiscoveryModel model;
    model.setDevices(infos({{1, 1, 1, 4, 1}, {1, 1, 1, 4, 1}}));
    EXPECT_TRUE(model.hasProblems());
    EXPECT_TRUE(model.hasIdenticalDevices());
    // Grouped, the identical pair may share one address and nothing has to move; ungrouped, the
    // same pair is a clash.
    EXPECT_FALSE(model.needsReaddressing(true));
    EXPECT_TRUE(model.needsReaddressing(false));
    int patchable = 0;
    for (auto &device : model.allDevices()) {
        device.flags |= DiscoveryModel::NotReaddressed;
        // Both devices get a model key, so the NotPatched flag on the first is what separates them
        // below.
        device.fixtureModelKey = FixtureModelKey(9, 1, 0);
    }
    model.allDevices().begin()->flags |= DiscoveryModel::NotPatched;
    for (const auto &device : model.patchableDevices()) {
        EXPECT_FALSE(device.flags & DiscoveryModel::NotPatched);
        ++patchable;
    }
    EXPECT_EQ(patchable, 1);
    // The two still overlap on the same channels, but a device left out of readdressing no longer
    // counts as a problem.
    EXPECT_FALSE(model.hasProblems());
    EXPECT_FALSE(model.needsReaddressing(false));
}

TEST(RdmDiscoveryModel, UniverseKeysOfTheProject)
{
    RemoteDevice node(RDKey{110, 3});
    struct Case
    {
        quint16 kind;
        quint32 number;
        quint16 port;
        const RemoteDevice *device;
        quint16 kindOut;
        uint32_t payload;
    };
    // The number 0x10005 comes out as 5, so the bits above the lower 16 do not reach the payload.
    // In the third row the payload joins both parts of the device key with the port, of which
    // 0x102 leaves 2. The same kind without a device cannot be converted, nor can the last two
    // kinds; they give 0xFFFF.
    const Case cases[] = {
        {UniverseKey::Dmx, 0x10005, 0, nullptr, 1, 5},
        {UniverseKey::ArtNet, 300, 0, nullptr, 4, 300},
        {UniverseKey::WvkDmx, 4, 0x102, &node, 128, 110u | 3u << 16 | 2u << 24},
        {UniverseKey::WvkDmx, 4, 1, nullptr, 0xFFFF, 0},
        {UniverseKey::Kinet, 1, 2, nullptr, 0xFFFF, 0},
        {UniverseKey::Dali, 1, 0, nullptr, 0xFFFF, 0},
    };
    for (const Case &c : cases) {
        UniverseKey key;
        key.kind = c.kind;
        key.number = c.number;
        key.port = c.port;
        const Rdm::UniverseKey converted = Rdm::rdmUniverseKey(key, c.device);
        EXPECT_EQ(converted.kind, c.kindOut) << c.kind;
        // The payload is compared just for keys that could be converted.
        if (c.kindOut != 0xFFFF) {
            EXPECT_EQ(converted.payload(), c.payload) << c.kind;
        }
    }
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    dmx.number = 9;
    // The model's own function takes no device and has to agree for a kind that needs none.
    EXPECT_EQ(DiscoveryModel::rdmUniverseKey(dmx).payload(), 9u);
}

// Random device lists against the interval reference: clashes, free runs
// and the addresses the best fit hands out.
TEST(RdmDiscoveryModel, AgreesWithTheIntervalReference)
{
    // The fixed seed gives the same layouts on every run, so a case number in a failure can be
    // reproduced.
    std::mt19937 random(91);
    std::ostringstream input;
    std::vector<std::string> mine;
    for (int round = 0; round < 150; ++round) {
        std::vector<Discovered> devices;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            const quint16 footprint = quint16(1 + random() % 40);
            // The largest start is 479 when counted from 0; with 40 channels such a device ends
            // past 512, so overrunning devices are covered too.
            const quint16 start = quint16(1 + random() % 480);
            devices.push_back({quint16(1 + random() % 2), 1, 1, footprint, start, quint32(i)});
        }
        std::vector<std::pair<int, int>> ranges;
        int at = int(random() % 60);
        while (at < 512 && ranges.size() < 4) {
            const int length = 1 + int(random() % 80);
            ranges.emplace_back(at, length);
            // Moves past the range plus 0 to 119 free channels, so ranges may touch but do not
            // overlap. The last one can run past 512.
            at += length + int(random() % 120);
        }
        const PatchRecordContainer records = kept(ranges);
        DiscoveryModel model;
        model.setDevices(infos(devices));
        model.setExistingPatch(records.patchesOfUniverse(7), true);
        std::ostringstream bits, gaps, placed, line;
        for (const auto &device : model.allDevices()) {
            // One input line has three parts split by bars: devices as address, footprint and
            // maker, then the kept ranges, then the planned addresses. The script reads this
            // layout, so both must change together.
            line << device.currentAddress << ':' << device.footprint << ':' << device.manufacturerId << ' ';
            // The mask drops the patch flag, which has the value 4, and leaves the marks that
            // devices give each other.
            bits << (bits.tellp() > 0 ? " " : "") << int(device.flags & 3);
        }
        line << '|';
        for (const auto &range : ranges)
            line << range.first << ':' << range.second << ' ';
        for (const auto &gap : model.gaps())
            gaps << (gaps.tellp() > 0 ? " " : "") << gap.start << ':' << gap.length;
        const bool fitted = model.autoAddress(false);
        line << '|';
        // A refused plan leaves this part empty; the comparison below allows for that.
        if (fitted) {
            for (const auto &device : model.allDevices())
                line << device.newAddress << ':' << device.footprint << ' ';
        }
        input << line.str() << '\n';
        // The answer about fitting has to stay the last character, because the comparison reads
        // and overwrites it there.
        mine.push_back(bits.str() + '|' + gaps.str() + '|' + (fitted ? "1" : "0"));
    }
    QProcess python;
    python.start("python3", {QStringLiteral(TIRNEL_RDM_INTERVAL_SCRIPT)});
    python.write(QByteArray::fromStdString(input.str()));
    // Ends the script's input, so that reading to the end of it can return instead of waiting for
    // more.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Trimming removes the final line break, which would otherwise add an empty entry and upset
    // the count.
    const QList<QByteArray> reference = python.readAllStandardOutput().trimmed().split('\n');
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(size_t(reference.size()), mine.size());
    int refused = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
        std::string expected = reference[int(i)].toStdString();
        // A refused placement has nothing to check: the reference sees an
        // empty list, which always fits.
        if (mine[i].back() == '0') {
            ++refused;
            expected.back() = '0';
        }
        EXPECT_EQ(mine[i], expected) << "case " << i;
    }
    // If all 150 plans were refused, the comparison would pass without a single placement having
    // been checked.
    EXPECT_LT(refused, 150) << "some cases must place";
}

} // namespace RdmDiscoveryTest
