/*
 * Keeps a working copy of the open project's cloud connection and derives from it a three-way
 * state that drives the action's icon, the device discovery and the connectedToSiteChanged signal.
 * Loading a project or a change to its record replaces the copy, hooks up its signals, brings the
 * discovery in line and then refreshes the icon. The discovery is given a raw pointer to the copy,
 * so the two have to be swapped or torn down with care for their order. Logins the service refuses
 * are remembered until the project is unloaded.
 */
#include "orbisk/appengine/lumek_cloud_facade.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/cloud/project_cloud_link.h"

#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>

namespace {

std::shared_ptr<CloudConnection> recordConnection(const Archive::ObjectPtr<Archive::ObjectBase> &record)
{
    return CloudConnectionLink::heldBy(record.get());
}

// The facade works on a clone, so a logout done here acts on its own copy and not on the
// connection held by the archive record. Null stays null.
std::shared_ptr<CloudConnection> cloneOf(const std::shared_ptr<CloudConnection> &connection)
{
    return connection ? std::shared_ptr<CloudConnection>(connection->clone()) : nullptr;
}

} // namespace

// A null engine is accepted: the node controller is then null too, and the preference accessors
// below check for it again.
LumekCloudFacade::LumekCloudFacade(LumekAppEngine *engine)
    : m_engine(engine), m_nodeController(engine ? engine->nodeController() : nullptr)
{
    m_action = new QAction(this);
    connect(m_action, &QAction::triggered, this,
            [this] { WizardLauncher::exec(m_engine, QStringLiteral("ConfigureCloudHelper")); });
    setTexts();
}

LumekCloudFacade::~LumekCloudFacade() = default;

// The site is tested before the user, so a user id without a site still counts as NotConfigured. A
// site id with an empty user id gives NotAuthenticated; both filled in gives ConnectedToSite.
LumekCloudFacade::State LumekCloudFacade::stateOf(const CloudConnection *connection)
{
    if (!connection || connection->siteId().isEmpty())
        return NotConfigured;
    return connection->userId().isEmpty() ? NotAuthenticated : ConnectedToSite;
}

LumekCloudFacade::State LumekCloudFacade::state() const { return stateOf(m_connection.get()); }

void LumekCloudFacade::loadProject(uint32_t dbId)
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekCloudFacade::loadProject"));
    const Archive::ObjectPtr<Archive::ObjectBase> record =
        Archive::getLatestObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, dbId);
    if (const std::shared_ptr<CloudConnection> held = recordConnection(record)) {
        m_connection = cloneOf(held);
    } else {
        // Without a stored connection, a new one is filled from the project properties. It gets no
        // user id here.
        m_connection = std::make_shared<CloudConnection>();
        const Archive::ObjectPtr<ProjectProperties> properties =
            Archive::getLatestObject(0, ProjectProperties::OBJECT_ID, dbId);
        if (properties) {
            // UTF-8, as the connection change writes it.
            m_connection->setOriginDomain(properties->cloudOriginDomain.toUtf8());
            m_connection->setApiHost(properties->cloudApiHost);
            m_connection->setSiteId(properties->cloudSiteId);
        }
        // Only an existing record that lacks a connection is given one; if there is no record at
        // all, the new connection stays in the facade alone.
        if (record) {
            const Archive::ObjectPtr<Archive::ObjectBase> edited =
                Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, dbId);
            if (auto *holder = dynamic_cast<ProjectCloudConnection *>(edited.get()))
                holder->connection = std::make_shared<CloudConnectionLink>(m_connection);
        }
    }
    watchConnection();
    rebuildDiscovery();
    showState();
    // Emitted on every load, even if the value is the same as before, unlike the record change
    // handler, which emits only on a difference.
    emit connectedToSiteChanged(isConnectedToSite());
}

void LumekCloudFacade::unloadProject()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekCloudFacade::unloadProject"));
    // The discovery goes first because it holds a raw pointer to the connection released on the
    // next line.
    m_discovery.reset();
    m_connection.reset();
    m_refusedLogins.clear();
    showState();
    emit connectedToSiteChanged(false);
}

void LumekCloudFacade::onObjectChanged(const Archive::ObjectChangeSignal &signal)
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekCloudFacade::onObjectChanged"));
    onCloudConnectionChanged(recordConnection(signal.newObject));
}

