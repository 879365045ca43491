#include "hardware/controller_network/node_controller.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_entry.h"
#include "hardware/controller_network/node_log_name.h"
#include "hardware/controller_network/session_ports.h"

#include "os/network_interfaces.h"
#include "tarnix_core/util/clocks.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/running_version.h"

#include <QNetworkInterface>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>
#include <QUdpSocket>

#include <algorithm>
#include <set>

namespace {

bool sameCloud(const CloudNodeInfo &a, const CloudNodeInfo &b)
{
    return a.siteId == b.siteId && a.deviceId == b.deviceId && a.deviceName == b.deviceName && a.online == b.online &&
           a.cloudStatus == b.cloudStatus && a.cloudPermissions == b.cloudPermissions;
}

// Everything a node's watchers show, leaving out the times it was last heard of.
bool sameState(const NodeInfo &a, const NodeInfo &b)
{
    return a.flags == b.flags && a.version == b.version && a.deviceType == b.deviceType && a.variant == b.variant &&
           a.revision == b.revision && a.reportedAddress == b.reportedAddress && a.address == b.address &&
           a.host == b.host && a.wheelCount == b.wheelCount && a.port == b.port && a.httpPort == b.httpPort &&
           a.httpsPort == b.httpsPort && a.interfaceIndex == b.interfaceIndex && a.config == b.config &&
           sameCloud(a.cloud, b.cloud) && sameRemoteDeviceSettings(a.remoteSettings, b.remoteSettings);
}

// The node's own status report about the cloud survives losing the cloud service's data.
void forgetCloudData(NodeInfo &info)
{
    const int32_t status = info.cloud.cloudStatus;
    info.cloud = CloudNodeInfo();
    info.cloud.cloudStatus = status;
}

void setFlag(uint32_t &flags, uint32_t flag, bool on)
{
    flags = on ? (flags | flag) : (flags & ~flag);
}

// The node's wall clock as local date and time fields.
QDateTime wallClock(int64_t utcSeconds, int16_t offsetMinutes)
{
    // Far beyond any calendar, so that the shift cannot overflow.
    constexpr int64_t LIMIT = int64_t(1) << 52;
    const int64_t seconds = std::clamp<int64_t>(utcSeconds, -LIMIT, LIMIT) + int64_t(offsetMinutes) * 60;
    const QDateTime shifted = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QDateTime(shifted.date(), shifted.time(), Qt::LocalTime);
}

} // namespace

NodeController::NodeController(QObject *parent)
    : QObject(parent), m_loginConstants(LoginConstants::fromSettings(QSettings())), m_waitTimer(new QTimer(this)),
      m_clock([] { return int64_t(Tarnix::tickCount64()); }), m_discovery(new DiscoveryController(this))
{
    qRegisterMetaType<NodeKey>("NodeKey");
    qRegisterMetaType<Rdm::DeviceInfo>("Rdm::DeviceInfo");
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &NodeController::onWaitTimeout);
}

NodeController::~NodeController()
{
    stop();
}

void NodeController::start()
{
    m_monitor.start([this](NetworkInterfaceMonitor::InterfaceState state, int index, QHostAddress &address,
                           int prefixLength) { return onInterfaceChanged(state, index, address, prefixLength); });
    m_discovery->discover([this](const Discovery::ReplyMap &entries, const QHostAddress &sender, quint16 port,
                                 int index) { onDiscoveryReply(entries, sender, port, index); });
    if (m_tickTimer == 0)
        m_tickTimer = startTimer(TICK_MS, Qt::CoarseTimer);
}

void NodeController::stop()
{
    if (NodeEntry *target = entryOf(m_identifyTarget))
        target->indicateSelected(false);
    m_identifyTarget = NodeKey();
    m_discovery->clear();
    m_monitor.clear();
    m_credentials.clear();
    for (auto &socket : m_interfaceSockets)
        delete socket.second;
    m_interfaceSockets.clear();
    if (m_tickTimer != 0)
        killTimer(m_tickTimer);
    m_tickTimer = 0;
}

NodeEntry *NodeController::entryOf(const NodeKey &key) const
{
    const auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : it->second;
}

