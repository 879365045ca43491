/*
 * Wraps a CloudConnection as a ProjectCloudLink, copying its site settings into the link's fields
 * once, at construction, and gets the connection back out of a project record.
 */
#include "orbisk/cloud/project_cloud_link.h"

CloudConnectionLink::CloudConnectionLink(std::shared_ptr<CloudConnection> connection)
    : m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    originDomain = QString::fromUtf8(m_connection->originDomain());
    apiHost = m_connection->apiHost();
    siteId = m_connection->siteId();
    siteName = m_connection->siteName();
}

// Clones the connection as well, so the copy does not share the original's; a link without a
// connection gives another one without.
std::shared_ptr<ProjectCloudLink> CloudConnectionLink::clone() const
{
    return std::make_shared<CloudConnectionLink>(
        m_connection ? std::shared_ptr<CloudConnection>(m_connection->clone()) : nullptr);
}

std::shared_ptr<CloudConnection> CloudConnectionLink::heldBy(const Archive::ObjectBase *record)
{
    const auto *holder = dynamic_cast<const ProjectCloudConnection *>(record);
    const auto *link = holder ? dynamic_cast<const CloudConnectionLink *>(holder->connection.get()) : nullptr;
    return link ? link->connection() : nullptr;
}
