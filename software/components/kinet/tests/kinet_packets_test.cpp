// The packets the client builds, byte for byte, and the reply reader against
// well-formed and malformed datagrams.

#include "kinet/kinet_packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes built(int32_t length, const uint8_t *buffer)
{
    return Bytes(buffer, buffer + length);
}

Bytes reply(uint16_t type, std::initializer_list<uint8_t> body)
{
    Bytes d = {0x04, 0x01, 0xDC, 0x4A, 0x01, 0x00, uint8_t(type), uint8_t(type >> 8), 0, 0, 0, 0};
    d.insert(d.end(), body);
    return d;
}

std::vector<KinetDiscoveryRecord> read(const Bytes &d, uint32_t sender = 0x0A000002, bool *accepted = nullptr)
{
    std::vector<KinetDiscoveryRecord> records;
    const bool ok = Kinet::readReply(d.data(), int32_t(d.size()), sender, 0x0A000001, records);
    if (accepted)
        *accepted = ok;
    return records;
}

Bytes supplyReply(bool wide, const Bytes &texts)
{
    Bytes d = reply(wide ? 0x000F : 0x0002, {10, 0, 0, 7, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0x02, 0x00});
    const uint8_t fields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    d.insert(d.end(), fields, fields + (wide ? 12 : 8));
    d.insert(d.end(), texts.begin(), texts.end());
    return d;
}

} // namespace

TEST(KinetPackets, ProbesAndDiscoveryAreByteExact)
{
    uint8_t b[Kinet::BUFFER_SIZE];
    EXPECT_EQ(built(Kinet::buildDiscovery(b), b),
              (Bytes{0x04, 0x01, 0xDC, 0x4A, 1, 0, 0x01, 0, 0, 0, 0, 0, 0x0A, 0x01, 0xFA, 0xFA}));
    EXPECT_EQ(built(Kinet::buildProbeA(b), b), (Bytes{0x04, 0x01, 0xDC, 0x4A, 1, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(built(Kinet::buildProbeB(b, 1), b),
              (Bytes{0x04, 0x01, 0xDC, 0x4A, 1, 0, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (uint32_t version : {0u, 2u, 3u})
        EXPECT_EQ(built(Kinet::buildProbeB(b, version), b),
                  (Bytes{0x04, 0x01, 0xDC, 0x4A, 2, 0, 0x07, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(KinetPackets, DataPacketsOfBothVersions)
{
    uint8_t b[Kinet::BUFFER_SIZE];
    std::memset(b, 0x55, sizeof b);
    const uint8_t data[3] = {7, 8, 9};

    Bytes v1 = built(Kinet::buildData(b, 1, true, 9, data, 3), b);
    ASSERT_EQ(v1.size(), 21u + 24u);
    EXPECT_EQ(Bytes(v1.begin(), v1.begin() + 24),
              (Bytes{0x04, 0x01, 0xDC, 0x4A, 1, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 7, 8, 9}));
    EXPECT_EQ(Bytes(v1.begin() + 24, v1.end()), Bytes(21, 0));

    Bytes v2 = built(Kinet::buildData(b, 2, true, 9, data, 3), b);
    ASSERT_EQ(v2.size(), 24u + 24u);
    EXPECT_EQ(Bytes(v2.begin(), v2.begin() + 27), (Bytes{0x04, 0x01, 0xDC, 0x4A, 2, 0, 0x08, 0x01, 0, 0, 0, 0, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 9, 0, 0, 0, 24, 0, 0xFF, 0x0F, 7, 8, 9}));
    EXPECT_EQ(Bytes(v2.begin() + 27, v2.end()), Bytes(21, 0));

    // Without data the zero bytes go out in full; no start code unless asked for.
    Bytes zeros = built(Kinet::buildData(b, 2, false, 0, nullptr, 512), b);
    ASSERT_EQ(zeros.size(), 24u + 512u);
    EXPECT_EQ(zeros[20], 0x00);
    EXPECT_EQ(zeros[21], 0x02);
    EXPECT_EQ(zeros[22], 0);
    EXPECT_EQ(zeros[23], 0);
    EXPECT_EQ(Bytes(zeros.begin() + 24, zeros.end()), Bytes(512, 0));

    // Data longer than the buffer is cut to what it holds.
    std::vector<uint8_t> big(4000, 1);
    EXPECT_EQ(Kinet::buildData(b, 1, false, 0, big.data(), 4000), Kinet::BUFFER_SIZE);
    EXPECT_EQ(Kinet::buildData(b, 2, false, 0, big.data(), -5), 48);
}

TEST(KinetPackets, SupplyRepliesOfBothLayouts)
{
    const Bytes texts = {'P', 'D', 'S', 0, 'S', 'N', '1', 0};
    auto narrow = read(supplyReply(false, texts));
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].kind, 1);
    EXPECT_EQ(narrow[0].address, 0x0A000007u);
    EXPECT_EQ(narrow[0].mac, (std::array<uint8_t, 6>{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
    EXPECT_EQ(narrow[0].id, 2u);
    EXPECT_EQ(narrow[0].wideValue, 0x04030201u);
    EXPECT_EQ(narrow[0].word, 0x08070605u);
    EXPECT_EQ(narrow[0].firstText, "PDS");
    EXPECT_EQ(narrow[0].secondText, "SN1");

    auto wide = read(supplyReply(true, texts));
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].wideValue, 0x0807060504030201u);
    EXPECT_EQ(wide[0].word, 0x0C0B0A09u);
    EXPECT_EQ(wide[0].firstText, "PDS");

    // Texts are taken only with their terminator inside the datagram.
    auto second = read(supplyReply(false, {'P', 'D', 'S', 0, 'S', 'N'}));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].firstText, "PDS");
    EXPECT_EQ(second[0].secondText, "");
    auto none = read(supplyReply(false, {'P', 'D', 'S'}));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].firstText, "");

    // Fixed fields past the end: dropped.
    Bytes cut = supplyReply(true, {});
    cut.resize(35);
    EXPECT_TRUE(read(cut).empty());
}

TEST(KinetPackets, PortListsAndValues)
{
    auto ports = read(reply(0x000B, {3, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 2, 6, 0, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].kind, 2);
    EXPECT_EQ(ports[0].address, 0x0A000002u);
    EXPECT_EQ(ports[0].ports, (std::map<uint8_t, uint8_t>{{1, 7}, {2, 6}}));

    auto empty = read(reply(0x000B, {0, 0, 0, 0}));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].ports.empty());

    // A count running past the datagram reads the whole entries only.
    auto past = read(reply(0x000B, {9, 0, 0, 0, 4, 9, 0, 0, 0, 0, 0, 0, 5, 1}));
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].ports, (std::map<uint8_t, uint8_t>{{4, 9}}));

    auto value = read(reply(0x0202, {0x44, 0x33, 0x22, 0x11}));
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0].kind, 3);
    EXPECT_EQ(value[0].id, 1u);
    EXPECT_EQ(value[0].value, 0x11223344u);

    auto sum = read(reply(0x0206, {1, 2, 3, 250}));
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_EQ(sum[0].kind, 4);
    EXPECT_EQ(sum[0].value, 256u);
    EXPECT_TRUE(read(reply(0x0206, {0, 0, 0, 0})).empty());
}

