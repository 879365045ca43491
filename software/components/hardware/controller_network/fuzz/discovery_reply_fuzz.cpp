// One discovery datagram: checked, its entries read, and a node's record made
// of them.

#include "hardware/controller_network/discovery_protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Discovery::ReplyMap entries;
    if (!Discovery::parseReply(data, int(size), entries))
        return 0;
    NodeKey key;
    Discovery::DiscoveryRecord record;
    Discovery::recordFromReply(entries, QHostAddress(QHostAddress::LocalHost), 1, key, record);
    return 0;
}
