#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QByteArray;
class QHostAddress;
class QNetworkInterface;
class QUdpSocket;

namespace Tarnix {

// One adapter of the process-wide adapter table. Addresses in host byte order.
struct NetworkInterface
{
    std::string name;
    std::string description;
    std::string adapterId;
    int32_t interfaceIndex = -1;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    std::array<uint8_t, 6> hardwareAddress{};
    bool up = false;
};

// Fills the table on the first call and, with refresh, appends adapters that appeared since.
// Entries are never removed, so positions stay valid. Loopback adapters are left out.
bool initNetworking(bool refresh);
int32_t interfaceCount();
int32_t interfacePosition(int32_t interfaceIndex);
// The accessors refresh the entry first; positions outside the table answer 0 or false.
uint32_t interfaceAddress(int32_t position);
uint32_t interfaceNetmask(int32_t position);
uint32_t interfaceGateway(int32_t position);
uint32_t interfaceBroadcast(int32_t position);
bool interfaceIsUp(int32_t position);
bool interfaceDisplayName(int32_t position, std::string& out);
// A copy of the whole table, for lists in the user interface.
std::vector<NetworkInterface> interfaceSnapshot();

// IPv4 groups join on the interface's first IPv4 address; other groups through Qt.
bool joinMulticastGroup(QUdpSocket& socket, const QHostAddress& group, const QNetworkInterface& interface);
// A socket bound to any address otherwise receives every group that any socket of the
// host joined on its port; this limits it to the groups it joined itself, on the
// interfaces it joined them on.
bool receiveJoinedGroupsOnly(QUdpSocket& socket);
// Sends one IPv4 datagram out of the given interface whatever the routes say
// (a limited broadcast otherwise leaves by the default route), from the
// socket's own port so that answers come back to it. Other protocols go
// through Qt unchanged. The bytes sent, or -1.
int64_t writeDatagramOnInterface(QUdpSocket& socket, const QByteArray& data, const QHostAddress& to, uint16_t port,
                                 int32_t interfaceIndex);

} // namespace Tarnix