TEST(KinetPackets, ValueBlocks)
{
    auto records = read(reply(0x0208, {5, 0, 0, 0,
                                       7, 1, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0,   // two 32-bit values
                                       8, 9, 2, 0, 0xEE, 0xEE,              // unknown type: skipped
                                       9, 2, 4, 0, 3, 0, 0, 0,              //
                                       10, 3, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, //
                                       11, 4, 6, 0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].kind, 3);
    EXPECT_EQ(records[0].id, 7u);
    EXPECT_EQ(records[0].value, 1u);
    EXPECT_EQ(records[1].value, 2u);
    EXPECT_EQ(records[2].kind, 4);
    EXPECT_EQ(records[2].id, 9u);
    EXPECT_EQ(records[2].value, 3u);
    EXPECT_EQ(records[3].kind, 5);
    EXPECT_EQ(records[3].wideValue, 0x0807060504030201u);
    EXPECT_EQ(records[4].kind, 6);
    EXPECT_EQ(records[4].id, 11u);
    EXPECT_EQ(records[4].wideValue, 0x060504030201u);

    // A block whose data runs past the datagram ends the reading.
    auto cut = read(reply(0x0208, {2, 0, 0, 0, 7, 1, 4, 0, 1, 0, 0, 0, 8, 1, 40, 0, 2, 0, 0, 0}));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].id, 7u);
}

TEST(KinetPackets, ForeignAndShortDatagramsAreDropped)
{
    bool accepted = true;
    // Exactly a header: ignored.
    EXPECT_TRUE(read(reply(0x0202, {}), 0x0A000002, &accepted).empty());
    EXPECT_FALSE(accepted);
    // From the adapter's own address.
    EXPECT_TRUE(read(reply(0x0202, {1, 0, 0, 0}), 0x0A000001, &accepted).empty());
    EXPECT_FALSE(accepted);
    // Another magic, an unknown type, a value reply cut short.
    Bytes foreign = reply(0x0202, {1, 0, 0, 0});
    foreign[0] = 0x05;
    EXPECT_TRUE(read(foreign).empty());
    EXPECT_TRUE(read(reply(0x0101, {1, 0, 0, 0})).empty());
    EXPECT_TRUE(read(reply(0x0202, {1, 0, 0})).empty());
    EXPECT_TRUE(read(reply(0x0206, {1})).empty());
}
