// One received message, as a datagram or a session hands it over, through
// every reader. Readers must stay within the bytes and the header's length.

#include "hardware/controller_network/net_message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace NetMessage;
    const QByteArray message(reinterpret_cast<const char *>(data), int(size));
    isAcceptableDatagram(message);
    uint32_t a = 0, b = 0;
    int32_t i = 0;
    readResult(message, a, i);
    readAuthentication(message, a, b);
    readLoginResult(message, a);
    NodeIdentity identity;
    readIdentity(message, identity);
    NodeConfig config;
    readConfigReport(message, config);
    QByteArray text;
    readLogText(message, text);
    Dali::BackwardsMessage reply;
    readDaliReply(message, reply);
    Rdm::DeviceInfo device;
    readRdmDeviceInfo(message, device);
    std::set<QUuid> uuids;
    bool more = false;
    readResourceList(message, uuids, more);
    RemoteDeviceSettings settings;
    readRemoteSettings(message, settings);
    uint8_t status = 0;
    readCloudStatus(message, status);
    uint8_t kind = 0;
    uint64_t offset = 0;
    const char *bytes = nullptr;
    int length = 0;
    if (readFileBlock(message, kind, offset, bytes, length) && length > 0) {
        // The data must lie within the message.
        volatile char last = bytes[length - 1];
        (void)last;
    }
    int64_t acknowledged = 0;
    readFileAck(message, acknowledged);
    return 0;
}