bool NodeController::keyOf(const NodeEntry *entry, NodeKey &key) const
{
    const auto it = m_keys.find(entry);
    if (it == m_keys.end())
        return false;
    key = it->second;
    return true;
}

NodeInfo NodeController::nodeInfo(const NodeKey &key) const
{
    const NodeEntry *entry = entryOf(key);
    return entry ? entry->info : NodeInfo();
}

bool NodeController::hasNode(const NodeKey &key) const
{
    return entryOf(key) != nullptr;
}

bool NodeController::isNodeUsable(const NodeKey &key) const
{
    const NodeEntry *entry = entryOf(key);
    return entry && entry->info.isUsable();
}

bool NodeController::nodeHasBus(const NodeKey &key, NodeBus bus) const
{
    const NodeEntry *entry = entryOf(key);
    if (!entry)
        return false;
    const auto &buses = entry->info.config.buses;
    return std::find(buses.begin(), buses.end(), bus) != buses.end();
}

bool NodeController::nodeHasUser(const NodeKey &key, const QString &user) const
{
    const NodeEntry *entry = entryOf(key);
    if (!entry)
        return false;
    const auto &users = entry->info.config.users;
    return std::any_of(users.begin(), users.end(), [&](const NodeUser &u) { return u.name == user; });
}

std::vector<NodeKey> NodeController::nodeKeys() const
{
    std::vector<NodeKey> keys;
    for (const auto &node : m_nodes)
        keys.push_back(node.first);
    return keys;
}

quint16 NodeController::sessionPort(int interfaceIndex) const
{
    const auto it = m_interfaceSockets.find(interfaceIndex);
    return it == m_interfaceSockets.end() ? 0 : it->second->localPort();
}

void NodeController::insertNode(const NodeKey &key, NodeEntry *entry)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_nodes[key] = entry;
    m_keys[entry] = key;
}

void NodeController::removeNode(const NodeKey &key)
{
    NodeEntry *entry = entryOf(key);
    if (!entry)
        return;
    entry->resetSession();
    entry->deleteLater();
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        m_nodes.erase(key);
        m_keys.erase(entry);
    }
    for (auto &direct : m_directNodes) {
        if (direct.second.entry == entry) {
            direct.second.entry = nullptr;
            direct.second.identified = false;
        }
    }
}

void NodeController::loseNode(const NodeKey &key, const char *format)
{
    const NodeLogName name(key);
    engineLog(0, 2, format, name.model.constData(), name.serial.constData());
    removeNode(key);
    if (m_identifyTarget == key)
        m_identifyTarget = NodeKey();
    if (m_selectedKey == key) {
        m_selectedKey = NodeKey();
        emit nodeSelectionChanged(m_selectedKey);
    }
    emit nodeLost(key);
}

void NodeController::setSelectedNode(const NodeKey &key)
{
    if (key == m_selectedKey)
        return;
    m_selectedKey = key;
    emit nodeSelectionChanged(key);
}

void NodeController::setIdentifyEnabled(bool enabled)
{
    if (m_selectedKey.isEmpty())
        return;
    const NodeKey target = enabled ? m_selectedKey : NodeKey();
    if (target == m_identifyTarget)
        return;
    if (NodeEntry *old = entryOf(m_identifyTarget))
        old->indicateSelected(false);
    m_identifyTarget = target;
    if (NodeEntry *entry = entryOf(target))
        entry->indicateSelected(true);
}

bool NodeController::onInterfaceChanged(NetworkInterfaceMonitor::InterfaceState state, int index,
                                        QHostAddress &address, int)
{
    if (state == NetworkInterfaceMonitor::Removed || state == NetworkInterfaceMonitor::Changed) {
        const auto it = m_interfaceSockets.find(index);
        if (it != m_interfaceSockets.end()) {
            delete it->second;
            m_interfaceSockets.erase(it);
        }
        m_discovery->removeInterface(index);
        if (state == NetworkInterfaceMonitor::Removed)
            return true;
    }
    auto *socket = new QUdpSocket(this);
    connect(socket, &QUdpSocket::readyRead, this, &NodeController::onUdpReadyRead);
    // Bound to any address: the system hands group datagrams only to sockets bound
    // to the group or to any address. Only the groups it joins reach it.
    if (!bindFirstFreePort(*socket, QHostAddress::AnyIPv4)) {
        Tarnix::debugPrintf("failed to bind pUdpSocket to %s\n", address.toString().toUtf8().constData());
        delete socket;
        return false;
    }
    Tarnix::receiveJoinedGroupsOnly(*socket);
    const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(index);
    Tarnix::joinMulticastGroup(*socket, sessionMulticastGroup(), interface);
    socket->setMulticastInterface(interface);
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, Discovery::MULTICAST_TTL);
    m_interfaceSockets[index] = socket;
    m_discovery->addInterface(index, address);
    return true;
}

