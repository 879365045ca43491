#include "lx_objects/project_cloud_connection.h"

ProjectCloudConnection *ProjectCloudConnection::clone() const
{
    auto *copy = new ProjectCloudConnection;
    if (connection)
        copy->connection = connection->clone();
    return copy;
}
