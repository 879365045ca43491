/*
 * Keeps a process-wide table of Ethernet-type adapters, answers queries about them by position,
 * and adds multicast and per-interface sending for UDP sockets. initNetworking fills the table
 * from getifaddrs, the driver links in sysfs and the kernel's route table. The single-value
 * queries go through withEntry, which locks, re-reads the adapter from the system and then picks
 * the value; the count, the index lookup and the snapshot report what is stored. Entries are
 * appended and never removed, so a position stays valid. Addresses in the table are in host byte
 * order.
 */
#include "os/network_interfaces.h"

#include "os/socket_address.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace Tarnix {

namespace {

// Several threads read the table (user interface, KiNET sender, scripts) while discovery
// refreshes it: every access goes through this mutex.
std::mutex g_tableMutex;
std::vector<NetworkInterface> g_table;
bool g_started = false;

struct SystemAdapter
{
    NetworkInterface entry;
    // Set by the first IPv4 address found; later ones of the same adapter are then passed over.
    bool hasAddress = false;
};

// Takes the last path component of the driver link as the description: a link ending in
// /drivers/e1000e gives "e1000e". An interface without such a link, as virtual ones often are,
// gives an empty text.
std::string driverDescription(const std::string& name)
{
    char target[256];
    const std::string link = "/sys/class/net/" + name + "/device/driver";
    // readlink adds no terminating null, so one byte is kept back for it.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    target[n] = '\0';
    std::string driver(target);
    const auto slash = driver.rfind('/');
    if (slash != std::string::npos)
        driver.erase(0, slash + 1);
    return driver;
}

std::string cutAtLastDash(const std::string& description)
{
    // With several dashes only the last part goes: "a-b-c" becomes "a-b". A text without a dash is
    // returned whole.
    const auto dash = description.rfind('-');
    return dash == std::string::npos ? description : description.substr(0, dash);
}

// Default gateways per interface name, host order, first route wins.
std::map<std::string, uint32_t> gatewaysByInterface()
{
    std::map<std::string, uint32_t> gateways;
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        if (!(fields >> iface >> destination >> gateway >> std::hex >> flags))
            continue;
        if (!(flags & 0x2u)) // RTF_GATEWAY
            continue;
        char* end = nullptr;
        const unsigned long raw = std::strtoul(gateway.c_str(), &end, 16);
        if (end == gateway.c_str() || *end != '\0')
            continue;
        // emplace leaves an existing key alone, which is what makes the first route win.
        gateways.emplace(iface, ntohl(uint32_t(raw)));
    }
    return gateways;
}

bool queryAdapters(std::vector<SystemAdapter>& out)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    std::map<std::string, SystemAdapter> byName;
    // The map sorts by name; this list keeps the order in which the system reported the adapters.
    std::vector<std::string> order;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_name || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        // First pass: link-layer entries decide which adapters exist, including those without an
        // IP address. The second pass only adds IPv4 data to adapters found here.
        if (a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // Wired and wireless adapters both present themselves as Ethernet.
        if (ll->sll_hatype != ARPHRD_ETHER)
            continue;
        SystemAdapter adapter;
        adapter.entry.name = a->ifa_name;
        adapter.entry.adapterId = a->ifa_name;
        adapter.entry.description = cutAtLastDash(driverDescription(a->ifa_name));
        adapter.entry.interfaceIndex = int32_t(ll->sll_ifindex);
        std::copy_n(ll->sll_addr, std::min<size_t>(6, ll->sll_halen), adapter.entry.hardwareAddress.begin());
        // IFF_UP says the interface is enabled, IFF_RUNNING that it is operational; both are
        // required.
        adapter.entry.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        if (byName.emplace(a->ifa_name, adapter).second)
            order.push_back(a->ifa_name);
    }
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_name || a->ifa_addr->sa_family != AF_INET)
            continue;
        auto it = byName.find(a->ifa_name);
        if (it == byName.end() || it->second.hasAddress)
            continue;
        it->second.hasAddress = true;
        it->second.entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask)
            it->second.entry.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    }
    ::freeifaddrs(list);

    const auto gateways = gatewaysByInterface();
    out.clear();
    for (const std::string& name : order) {
        SystemAdapter& adapter = byName[name];
        if (adapter.hasAddress) {
            auto g = gateways.find(name);
            adapter.entry.gateway = g == gateways.end() ? 0 : g->second;
        }
        out.push_back(adapter);
    }
    return true;
}

// Brings one entry up to date; the caller holds the table mutex.
void refreshLocked(int32_t position)
{
    NetworkInterface& entry = g_table[size_t(position)];
    // An index of -1 marks an entry with no system adapter to ask, so its stored values stand.
    if (entry.interfaceIndex == -1)
        return;
    std::vector<SystemAdapter> adapters;
    if (!queryAdapters(adapters))
        return;
    for (const SystemAdapter& adapter : adapters) {
        if (adapter.entry.interfaceIndex != entry.interfaceIndex)
            continue;
        // Only values that change at run time are copied; name, description and hardware address
        // stay as first recorded. If the query fails or the adapter is gone, the entry keeps its
        // last values.
        entry.address = adapter.entry.address;
        entry.netmask = adapter.entry.netmask;
        entry.gateway = adapter.entry.gateway;
        entry.up = adapter.entry.up;
        return;
    }
}

