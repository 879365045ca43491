// A project database holding one object of every stored class of the model
// is saved to its folder and loaded into a new database: the loader must make
// each object from its code and every object must come back as it was.

#include "lx_objects/registrations.h"

#include "memory_stream.h"
#include "registry_table.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using TestStreams::sameTokens;
using TestStreams::tokensOf;

// The interface-page array is large and takes objects of any class.
constexpr Archive::ArrayId AnyClassArray = 24;

// A new object as a reader leaves it: readers may complete what a new object
// lacks (an entry every stored object has).
Archive::ObjectBase *asRead(quint32 code, const QString &path)
{
    {
        const std::unique_ptr<Archive::ObjectBase> made(Archive::Registry::createObject(code));
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        made->write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
    object->read(in);
    return object.release();
}

TEST(ProjectDatabaseRoundTrip, EveryClassIsSavedAndLoadedThroughTheProjectFolder)
{
    ASSERT_GT(LxObjects::registrationCount(), 0);
    QTemporaryDir folder;
    QTemporaryDir scratch;
    ASSERT_TRUE(folder.isValid() && scratch.isValid());
    std::map<Archive::ObjectId, std::pair<quint32, TestStreams::Tokens>> stored;
    {
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), false, "version 505");
        const uint32_t dbId = ProjectDatabase::open(settings);
        {
            Archive::EditTransaction transaction(dbId);
            for (quint32 code : RegistryTable::writableClassCodes()) {
                Archive::ObjectPtr<Archive::ObjectBase> object(asRead(code, scratch.filePath("object")), 0, 0);
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::Database::find(dbId).addObject(AnyClassArray, id, object);
                stored[id] = {code, tokensOf(*object)};
            }
            transaction.commit();
        }
        Archive::saveDatabase(dbId, 0);
        Archive::deleteDatabase(dbId);
    }
    ASSERT_GT(stored.size(), 100u);

    Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), true, QByteArray());
    const uint32_t dbId = ProjectDatabase::open(settings);
    EXPECT_EQ(Archive::arrayObjectCount(AnyClassArray, dbId), stored.size());
    for (const auto &entry : stored) {
        const auto object = Archive::getObject(AnyClassArray, entry.first, dbId);
        ASSERT_TRUE(object) << "code " << entry.second.first;
        EXPECT_EQ(object->typeCode(), entry.second.first);
        EXPECT_EQ(object->objectId(), entry.first);
        EXPECT_TRUE(sameTokens(tokensOf(*object), entry.second.second)) << "code " << entry.second.first;
    }
    Archive::deleteDatabase(dbId);
}

} // namespace
