/*
 * Turns KiNET packets into bytes and back, keeping no state between calls. Each builder has header
 * clear the packet and write its common fields, then adds its own. In the other direction
 * readReply rejects what it cannot use, picks a reader by packet type, and the reader appends
 * records. Sizes are checked before fields are read, and a list cut short still yields the entries
 * that arrived whole.
 */
#include "kinet/kinet_packets.h"

#include <algorithm>
#include <cstring>

namespace Kinet {

namespace {

void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Joins single bytes, so neither the host's byte order nor the alignment of the pointer matters.
uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t get32(const uint8_t *p)
{
    // The casts come before the shifts because a byte promotes to int, where a shift by 24 could
    // reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Goes from the last byte down, so bytes 01 02 give 0x0201. The result holds at most 8 bytes.
uint64_t getLittle(const uint8_t *p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Clears all `length` bytes first, so the sequence, unset fields and padding are zero. Callers
// must write their own fields after this call.
int32_t header(uint8_t *buffer, uint16_t version, uint16_t type, int32_t length)
{
    std::memset(buffer, 0, size_t(length));
    put32(buffer, MAGIC);
    put16(buffer + 4, version);
    put16(buffer + 6, type);
    return length;
}

// The text that starts at `from`, when its terminator lies inside the datagram; `from`
// moves past the terminator.
bool takeText(const uint8_t *datagram, int32_t size, int32_t &from, std::string &out)
{
    // `from` equals `size` when the previous text's terminator was the last byte.
    if (from >= size)
        return false;
    const void *end = std::memchr(datagram + from, 0, size_t(size - from));
    if (!end)
        return false;
    const int32_t stop = int32_t(static_cast<const uint8_t *>(end) - datagram);
    out.assign(reinterpret_cast<const char *>(datagram + from), size_t(stop - from));
    from = stop + 1;
    return true;
}

bool readSupply(const uint8_t *d, int32_t size, bool wide, std::vector<KinetDiscoveryRecord> &records)
{
    // Header 12, address 4, MAC 6 and version 2 make 24; the values add 4 + 4, or 8 + 4 in the
    // wide form.
    const int32_t textStart = wide ? 36 : 32;
    if (size < textStart)
        return false;
    KinetDiscoveryRecord r;
    r.kind = SUPPLY;
    // The address has its highest byte first, unlike the other numbers: 10 0 0 7 becomes
    // 0x0A000007.
    r.address = uint32_t(d[12]) << 24 | uint32_t(d[13]) << 16 | uint32_t(d[14]) << 8 | d[15];
    std::copy(d + 16, d + 22, r.mac.begin());
    r.id = get16(d + 22);
    if (wide) {
        r.wideValue = getLittle(d + 24, 8);
        r.word = get32(d + 32);
    } else {
        r.wideValue = get32(d + 24);
        r.word = get32(d + 28);
    }
    int32_t at = textStart;
    // An unterminated text stays empty and the supply is still reported. The second text is tried
    // only after the first, as its start depends on it.
    if (takeText(d, size, at, r.firstText))
        takeText(d, size, at, r.secondText);
    records.push_back(std::move(r));
    return true;
}

bool readPorts(const uint8_t *d, int32_t size, uint32_t sender, std::vector<KinetDiscoveryRecord> &records)
{
    KinetDiscoveryRecord r;
    r.kind = PORTS;
    r.address = sender;
    // Readable without a check here, since readReply passes on only datagrams longer than the
    // header.
    const int count = d[12];
    for (int i = 0; i < count; ++i) {
        const int32_t at = 16 + 8 * i;
        // The count is a claim, the size decides: a count of 16 in a 40-byte datagram yields three
        // ports.
        if (at + 8 > size)
            break;
        // If a port is listed twice, the later entry wins.
        r.ports[d[at]] = d[at + 1];
    }
    records.push_back(std::move(r));
    return true;
}

bool readBlocks(const uint8_t *d, int32_t size, uint32_t sender, std::vector<KinetDiscoveryRecord> &records)
{
    // Both tables are indexed by block type; entry 0 only fills the gap, as types start at 1.
    static const int valueSize[] = {0, 4, 4, 8, 6};
    static const int32_t kindOf[] = {0, VALUE_32, VALUE_SUM, VALUE_64, VALUE_48};
    const int count = d[12];
    int32_t at = 16;
    for (int b = 0; b < count; ++b) {
        if (at + 4 > size)
            break;
        const uint8_t id = d[at];
        const uint8_t type = d[at + 1];
        const int32_t length = d[at + 2];
        const int32_t data = at + 4;
        // A block that runs past the end stops the walk, but records of earlier blocks are kept.
        if (data + length > size)
            break;
        if (type >= 1 && type <= 4) {
            const int width = valueSize[type];
            for (int32_t offset = 0; offset < length && data + offset + width <= size; offset += width) {
                KinetDiscoveryRecord r;
                r.kind = kindOf[type];
                r.address = sender;
                r.id = id;
                const uint8_t *v = d + data + offset;
                if (type <= 2)
                    r.value = get32(v);
                else
                    r.wideValue = getLittle(v, width);
                records.push_back(std::move(r));
            }
        }
        // Blocks of an unknown type are stepped over by their length, so those behind them are
        // still read.
        at = data + length;
    }
    return true;
}

} // namespace

int32_t buildDiscovery(uint8_t *buffer)
{
    header(buffer, 1, DISCOVERY, PROBE_SIZE);
    const uint8_t tail[] = {0x0A, 0x01, 0xFA, 0xFA};
    std::memcpy(buffer + 12, tail, sizeof tail);
    return PROBE_SIZE;
}

int32_t buildProbeA(uint8_t *buffer)
{
    return header(buffer, 1, PROBE_A, PROBE_SIZE);
}

int32_t buildProbeB(uint8_t *buffer, uint32_t supplyVersion)
{
    // Any version other than 1, including 0, gets the version 2 form.
    return supplyVersion == 1 ? header(buffer, 1, PROBE_B_V1, PROBE_SIZE) : header(buffer, 2, PROBE_B_V2, PROBE_SIZE);
}

int32_t buildData(uint8_t *buffer, uint32_t supplyVersion, bool startCodeFlag, uint8_t port, const uint8_t *data,
                  int32_t length)
{
    const bool v1 = supplyVersion == 1;
    const int32_t head = v1 ? 21 : 24;
    // A negative length becomes 0, and the largest payload is 1451 bytes for version 1 and 1448
    // otherwise.
    const int32_t copied = std::clamp(length, 0, BUFFER_SIZE - head);
    // With 10 bytes of data n is 24, and the last 14 stay zero from the clearing in header.
    const int32_t n = std::max(copied, MIN_DATA);
    if (v1) {
        header(buffer, 1, DATA_V1, head + n);
        put32(buffer + 16, 0xFFFFFFFFu);
    } else {
        header(buffer, 2, DATA_V2, head + n);
        put32(buffer + 12, 0xFFFFFFFFu);
        buffer[16] = port;
        // Carries the padded count, not the copied one. The version 1 form has no field for port,
        // count or start code flag.
        put16(buffer + 20, uint16_t(n));
        put16(buffer + 22, startCodeFlag ? 0x0FFF : 0);
    }
    if (data && copied > 0)
        std::memcpy(buffer + head, data, size_t(copied));
    return head + n;
}

bool readReply(const uint8_t *d, int32_t size, uint32_t sender, uint32_t ownAddress,
               std::vector<KinetDiscoveryRecord> &records)
{
    // The size test must precede get32, and it also guarantees the readers that d[12] exists.
    // Comparing the addresses drops the adapter's own broadcasts.
    if (!d || size <= HEADER_SIZE || get32(d) != MAGIC || sender == ownAddress)
        return false;
    switch (get16(d + 6)) {
    case SUPPLY_REPLY:
        return readSupply(d, size, false, records);
    case SUPPLY_REPLY_WIDE:
        return readSupply(d, size, true, records);
    case PORT_LIST:
        return readPorts(d, size, sender, records);
    case VALUE_REPLY: {
        if (size < 16)
            return false;
        KinetDiscoveryRecord r;
        r.kind = VALUE_32;
        r.address = sender;
        // This reply carries no id, so 1 is used; in block replies the id comes from the block.
        r.id = 1;
        r.value = get32(d + 12);
        records.push_back(std::move(r));
        return true;
    }
    case BYTE_SUM_REPLY: {
        if (size < 16)
            return false;
        // Adds four single bytes, so 1 2 3 4 gives 10 and the maximum is 1020. A sum of zero adds
        // no record, yet the reply counts as read.
        const uint32_t sum = uint32_t(d[12]) + d[13] + d[14] + d[15];
        if (sum != 0) {
            KinetDiscoveryRecord r;
            r.kind = VALUE_SUM;
            r.address = sender;
            r.id = 1;
            r.value = sum;
            records.push_back(std::move(r));
        }
        return true;
    }
    case VALUE_BLOCKS:
        return readBlocks(d, size, sender, records);
    default:
        return false;
    }
}

} // namespace Kinet