void NodeController::onDiscoveryReply(const Discovery::ReplyMap &entries, const QHostAddress &sender, quint16,
                                      int interfaceIndex)
{
    NodeKey key;
    Discovery::DiscoveryRecord record;
    if (Discovery::recordFromReply(entries, sender, interfaceIndex, key, record))
        onNodeDiscovered(key, record);
}

bool NodeController::isOffSubnet(const QHostAddress &address, int prefixLength, int interfaceIndex) const
{
    const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(interfaceIndex);
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (address.isInSubnet(entry.ip(), entry.prefixLength()) && entry.ip().isInSubnet(address, prefixLength))
            return false;
    }
    return true;
}

void NodeController::onNodeDiscovered(const NodeKey &key, const Discovery::DiscoveryRecord &record)
{
    const int64_t t = now();
    NodeEntry *entry = entryOf(key);
    if (!entry) {
        entry = new NodeEntry(this, isSessionType(key.deviceType));
        insertNode(key, entry);
        entry->applyDiscovery(record, t, isOffSubnet(record.address, record.prefixLength, record.interfaceIndex));
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s found [%p]", name.model.constData(), name.serial.constData(),
                  static_cast<void *>(entry));
        QPointer<NodeEntry> alive(entry);
        emit nodeFound(key);
        if (!alive || entryOf(key) != entry || !entry->info.isReachable())
            return;
        if (isSessionType(key.deviceType))
            entry->connectTo(entry->info.address.ip().toString(), entry->info.port);
        else if (isTouchPanelType(key.deviceType))
            writeEmpty(entry, NetMessage::Form::REMOTE_SETTINGS_REQUEST);
        return;
    }
    NodeInfo &info = entry->info;
    if (info.flags & NodeInfo::NODE_DIRECT)
        return;
    // Already reached on another interface.
    if (!info.address.ip().isNull() && record.interfaceIndex != info.interfaceIndex &&
        !(info.flags & NodeInfo::NODE_OFF_SUBNET))
        return;

    const NodeInfo before = info;
    const uint32_t keyBefore = entry->multicastKey;
    const uint32_t groupsBefore = entry->groups;
    bool reset = false;
    const auto recomputeSubnet = [&](int interfaceIndex) {
        const bool wasOff = info.flags & NodeInfo::NODE_OFF_SUBNET;
        const bool off = isOffSubnet(record.address, record.prefixLength, interfaceIndex);
        setFlag(info.flags, NodeInfo::NODE_OFF_SUBNET, off);
        if (off && !wasOff)
            info.config = NodeConfig();
        entry->resetSession();
        reset = true;
    };

    if (record.version != info.version) {
        info.version = record.version;
        setFlag(info.flags, NodeInfo::NODE_INCOMPATIBLE, record.version != applicationSoftwareVersion());
    }
    setFlag(info.flags, NodeInfo::NODE_UNINITIALISED, !record.initialised);
    QPointer<NodeEntry> alive(entry);
    if (record.multicastKey != entry->multicastKey) {
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s multicast key changed (reset?) %x -> %x, mask 0", name.model.constData(),
                  name.serial.constData(), entry->multicastKey, record.multicastKey);
        entry->multicastKey = record.multicastKey;
        if (record.multicastKey != 0) {
            entry->groups = 0;
            emit nodeUnauthenticated(key);
        } else {
            emit nodeAuthenticated(key);
        }
        if (!alive || entryOf(key) != entry)
            return;
    }
    QNetworkAddressEntry address;
    address.setIp(record.address);
    address.setPrefixLength(record.prefixLength);
    const QHostAddress reported(record.ipv4);
    if (info.address == address && info.port == record.port) {
        if (!record.ipv4.isEmpty() && !reported.isNull())
            info.reportedAddress.setIp(reported);
    } else {
        // Discovery replies are not authenticated: whoever answers at a new
        // address logs in afresh.
        m_credentials.erase(key);
        recomputeSubnet(info.interfaceIndex);
        info.address = address;
        info.reportedAddress = address;
        if (!record.ipv4.isEmpty() && !reported.isNull())
            info.reportedAddress.setIp(reported);
        info.port = record.port;
    }
    info.wheelCount = uint16_t(record.wheelCount);
    if (record.interfaceIndex != info.interfaceIndex) {
        info.interfaceIndex = record.interfaceIndex;
        recomputeSubnet(info.interfaceIndex);
    }
    info.httpPort = uint16_t(record.httpPort);
    info.httpsPort = uint16_t(record.httpsPort);
    info.lastSeen = t;

    if (isSessionType(key.deviceType) && info.isReachable() && !reset) {
        if (entry->isConnected())
            writeEmpty(entry, NetMessage::Form::CONFIG_REQUEST);
        else if (!entry->isConnecting())
            entry->connectTo(info.address.ip().toString(), info.port);
    }
    if (!sameState(before, info) || keyBefore != entry->multicastKey || groupsBefore != entry->groups)
        emit nodeConfigChanged(key);
}

