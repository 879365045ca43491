#include "hardware/controller_network/discovery_controller.h"

#include "os/network_interfaces.h"
#include "tarnix_core/util/debug.h"

#include <QSocketNotifier>

namespace {

// A notifier may be the one whose signal is being handled: it goes on the event loop.
void retire(QSocketNotifier *notifier)
{
    notifier->setEnabled(false);
    notifier->deleteLater();
}

} // namespace

DiscoveryController::DiscoveryController(QObject *parent) : QObject(parent) {}

DiscoveryController::~DiscoveryController()
{
    clear();
}

void DiscoveryController::addInterface(int interfaceIndex, const QHostAddress &address)
{
    using namespace Discovery;
    const uint32_t ip = address.toIPv4Address();
    Tarnix::Socket socket;
    if (!socket.open(false, 0))
        return;
    // A socket left unbound would probe from the default route, and its replies
    // would count for the wrong interface.
    if (!socket.bind(Tarnix::SocketAddress(ip, 0), -1)) {
        socket.close();
        return;
    }
    socket.setOptions(Tarnix::Socket::OPT_MULTICAST_TTL, MULTICAST_TTL);
    socket.setOptions(Tarnix::Socket::OPT_MULTICAST_LOOP, 1);
    socket.setOptions(Tarnix::Socket::OPT_RECEIVE_BUFFER, RECEIVE_BUFFER_SIZE);
    const int32_t granted = socket.receiveBufferSize();
    if (granted >= 0 && granted < RECEIVE_BUFFER_SIZE)
        Tarnix::debugPrintf("discovery socket receive buffer %d bytes\n", int(granted));

    int32_t row = Tarnix::interfacePosition(interfaceIndex);
    if (row < 0) {
        Tarnix::initNetworking(true);
        row = Tarnix::interfacePosition(interfaceIndex);
    }
    if (!socket.joinMulticast(Tarnix::SocketAddress(DISCOVERY_GROUP, DISCOVERY_PORT), true, row) ||
        !socket.setMulticastInterface(ip)) {
        socket.close();
        return;
    }
    auto *notifier = new QSocketNotifier(socket.handle(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] { onSocketActivated(notifier); });
    m_sockets.emplace(socket.handle(), SocketEntry{socket, interfaceIndex});
    const bool stored = m_interfaces.emplace(interfaceIndex, InterfaceEntry{socket, notifier}).second;
    if (!stored) {
        // The interface already has its socket: this one goes again.
        m_sockets.erase(socket.handle());
        delete notifier;
        socket.close();
    }
}

void DiscoveryController::removeInterface(int interfaceIndex)
{
    const auto it = m_interfaces.find(interfaceIndex);
    if (it == m_interfaces.end())
        return;
    m_sockets.erase(it->second.socket.handle());
    retire(it->second.notifier);
    it->second.socket.close();
    m_interfaces.erase(it);
}

void DiscoveryController::discover(DiscoveryReplyHandler handler)
{
    m_replyHandler = std::move(handler);
    sendProbe();
}

void DiscoveryController::sendProbe()
{
    const auto probe = Discovery::probe();
    const Tarnix::SocketAddress destination(Discovery::DISCOVERY_GROUP, Discovery::DISCOVERY_PORT);
    for (auto &entry : m_interfaces)
        entry.second.socket.sendTo(probe.data(), int32_t(probe.size()), destination);
}

void DiscoveryController::clear()
{
    m_replyHandler = nullptr;
    for (auto &entry : m_interfaces) {
        retire(entry.second.notifier);
        entry.second.socket.close();
    }
    m_interfaces.clear();
    m_sockets.clear();
}

void DiscoveryController::onSocketActivated(QSocketNotifier *activated)
{
    activated->setEnabled(false);
    const auto it = m_sockets.find(Tarnix::NativeSocket(activated->socket()));
    if (it == m_sockets.end()) {
        activated->setEnabled(true);
        return;
    }
    Tarnix::Socket socket = it->second.socket;
    const int interfaceIndex = it->second.interfaceIndex;
    uint8_t buffer[Discovery::MAX_DATAGRAM_SIZE];
    // The reply handler may remove this interface, which closes the socket.
    while (socket.waitReadable(0) > 0) {
        Tarnix::SocketAddress sender;
        const int32_t size = socket.receiveFrom(buffer, int32_t(sizeof buffer), sender);
        if (size < 0)
            break;
        Discovery::ReplyMap entries;
        if (!Discovery::parseReply(buffer, size, entries) || !m_replyHandler)
            continue;
        m_replyHandler(entries, QHostAddress(sender.address), sender.port, interfaceIndex);
    }
    if (socket.isOpen())
        activated->setEnabled(true);
}
