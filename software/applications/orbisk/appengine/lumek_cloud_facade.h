#pragma once

#include "tarnix_core/archive/change_signals.h"

#include <QIcon>
#include <QObject>

#include <memory>
#include <vector>

class CloudConnection;
class CloudDeviceDiscovery;
class LumekAppEngine;
class NodeController;
class QAction;

// The open project's remote-site connection as the rest of the program sees
// it: its state, the device discovery while a site is connected, the site's
// name and the "Configure remote site..." action.
class LumekCloudFacade : public QObject
{
    Q_OBJECT
public:
    enum State { NotConfigured, NotAuthenticated, ConnectedToSite };

    explicit LumekCloudFacade(LumekAppEngine *engine);
    ~LumekCloudFacade() override;

    // Inside the project's open transaction.
    void loadProject(uint32_t dbId = 0);
    void unloadProject();
    void onCloudConnectionChanged(const std::shared_ptr<CloudConnection> &connection);
    // The record's change, as the engine's change routing hands it on.
    void onObjectChanged(const Archive::ObjectChangeSignal &signal);

    bool isConnectedToSite() const { return state() == ConnectedToSite; }
    State state() const;
    QString siteName(const QString &siteId) const;
    void updateIcons();
    void retranslate();
    // The engine's theme fan-out.
    void applyTheme();
    bool transferProjectAfterUpload() const;
    void setTransferProjectAfterUpload(bool transfer);
    QAction *action() const { return m_action; }
    CloudConnection *connection() const { return m_connection.get(); }
    CloudDeviceDiscovery *deviceDiscovery() const { return m_discovery.get(); }

signals:
    void connectedToSiteChanged(bool connected);

private:
    static State stateOf(const CloudConnection *connection);
    void watchConnection();
    void rebuildDiscovery();
    void showState();
    void setTexts();

    LumekAppEngine *m_engine;
    NodeController *m_nodeController;
    QAction *m_action = nullptr;
    QIcon m_connectedIcon;
    QIcon m_notAuthenticatedIcon;
    QIcon m_notConfiguredIcon;
    std::shared_ptr<CloudConnection> m_connection;
    std::unique_ptr<CloudDeviceDiscovery> m_discovery;
    // Logins the service refused while this project is open: undo or redo
    // can bring one back in the project's record.
    std::vector<std::unique_ptr<CloudConnection>> m_refusedLogins;
};
