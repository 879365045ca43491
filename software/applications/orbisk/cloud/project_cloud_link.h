#pragma once

#include "orbisk/cloud/cloud_connection.h"

#include "lx_objects/project_cloud_connection.h"

#include <memory>

// The open project's own copy of a cloud connection, login included: the
// site settings the model reads, and the connection the cloud code uses.
class CloudConnectionLink : public ProjectCloudLink
{
public:
    explicit CloudConnectionLink(std::shared_ptr<CloudConnection> connection);

    std::shared_ptr<ProjectCloudLink> clone() const override;
    const std::shared_ptr<CloudConnection> &connection() const { return m_connection; }

    // The connection a project's ProjectCloudConnection record holds; null
    // for a missing record or one without a connection.
    static std::shared_ptr<CloudConnection> heldBy(const Archive::ObjectBase *record);

private:
    std::shared_ptr<CloudConnection> m_connection;
};