void NodeController::setDirectNodes(const QStringList &hosts)
{
    std::set<std::pair<QString, quint16>> wanted;
    for (const QString &text : hosts) {
        const QStringList parts = text.split(QLatin1Char(':'));
        quint16 port = DIRECT_NODE_PORT;
        if (parts.size() == 2) {
            bool ok = false;
            port = parts[1].toUShort(&ok);
            if (!ok)
                continue;
        } else if (parts.size() != 1) {
            continue;
        }
        if (parts[0].isEmpty())
            continue;
        wanted.emplace(parts[0], port);
    }
    for (auto it = m_directNodes.begin(); it != m_directNodes.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        NodeKey key;
        NodeEntry *entry = it->second.entry;
        if (entry && !keyOf(entry, key)) {
            entry->resetSession();
            entry->deleteLater();
        }
        it = m_directNodes.erase(it);
    }
    for (const auto &id : wanted) {
        if (m_directNodes.count(id))
            continue;
        DirectNode &node = m_directNodes[id];
        node.host = id.first;
        node.port = id.second;
        createDirectEntry(node);
    }
}

NodeEntry *NodeController::createDirectEntry(DirectNode &node)
{
    auto *entry = new NodeEntry(this, true);
    entry->info.flags |= NodeInfo::NODE_DIRECT;
    entry->info.host = node.host;
    node.entry = entry;
    node.attempts = 1;
    node.lastAttempt = now();
    node.identified = false;
    entry->connectTo(node.host, node.port);
    return entry;
}

void NodeController::identifyDirectNode(NodeEntry *entry, const QByteArray &message)
{
    DirectNode *direct = nullptr;
    for (auto &node : m_directNodes) {
        if (node.second.entry == entry)
            direct = &node.second;
    }
    NodeIdentity identity;
    if (!direct || !NetMessage::readIdentity(message, identity))
        return;
    Discovery::DiscoveryRecord record;
    record.deviceType = identity.deviceType;
    record.variant = identity.variant;
    record.revision = uint32_t(identity.revision);
    record.version = identity.version;
    record.address = entry->peerAddress();
    record.port = entry->peerPort();
    record.prefixLength = identity.prefixLength;
    record.dhcp = 0;
    record.httpPort = identity.httpPort;
    record.httpsPort = identity.httpsPort;
    record.initialised = identity.initialised;
    record.multicastKey = 0;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &e : interface.addressEntries()) {
            if (record.interfaceIndex < 0 && e.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                record.address.isInSubnet(e.ip(), e.prefixLength()))
                record.interfaceIndex = interface.index();
        }
    }
    NodeKey key;
    key.deviceType = identity.deviceType;
    key.serial = identity.serial;
    const QPointer<NodeEntry> alive(entry);
    onDirectNodeIdentified(key, record, entry);
    if (alive && entryOf(key) == entry) {
        for (auto &node : m_directNodes) {
            if (node.second.entry == entry)
                node.second.identified = true;
        }
    }
}

