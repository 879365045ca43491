#pragma once

// Keeps the set of usable IPv4 interfaces, at most one per subnet, and reports
// each that comes into use or goes away.

#include <QHostAddress>

#include <functional>
#include <map>
#include <utility>

class NetworkInterfaceMonitor
{
public:
    enum InterfaceState { Added = 0, Changed = 1, Removed = 2 };
    // True when the interface was taken into use.
    using InterfaceCallback = std::function<bool(InterfaceState, int, QHostAddress &, int)>;

    void start(InterfaceCallback callback);
    void scan();
    void clear();

private:
    InterfaceCallback m_callback;
    std::map<int, std::pair<QHostAddress, int>> m_addresses;
    std::map<int, std::pair<QHostAddress, int>> m_subnets;
};
