#include "hardware/controller_network/node_entry.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/stream_assembler.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/station_version_match.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/running_version.h"

#include <QTcpSocket>
#include <QTimer>

NodeEntry::NodeEntry(NodeController *controller, bool needsSessionInfo)
    : QObject(controller), needsSessionInfo(needsSessionInfo), m_controller(controller), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &NodeEntry::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &NodeEntry::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NodeEntry::onError);
}

NodeEntry::~NodeEntry()
{
    // The socket goes with its parent; nothing it signals may reach this half-destroyed entry.
    m_socket->disconnect(this);
    if (resourceList)
        resourceList->promise.set_value(2);
}

void NodeEntry::connectTo(const QString &host, quint16 port)
{
    if (info.flags & (NodeInfo::NODE_CONNECTING | NodeInfo::NODE_CONNECTED))
        return;
    info.flags |= NodeInfo::NODE_CONNECTING;
    m_socket->bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ReuseAddressHint);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NodeEntry::resetSession()
{
    if (isTransferring())
        m_controller->endTransfer(this, 2);
    info.flags &= ~uint32_t(NodeInfo::NODE_CONNECTING | NodeInfo::NODE_CONNECTED);
    delete m_sessionInfoTimer;
    m_sessionInfoTimer = nullptr;
    m_socket->abort();
    m_position = 0;
    m_buffer.clear();
    if (resourceList)
        m_controller->completeResourceList(this, 2);
}

void NodeEntry::onTransferTimeout()
{
    if (isTransferring())
        m_controller->endTransfer(this, 1);
}

bool NodeEntry::write(const QByteArray &message)
{
    if (!isConnected())
        return false;
    return m_socket->write(message) == message.size();
}

quint16 NodeEntry::localPort() const
{
    return m_socket->localPort();
}

QHostAddress NodeEntry::peerAddress() const
{
    return m_socket->peerAddress();
}

quint16 NodeEntry::peerPort() const
{
    return m_socket->peerPort();
}

void NodeEntry::applyDiscovery(const Discovery::DiscoveryRecord &record, int64_t now, bool offSubnet)
{
    info.deviceType = record.deviceType;
    info.config.patchCapacity = uint32_t(record.patchCapacity);
    info.variant = uint8_t(record.variant);
    info.revision = int32_t(record.revision);
    info.version = record.version;
    info.address.setIp(record.address);
    info.address.setPrefixLength(record.prefixLength);
    info.reportedAddress = info.address;
    const QHostAddress reported(record.ipv4);
    if (!record.ipv4.isEmpty() && !reported.isNull())
        info.reportedAddress.setIp(reported);
    if (record.dhcp == 1)
        info.config.flags |= NodeConfig::FLAG_DHCP;
    info.wheelCount = uint16_t(record.wheelCount);
    info.port = record.port;
    info.interfaceIndex = record.interfaceIndex;
    info.httpPort = uint16_t(record.httpPort);
    info.httpsPort = uint16_t(record.httpsPort);
    info.lastSeen = now;
    if (offSubnet && !(info.flags & NodeInfo::NODE_DIRECT))
        info.flags |= NodeInfo::NODE_OFF_SUBNET;
    if (isSessionType(record.deviceType)) {
        if (record.version != applicationSoftwareVersion())
            info.flags |= NodeInfo::NODE_INCOMPATIBLE;
        if (!record.initialised)
            info.flags |= NodeInfo::NODE_UNINITIALISED;
        engineLog(0, 2, "Node initialise [%p]: %x -> %x, groups %x", static_cast<void *>(this), multicastKey,
                  record.multicastKey, groups);
        multicastKey = record.multicastKey;
    } else if (isTouchPanelType(record.deviceType)) {
        info.flags |= NodeInfo::NODE_REMOTE_DEVICE;
        if (!stationVersionMatches(record.deviceType, record.version, applicationSoftwareVersion()))
            info.flags |= NodeInfo::NODE_INCOMPATIBLE;
    }
}

void NodeEntry::indicateSelected(bool on)
{
    if (info.flags & NodeInfo::NODE_OFF_SUBNET)
        return;
    if (isConnected()) {
        QByteArray message;
        NetMessage::buildSelect(message, on);
        write(message);
        return;
    }
    if (on && !info.address.ip().isNull()) {
        info.flags |= NodeInfo::NODE_SELECT_PENDING;
        connectTo(info.address.ip().toString(), info.port);
    }
}

void NodeEntry::onConnected()
{
    engineLog(0, 2, "Node connected [%p], resetting groups %x -> 0", static_cast<void *>(this), groups);
    groups = 0;
    if (!needsSessionInfo) {
        establish();
        return;
    }
    delete m_sessionInfoTimer;
    m_sessionInfoTimer = new QTimer(this);
    m_sessionInfoTimer->setSingleShot(true);
    connect(m_sessionInfoTimer, &QTimer::timeout, this, [this] {
        engineLog(0, 2, "Node connection timeout [%p], resetting TCP connection", static_cast<void *>(this));
        resetSession();
    });
    m_sessionInfoTimer->start(SESSION_INFO_TIMEOUT_MS);
}

void NodeEntry::onReadyRead()
{
    QByteArray message;
    while (m_socket->bytesAvailable() > 0) {
        if (!StreamAssembler::next(*m_socket, m_position, m_buffer, message))
            continue;
        if (isConnected()) {
            m_controller->dispatch(this, message);
            continue;
        }
        uint32_t newGroups = 0;
        uint32_t newKey = 0;
        if (!(info.flags & NodeInfo::NODE_CONNECTING) || !NetMessage::readAuthentication(message, newGroups, newKey))
            continue;
        delete m_sessionInfoTimer;
        m_sessionInfoTimer = nullptr;
        engineLog(0, 2, "Node session info [%p], session key: %x -> %x, groups: %x -> %x", static_cast<void *>(this),
                  sessionKey, newKey, groups, newGroups);
        sessionKey = newKey;
        groups = newGroups;
        establish();
    }
}

void NodeEntry::onError(QAbstractSocket::SocketError)
{
    resetSession();
}

void NodeEntry::establish()
{
    info.flags &= ~uint32_t(NodeInfo::NODE_CONNECTING);
    info.flags |= NodeInfo::NODE_CONNECTED;
    m_controller->onSessionEstablished(this);
}
