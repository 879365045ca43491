#include "orbisk/cloud/cloud_connection_change.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/project_cloud_link.h"

#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

std::shared_ptr<CloudConnection> heldConnection(uint32_t dbId)
{
    const Archive::ObjectPtr<Archive::ObjectBase> record =
        Archive::getLatestObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, dbId);
    return CloudConnectionLink::heldBy(record.get());
}

} // namespace

CloudConnectionChange::CloudConnectionChange(std::shared_ptr<CloudConnection> connection, uint32_t dbId)
    : m_connection(std::move(connection)), m_dbId(dbId)
{
}

bool CloudConnectionChange::differsFromHeld() const
{
    const std::shared_ptr<CloudConnection> held = heldConnection(m_dbId);
    if (!m_connection)
        return held != nullptr;
    return !held || *held != *m_connection;
}

bool CloudConnectionChange::isEffective() const
{
    const Archive::ObjectPtr<ProjectProperties> properties =
        Archive::getLatestObject(0, ProjectProperties::OBJECT_ID, m_dbId);
    if (!m_connection)
        return properties && !properties->cloudSiteId.isEmpty();
    // The domain is UTF-8 on both sides, so a round trip keeps it.
    const QString domain = QString::fromUtf8(m_connection->originDomain());
    if (!properties || domain != properties->cloudOriginDomain || m_connection->apiHost() != properties->cloudApiHost ||
        m_connection->siteId() != properties->cloudSiteId)
        return true;
    return differsFromHeld();
}

void CloudConnectionChange::apply() const
{
    {
        const Archive::ObjectPtr<ProjectProperties> properties =
            Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, m_dbId);
        if (m_connection) {
            properties->cloudOriginDomain = QString::fromUtf8(m_connection->originDomain());
            properties->cloudApiHost = m_connection->apiHost();
            properties->cloudSiteId = m_connection->siteId();
            properties->cloudSiteName = m_connection->siteName();
        } else {
            properties->cloudSiteId.clear();
        }
    }
    if (!differsFromHeld())
        return;
    const Archive::ObjectPtr<Archive::ObjectBase> record =
        Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, m_dbId);
    if (auto *holder = dynamic_cast<ProjectCloudConnection *>(record.get()))
        holder->connection = m_connection ? std::make_shared<CloudConnectionLink>(m_connection) : nullptr;
}
