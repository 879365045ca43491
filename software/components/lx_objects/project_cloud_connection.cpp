#include "lx_objects/project_cloud_connection.h"

ProjectCloudConnection::ConnectionCloner &ProjectCloudConnection::connectionCloner()
{
    static ConnectionCloner cloner;
    return cloner;
}

ProjectCloudConnection *ProjectCloudConnection::clone() const
{
    auto *copy = new ProjectCloudConnection;
    const ConnectionCloner &cloner = connectionCloner();
    if (connection && cloner)
        copy->connection = cloner(*connection);
    return copy;
}