void LumekCloudFacade::onCloudConnectionChanged(const std::shared_ptr<CloudConnection> &connection)
{
    // Holding the old clone until this method returns keeps it alive while the old discovery is
    // destroyed or pointed at the new clone.
    const std::shared_ptr<CloudConnection> previous = m_connection;
    m_connection = cloneOf(connection);
    // A login the service has refused is not shown connected again, nor
    // tried once more with the same token.
    for (const auto &refused : m_refusedLogins) {
        // This runs before watchConnection(), so the logout does not reach the handlers there; its
        // effect shows up in the comparison below instead.
        if (m_connection && m_connection->holdsLoginOf(*refused))
            m_connection->logout();
    }
    watchConnection();
    // This reads the old clone as it is now. If that clone has already lost its login, it counts
    // as not connected, and the disconnect is not announced a second time.
    const bool wasConnected = stateOf(previous.get()) == ConnectedToSite;
    const bool connected = isConnectedToSite();
    const QString previousSite = previous ? previous->siteId() : QString();
    const QString site = m_connection ? m_connection->siteId() : QString();
    // A move from one connected site to another rebuilds the discovery although the connected flag
    // stays true, so no signal follows in that case.
    if (wasConnected != connected || previousSite != site)
        rebuildDiscovery();
    else if (m_discovery)
        // The previous clone goes when this returns; the kept discovery
        // must not poll through it.
        m_discovery->setConnection(m_connection.get());
    showState();
    if (wasConnected != connected)
        emit connectedToSiteChanged(connected);
}

// Has to be called after each replacement of m_connection, since the handlers belong to one
// particular clone and end with it.
void LumekCloudFacade::watchConnection()
{
    if (!m_connection)
        return;
    // The service can end the login on its own (a session revoked there);
    // the window must not go on showing the site as connected.
    CloudConnection *watched = m_connection.get();
    // The raw capture is valid because the clone is itself the sender. A copy is stored so that
    // later clones carrying the same login can be recognised after this one is gone.
    connect(watched, &CloudConnection::loginRefused, this,
            [this, watched] { m_refusedLogins.push_back(watched->clone()); });
    // Without a discovery there is nothing to stop and no disconnect to announce, so the handler
    // returns early.
    connect(m_connection.get(), &CloudConnection::connectedToSiteChanged, this, [this](bool connected) {
        if (connected || !m_discovery)
            return;
        // It may be inside one of its own callbacks.
        m_discovery.release()->deleteLater();
        showState();
        emit connectedToSiteChanged(false);
    });
}

void LumekCloudFacade::rebuildDiscovery()
{
    // The old discovery is destroyed only after its replacement, if any, has been built. When not
    // connected, m_discovery stays null.
    std::unique_ptr<CloudDeviceDiscovery> previous = std::move(m_discovery);
    if (isConnectedToSite())
        m_discovery = std::make_unique<CloudDeviceDiscovery>(m_connection.get(), m_nodeController);
    previous.reset();
}

QString LumekCloudFacade::siteName(const QString &siteId) const
{
    // The stored name is used only for the site of the current connection; another id, or an empty
    // name, gets the generic label.
    if (m_connection && m_connection->siteId() == siteId && !m_connection->siteName().isEmpty())
        return m_connection->siteName();
    return tr("Remote Site");
}

void LumekCloudFacade::showState()
{
    switch (state()) {
    case ConnectedToSite: m_action->setIcon(m_connectedIcon); break;
    case NotAuthenticated: m_action->setIcon(m_notAuthenticatedIcon); break;
    case NotConfigured: m_action->setIcon(m_notConfiguredIcon); break;
    }
}

void LumekCloudFacade::updateIcons()
{
    m_connectedIcon = themeIcon(QStringLiteral("cloud_connected"));
    m_notAuthenticatedIcon = themeIcon(QStringLiteral("cloud_not_authenticated"));
    m_notConfiguredIcon = themeIcon(QStringLiteral("cloud_not_configured"));
    // The action holds the icon set earlier, so it must be assigned again for the new theme to
    // show.
    showState();
}

void LumekCloudFacade::applyTheme()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekCloudFacade::applyTheme"));
    updateIcons();
}

void LumekCloudFacade::setTexts()
{
    setActionTexts(m_action, tr("Configure remote site..."),
                   tr("Manage connection to Tirnel Cloud or other remote portals"));
}

void LumekCloudFacade::retranslate()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekCloudFacade::retranslate"));
    setTexts();
}

bool LumekCloudFacade::transferProjectAfterUpload() const
{
    // Without preferences the answer is true.
    LumekPreferences *preferences = m_engine ? m_engine->preferences() : nullptr;
    return !preferences || preferences->value(LumekPreferences::TransferProjectAfterUpload).toBool();
}

void LumekCloudFacade::setTransferProjectAfterUpload(bool transfer)
{
    // Without preferences the value is dropped, and the getter goes on returning true.
    if (LumekPreferences *preferences = m_engine ? m_engine->preferences() : nullptr)
        preferences->setValue(LumekPreferences::TransferProjectAfterUpload, transfer);
}
