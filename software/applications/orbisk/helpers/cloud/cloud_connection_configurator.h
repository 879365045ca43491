#pragma once

// The controller behind the cloud connection pages: it edits a private copy
// of a connection (portal, login, site), runs each flow on a second copy that
// is committed or dropped whole, offers the first page's six actions and
// decides, by its state, which page the module shows. The connection it was
// handed is never changed.

#include "orbisk/widgets/util/helper/helper_types.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CloudConnection;
class CloudSiteModel;
class OnlineCloudProviderLibrary;
class QAction;

namespace Cloud {
struct Site;
}

class CloudConnectionConfigurator : public QObject
{
    Q_OBJECT

public:
    // The values are the module's page numbers of the pages that show them.
    enum class State : int
    {
        Idle = 0,
        SelectPortal = 1,
        Login = 2,
        FetchingSites = 3,
        SelectSite = 4
    };
    Q_ENUM(State)
    enum class Intent : int
    {
        None = 0,
        Connect = 1,
        Login = 2,
        ChangeSite = 3
    };
    Q_ENUM(Intent)

    CloudConnectionConfigurator(OnlineCloudProviderLibrary *providers, QObject *parent = nullptr);
    ~CloudConnectionConfigurator() override;

    void setConnection(const std::shared_ptr<const CloudConnection> &connection);
    std::shared_ptr<CloudConnection> connection() const;

    void setPortal(const QString &domain);
    void selectSite(const QString &siteId);
    void cancelEdit();

    HelperNavigationMask loginButtonMask() const;
    HelperNavigationMask portalButtonMask() const;
    HelperNavigationMask siteButtonMask() const;

    bool isKnownPortal(const QString &domain) const;
    QByteArray originDomain() const;
    const QString &portalDisplayName() const { return m_portalName; }
    CloudSiteModel *siteModel() const { return m_siteModel; }
    const std::vector<Cloud::Site> &sites() const { return m_sites; }
    // Why the last site request delivered nothing; empty when it succeeded.
    const QString &siteError() const { return m_siteError; }
    State state() const { return m_state; }
    Intent intent() const { return m_intent; }
    bool isEditing() const { return bool(m_edit); }

    QAction *connectAction() const { return m_connect; }
    QAction *loginAction() const { return m_login; }
    QAction *logoutAction() const { return m_logout; }
    QAction *changePortalAction() const { return m_changePortal; }
    QAction *changeSiteAction() const { return m_changeSite; }
    QAction *disconnectAction() const { return m_disconnect; }

    void retranslate();

signals:
    void stateChanged(CloudConnectionConfigurator::State state);

private:
    CloudConnection *current() const;
    void rewire(CloudConnection *previous);
    void beginEdit();
    void setState(State state);
    void onConnectAction();
    void onLoginAction();
    void onChangeSiteAction();
    void onLogoutAction();
    void onDisconnectAction();
    // The held connection becomes a fresh clone with no flow running, so that
    // logout and disconnect never touch an object someone else may hold.
    CloudConnection *replaceHeldWithClone();
    void onConnectedChanged();
    void onSiteChanged();
    void onOriginDomainChanged();
    void fetchSites();
    void onSitesFetched(uint64_t request, const std::vector<Cloud::Site> &sites, const QString &error);
    void commitEdit();
    void updateActions();
    void updatePortalName();
    void showSites();

    OnlineCloudProviderLibrary *m_providers;
    std::shared_ptr<CloudConnection> m_held;
    std::shared_ptr<CloudConnection> m_edit;
    CloudSiteModel *m_siteModel;
    QString m_portalName;
    std::vector<Cloud::Site> m_sites;
    QString m_siteError;
    State m_state = State::Idle;
    Intent m_intent = Intent::None;
    // Counts site requests, so that an answer to an abandoned one is known.
    uint64_t m_siteRequest = 0;
    QAction *m_connect;
    QAction *m_login;
    QAction *m_logout;
    QAction *m_changePortal;
    QAction *m_changeSite;
    QAction *m_disconnect;
};