void NodeController::onDirectNodeIdentified(const NodeKey &key, const Discovery::DiscoveryRecord &record,
                                            NodeEntry *entry)
{
    NodeEntry *known = entryOf(key);
    if (!known) {
        NodeKey old;
        if (keyOf(entry, old))
            return;
        insertNode(key, entry);
        entry->applyDiscovery(record, now(), false);
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s found (direct)", name.model.constData(), name.serial.constData());
        const QPointer<NodeEntry> alive(entry);
        emit nodeFound(key);
        if (alive && entryOf(key) == entry && isSessionType(key.deviceType) && entry->info.isUsable())
            writeEmpty(entry, NetMessage::Form::CONFIG_REQUEST);
        if (alive && entryOf(key) == entry)
            tryStoredCredentials(entry);
        return;
    }
    // The same node reached otherwise keeps the entry it has.
    if (known != entry)
        return;
    NodeInfo &info = entry->info;
    const NodeInfo before = info;
    if (record.version != info.version) {
        info.version = record.version;
        setFlag(info.flags, NodeInfo::NODE_INCOMPATIBLE, record.version != applicationSoftwareVersion());
    }
    setFlag(info.flags, NodeInfo::NODE_UNINITIALISED, !record.initialised);
    info.httpPort = uint16_t(record.httpPort);
    info.httpsPort = uint16_t(record.httpsPort);
    info.lastSeen = now();
    if (isSessionType(key.deviceType) && info.isUsable())
        writeEmpty(entry, NetMessage::Form::CONFIG_REQUEST);
    if (!sameState(before, info))
        emit nodeConfigChanged(key);
}

void NodeController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_tickTimer)
        tick();
    else
        QObject::timerEvent(event);
}

void NodeController::tick()
{
    m_monitor.scan();
    m_discovery->sendProbe();
    onTick();
}

void NodeController::onTick()
{
    const int64_t t = now();
    std::vector<NodeKey> lost;
    std::vector<NodeKey> changed;
    for (const auto &node : m_nodes) {
        NodeEntry *entry = node.second;
        NodeInfo &info = entry->info;
        const bool hasAddress = !info.address.ip().isNull();
        const bool inCloud = !info.cloud.deviceId.isNull();
        const bool cloudFresh = inCloud && t - info.cloud.lastCloudReport <= CLOUD_REPORT_AGE_MS;
        if (hasAddress && t - info.lastSeen > STALE_MS && !entry->isTransferring()) {
            if (!cloudFresh) {
                lost.push_back(node.first);
                continue;
            }
            // Still known to the cloud service: kept, without its local address.
            entry->resetSession();
            info.flags &= NodeInfo::NODE_INCOMPATIBLE;
            info.address = QNetworkAddressEntry();
            info.reportedAddress = QNetworkAddressEntry();
            info.host.clear();
            info.lastConfigTime = 0;
            info.wheelCount = 0;
            info.port = 0;
            info.httpPort = 0;
            info.httpsPort = 0;
            info.interfaceIndex = -1;
            changed.push_back(node.first);
        } else if (inCloud && !cloudFresh) {
            // An entry with neither an address nor cloud data would stay for ever.
            if (!hasAddress) {
                lost.push_back(node.first);
                continue;
            }
            forgetCloudData(info);
            changed.push_back(node.first);
        }
    }
    for (const NodeKey &key : changed) {
        if (hasNode(key))
            emit nodeConfigChanged(key);
    }
    for (const NodeKey &key : lost) {
        if (hasNode(key))
            loseNode(key, "%s %s lost");
    }

    for (auto &direct : m_directNodes) {
        DirectNode &node = direct.second;
        if (!node.entry) {
            createDirectEntry(node);
            continue;
        }
        if (node.entry->isConnected()) {
            writeEmpty(node.entry, NetMessage::Form::IDENTIFY);
        } else if (!node.entry->isConnecting() &&
                   t - node.lastAttempt > int64_t(std::min(node.attempts, DIRECT_RETRY_STEPS)) * DIRECT_RETRY_MS) {
            ++node.attempts;
            node.lastAttempt = t;
            node.entry->connectTo(node.host, node.port);
        }
    }
}

