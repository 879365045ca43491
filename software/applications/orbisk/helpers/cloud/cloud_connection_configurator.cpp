#include "orbisk/helpers/cloud/cloud_connection_configurator.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "orbisk/models/cloud_site_model.h"

#include <QAction>

CloudConnectionConfigurator::CloudConnectionConfigurator(OnlineCloudProviderLibrary *providers, QObject *parent)
    : QObject(parent), m_providers(providers), m_siteModel(new CloudSiteModel(this)), m_connect(new QAction(this)),
      m_login(new QAction(this)), m_logout(new QAction(this)), m_changePortal(new QAction(this)),
      m_changeSite(new QAction(this)), m_disconnect(new QAction(this))
{
    qRegisterMetaType<CloudConnectionConfigurator::State>();
    connect(m_connect, &QAction::triggered, this, &CloudConnectionConfigurator::onConnectAction);
    connect(m_changePortal, &QAction::triggered, this, &CloudConnectionConfigurator::onConnectAction);
    connect(m_login, &QAction::triggered, this, &CloudConnectionConfigurator::onLoginAction);
    connect(m_changeSite, &QAction::triggered, this, &CloudConnectionConfigurator::onChangeSiteAction);
    connect(m_logout, &QAction::triggered, this, &CloudConnectionConfigurator::onLogoutAction);
    connect(m_disconnect, &QAction::triggered, this, &CloudConnectionConfigurator::onDisconnectAction);
    updateActions();
    retranslate();
}

CloudConnectionConfigurator::~CloudConnectionConfigurator() = default;

CloudConnection *CloudConnectionConfigurator::current() const { return m_edit ? m_edit.get() : m_held.get(); }

std::shared_ptr<CloudConnection> CloudConnectionConfigurator::connection() const { return m_edit ? m_edit : m_held; }

void CloudConnectionConfigurator::rewire(CloudConnection *previous)
{
    CloudConnection *now = current();
    if (previous == now)
        return;
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (now) {
        connect(now, &CloudConnection::originDomainChanged, this, &CloudConnectionConfigurator::onOriginDomainChanged);
        connect(now, &CloudConnection::connectedChanged, this, &CloudConnectionConfigurator::onConnectedChanged);
        connect(now, &CloudConnection::siteChanged, this, &CloudConnectionConfigurator::onSiteChanged);
    }
    m_siteModel->setCurrentSite(now ? now->siteId() : QString());
    updateActions();
    updatePortalName();
}

void CloudConnectionConfigurator::setConnection(const std::shared_ptr<const CloudConnection> &connection)
{
    CloudConnection *previous = current();
    // The old objects stay alive until the wiring has left them.
    std::shared_ptr<CloudConnection> oldHeld = m_held, oldEdit = m_edit;
    m_held = connection ? std::shared_ptr<CloudConnection>(connection->clone()) : std::make_shared<CloudConnection>();
    m_edit.reset();
    rewire(previous);
}

void CloudConnectionConfigurator::beginEdit()
{
    if (!m_held || m_edit)
        return;
    CloudConnection *previous = current();
    m_edit = std::shared_ptr<CloudConnection>(m_held->clone());
    rewire(previous);
}

void CloudConnectionConfigurator::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CloudConnectionConfigurator::onConnectAction()
{
    beginEdit();
    if (m_intent == Intent::Connect)
        return;
    m_intent = Intent::Connect;
    if (m_state == State::Idle)
        setState(State::SelectPortal);
}

void CloudConnectionConfigurator::onLoginAction()
{
    beginEdit();
    if (m_intent == Intent::Login)
        return;
    m_intent = Intent::Login;
    if (m_state == State::Idle)
        setState(State::Login);
}

void CloudConnectionConfigurator::onChangeSiteAction()
{
    beginEdit();
    if (m_intent == Intent::ChangeSite)
        return;
    m_intent = Intent::ChangeSite;
    if (m_state == State::Idle)
        fetchSites();
}

CloudConnection *CloudConnectionConfigurator::replaceHeldWithClone()
{
    CloudConnection *previous = current();
    std::shared_ptr<CloudConnection> oldHeld = m_held, oldEdit = m_edit;
    CloudConnection *source = current();
    m_held = source ? std::shared_ptr<CloudConnection>(source->clone()) : std::make_shared<CloudConnection>();
    m_edit.reset();
    rewire(previous);
    return m_held.get();
}

void CloudConnectionConfigurator::onLogoutAction() { replaceHeldWithClone()->logout(); }

void CloudConnectionConfigurator::onDisconnectAction() { replaceHeldWithClone()->clear(); }

void CloudConnectionConfigurator::setPortal(const QString &domain)
{
    CloudConnection *connection = current();
    if (!connection)
        return;
    connection->setOriginDomain(domain.toUtf8());
    connection->setApiHost(m_providers ? m_providers->apiDomainForOrigin(domain) : QString());
    if (m_state == State::SelectPortal)
        setState(State::Login);
}

