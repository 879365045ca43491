#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/project_cloud_connection.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// What the application's cloud client is to this layer: a value it holds
// and copies through the installed cloner.
class CloudConnection
{
public:
    QString siteName;
};

// The objects every open project is given live only in memory; a copy made
// for an edit must never share state with the original.
TEST(ProjectRuntimeObjects, CopiesShareNothingWithTheOriginal)
{
    ProjectCloudConnection::connectionCloner() = [](const CloudConnection &connection) {
        return std::make_shared<CloudConnection>(connection);
    };
    ProjectCloudConnection original;
    original.connection = std::make_shared<CloudConnection>();
    original.connection->siteName = QStringLiteral("North Hall");
    const std::unique_ptr<ProjectCloudConnection> copy(original.clone());
    ASSERT_TRUE(copy->connection);
    EXPECT_NE(copy->connection, original.connection);
    EXPECT_EQ(copy->connection->siteName, "North Hall");
    copy->connection->siteName = QStringLiteral("South Hall");
    EXPECT_EQ(original.connection->siteName, "North Hall");
    const std::unique_ptr<ProjectCloudConnection> empty(ProjectCloudConnection().clone());
    EXPECT_FALSE(empty->connection);
    ProjectCloudConnection::connectionCloner() = nullptr;
    EXPECT_FALSE(std::unique_ptr<ProjectCloudConnection>(original.clone())->connection) << "no cloner installed";

    IntegrationPropertyLibrary library;
    library.sources.append({QUuid::createUuid(), {{2, 7, {0, 3}}}});
    const std::unique_ptr<IntegrationPropertyLibrary> libraryCopy(library.clone());
    EXPECT_EQ(libraryCopy->sources, library.sources);
    EXPECT_TRUE(libraryCopy->targets.isEmpty());
    libraryCopy->sources.first().providers.first().indexes.append(9);
    EXPECT_EQ(library.sources.first().providers.first().indexes, (QList<quint32>{0, 3}));
}
