#pragma once

// KiNET packets as this client builds and reads them: little-endian fields
// after a 12-byte header (magic, version, type, sequence). Builders and the
// reply reader touch no socket, so both are tested and fuzzed apart.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One report of a discovery, filled fresh for each.
struct KinetDiscoveryRecord
{
    int32_t kind = 0;
    uint32_t address = 0;
    uint32_t id = 0;
    uint32_t value = 0;
    uint64_t wideValue = 0;
    uint32_t word = 0;
    std::array<uint8_t, 6> mac{};
    std::string firstText;
    std::string secondText;
    std::map<uint8_t, uint8_t> ports;
};

namespace Kinet {

constexpr uint16_t PORT = 6038;
constexpr int32_t BUFFER_SIZE = 1472;
constexpr int32_t HEADER_SIZE = 12;
constexpr uint32_t MAGIC = 0x4ADC0104;

enum PacketType : uint16_t {
    DISCOVERY = 0x0001,
    SUPPLY_REPLY = 0x0002,
    PROBE_A = 0x000A,
    PORT_LIST = 0x000B,
    SUPPLY_REPLY_WIDE = 0x000F,
    DATA_V1 = 0x0101,
    DATA_V2 = 0x0108,
    PROBE_B_V1 = 0x0201,
    VALUE_REPLY = 0x0202,
    BYTE_SUM_REPLY = 0x0206,
    PROBE_B_V2 = 0x0207,
    VALUE_BLOCKS = 0x0208,
};

enum RecordKind : int32_t {
    PROGRESS = 0,
    SUPPLY = 1,
    PORTS = 2,
    VALUE_32 = 3,
    VALUE_SUM = 4,
    VALUE_64 = 5,
    VALUE_48 = 6,
};

constexpr int32_t PROBE_SIZE = 16;
// The data of a data packet is padded to at least this many bytes.
constexpr int32_t MIN_DATA = 24;

// Each builder writes into `buffer` (at least BUFFER_SIZE bytes) and answers the length.
int32_t buildDiscovery(uint8_t *buffer);
int32_t buildProbeA(uint8_t *buffer);
int32_t buildProbeB(uint8_t *buffer, uint32_t supplyVersion);
// `data` null sends `length` zero bytes; data longer than the buffer holds is cut.
int32_t buildData(uint8_t *buffer, uint32_t supplyVersion, bool startCodeFlag, uint8_t port, const uint8_t *data,
                  int32_t length);

// Appends the records of one datagram; false when it is dropped (too short, foreign
// magic, from the adapter's own address, an unknown type or fields past its end).
bool readReply(const uint8_t *datagram, int32_t size, uint32_t sender, uint32_t ownAddress,
               std::vector<KinetDiscoveryRecord> &records);

} // namespace Kinet
