#include "orbisk/cloud/cloud_connection_change.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

Archive::ObjectPtr<ProjectCloudConnection> latestCloudRecord()
{
    return Archive::ObjectPtr<ProjectCloudConnection>(
        Archive::getLatestObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, 0));
}

bool sameProvider(const ProjectCloudLink *a, const ProjectCloudLink &b)
{
    return a && a->originDomain == b.originDomain && a->apiHost == b.apiHost;
}

} // namespace

namespace CloudConnectionChange {

bool isEffective(const std::shared_ptr<ProjectCloudLink> &connection)
{
    const auto properties = Archive::ObjectPtr<ProjectProperties>(
        Archive::getLatestObject(0, ProjectProperties::OBJECT_ID, 0));
    if (!properties)
        return false;
    if (!connection)
        return properties->isLinkedToCloudSite();
    if (connection->siteId != properties->cloudSiteId || connection->siteName != properties->cloudSiteName ||
        connection->apiHost != properties->cloudApiHost)
        return true;
    const auto record = latestCloudRecord();
    return !record || !sameProvider(record->connection.get(), *connection);
}

void apply(const std::shared_ptr<ProjectCloudLink> &connection)
{
    const auto properties =
        Archive::ObjectPtr<ProjectProperties>(Archive::editObject(0, ProjectProperties::OBJECT_ID, 0));
    if (!properties)
        return;
    const auto record = latestCloudRecord();
    if (!connection) {
        properties->cloudSiteId.clear();
        properties->cloudSiteName.clear();
        if (record && record->connection)
            Archive::ObjectPtr<ProjectCloudConnection>(
                Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, 0))
                ->connection.reset();
        return;
    }
    properties->cloudSiteId = connection->siteId;
    properties->cloudSiteName = connection->siteName;
    properties->cloudApiHost = connection->apiHost;
    properties->cloudOriginDomain = connection->originDomain;
    if (record && !sameProvider(record->connection.get(), *connection))
        Archive::ObjectPtr<ProjectCloudConnection>(
            Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, 0))
            ->connection = connection->clone();
}

} // namespace CloudConnectionChange
