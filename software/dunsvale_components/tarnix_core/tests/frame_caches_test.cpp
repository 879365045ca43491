#include "tarnix_core/io/frame_caches.h"

#include "file_test_support.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/progress_handler.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using TestSupport::runTool;
using TestSupport::writeFile;

namespace {

struct Controller : Archive::ObjectBase
{
    explicit Controller(int kind) : kind(kind) {}
    int kind;
};

struct FrameArray : Archive::ObjectBase
{
    std::map<int32_t, QUuid> uuids;
};

const FrameCaches::ModelAccess Model{
    [](const Archive::ObjectBase &controller) { return dynamic_cast<const Controller &>(controller).kind; },
    [](const Archive::ObjectBase &frameArray, int32_t controllerId) {
        const auto &uuids = dynamic_cast<const FrameArray &>(frameArray).uuids;
        auto found = uuids.find(controllerId);
        return found != uuids.end() ? found->second : QUuid();
    },
};

// name size, one line per entry; ".migration" also in hexadecimal.
QStringList entriesOf(const QByteArray &stream)
{
    const auto listing = runTool(TestSupport::python(), {"-c", R"(
import io, sys, tarfile
with tarfile.open(fileobj=io.BytesIO(sys.stdin.buffer.read()), mode='r:gz') as t:
    for m in t.getmembers():
        extra = ' ' + t.extractfile(m).read().hex(' ') if m.name == '.migration' else ''
        print(m.name, m.size, oct(m.mode), 'dated' if m.mtime else 'undated', extra, sep=' ')
)"},
                                 stream);
    QStringList lines = QString::fromUtf8(listing.output).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

class FrameCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0));
    }
    void TearDown() override { Archive::deleteDatabase(dbId); }

    void addObject(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::EditTransaction transaction(dbId);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::Database::find(dbId).addObject(arrayId, id, handle);
        transaction.commit();
    }
    QStringList finish()
    {
        EXPECT_TRUE(archive.close());
        return entriesOf(buffer.data());
    }

    uint32_t dbId = 0;
    QBuffer buffer;
    FileArchive archive;
    QTemporaryDir temp;
};

} // namespace

TEST_F(FrameCacheTest, ManifestIsFourteenBigEndianBytes)
{
    FrameCaches::writeMigrationManifest(archive, 0, 38);
    EXPECT_EQ(finish(), QStringList({".migration 14 0o644 dated  54 65 72 6e 00 01 00 00 00 00 00 00 00 26"}));
}

TEST_F(FrameCacheTest, PacksTheCachesOfACachingController)
{
    const QUuid cached = QUuid::createUuid(), missing = QUuid::createUuid(), excluded = QUuid::createUuid();
    addObject(FrameCaches::ControllerArray, new Controller(1));
    addObject(FrameCaches::ControllerArray, new Controller(4));
    for (const QUuid &uuid : {cached, missing, excluded}) {
        auto *frames = new FrameArray;
        frames->uuids = {{0, uuid}, {1, QUuid::createUuid()}};
        addObject(FrameCaches::FrameArrayArray, frames);
    }
    writeFile(temp.path() + "/framearrays/" + cached.toString(QUuid::WithBraces) + ".ffa", QByteArray(300, 'c'));
    writeFile(temp.path() + "/framearrays/" + excluded.toString(QUuid::WithBraces) + ".ffa", "present");

    int detailShown = 0;
    ProgressHandler progress(nullptr, [](const QString &, const QString &detail, void *user) {
        if (detail == "Saving matrix effects...")
            ++*static_cast<int *>(user);
    }, &detailShown);
    EXPECT_TRUE(FrameCaches::saveMatrixEffectCaches(temp.path(), archive, 0, {excluded}, &progress, Model, dbId));
    EXPECT_EQ(detailShown, 1) << "the detail text was shown";
    EXPECT_TRUE(FrameCaches::saveMatrixEffectCaches(temp.path(), archive, 1, {}, nullptr, Model, dbId))
        << "a controller of kind 4 takes no caches";
    EXPECT_TRUE(FrameCaches::saveMatrixEffectCaches(temp.path(), archive, 7, {}, nullptr, Model, dbId))
        << "no such controller";
    QStringList expected = {"framearrays/" + cached.toString(QUuid::WithBraces) + ".fa 300 0o644 undated ",
                            "framearrays/" + excluded.toString(QUuid::WithBraces) + ".fa 0 0o644 undated "};
    expected.sort();
    EXPECT_EQ(finish(), expected);
}

TEST_F(FrameCacheTest, CancellingStopsThePacking)
{
    addObject(FrameCaches::ControllerArray, new Controller(2));
    addObject(FrameCaches::FrameArrayArray, new FrameArray);
    ProgressHandler progress(nullptr, nullptr, nullptr);
    progress.cancel();
    EXPECT_FALSE(FrameCaches::saveMatrixEffectCaches(temp.path(), archive, 0, {}, &progress, Model, dbId));
    EXPECT_TRUE(FrameCaches::saveMatrixEffectCaches(temp.path(), archive, 0, {}, nullptr, Model, dbId));
}

TEST(FrameCaches, CachedFoldersAndTheFolderAge)
{
    QTemporaryDir temp;
    EXPECT_TRUE(FrameCaches::lastModified(temp.path()).isNull());
    writeFile(temp.path() + "/archive.wrel/.vastel_project", "marker");
    writeFile(temp.path() + "/framearrays/{x}.ffa", "frames");
    EXPECT_EQ(FrameCaches::lastModified(temp.path()),
              QFileInfo(temp.path() + "/archive.wrel/.vastel_project").lastModified());

    QString error;
    EXPECT_FALSE(FrameCaches::removeCachedFolders(temp.path(), {"archive.wrel", "absent"}, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/archive.wrel"));
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/framearrays/{x}.ffa"));

    // A process's own entries cannot be removed by anyone.
    EXPECT_TRUE(FrameCaches::removeCachedFolders("/proc/self", {"cwd"}, error));
    EXPECT_EQ(error, "Failed to remove old cached data");
}
