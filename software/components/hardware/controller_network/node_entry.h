#pragma once

// One node's live state inside the node controller: what is known of it, its
// session and the stream of that session.

#include "hardware/controller_network/discovery_protocol.h"
#include "hardware/controller_network/node_info.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

class NodeController;
class QTcpSocket;
class QTimer;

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

    bool isConnected() const { return info.flags & NodeInfo::NODE_CONNECTED; }
    bool isConnecting() const { return info.flags & NodeInfo::NODE_CONNECTING; }
    bool isTransferring() const { return info.flags & (NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING); }

    void connectTo(const QString &host, quint16 port);
    void resetSession();
    // Messages are written only while the session is up; false when dropped.
    bool write(const QByteArray &message);
    void applyDiscovery(const Discovery::DiscoveryRecord &record, int64_t now, bool offSubnet);
    void indicateSelected(bool on);

    quint16 localPort() const;
    QHostAddress peerAddress() const;
    quint16 peerPort() const;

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
