#pragma once

// Every controller and remote device the desktop can reach: found by
// discovery, added by host address or reported by the cloud service. It keeps
// one entry per node with its session, owns a datagram socket per local
// interface, reads every incoming message and announces changes. GUI thread only.

#include "hardware/controller_network/discovery_controller.h"
#include "hardware/controller_network/login_digest.h"
#include "hardware/controller_network/network_interface_monitor.h"
#include "hardware/controller_network/node_info.h"

#include "hardware/dali/dali_frames.h"
#include "lx_engine/io_modules/io_m_rdm.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct DaliAddress;
class NodeEntry;
class QEventLoop;
class QIODevice;
class QTimer;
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
    bool isStarted() const { return m_tickTimer != 0; }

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

    // --- Login and user accounts. A reply wait runs a nested event loop; only
    // one runs at a time, and a request made while one runs fails at once.
    static constexpr int LOGIN_WAIT_MS = 2000;
    static constexpr int REPLY_WAIT_MS = 3000;

    void setLoginConstants(const LoginConstants &constants) { m_loginConstants = constants; }
    const LoginConstants &loginConstants() const { return m_loginConstants; }

    bool login(const NodeKey &key, const QString &user, const QString &password);
    bool logout(const NodeKey &key);
    int setNodePassword(const NodeKey &key, const QString &user, const QString &password);
    bool isNodeAuthenticated(const NodeKey &key) const;
    bool isLoggedInAs(const NodeKey &key, const QString &user) const;
    int addNodeUser(const NodeKey &key, const QString &name, int groups, const QString &password);
    int removeNodeUser(const NodeKey &key, const QString &name);
    int modifyNodeUser(const NodeKey &key, const QString &name, const std::optional<QString> &newName,
                       const std::optional<int> &groups, const std::optional<LoginDigest> &password);
    int setNodeGuestGroups(const NodeKey &key, int groups);

    // --- File transfers, one at a time per node; results as in TransferRules.
    bool uploadFirmware(const NodeKey &key, const QSharedPointer<QIODevice> &file);
    bool uploadFile(const NodeKey &key, const QSharedPointer<QIODevice> &file, uint8_t kind);
    bool requestFile(const NodeKey &key, uint8_t kind, const QSharedPointer<QIODevice> &destination);
    bool cancelUpload(const NodeKey &key);
    bool cancelDownload(const NodeKey &key);

    // --- Requests.
    bool waitForReply(int type, int milliseconds);
    bool isWaiting() const;
    int sendAndWaitResult(const NodeKey &key, const QByteArray &message);
    int setNodeNetworkConfig(const NodeKey &key, const NodeNetworkConfig &settings);
    bool setNodeClock(const NodeKey &key, const QDateTime &localTime);
    bool sendLiveOutput(const NodeKey &key, const uint8_t *record);
    void stopLiveOutput();
    void setLogNode(const NodeKey &key, bool enable);
    NodeKey logNode() const { return m_logNode; }
    void clearNodeLog(const NodeKey &key);
    // The listed resources are added to `destination`, which must outlive the
    // request; the promise gets 0 for a whole list, 1 when the node fell silent
    // and 2 when its session ended.
    bool requestResourceList(const NodeKey &key, std::set<QUuid> *destination, std::promise<int> promise);
    int sendProvisioning(const NodeKey &key, const QByteArray &text);
    bool requestRestart(const NodeKey &key);
    int setRemoteDeviceSettings(const NodeKey &key, const RemoteDeviceSettings &settings);
    bool rdmDiscovery(const NodeKey &key, const Rdm::UniverseKey &universe, bool start);
    bool rdmIdentify(const NodeKey &key, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device, bool on);
    bool rdmSetStartAddress(const NodeKey &key, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                            uint16_t address);
    bool rdmSetPersonality(const NodeKey &key, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                           uint16_t personality);

    // --- DALI commands, paced per node and bus: a newer command for the same
    // target and kind replaces one still queued.
    using DaliValues = std::array<uint8_t, 6>;
    void queueDaliCommand(const NodeKey &key, NodeBus bus, uint8_t commandKind, uint32_t addressType,
                          uint8_t address, const DaliValues &values, uint8_t options);
    void flushDaliQueues();
    void clearDaliQueue(const NodeKey &key, NodeBus bus);
    bool hasDaliQueue(const NodeKey &key, NodeBus bus) const;
    bool sendDaliFrame(const NodeKey &key, NodeBus bus, uint32_t frameWord, uint8_t expectsAnswer, uint8_t tail);
    // A project controller or remote device (array and id) as the node and bus
    // that carry its DALI line; the empty key and bus 255 when none does.
    static std::pair<NodeKey, NodeBus> daliBusOf(uint32_t array, uint32_t objectId);

    // Tests shorten the long waits and transfer time-outs with a divisor.
    void setTimeoutDivisor(int divisor) { m_timeoutDivisor = divisor < 1 ? 1 : divisor; }
    int scaledTimeout(int milliseconds) const { return milliseconds / m_timeoutDivisor; }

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
    void endTransfer(NodeEntry *entry, int result);
    void completeResourceList(NodeEntry *entry, int value);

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
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onUdpReadyRead();
    void onWaitTimeout();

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
    // False when the entry has no interface socket or the send failed.
    bool sendDatagram(NodeEntry *entry, const QByteArray &message);
    bool sendDatagramTo(NodeEntry *entry, const QByteArray &message, const QHostAddress &to);
    void writeEmpty(NodeEntry *entry, NetMessage::Form form);
    void handleConfigReport(NodeEntry *entry, const QByteArray &message);

    // Credentials hold the password's digest and the address the login
    // succeeded at: a node heard at another address is not handed them.
    struct Credentials
    {
        QString user;
        LoginDigest password{};
        QHostAddress address;
        quint16 port = 0;
    };
    void storeCredentials(const NodeKey &key, NodeEntry *entry, const QString &user, const LoginDigest &password);
    const Credentials *credentialsFor(const NodeKey &key, const NodeEntry *entry);
    void tryStoredCredentials(NodeEntry *entry);
    void handleAuth(NodeEntry *entry, const QByteArray &message);
    void handleResult(NodeEntry *entry, const QByteArray &message);
    bool waitFor(NodeEntry *entry, int type, int milliseconds);
    // Whether a wait runs for this type of answer from this node.
    bool isAwaiting(const NodeEntry *entry, int type) const;
    void endWait();
    int waitForResult(NodeEntry *entry, int type);

    bool beginUpload(NodeEntry *entry, const QSharedPointer<QIODevice> &file, uint8_t kind, bool digest);
    void sendUploadBlocks(NodeEntry *entry);
    void handleFileAck(NodeEntry *entry, const QByteArray &message);
    void handleDownloadBlock(NodeEntry *entry, const QByteArray &message);
    bool cancelTransfer(const NodeKey &key, uint32_t flag);
    // Tells the node and ends the transfer as cancelled.
    void abortTransfer(NodeEntry *entry);
    void handleResourceList(NodeEntry *entry, const QByteArray &message);

    void handleDmxOutput(uint32_t controllerId, const uint8_t *record);
    void handleDaliOutput(const DaliAddress &record);

    struct DaliQueue
    {
        std::map<DaliCommandKey, std::array<uint8_t, 7>> pending;
        QTimer *timer = nullptr;
    };

    std::map<NodeKey, NodeEntry *> m_nodes;
    std::map<const NodeEntry *, NodeKey> m_keys;
    mutable std::mutex m_tableMutex;
    std::map<int, QUdpSocket *> m_interfaceSockets;
    std::map<std::pair<QString, quint16>, DirectNode> m_directNodes;
    NodeKey m_selectedKey;
    NodeKey m_identifyTarget;
    NodeKey m_logNode;
    std::map<NodeKey, Credentials> m_credentials;
    LoginConstants m_loginConstants;
    std::map<std::pair<NodeKey, NodeBus>, DaliQueue> m_daliQueues;
    DaliReplyHandler m_daliReplyHandler;
    // The reply wait: the awaited request type (0 for none), the node it is
    // awaited from and the result that ended it.
    QTimer *m_waitTimer;
    QEventLoop *m_waitLoop = nullptr;
    int m_awaitedType = 0;
    bool m_awaitFromAnyNode = false;
    QPointer<NodeEntry> m_awaitedEntry;
    int32_t m_lastResult = 0;
    int m_timeoutDivisor = 1;
    int m_tickTimer = 0;
    Clock m_clock;
    NetworkInterfaceMonitor m_monitor;
    DiscoveryController *m_discovery;
};
