#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "lx_objects/tests/model_fixture.h"

#include "templates_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using Archive::ObjectId;

namespace {

bool mediametaRun(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    const bool ok = process.waitForFinished(120000) && process.exitCode() == 0;
    EXPECT_TRUE(ok) << process.readAllStandardError().constData();
    return ok;
}

bool mediametaWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class MediaMetaProvider : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        // Icons need a GUI application.
        TemplatesTest::ensureGuiApplication();
        ASSERT_TRUE(files.isValid() && base.isValid());
        add(VastelProjectResourceManager::ARRAY_ID, new VastelProjectResourceManager,
            VastelProjectResourceManager::OBJECT_ID);
        clipPath = files.filePath("clip.avi");
        ASSERT_TRUE(mediametaRun(
            {"-f", "lavfi", "-i", "testsrc=size=48x32:rate=25", "-t", "2", "-c:v", "mpeg4", clipPath}));
        cache = base.path() + "/media_images";
        ASSERT_TRUE(QDir().mkpath(cache));
    }

    // A clip of the project over the file.
    ObjectId addClip(const QString &path, QUuid *uuid)
    {
        auto *clip = new MediaClip;
        {
            Archive::EditTransaction edit(db);
            auto index = Archive::editObject<VastelProjectResourceManager>(
                VastelProjectResourceManager::OBJECT_ID, db);
            clip->resourceId = index->addFile(path);
            edit.commit();
        }
        *uuid = clip->resourceId;
        return add(MediaClip::ARRAY_ID, clip);
    }

    // The cache files of a clip: a thumbnail made by ffmpeg and the given information.
    void writeCache(const QUuid &uuid, const QByteArray &json)
    {
        ASSERT_TRUE(mediametaRun({"-i", clipPath, "-frames:v", "1", "-s", "24x16",
                                  cache + "/" + uuid.toString() + "_thumbnail.png"}));
        ASSERT_TRUE(mediametaWrite(cache + "/" + uuid.toString() + "_clipinfo.json", json));
    }

    QTemporaryDir files, base;
    QString clipPath, cache;
};

} // namespace

TEST_F(MediaMetaProvider, FillsFromTheCacheFiles)
{
    QUuid uuid;
    const ObjectId id = addClip(clipPath, &uuid);
    writeCache(uuid, R"({"format":"h264","frameRate":29.97,"duration":12500,"bitrate":800.5,)"
                     R"("width":1920,"height":1080,"content":2})");
    MediaMetaDataProvider provider(base.path(), db);
    const auto info = provider.metaData(id, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, "h264");
    EXPECT_DOUBLE_EQ(info->frameRate, 29.97);
    EXPECT_EQ(info->duration, 12500);
    EXPECT_DOUBLE_EQ(info->bitrate, 800.5);
    EXPECT_EQ(info->width, 1920);
    EXPECT_EQ(info->height, 1080);
    EXPECT_EQ(info->content, 2);
    const auto icon = provider.thumbnail(id, false);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->availableSizes().value(0), QSize(24, 16));
    EXPECT_EQ(provider.thumbnailPath(uuid), cache + "/" + uuid.toString() + "_thumbnail.png");
}

TEST_F(MediaMetaProvider, ReadsTheClipOnItsPoolAndWritesTheCache)
{
    QUuid uuid;
    const ObjectId id = addClip(clipPath, &uuid);
    QDir(cache).removeRecursively();
    {
        MediaMetaDataProvider provider(base.path(), db);
        const auto info = provider.metaData(id, true);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 48);
        EXPECT_EQ(info->height, 32);
        EXPECT_NEAR(info->frameRate, 25.0, 0.01);
        EXPECT_NEAR(double(info->duration), 2000.0, 100.0);
        EXPECT_FALSE(info->format.isEmpty());
        const auto icon = provider.thumbnail(id, true);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->availableSizes().value(0), QSize(64, 42)) << "the clip's shape within 64 x 64";
        provider.waitForJobs();
    }
    ASSERT_TRUE(QFile::exists(cache + "/" + uuid.toString() + "_thumbnail.png"));
    ASSERT_TRUE(QFile::exists(cache + "/" + uuid.toString() + "_clipinfo.json"));

    // The next provider takes the cache without a job: the clip itself may be gone.
    ASSERT_TRUE(QFile::remove(clipPath));
    MediaMetaDataProvider next(base.path(), db);
    const auto info = next.metaData(id, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 48);
    EXPECT_TRUE(next.thumbnail(id, false));
}