void NodeController::addCloudNode(const NodeKey &key, uint8_t variant, const SoftwareVersion &version,
                                  int patchCapacity, const CloudNodeInfo &cloud)
{
    const int64_t t = now();
    NodeEntry *entry = entryOf(key);
    if (!entry) {
        entry = new NodeEntry(this, isSessionType(key.deviceType));
        insertNode(key, entry);
        NodeInfo &info = entry->info;
        info.deviceType = key.deviceType;
        info.version = version;
        setFlag(info.flags, NodeInfo::NODE_INCOMPATIBLE, version != applicationSoftwareVersion());
        info.variant = variant;
        info.revision = -1;
        info.config.patchCapacity = uint32_t(patchCapacity);
        info.cloud = cloud;
        info.cloud.cloudPermissions = -1;
        info.cloud.lastCloudReport = t;
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s added from Cloud", name.model.constData(), name.serial.constData());
        emit nodeFound(key);
        return;
    }
    NodeInfo &info = entry->info;
    const NodeInfo before = info;
    if (version != info.version) {
        info.version = version;
        setFlag(info.flags, NodeInfo::NODE_INCOMPATIBLE, version != applicationSoftwareVersion());
    }
    info.cloud.lastCloudReport = t;
    info.cloud.siteId = cloud.siteId;
    info.cloud.deviceId = cloud.deviceId;
    info.cloud.deviceName = cloud.deviceName;
    info.cloud.online = cloud.online;
    if (!sameState(before, info))
        emit nodeConfigChanged(key);
}

void NodeController::setCloudNodePermissions(const NodeKey &key, int permissions)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || entry->info.cloud.cloudPermissions == permissions)
        return;
    entry->info.cloud.cloudPermissions = permissions;
    emit nodeConfigChanged(key);
}

void NodeController::removeCloudNode(const QString &siteId)
{
    std::vector<NodeKey> lost;
    std::vector<NodeKey> changed;
    for (const auto &node : m_nodes) {
        NodeInfo &info = node.second->info;
        if (info.cloud.deviceId.isNull() || info.cloud.siteId != siteId)
            continue;
        if (info.address.ip().isNull()) {
            lost.push_back(node.first);
            continue;
        }
        forgetCloudData(info);
        changed.push_back(node.first);
    }
    for (const NodeKey &key : lost) {
        if (hasNode(key))
            loseNode(key, "%s %s lost from Cloud");
    }
    for (const NodeKey &key : changed) {
        if (hasNode(key))
            emit nodeConfigChanged(key);
    }
}

void NodeController::writeEmpty(NodeEntry *entry, NetMessage::Form form)
{
    QByteArray message;
    NetMessage::buildEmpty(message, form);
    if (form == NetMessage::Form::REMOTE_SETTINGS_REQUEST)
        sendDatagram(entry, message);
    else
        entry->write(message);
}

bool NodeController::sendDatagram(NodeEntry *entry, const QByteArray &message)
{
    return sendDatagramTo(entry, message, entry->info.address.ip());
}

bool NodeController::sendDatagramTo(NodeEntry *entry, const QByteArray &message, const QHostAddress &to)
{
    const auto it = m_interfaceSockets.find(entry->info.interfaceIndex);
    if (it == m_interfaceSockets.end())
        return false;
    // The socket is bound to any address to hear the session group, so a
    // broadcast from it would leave by the default route, not by the
    // interface the node was found on.
    if (to == QHostAddress(QHostAddress::Broadcast))
        return Tarnix::writeDatagramOnInterface(*it->second, message, to, entry->info.port,
                                                entry->info.interfaceIndex) == message.size();
    return it->second->writeDatagram(message, to, entry->info.port) == message.size();
}

void NodeController::onUdpReadyRead()
{
    auto *socket = qobject_cast<QUdpSocket *>(sender());
    if (!socket)
        return;
    char buffer[NetMessage::DATAGRAM_BUFFER_SIZE];
    while (socket->hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 size = socket->readDatagram(buffer, sizeof buffer, &from, &fromPort);
        if (size < 0)
            break;
        const QByteArray datagram(buffer, int(size));
        if (!NetMessage::isAcceptableDatagram(datagram))
            continue;
        std::vector<QPointer<NodeEntry>> receivers;
        for (const auto &node : m_nodes) {
            const NodeInfo &info = node.second->info;
            if (!info.address.ip().isNull() && info.address.ip().toIPv4Address() == from.toIPv4Address() &&
                info.port == fromPort)
                receivers.emplace_back(node.second);
        }
        for (const auto &entry : receivers) {
            if (entry)
                dispatch(entry, datagram);
        }
    }
}