bool validLocked(int32_t position)
{
    return position >= 0 && size_t(position) < g_table.size();
}

// Runs f on a freshly updated entry while holding the table mutex, or returns none for a position
// outside the table. The mutex is not recursive, so f must not call a function that locks it
// again. Each call queries the system anew, so two calls may see different states.
template <typename T, typename F>
T withEntry(int32_t position, T none, F f)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (!validLocked(position))
        return none;
    refreshLocked(position);
    return f(g_table[size_t(position)]);
}

} // namespace

bool initNetworking(bool refresh)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (g_started && !refresh)
        return true;
    g_started = true;
    std::vector<SystemAdapter> adapters;
    if (!queryAdapters(adapters))
        return true;
    for (const SystemAdapter& adapter : adapters) {
        // Adapters are matched by interface index, so a refresh appends new ones without moving or
        // duplicating those already listed.
        const bool known = std::any_of(g_table.begin(), g_table.end(), [&](const NetworkInterface& e) {
            return e.interfaceIndex == adapter.entry.interfaceIndex;
        });
        if (!known)
            g_table.push_back(adapter.entry);
    }
    return true;
}

int32_t interfaceCount()
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return int32_t(g_table.size());
}

int32_t interfacePosition(int32_t interfaceIndex)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    // Callers get a table position from a system interface index here; the other queries expect
    // the position, not the index.
    for (size_t i = 0; i < g_table.size(); ++i)
        if (g_table[i].interfaceIndex == interfaceIndex)
            return int32_t(i);
    return -1;
}

uint32_t interfaceAddress(int32_t position)
{
    return withEntry<uint32_t>(position, 0, [](const NetworkInterface& e) { return e.address; });
}

uint32_t interfaceNetmask(int32_t position)
{
    return withEntry<uint32_t>(position, 0, [](const NetworkInterface& e) { return e.netmask; });
}

uint32_t interfaceGateway(int32_t position)
{
    return withEntry<uint32_t>(position, 0, [](const NetworkInterface& e) { return e.gateway; });
}

uint32_t interfaceBroadcast(int32_t position)
{
    return withEntry<uint32_t>(position, 0, [](const NetworkInterface& e) { return e.address | ~e.netmask; });
}

bool interfaceIsUp(int32_t position)
{
    return withEntry<bool>(position, false, [](const NetworkInterface& e) { return e.up; });
}

bool interfaceDisplayName(int32_t position, std::string& out)
{
    return withEntry<bool>(position, false, [&out](const NetworkInterface& e) {
        out = "[" + ipv4ToString(e.address) + "] " + e.name;
        if (!e.description.empty())
            out += ", " + e.description;
        return true;
    });
}

// Returns a copy, so the caller can walk it without the mutex; nothing is refreshed first.
std::vector<NetworkInterface> interfaceSnapshot()
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return g_table;
}

bool joinMulticastGroup(QUdpSocket& socket, const QHostAddress& group, const QNetworkInterface& interface)
{
    if (!interface.isValid())
        return false;
    if (group.protocol() != QAbstractSocket::IPv4Protocol)
        return socket.joinMulticastGroup(group, interface);
    // An IPv4 membership request names the interface by a local address, so the first IPv4 address
    // of the interface is used; without one the join fails.
    QHostAddress local;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            local = entry.ip();
            break;
        }
    }
    if (local.isNull())
        return false;
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group.toIPv4Address());
    request.imr_interface.s_addr = htonl(local.toIPv4Address());
    // The descriptor is -1 until the socket has been created, for example by binding it.
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    return ::setsockopt(int(fd), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

bool receiveJoinedGroupsOnly(QUdpSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    // By default Linux delivers to a socket bound to the port datagrams of groups joined by other
    // sockets on the host too; switching this off limits it to its own memberships.
    const int off = 0;
    return ::setsockopt(int(fd), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) == 0;
}

int64_t writeDatagramOnInterface(QUdpSocket& socket, const QByteArray& data, const QHostAddress& to, uint16_t port,
                                 int32_t interfaceIndex)
{
    // IPv6 targets and non-positive indexes go through Qt, without a chosen interface.
    if (to.protocol() != QAbstractSocket::IPv4Protocol || interfaceIndex <= 0)
        return socket.writeDatagram(data, to, port);
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return -1;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(to.toIPv4Address());
    iovec part{const_cast<char*>(data.constData()), size_t(data.size())};
    // Holds one control message. The buffer is aligned because it is accessed as a cmsghdr;
    // CMSG_SPACE includes trailing padding, whereas CMSG_LEN below does not.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // The source address is left to the kernel: the interface's own.
    info.ipi_ifindex = interfaceIndex;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    ssize_t sent;
    do
        sent = ::sendmsg(int(fd), &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // The number of bytes sent, or -1 with errno set by sendmsg.
    return sent;
}

} // namespace Tarnix
