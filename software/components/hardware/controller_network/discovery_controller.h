#pragma once

// One discovery socket per interface: sends the probe and hands every valid
// reply, as its key/value entries, to the reply handler.

#include "hardware/controller_network/discovery_protocol.h"

#include "os/socket.h"

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <map>

class QSocketNotifier;

using DiscoveryReplyHandler =
    std::function<void(const Discovery::ReplyMap &, const QHostAddress &, quint16, int)>;

class DiscoveryController : public QObject
{
public:
    explicit DiscoveryController(QObject *parent = nullptr);
    ~DiscoveryController() override;

    void addInterface(int interfaceIndex, const QHostAddress &address);
    void removeInterface(int interfaceIndex);
    void discover(DiscoveryReplyHandler handler);
    void sendProbe();
    void clear();

    // For tests: whether the interface has a discovery socket, and its local port.
    bool hasInterface(int interfaceIndex) const { return m_interfaces.count(interfaceIndex) != 0; }

private:
    struct InterfaceEntry
    {
        Tarnix::Socket socket;
        QSocketNotifier *notifier = nullptr;
    };
    struct SocketEntry
    {
        Tarnix::Socket socket;
        int interfaceIndex = -1;
    };

    void onSocketActivated(QSocketNotifier *notifier);

    std::map<int, InterfaceEntry> m_interfaces;
    std::map<Tarnix::NativeSocket, SocketEntry> m_sockets;
    DiscoveryReplyHandler m_replyHandler;
};
