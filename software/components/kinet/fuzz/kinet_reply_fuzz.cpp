// One datagram through the reply reader, as from a supply and as from the
// adapter itself.

#include "kinet/kinet_packets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(Kinet::BUFFER_SIZE))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    std::vector<KinetDiscoveryRecord> records;
    Kinet::readReply(copy.data(), int32_t(copy.size()), 0x0A000002, 0x0A000001, records);
    Kinet::readReply(copy.data(), int32_t(copy.size()), 0x0A000001, 0x0A000001, records);
    return 0;
}
