#pragma once

// Every controller and remote device the desktop can reach: found by
// discovery, added by host address or reported by the cloud service. It keeps
// one entry per node with its session, owns a datagram socket per local
// interface, reads every incoming message and announces changes. GUI thread only.

#include "hardware/controller_network/discovery_controller.h"
#include "hardware/controller_network/network_interface_monitor.h"
#include "hardware/controller_network/node_info.h"

#include "hardware/dali/dali_frames.h"
#include "lx_engine/io_modules/io_m_rdm.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class NodeEntry;
class QUdpSocket;

namespace NetMessage {
enum class Form;
}

// A playlist's change on a node; no node reports one to this application.
struct PlaylistChangeData
{
};

class NodeController : public QObject
{
    Q_OBJECT

public:
    static constexpr int TICK_MS = 2500;
    static constexpr int64_t STALE_MS = 10000;
    static constexpr int64_t CLOUD_REPORT_AGE_MS = 120000;
    static constexpr int64_t DIRECT_RETRY_MS = 60000;
    static constexpr int DIRECT_RETRY_STEPS = 5;
    static constexpr quint16 DIRECT_NODE_PORT = 38008;

    using Clock = std::function<int64_t()>;
    using DaliReplyHandler = std::function<void(const Dali::BackwardsMessage &)>;

    explicit NodeController(QObject *parent = nullptr);
    ~NodeController() override;

    void start();
    void stop();

    NodeInfo nodeInfo(const NodeKey &key) const;
    bool hasNode(const NodeKey &key) const;
    bool isNodeUsable(const NodeKey &key) const;
    bool nodeHasBus(const NodeKey &key, NodeBus bus) const;
    bool nodeHasUser(const NodeKey &key, const QString &user) const;
    std::vector<NodeKey> nodeKeys() const;

    void setSelectedNode(const NodeKey &key);
    NodeKey selectedNode() const { return m_selectedKey; }
    void setIdentifyEnabled(bool enabled);
    NodeKey identifyTarget() const { return m_identifyTarget; }

    void setDirectNodes(const QStringList &hosts);

    void addCloudNode(const NodeKey &key, uint8_t variant, const SoftwareVersion &version, int patchCapacity,
                      const CloudNodeInfo &cloud);
    void setCloudNodePermissions(const NodeKey &key, int permissions);
    void removeCloudNode(const QString &siteId);

    void setDaliReplyHandler(DaliReplyHandler handler) { m_daliReplyHandler = std::move(handler); }

    // The callbacks that start() installs.
    bool onInterfaceChanged(NetworkInterfaceMonitor::InterfaceState state, int index, QHostAddress &address,
                            int prefixLength);
    void onDiscoveryReply(const Discovery::ReplyMap &entries, const QHostAddress &sender, quint16 senderPort,
                          int interfaceIndex);

    // One tick: the interface scan, the probes and the node ageing. The timer
    // runs it every 2500 ms; tests call it with their own clock.
    void tick();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    int64_t now() const { return m_clock(); }

    // For tests: the local port of an interface's session socket (0 when none).
    quint16 sessionPort(int interfaceIndex) const;

    // From the node entries.
    void dispatch(NodeEntry *entry, const QByteArray &message);
    void onSessionEstablished(NodeEntry *entry);

signals:
    void nodeFound(const NodeKey &key);
    void nodeConnected(const NodeKey &key);
    void nodeLost(const NodeKey &key);
    void nodeConfigChanged(const NodeKey &key);
    void nodeClockChanged(const NodeKey &key, const QDateTime &clock);
    void nodeAuthenticated(const NodeKey &key);
    void nodeUnauthenticated(const NodeKey &key);
    void nodeUploadProgress(const NodeKey &key, int progress, int total);
    void nodeUploadResult(const NodeKey &key, int result);
    void nodeDownloadProgress(const NodeKey &key, int progress, int total);
    void nodeDownloadResult(const NodeKey &key, int result);
    void nodeLogMessage(const NodeKey &key, const QByteArray &text);
    void nodeSelectionChanged(const NodeKey &key);
    void rdmDeviceFound(const Rdm::DeviceInfo &info);
    void nodeOstravelSyncProgress(const NodeKey &key, int progress, int total, int fileProgress, int fileTotal);
    void nodeOstravelSyncComplete(const NodeKey &key, int progress, int total);
    void nodePlaylistStateChanged(const NodeKey &key, const std::vector<PlaylistChangeData> &changes);
    void requestCloudPoll();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onUdpReadyRead();

private:
    struct DirectNode
    {
        QString host;
        quint16 port = 0;
        QPointer<NodeEntry> entry;
        int attempts = 0;
        int64_t lastAttempt = 0;
        bool identified = false;
    };

    NodeEntry *entryOf(const NodeKey &key) const;
    // The key of an entry in the table; false for one that is not (or no longer) there.
    bool keyOf(const NodeEntry *entry, NodeKey &key) const;
    void insertNode(const NodeKey &key, NodeEntry *entry);
    void removeNode(const NodeKey &key);
    void loseNode(const NodeKey &key, const char *format);
    bool isOffSubnet(const QHostAddress &address, int prefixLength, int interfaceIndex) const;
    void onNodeDiscovered(const NodeKey &key, const Discovery::DiscoveryRecord &record);
    void onDirectNodeIdentified(const NodeKey &key, const Discovery::DiscoveryRecord &record, NodeEntry *entry);
    void identifyDirectNode(NodeEntry *entry, const QByteArray &message);
    NodeEntry *createDirectEntry(DirectNode &node);
    void onTick();
    void sendDatagram(NodeEntry *entry, const QByteArray &message);
    void writeEmpty(NodeEntry *entry, NetMessage::Form form);
    void handleConfigReport(NodeEntry *entry, const QByteArray &message);

    std::map<NodeKey, NodeEntry *> m_nodes;
    std::map<const NodeEntry *, NodeKey> m_keys;
    mutable std::mutex m_tableMutex;
    std::map<int, QUdpSocket *> m_interfaceSockets;
    std::map<std::pair<QString, quint16>, DirectNode> m_directNodes;
    NodeKey m_selectedKey;
    NodeKey m_identifyTarget;
    NodeKey m_logNode;
    DaliReplyHandler m_daliReplyHandler;
    int m_tickTimer = 0;
    Clock m_clock;
    NetworkInterfaceMonitor m_monitor;
    DiscoveryController *m_discovery;
};
