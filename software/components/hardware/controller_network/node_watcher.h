#pragma once

// The handle by which wizards and pages follow one node of the node
// controller: copies of what the node last reported, a signal whenever
// anything about it changed, the usual questions about it, and its requests
// forwarded with its key. The editors keep an editable copy of the node's
// network block or of a touch station's display settings beside the node's
// own. GUI thread only; a watcher must not outlive its controller.

#include "hardware/controller_network/node_controller.h"

#include <QDateTime>
#include <QObject>

#include <optional>

// Copies the source into the target when they name different nodes.
bool assignIfChanged(NodeKey &target, const NodeKey &source);

class NodeWatcher : public QObject
{
    Q_OBJECT

public:
    // The project a controller reports running. Valid only while the node is
    // reached directly or through the cloud and neither off the subnet nor
    // on incompatible firmware, when what it reports can be trusted.
    struct ProjectBlock
    {
        bool valid = false;
        QUuid uuid;
        uint32_t revision = 0;
        QString name;
        std::vector<NodeUser> users;
    };

    explicit NodeWatcher(NodeController *controller);

    void setKey(const NodeKey &key);
    const NodeKey &key() const { return m_key; }
    NodeController *controller() const { return m_controller; }

    bool sameFirmware() const { return m_sameFirmware; }
    bool sameNetwork() const { return m_sameNetwork; }
    const NodeConfig &config() const { return m_config; }
    const NodeNetworkConfig &networkConfig() const { return m_networkConfig; }
    const RemoteDeviceSettings &remoteSettings() const { return m_remoteSettings; }

    NodeInfo nodeInfo() const;
    QString displayName() const;
    QString modelName() const;
    bool isAuthenticated() const;
    bool isUsable() const;
    bool hasDirectAddress() const;
    bool hasCloudId() const;
    bool isReachable() const;
    // False only while the node is known, holds a live session and the user
    // is not logged in on it.
    bool isUnavailable() const;
    const ProjectBlock &projectBlock() const { return m_project; }
    bool isInitialised() const;
    // Reached directly or through the cloud, with its security initialised.
    bool isPresent() const { return isInitialised(); }
    bool hasLiveSession() const;
    bool isTransferring() const;
    bool hasFileAddPermission() const;
    QString cloudSiteId() const;

    // The user database of the last configuration report.
    int userCount() const;
    uint32_t userGroups(const QString &name) const;
    bool isAdmin(const QString &name) const;
    int adminCount() const;
    uint32_t guestGroups() const { return m_config.guestGroups; }
    bool isLoggedInAs(const QString &name) const;
    bool hasUser(const QString &name) const;

    int addUser(const QString &name, int groups, const QString &password);
    int removeUser(const QString &name);
    int modifyUser(const QString &name, const std::optional<QString> &newName, const std::optional<int> &groups,
                   const std::optional<LoginDigest> &password);
    int setGuestGroups(int groups);
    bool setClock(const QDateTime &localTime);
    bool setClockToNow();
    // Only an uninitialised node is given its first password.
    bool initialiseSecurity(const QString &user, const QString &password);
    // The node erases its storage and reboots on the restart request; false
    // when it was not sent.
    bool formatStorage();
    // Of the last configuration report: 0 usable, 1 missing, 2 read-only,
    // 3 corrupt; the capacity in bytes.
    uint8_t storageState() const { return m_config.opaqueByteA; }
    uint64_t storageCapacity() const { return m_config.opaqueWordA; }

    // The node's clock, from its last report and the time since.
    QDateTime nodeTimeUtc() const;
    int utcOffsetMinutes() const;
    QDateTime toNodeLocalTime(const QDateTime &utc) const;
    QDateTime nodeLocalTime() const;
    QString nodeLocalTimeText() const;
    QString currentTimeTextAtNode() const;
    // Short date, long time and the zone as "GMT+5.5".
    QString formatNodeTime(const QDateTime &t) const;
    bool isClockInSync(int64_t seconds) const;

signals:
    void nodeKeyChanged(const NodeKey &key);
    void nodeChanged();

protected:
    // After the key changed and the copies were refreshed.
    virtual void onKeyChanged() {}

    NodeNetworkConfig m_networkConfig;
    RemoteDeviceSettings m_remoteSettings;

private slots:
    void onNodeUpdated(const NodeKey &key);
    void onNodeAuthChanged(const NodeKey &key);

private:
    void refresh();

    NodeController *m_controller;
    NodeKey m_key;
    bool m_sameFirmware = false;
    bool m_sameNetwork = false;
    NodeConfig m_config;
    ProjectBlock m_project;
};

class NodeEditor : public NodeWatcher
{
    Q_OBJECT

public:
    using NodeWatcher::NodeWatcher;

    void beginEdit();
    NodeNetworkConfig &editedConfig() { return m_edited; }
    bool hasEdit() const { return m_hasEdit; }
    bool hasChanges() const;
    // True at once without a change; a refused block keeps the edit.
    bool apply();
    void discard() { m_hasEdit = false; }

protected:
    void onKeyChanged() override { m_hasEdit = false; }

private:
    NodeNetworkConfig m_edited;
    bool m_hasEdit = false;
};

class RemoteDeviceEditor : public NodeWatcher
{
    Q_OBJECT

public:
    using NodeWatcher::NodeWatcher;

    void beginEdit();
    RemoteDeviceSettings &editedSettings() { return m_edited; }
    bool hasEdit() const { return m_hasEdit; }
    bool hasChanges() const;
    bool apply();
    void discard() { m_hasEdit = false; }

protected:
    void onKeyChanged() override { m_hasEdit = false; }

private:
    RemoteDeviceSettings m_edited;
    bool m_hasEdit = false;
};
