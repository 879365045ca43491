#include "hardware/controller_network/network_interface_monitor.h"

#include <QNetworkInterface>

#include <set>

void NetworkInterfaceMonitor::start(InterfaceCallback callback)
{
    m_callback = std::move(callback);
    scan();
}

void NetworkInterfaceMonitor::clear()
{
    m_addresses.clear();
    m_subnets.clear();
    m_callback = nullptr;
}

void NetworkInterfaceMonitor::scan()
{
    if (!m_callback)
        return;
    std::set<int> stale;
    for (const auto &entry : m_addresses)
        stale.insert(entry.first);

    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanMulticast))
            continue;
        const int index = interface.index();
        const auto known = m_addresses.find(index);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback())
                continue;
            if (known != m_addresses.end()) {
                if (known->second.first == ip && known->second.second == entry.prefixLength()) {
                    stale.erase(index);
                    break;
                }
                continue;
            }
            if (entry.prefixLength() < 0)
                continue;
            const auto subnet = QHostAddress::parseSubnet(ip.toString() + QLatin1Char('/') + entry.netmask().toString());
            bool served = false;
            for (const auto &s : m_subnets)
                served = served || (s.second.first == subnet.first && s.second.second == subnet.second);
            if (served)
                continue;
            QHostAddress address = ip;
            if (m_callback(Added, index, address, entry.prefixLength())) {
                m_addresses[index] = {ip, entry.prefixLength()};
                m_subnets[index] = {subnet.first, subnet.second};
            }
            break;
        }
    }
    for (const int index : stale) {
        auto stored = m_addresses[index];
        m_callback(Removed, index, stored.first, stored.second);
        m_subnets.erase(index);
        m_addresses.erase(index);
    }
}