TEST_F(MediaMetaProvider, NoInformationWaitsTwoSecondsAtMost)
{
    const QString text = files.filePath("notes.avi");
    ASSERT_TRUE(mediametaWrite(text, "not a video at all\n"));
    QUuid uuid;
    const ObjectId id = addClip(text, &uuid);
    MediaMetaDataProvider provider(base.path(), db);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(provider.metaData(id, true));
    EXPECT_GE(timer.elapsed(), 1900) << "200 waits of 10 ms";
    EXPECT_FALSE(provider.thumbnail(id, false));
    EXPECT_FALSE(provider.metaData(999, false)) << "no such clip";
}

// Damaged cache files never crash: an information file that is no JSON
// object is made again from the clip, keys of the wrong type stay empty, and
// a thumbnail that is no PNG leaves the clip without one.
TEST_F(MediaMetaProvider, DamagedCacheFiles)
{
    const struct
    {
        const char *name;
        QByteArray json;
        bool pngValid;
        int width;
        qint64 duration;
        bool hasIcon;
    } rows[] = {
        {"empty", "", true, 48, 2000, true},
        {"truncated", R"({"format":"h264","width":19)", true, 48, 2000, true},
        {"array", "[1,2,3]", true, 48, 2000, true},
        {"wrong types", R"({"format":7,"frameRate":"fast","duration":"long","width":"wide","height":99})",
         true, 0, 0, true},
        {"huge numbers", R"({"duration":1e300,"width":1e20,"height":-1e20})", true, 2147483647,
         9200000000000000000, true},
        {"not a png", R"({"width":5,"duration":300})", false, 5, 300, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row its own clip: the resources are told apart by their content.
        const QString copy = files.filePath(QString::fromLatin1(row.name).replace(' ', '_') + ".avi");
        ASSERT_TRUE(QFile::copy(clipPath, copy));
        {
            QFile tail(copy);
            ASSERT_TRUE(tail.open(QIODevice::Append));
            tail.write(row.name);
        }
        QUuid uuid;
        const ObjectId id = addClip(copy, &uuid);
        writeCache(uuid, row.json);
        if (!row.pngValid) {
            ASSERT_TRUE(
                mediametaWrite(cache + "/" + uuid.toString() + "_thumbnail.png", "GIF89a not really"));
        }
        MediaMetaDataProvider provider(base.path(), db);
        const auto info = provider.metaData(id, true);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, row.width);
        if (row.duration == 2000)
            EXPECT_NEAR(double(info->duration), 2000.0, 100.0);
        else
            EXPECT_EQ(info->duration, row.duration);
        EXPECT_EQ(bool(provider.thumbnail(id, false)), row.hasIcon);
        provider.waitForJobs();
    }
}

TEST(MediaMetaClipInfo, JsonRoundTrip)
{
    MediaClipInfo info;
    EXPECT_TRUE(info.isEmpty());
    info.format = "mpeg4";
    info.frameRate = 25;
    info.duration = 12500;
    info.bitrate = 1.5;
    info.width = 640;
    info.height = 480;
    info.content = 1;
    MediaClipInfo back;
    ASSERT_TRUE(back.fromJson(info.toJson()));
    EXPECT_EQ(back.format, info.format);
    EXPECT_EQ(back.duration, info.duration);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.content, 1);
    EXPECT_FALSE(back.isEmpty());
    MediaClipInfo onlyContent;
    onlyContent.content = 3;
    EXPECT_TRUE(onlyContent.isEmpty()) << "the content kind alone is no information";
}