void NodeController::onSessionEstablished(NodeEntry *entry)
{
    NodeKey key;
    const QPointer<NodeEntry> alive(entry);
    if (keyOf(entry, key))
        emit nodeConnected(key);
    if (!alive || !entry->isConnected())
        return;
    tryStoredCredentials(entry);
    if (!alive || !entry->isConnected())
        return;
    if (entry->info.flags & NodeInfo::NODE_DIRECT)
        writeEmpty(entry, NetMessage::Form::IDENTIFY);
    if (entry->info.flags & NodeInfo::NODE_SELECT_PENDING) {
        entry->info.flags &= ~uint32_t(NodeInfo::NODE_SELECT_PENDING);
        QByteArray message;
        NetMessage::buildSelect(message, true);
        entry->write(message);
    }
    sendUploadBlocks(entry);
    if (entry->needsSessionInfo)
        writeEmpty(entry, NetMessage::Form::CONFIG_REQUEST);
}

void NodeController::handleConfigReport(NodeEntry *entry, const QByteArray &message)
{
    NodeConfig report;
    if (!NetMessage::readConfigReport(message, report))
        return;
    NodeInfo &info = entry->info;
    // A new clock reading alone is no change of the configuration.
    info.config.clockSeconds = report.clockSeconds;
    info.config.utcOffsetMinutes = report.utcOffsetMinutes;
    const bool changed = report != info.config;
    info.config = std::move(report);
    info.lastConfigTime = now();
    NodeKey key;
    if (!keyOf(entry, key))
        return;
    const QPointer<NodeEntry> alive(entry);
    if (changed)
        emit nodeConfigChanged(key);
    if (alive)
        emit nodeClockChanged(key, wallClock(entry->info.config.clockSeconds, entry->info.config.utcOffsetMinutes));
}

void NodeController::dispatch(NodeEntry *entry, const QByteArray &message)
{
    using namespace NetMessage;
    NodeKey key;
    const bool inTable = keyOf(entry, key);
    switch (messageType(message)) {
    case RESULT:
        handleResult(entry, message);
        break;
    case FILE_BEGIN:
    case FILE_DATA:
        handleDownloadBlock(entry, message);
        break;
    case FILE_ACK:
        handleFileAck(entry, message);
        break;
    case AUTH:
        handleAuth(entry, message);
        break;
    case IDENTITY:
        identifyDirectNode(entry, message);
        break;
    case RESOURCE_LIST:
        handleResourceList(entry, message);
        break;
    case CONFIG_REPORT:
        handleConfigReport(entry, message);
        break;
    case LOG: {
        QByteArray text;
        if (readLogText(message, text) && inTable)
            emit nodeLogMessage(key, text);
        break;
    }
    case DALI_REPLY: {
        Dali::BackwardsMessage reply;
        if (readDaliReply(message, reply) && m_daliReplyHandler)
            m_daliReplyHandler(reply);
        break;
    }
    case RDM: {
        Rdm::DeviceInfo device;
        if (readRdmDeviceInfo(message, device) && inTable)
            emit rdmDeviceFound(device);
        break;
    }
    case CLOUD_STATUS: {
        uint8_t status = 0;
        if (!readCloudStatus(message, status))
            break;
        entry->info.cloud.cloudStatus = status;
        if (!inTable)
            break;
        if (status == 0 || status == 3)
            emit requestCloudPoll();
        if (hasNode(key))
            emit nodeConfigChanged(key);
        break;
    }
    case REMOTE_SETTINGS: {
        RemoteDeviceSettings settings;
        if (!readRemoteSettings(message, settings) || sameRemoteDeviceSettings(settings, entry->info.remoteSettings))
            break;
        entry->info.remoteSettings = settings;
        if (inTable)
            emit nodeConfigChanged(key);
        break;
    }
    default:
        break;
    }
}
