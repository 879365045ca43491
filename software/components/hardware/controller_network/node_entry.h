#pragma once

// One node's live state inside the node controller: what is known of it, its
// session and the stream of that session.

#include "hardware/controller_network/discovery_protocol.h"
#include "hardware/controller_network/node_info.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>

#include <future>
#include <memory>
#include <set>

class NodeController;
class QIODevice;
class QTcpSocket;
class QTimer;

// One upload or download of a node.
struct NodeTransfer
{
    // Byte 12 of every data message: 2 project upload, 3 firmware upload; 0 when idle.
    uint8_t kind = 0;
    // Bytes sent (upload) or written (download).
    int64_t sent = 0;
    int64_t acknowledged = 0;
    int64_t total = 0;
    QSharedPointer<QIODevice> device;
    QTimer *timer = nullptr;
    // The file's MD5 goes after the file, for firmware to most devices.
    std::unique_ptr<QCryptographicHash> digest;
    QByteArray digestResult;
};

// A resource listing asked of a node.
struct ResourceListRequest
{
    std::set<QUuid> *destination = nullptr;
    std::promise<int> promise;
    QTimer *timer = nullptr;
};

class NodeEntry : public QObject
{
    Q_OBJECT

public:
    static constexpr int SESSION_INFO_TIMEOUT_MS = 2000;

    NodeEntry(NodeController *controller, bool needsSessionInfo);
    ~NodeEntry() override;

    NodeInfo info;
    // The session counts as established only after the node's AUTHENTICATION.
    bool needsSessionInfo = false;
    uint32_t multicastKey = 0;
    uint32_t sessionKey = 0;
    uint32_t groups = 0;
    NodeTransfer transfer;
    std::unique_ptr<ResourceListRequest> resourceList;

    bool isConnected() const { return info.flags & NodeInfo::NODE_CONNECTED; }
    bool isConnecting() const { return info.flags & NodeInfo::NODE_CONNECTING; }
    bool isTransferring() const { return info.flags & (NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING); }

    void connectTo(const QString &host, quint16 port);
    // Ends a running transfer (result 2) and a pending resource listing.
    void resetSession();
    // Messages are written only while the session is up; false when dropped.
    bool write(const QByteArray &message);
    void applyDiscovery(const Discovery::DiscoveryRecord &record, int64_t now, bool offSubnet);
    void indicateSelected(bool on);

    quint16 localPort() const;
    QHostAddress peerAddress() const;
    quint16 peerPort() const;

public slots:
    void onTransferTimeout();

private slots:
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);

private:
    void establish();

    NodeController *m_controller;
    QTcpSocket *m_socket;
    int m_position = 0;
    QByteArray m_buffer;
    QTimer *m_sessionInfoTimer = nullptr;
};
