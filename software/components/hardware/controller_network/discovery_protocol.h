#pragma once

// The discovery protocol: a six-byte probe multicast to every controller and
// station, and their key/value replies. Nothing here touches a socket.

#include "lx_objects/value_records.h"
#include "tarnix_core/util/software_version.h"

#include <QHostAddress>
#include <QString>

#include <array>
#include <cstdint>
#include <map>

namespace Discovery {

constexpr uint32_t DISCOVERY_GROUP = 0xEFC02607; // 239.192.38.7
constexpr uint16_t DISCOVERY_PORT = 38007;
constexpr uint32_t SESSION_GROUP = 0xEFC02608; // 239.192.38.8
constexpr uint16_t FIRST_SESSION_PORT = 38008;
constexpr uint16_t LAST_SESSION_PORT = 38047;
constexpr int MULTICAST_TTL = 16;
constexpr int RECEIVE_BUFFER_SIZE = 524288;
constexpr int MAX_DATAGRAM_SIZE = 1021;

constexpr uint8_t PROTOCOL = 1;
constexpr uint8_t KIND_PROBE = 1;
constexpr uint8_t KIND_REPLY = 2;

using ReplyMap = std::map<QString, QString>;

// Protocol 1, kind 1, length 6, one zero byte, and the check byte that makes the sum 0.
std::array<uint8_t, 6> probe();
// At least 5 bytes, protocol 1, a stated length within what was received, and a zero sum.
bool isValidDatagram(const uint8_t *data, int size);
// The entries of a valid reply; false for anything else. A repeated key keeps its first value.
bool parseReply(const uint8_t *data, int size, ReplyMap &entries);

// What a node says of itself in its reply.
struct DiscoveryRecord
{
    uint8_t deviceType = 0;
    int32_t patchCapacity = 0;
    int32_t variant = 0;
    uint32_t revision = 1;
    uint32_t wheelCount = 0;
    SoftwareVersion version;
    QHostAddress address;
    QString ipv4;
    uint16_t port = 0;
    uint16_t prefixLength = 0;
    int32_t interfaceIndex = -1;
    uint8_t dhcp = 2; // 0 no, 1 yes, 2 not said
    int32_t httpPort = 80;
    int32_t httpsPort = 443;
    bool initialised = true;
    uint32_t multicastKey = 0;
};

// The record and key of a reply from a controller (type 7) or touch station
// (111-113); false for a reply that lacks a required key, carries a prefix
// length no IPv4 network has, or comes from any other type.
bool recordFromReply(const ReplyMap &entries, const QHostAddress &sender, int interfaceIndex, NodeKey &key,
                     DiscoveryRecord &record);

} // namespace Discovery
