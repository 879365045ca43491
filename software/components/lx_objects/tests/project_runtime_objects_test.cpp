/*
 * Clones a cloud connection and a property library, changes each clone, then reads the original to
 * see that the change did not reach it.
 */
#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/project_cloud_connection.h"

#include <gtest/gtest.h>

#include <memory>

// The objects every open project is given live only in memory; a copy made
// for an edit must never share state with the original.
TEST(ProjectRuntimeObjects, CopiesShareNothingWithTheOriginal)
{
    ProjectCloudConnection original;
    original.connection = std::make_shared<ProjectCloudLink>();
    original.connection->siteName = QStringLiteral("North Hall");
    const std::unique_ptr<ProjectCloudConnection> copy(original.clone());
    ASSERT_TRUE(copy->connection);
    // Compares the pointers, not the links: the clone needs a link object of its own with equal
    // contents.
    EXPECT_NE(copy->connection, original.connection);
    EXPECT_EQ(copy->connection->siteName, "North Hall");
    copy->connection->siteName = QStringLiteral("South Hall");
    EXPECT_EQ(original.connection->siteName, "North Hall");
    // A connection without a link must clone to one without a link.
    const std::unique_ptr<ProjectCloudConnection> empty(ProjectCloudConnection().clone());
    EXPECT_FALSE(empty->connection);

    IntegrationPropertyLibrary library;
    library.sources.append({QUuid::createUuid(), {{2, 7, {0, 3}}}});
    const std::unique_ptr<IntegrationPropertyLibrary> libraryCopy(library.clone());
    EXPECT_EQ(libraryCopy->sources, library.sources);
    EXPECT_TRUE(libraryCopy->targets.isEmpty());
    // Changes the innermost list, three levels down: the clone then holds 0, 3, 9 while the
    // original must still hold 0, 3.
    libraryCopy->sources.first().providers.first().indexes.append(9);
    EXPECT_EQ(library.sources.first().providers.first().indexes, (QList<quint32>{0, 3}));
}