void CloudConnectionConfigurator::onConnectedChanged()
{
    updateActions();
    CloudConnection *connection = current();
    if (connection && connection->isConnected()) {
        if (m_state == State::Login && (m_intent == Intent::Connect || m_intent == Intent::Login))
            fetchSites();
        return;
    }
    m_sites.clear();
    m_siteError.clear();
    showSites();
}

void CloudConnectionConfigurator::onSiteChanged()
{
    updateActions();
    if (CloudConnection *connection = current())
        m_siteModel->setCurrentSite(connection->siteId());
}

void CloudConnectionConfigurator::onOriginDomainChanged()
{
    updateActions();
    updatePortalName();
}

void CloudConnectionConfigurator::fetchSites()
{
    CloudConnection *connection = current();
    if (!connection)
        return;
    const uint64_t request = ++m_siteRequest;
    auto promise = connection->fetchSites();
    promise->then(this, [this, request](const std::vector<Cloud::Site> &sites, const QString &error) {
        onSitesFetched(request, sites, error);
    });
    setState(State::FetchingSites);
}

void CloudConnectionConfigurator::onSitesFetched(uint64_t request, const std::vector<Cloud::Site> &sites,
                                                 const QString &error)
{
    // An answer to a flow that was left, or to an earlier request of this
    // one, changes nothing.
    if (m_state != State::FetchingSites || request != m_siteRequest)
        return;
    m_sites = sites;
    // The site page tells a failed request from an account without sites.
    m_siteError = sites.empty() ? error : QString();
    showSites();
    if (m_intent == Intent::Connect || m_intent == Intent::ChangeSite)
        setState(State::SelectSite);
    else if (m_intent == Intent::Login)
        commitEdit();
}

void CloudConnectionConfigurator::showSites()
{
    std::vector<CloudSiteModel::Site> rows;
    rows.reserve(m_sites.size());
    for (const Cloud::Site &site : m_sites)
        rows.emplace_back(site.id, site.name);
    m_siteModel->setSites(rows);
    if (CloudConnection *connection = current())
        m_siteModel->setCurrentSite(connection->siteId());
}

void CloudConnectionConfigurator::commitEdit()
{
    if (m_edit) {
        m_held = m_edit;
        m_edit.reset();
    }
    m_intent = Intent::None;
    setState(State::Idle);
}

void CloudConnectionConfigurator::cancelEdit()
{
    if (m_edit) {
        CloudConnection *previous = current();
        std::shared_ptr<CloudConnection> dropped = std::move(m_edit);
        m_edit.reset();
        rewire(previous);
    }
    m_intent = Intent::None;
    setState(State::Idle);
}

void CloudConnectionConfigurator::selectSite(const QString &siteId)
{
    QString name;
    for (const Cloud::Site &site : m_sites) {
        if (site.id == siteId) {
            name = site.name;
            break;
        }
    }
    if (CloudConnection *connection = current())
        connection->setSite(siteId, name);
    if (m_state == State::SelectSite && (m_intent == Intent::Connect || m_intent == Intent::ChangeSite))
        commitEdit();
}

HelperNavigationMask CloudConnectionConfigurator::loginButtonMask() const
{
    switch (m_intent) {
    case Intent::Connect: return HelperButton::Next | HelperButton::Cancel;
    case Intent::Login: return HelperButton::Finish | HelperButton::Cancel;
    default: return 0;
    }
}

HelperNavigationMask CloudConnectionConfigurator::portalButtonMask() const
{
    return m_intent == Intent::Connect ? HelperButton::Next | HelperButton::Cancel : 0;
}

HelperNavigationMask CloudConnectionConfigurator::siteButtonMask() const
{
    return m_intent == Intent::Connect || m_intent == Intent::ChangeSite ? HelperButton::Finish | HelperButton::Cancel
                                                                          : 0;
}

bool CloudConnectionConfigurator::isKnownPortal(const QString &domain) const
{
    return m_providers && m_providers->hasOrigin(domain);
}

QByteArray CloudConnectionConfigurator::originDomain() const
{
    CloudConnection *connection = current();
    return connection ? connection->originDomain() : QByteArray();
}

void CloudConnectionConfigurator::updateActions()
{
    CloudConnection *connection = current();
    const bool site = connection && !connection->siteId().isEmpty();
    const bool user = connection && !connection->userId().isEmpty();
    m_connect->setVisible(!site);
    m_login->setVisible(site && !user);
    m_logout->setVisible(site && user);
    m_changePortal->setVisible(site);
    m_changeSite->setVisible(site && user);
    m_disconnect->setVisible(site);
}

void CloudConnectionConfigurator::updatePortalName()
{
    const QString origin = QString::fromUtf8(originDomain());
    m_portalName = m_providers ? m_providers->displayNameForOrigin(origin) : QString();
    m_login->setText(tr("Login to %1").arg(m_portalName));
}

void CloudConnectionConfigurator::retranslate()
{
    m_connect->setText(tr("Connect to a Remote Site"));
    m_logout->setText(tr("Logout"));
    m_changePortal->setText(tr("Change Portal"));
    m_changeSite->setText(tr("Change Site"));
    m_disconnect->setText(tr("Disconnect from Remote Site"));
    m_login->setText(tr("Login to %1").arg(m_portalName));
}
