/*
 * Checks how the provider answers for a clip: from two cache files in the project's media_images
 * folder if they are usable, otherwise through a job that reads the clip, stores the files and
 * signals the change. A lookup takes the clip's id and whether to wait; without waiting, one that
 * has to start a job comes back empty. The tests make their media with ffmpeg or byte by byte and
 * register it with the resource manager, whose UUID names the cache files. Job gates hold or count
 * the jobs, and results are judged by values, files, signals and peak memory.
 */
#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "lx_objects/tests/model_fixture.h"

#include "templates_test_support.h"

#include "tarnix_core/tests/resident_memory.h"
#include "tarnix_core/util/crc32.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

using Archive::ObjectId;

namespace {

// Needs ffmpeg on the search path. The failure is both recorded with ffmpeg's own message and
// returned, so that a caller can stop with ASSERT_TRUE. If the program does not start,
// waitForFinished is false and the exit code is not looked at.
bool mediametaRun(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    const bool ok = process.waitForFinished(120000) && process.exitCode() == 0;
    EXPECT_TRUE(ok) << process.readAllStandardError().constData();
    return ok;
}

// A reading under the sanitizers on a loaded machine may take far longer
// than the program's two seconds; the tests that want its values wait for
// its end.
constexpr int PatientSteps = 60000 / MediaMetaDataProvider::WaitStepMs;

// Replaces what the file held. A short write counts as failure, empty input as success (0 == 0),
// and the file is closed on return, so the bytes are there for the next reader.
bool mediametaWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A database with a resource manager and one short video, plus a folder that plays the project's.
// Tests that want a decode remove the cache folder; those that want a cache hit fill it.
class MediaMetaProvider : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        // First, because it prepares the database that add() below works on.
        ModelFixture::Database::SetUp();
        // Icons need a GUI application.
        TemplatesTest::ensureGuiApplication();
        ASSERT_TRUE(files.isValid() && base.isValid());
        // Stored under its fixed id, by which addClip() looks it up for editing.
        add(VastelProjectResourceManager::ARRAY_ID, new VastelProjectResourceManager,
            VastelProjectResourceManager::OBJECT_ID);
        clipPath = files.filePath("clip.avi");
        // Two seconds of 48 x 32 at 25 frames: a reading of this clip is recognised by width 48,
        // height 32 and about 2000 ms.
        ASSERT_TRUE(mediametaRun(
            {"-f", "lavfi", "-i", "testsrc=size=48x32:rate=25", "-t", "2", "-c:v", "mpeg4", clipPath}));
        // Spelled out here instead of asked from the provider, so the tests also check where it
        // looks.
        cache = base.path() + "/media_images";
        ASSERT_TRUE(QDir().mkpath(cache));
    }

    // A clip of the project over the file.
    ObjectId addClip(const QString &path, QUuid *uuid)
    {
        auto *clip = new MediaClip;
        {
            Archive::EditTransaction edit(db);
            // The file has to exist at this point, since its content decides the UUID. Tests of a
            // missing file therefore add the clip first and delete the file afterwards.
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
        // 24 x 16 is neither the clip's size nor the 100 x 100 that the provider makes, so the
        // icon's size tells which thumbnail was answered. A failed assertion leaves just this
        // helper; the test goes on.
        ASSERT_TRUE(mediametaRun({"-i", clipPath, "-frames:v", "1", "-s", "24x16",
                                  cache + "/" + uuid.toString() + "_thumbnail.png"}));
        ASSERT_TRUE(mediametaWrite(cache + "/" + uuid.toString() + "_clipinfo.json", json));
    }

    QTemporaryDir files, base;
    QString clipPath, cache;
};

} // namespace

// The stored values, such as 1920 x 1080, are far from the real clip's 48 x 32, so they can have
// come from the files alone. Both lookups are made without waiting.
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
    // The provider has to make the folder itself before it can store anything.
    QDir(cache).removeRecursively();
    {
        MediaMetaDataProvider provider(base.path(), db);
        provider.setWaitSteps(PatientSteps);
        const auto info = provider.metaData(id, true);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 48);
        EXPECT_EQ(info->height, 32);
        EXPECT_NEAR(info->frameRate, 25.0, 0.01);
        EXPECT_NEAR(double(info->duration), 2000.0, 100.0);
        EXPECT_FALSE(info->format.isEmpty());
        const auto icon = provider.thumbnail(id, true);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->availableSizes().value(0), QSize(100, 100)) << "scaled to the square";
        // The job must have ended before the files are looked for below.
        provider.waitForJobs();
    }
    ASSERT_TRUE(QFile::exists(cache + "/" + uuid.toString() + "_thumbnail.png"));
    ASSERT_TRUE(QFile::exists(cache + "/" + uuid.toString() + "_clipinfo.json"));

    // The next provider takes the cache without a job.
    QFile stored(cache + "/" + uuid.toString() + "_clipinfo.json");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Forges a width that no reading of the clip could give: 4800 in the answer proves that it
    // came from the file. The replacement depends on the exact spacing of the JSON; if that
    // changed, nothing would be replaced and the width would stay 48.
    const QByteArray json = stored.readAll().replace("\"width\": 48", "\"width\": 4800");
    stored.close();
    ASSERT_TRUE(mediametaWrite(stored.fileName(), json));
    MediaMetaDataProvider next(base.path(), db);
    const auto info = next.metaData(id, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 4800);
    EXPECT_TRUE(next.thumbnail(id, false));

    // The clip itself may be gone.
    ASSERT_TRUE(QFile::remove(clipPath));
    // A new provider holds nothing in memory, so this answer rests on the cache files.
    MediaMetaDataProvider without(base.path(), db);
    EXPECT_TRUE(without.metaData(id, false));
}

// Clips that cannot be read, as a commit adding missing or damaged files
// brings them: the wait ends with the reading, failed or not, and at once
// for a file that is not there. The wait is let run a minute here, so a
// waiter that went on looking after the reading ended would not be back
// within the half minute given.
TEST_F(MediaMetaProvider, AWaitEndsWithTheReading)
{
    // Two ways to fail: a file that is there but holds no video, and one deleted after its clip
    // was added. The UUIDs are not needed, so both calls write to the same variable.
    const QString text = files.filePath("notes.avi");
    ASSERT_TRUE(mediametaWrite(text, "not a video at all\n"));
    const QString gone = files.filePath("gone.avi");
    ASSERT_TRUE(QFile::copy(clipPath, gone));
    QUuid uuid;
    const ObjectId damaged = addClip(text, &uuid);
    const ObjectId missing = addClip(gone, &uuid);
    ASSERT_TRUE(QFile::remove(gone));
    // The damaged file's reading is held until its waiter waits.
    std::mutex gateMutex;
    std::condition_variable gateSignal;
    // The job sets reached and the test sets open, both under gateMutex.
    bool reached = false, open = false;
    // Declared after the gate's variables and so destroyed before them, since its jobs refer to
    // them.
    MediaMetaDataProvider provider(base.path(), db);
    provider.setWaitSteps(60000 / MediaMetaDataProvider::WaitStepMs);
    // Runs in the job's thread and keeps the job there until the test opens it. The limit of 60
    // seconds lets a failed test come to an end. A job that comes after the opening passes
    // straight through.
    provider.setJobGate([&](ObjectId) {
        std::unique_lock<std::mutex> lock(gateMutex);
        reached = true;
        gateSignal.notify_all();
        gateSignal.wait_for(lock, std::chrono::seconds(60), [&] { return open; });
    });
    // The waiting lookup blocks, so it runs in a thread of its own and the test can put a limit on
    // it. A future from std::async also waits in its destructor, so the call has ended before the
    // provider goes.
    auto waiting = std::async(std::launch::async, [&] { return provider.metaData(damaged, true); });
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        // Without this, the check below could pass simply because the job had not begun.
        ASSERT_TRUE(gateSignal.wait_for(lock, std::chrono::seconds(60), [&] { return reached; }));
    }
    EXPECT_NE(waiting.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "a reading under way is waited for";
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateSignal.notify_all();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the wait ran on";
    EXPECT_FALSE(waiting.get());

    auto absent = std::async(std::launch::async, [&] { return provider.thumbnail(missing, true); });
    ASSERT_EQ(absent.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a missing file is waited for";
    EXPECT_FALSE(absent.get());

    // Later lookups, waiting or not, answer at once, so a page showing a
    // damaged clip does not stall on every refresh.
    auto again = std::async(std::launch::async, [&] {
        // Here all three lookups ask to wait, so a quick answer means that the failures are
        // remembered and not tried again.
        return !provider.metaData(damaged, true) && !provider.thumbnail(damaged, true) &&
               !provider.metaData(missing, true);
    });
    ASSERT_EQ(again.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(again.get());
    EXPECT_FALSE(provider.thumbnail(damaged, false));
    EXPECT_FALSE(provider.metaData(999, false)) << "no such clip";
}

// Damaged cache files never crash: an information file that is no JSON
// object is made again from the clip, keys of the wrong type stay empty, and
// a thumbnail that is no PNG leaves the clip without one.
TEST_F(MediaMetaProvider, DamagedCacheFiles)
{
    // Width 48 with duration 2000 marks rows whose JSON is thrown away and the clip read instead.
    // The other rows keep the file's values. In "wrong types" the file is a valid object, so it is
    // used, with 0 for the text in width and duration. In "huge numbers" the values are clamped:
    // 1e20 becomes 2147483647, the largest int, and 1e300 becomes 9200000000000000000.
    const struct
    {
        const char *name;
        QByteArray json;
        // False replaces the good thumbnail with bytes that are no PNG.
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
            // The inner block closes the file, so the added bytes are written before addClip()
            // takes the content's UUID. Bytes after the end of the video do not keep it from being
            // read.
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
        provider.setWaitSteps(PatientSteps);
        // Waits for the sake of the first three rows, which need a job; the others are answered
        // from the file.
        const auto info = provider.metaData(id, true);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, row.width);
        // 2000 stands for a duration measured from the clip, which may be a little off. A value
        // out of the JSON has to match exactly.
        if (row.duration == 2000)
            EXPECT_NEAR(double(info->duration), 2000.0, 100.0);
        else
            EXPECT_EQ(info->duration, row.duration);
        EXPECT_EQ(bool(provider.thumbnail(id, false)), row.hasIcon);
        provider.waitForJobs();
    }
}

// Needs no database: the information is written to JSON and read into a fresh object. A default
// one counts as empty, and so does one with nothing but its content kind.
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

namespace {

// ffprobe's view of a file: "codec|fps|duration ms|width|height" of its first video stream.
QString probeVideo(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,avg_frame_rate,width,height:format=duration", "-of", "json", path});
    // An empty text cannot equal the formatted values in the test, so a probe that does not finish
    // shows up as a mismatch.
    if (!process.waitForFinished(60000))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonObject stream = o.value("streams").toArray().at(0).toObject();
    // The rate comes as a fraction: "25/1" is split into 25 and 1 and gives 25. Text without
    // exactly two parts gives 0.
    const QStringList rate = stream.value("avg_frame_rate").toString().split('/');
    const double fps = rate.size() == 2 ? rate[0].toDouble() / rate[1].toDouble() : 0;
    // The duration comes as text in seconds. Times 1000 plus a half, then cut, rounds to the
    // nearest millisecond: "10.000000" gives 10000.
    const qint64 ms = qint64(o.value("format").toObject().value("duration").toString().toDouble() * 1000 + 0.5);
    // The test formats the provider's values with the same pattern, so numbers are rounded for
    // display in the same way on both sides.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(stream.value("codec_name").toString())
        .arg(fps)
        .arg(ms)
        .arg(stream.value("width").toInt())
        .arg(stream.value("height").toInt());
}

} // namespace

// Reads four kinds of clip through one provider: video with sound, sound alone, bytes that are no
// media, and a deleted file. The first two are stored and signalled; the last two leave neither
// values nor a signal.
TEST_F(MediaMetaProvider, DecodesVideoAndSoundFilesAsTheirProbeSees)
{
    const QString video = files.filePath("full.mkv"), sound = files.filePath("tone.wav");
    ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100", "-t", "10", "-c:v", "mpeg4", "-q:v", "31",
                              "-c:a", "pcm_s16le", video}));
    ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "sine=frequency=440", "-t", "3", sound}));
    const QString noise = files.filePath("noise.mp4");
    QByteArray bytes(4096, '\0');
    // A fixed formula gives the same meaningless bytes on each run: 13 for i = 0, then 7932 % 251
    // = 151 for i = 1. The file name still claims a video.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    ASSERT_TRUE(mediametaWrite(noise, bytes));
    QUuid videoUuid, soundUuid, noiseUuid, missingUuid;
    const ObjectId videoId = addClip(video, &videoUuid);
    const ObjectId soundId = addClip(sound, &soundUuid);
    const ObjectId noiseId = addClip(noise, &noiseUuid);
    const QString gone = files.filePath("gone.avi");
    ASSERT_TRUE(QFile::copy(clipPath, gone));
    const ObjectId missingId = addClip(gone, &missingUuid);
    ASSERT_TRUE(QFile::remove(gone));
    QDir(cache).removeRecursively();

    // Built empty and given its database and folder by setters, the other way to set up a provider
    // besides the constructor.
    MediaMetaDataProvider provider;
    provider.setDatabase(db);
    provider.setProjectFolder(base.path());
    provider.setWaitSteps(PatientSteps);
    std::vector<ObjectId> changed;
    // A direct connection runs this in the thread that emits, while the job is still under way.
    // The lookup inside shows that the value is stored before the signal and that the signal is
    // not sent under a lock the lookup needs. The list is examined after waitForJobs().
    QObject::connect(&provider, &MediaMetaDataProvider::metaDataChanged, &provider, [&](ObjectId id) {
        // Read back at once, from the job's thread.
        EXPECT_TRUE(provider.metaData(id, false));
        changed.push_back(id);
    }, Qt::DirectConnection);

    const auto info = provider.metaData(videoId, true);
    ASSERT_TRUE(info);
    const QString probed = probeVideo(video);
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(info->format)
                  .arg(info->frameRate)
                  .arg(info->duration)
                  .arg(info->width)
                  .arg(info->height),
              probed);
    // 3 for a file with picture and sound; the file with sound alone gives 1 below.
    EXPECT_EQ(info->content, 3);
    EXPECT_EQ(info->resolutionText(), QStringLiteral("1920x1080"));
    const auto icon = provider.thumbnail(videoId, true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->availableSizes().value(0), QSize(100, 100));

    const auto tone = provider.metaData(soundId, true);
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->content, 1);
    // Without a video stream the size stays 0, and there is no picture to make a thumbnail from.
    EXPECT_EQ(tone->width, 0);
    EXPECT_NEAR(double(tone->duration), 3000.0, 50.0);
    EXPECT_FALSE(tone->format.isEmpty());
    EXPECT_FALSE(provider.thumbnail(soundId, false));
    provider.waitForJobs();
    // Does not wait: this lookup may start the job, and the waitForJobs() below lets it end before
    // the signals are counted.
    EXPECT_FALSE(provider.metaData(noiseId, false));
    EXPECT_FALSE(provider.metaData(missingId, false));
    provider.waitForJobs();
    // The order in which jobs finish is not fixed, so both sides are put in id order.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<ObjectId>{std::min(videoId, soundId), std::max(videoId, soundId)}));

    // The cache files: indented JSON with the seven keys, the frame from the middle as a
    // 100 x 100 PNG; the sound-only file has no thumbnail.
    QFile json(cache + "/" + videoUuid.toString() + "_clipinfo.json");
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QByteArray text = json.readAll();
    EXPECT_TRUE(text.contains("\n    \"")) << text.constData();
    const QJsonObject stored = QJsonDocument::fromJson(text).object();
    // QJsonObject returns its keys sorted, which is why the expected list is alphabetical.
    EXPECT_EQ(stored.keys(), (QStringList{"bitrate", "content", "duration", "format", "frameRate", "height", "width"}));
    EXPECT_EQ(stored.value("duration").toDouble(), double(info->duration));
    const QImage thumbnail(cache + "/" + videoUuid.toString() + "_thumbnail.png");
    EXPECT_EQ(thumbnail.size(), QSize(100, 100));
    EXPECT_TRUE(QFile::exists(cache + "/" + soundUuid.toString() + "_clipinfo.json"));
    EXPECT_FALSE(QFile::exists(cache + "/" + soundUuid.toString() + "_thumbnail.png"));
    EXPECT_FALSE(QFile::exists(cache + "/" + noiseUuid.toString() + "_clipinfo.json"));

    // A reopen reads the cache: no job, values at once.
    provider.clear();
    // clear() forgets the folder, and without a folder even a clip that was known before has no
    // answer.
    EXPECT_TRUE(provider.projectFolder().isEmpty());
    EXPECT_FALSE(provider.metaData(videoId, false)) << "no project, no entries";
    // Clearing again with no project set must work too. Afterwards just the folder is set, so the
    // provider has kept its database.
    provider.clear();
    provider.setProjectFolder(base.path());
    changed.clear();
    const auto again = provider.metaData(videoId, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 1920);
    EXPECT_EQ(provider.thumbnail(videoId, false)->availableSizes().value(0), QSize(100, 100));
    // Gives a job started by mistake the time to report before the list is checked.
    provider.waitForJobs();
    EXPECT_TRUE(changed.empty()) << "no decode ran";
}

// A job that began for one file must not store its result once the clip has been given another.
// The gate holds the job while the clip is switched.
TEST_F(MediaMetaProvider, AClipThatChangesFileWhileItsOldFileIsRead)
{
    const QString other = files.filePath("other.avi");
    // 64 wide against the old file's 48, so the width tells which file was read.
    ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", "-c:v", "mpeg4", other}));
    QUuid oldUuid, newUuid;
    const ObjectId id = addClip(clipPath, &oldUuid);
    {
        Archive::EditTransaction edit(db);
        // The second file is registered, but the clip still points at the first one.
        newUuid = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)
                      ->addFile(other);
        edit.commit();
    }
    QDir(cache).removeRecursively();
    MediaMetaDataProvider provider(base.path(), db);

    // Hold the old file's job until the clip has moved on.
    std::mutex gateMutex;
    std::condition_variable opened;
    bool open = false;
    // Holds the job for at most 20 seconds. The job for the new file passes through as soon as
    // open is set.
    provider.setJobGate([&](ObjectId) {
        std::unique_lock<std::mutex> lock(gateMutex);
        opened.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
    });
    // Starts the old file's job, which then stands at the gate, and so has nothing to answer yet.
    EXPECT_FALSE(provider.metaData(id, false));

    // Fetched before the edit, because the change needs the clip as it was and as it is.
    const Archive::ObjectPtr<Archive::ObjectBase> before(Archive::getObject<MediaClip>(id, db));
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<MediaClip>(id, db)->resourceId = newUuid;
        edit.commit();
    }
    const Archive::ObjectPtr<Archive::ObjectBase> after(Archive::getObject<MediaClip>(id, db));
    auto changes = std::make_shared<Archive::ChangeSet>();
    // The change is built by hand, new object first and then the old one, since nothing in this
    // test connects the provider to the database's signals.
    changes->insert(Archive::ArrayObjectChange(id, after, before));
    provider.onMediaClipsChanged(Archive::ArrayChangeSignal(db, MediaClip::ARRAY_ID, changes));
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    opened.notify_all();
    // Lets the old job run to its end, so that anything it wrote would be there for the checks
    // below.
    provider.waitForJobs();
    const auto info = provider.metaData(id, true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 64) << "the old file's job stored nothing";
    EXPECT_FALSE(QFile::exists(cache + "/" + oldUuid.toString() + "_clipinfo.json"));
}

// Starts four jobs and clears at once. clear() may return only after all of them have ended,
// because they use the folder and the map that it empties.
TEST_F(MediaMetaProvider, ClearWaitsForRunningJobs)
{
    std::vector<ObjectId> ids;
    for (int i = 0; i < 4; ++i) {
        const QString copy = files.filePath(QStringLiteral("copy%1.avi").arg(i));
        ASSERT_TRUE(QFile::copy(clipPath, copy));
        QFile tail(copy);
        ASSERT_TRUE(tail.open(QIODevice::Append));
        // A different digit at the end of each copy gives each its own content and UUID, hence
        // four separate jobs.
        tail.write(QByteArray::number(i));
        // Closed at once, so that the digit is in the file when addClip() takes its UUID.
        tail.close();
        QUuid uuid;
        ids.push_back(addClip(copy, &uuid));
    }
    QDir(cache).removeRecursively();
    std::atomic<int> stored{0}; // outlives the provider, which may still report on its way out
    MediaMetaDataProvider provider(base.path(), db);
    QObject::connect(&provider, &MediaMetaDataProvider::metaDataChanged, &provider, [&] { ++stored; },
                     Qt::DirectConnection);
    // There is no cache, so each lookup starts a job and comes back empty.
    for (const ObjectId id : ids)
        EXPECT_FALSE(provider.metaData(id, false));
    provider.clear();
    // The count can be read straight away because the connection is direct: each job adds to it in
    // its own thread. A queued slot would need an event loop, and none runs here.
    EXPECT_EQ(stored.load(), 4) << "every job ended before clear returned";
    EXPECT_FALSE(provider.metaData(ids[0], false)) << "the map was emptied and the folder forgotten";
}

namespace {

// Set in the child's environment, so that it does not start a further child.
const char ReadOnlyCacheMarker[] = "TIRNEL_MEDIA_READ_ONLY_CHILD";

// Whether this process writes into a file that forbids it (root does).
bool writesThroughPermissions(const QString &folder)
{
    const QString path = folder + QStringLiteral("/probe");
    // If the probe file cannot be written or locked, the answer is true as well, and the caller
    // does not take the permissions for effective.
    if (!mediametaWrite(path, "x") || !QFile::setPermissions(path, QFile::ReadOwner))
        return true;
    QFile file(path);
    const bool writes = file.open(QIODevice::WriteOnly);
    file.close();
    // Gives back the right to write before the probe is removed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
    return writes;
}

} // namespace

// A media images folder the user may not write: the clip is still read and
// answered, no file is left behind, and the next provider reads the clip
// again. Root writes anyway, so under root the test runs again as a child
// dropped to an ordinary user id.
TEST_F(MediaMetaProvider, AReadOnlyImagesFolderCostsADecodeAndNothingElse)
{
    // An ordinary user goes straight to the test below. Root goes there as the child, which is
    // recognised by the marker.
    if (qEnvironmentVariableIsEmpty(ReadOnlyCacheMarker) && writesThroughPermissions(base.path())) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv to drop the privileges";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ReadOnlyCacheMarker), QStringLiteral("1"));
        // The child cannot count on root's home or temporary folder, and the fixture's
        // QTemporaryDir needs a place it can write to.
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Drops user, group and the extra groups, since a group left over from root might still
        // allow writing. The filter spells out this test's name, so a rename has to be made there
        // too.
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=MediaMetaProvider.AReadOnlyImagesFolderCostsADecodeAndNothingElse")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        // An exit code of 0 also comes from a run in which the filter matched no test, so the
        // output has to say that one passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    // A process with the marker that can still write would find its files stored and test nothing
    // of use.
    ASSERT_FALSE(writesThroughPermissions(base.path())) << "the child must be an ordinary user";

    QUuid uuid;
    const ObjectId id = addClip(clipPath, &uuid);
    std::atomic<int> jobs{0};
    const struct
    {
        const char *name;
        // The project folder itself is read-only, so the images folder cannot be made.
        bool folderExists;
    } rows[] = {{"read-only media_images", true}, {"media_images missing in a read-only folder", false}};
    // The order of the rows matters: the first needs the images folder, and the second deletes it.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.folderExists) {
            ASSERT_TRUE(QDir(cache).removeRecursively());
        }
        const QString locked = row.folderExists ? cache : base.path();
        // Read and execute without write: the folder can be entered and listed, but nothing can be
        // created in it.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // The second round shows that the first left nothing behind: a new provider needs one job
        // again.
        for (int round = 0; round < 2; ++round) {
            jobs = 0;
            MediaMetaDataProvider provider(base.path(), db);
            provider.setWaitSteps(PatientSteps);
            // This gate holds nothing up; it counts the jobs.
            provider.setJobGate([&](ObjectId) { ++jobs; });
            const auto info = provider.metaData(id, true);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->width, 48);
            EXPECT_EQ(info->height, 32);
            EXPECT_TRUE(provider.thumbnail(id, true));
            provider.waitForJobs();
            EXPECT_EQ(jobs.load(), 1) << "nothing was kept, so every provider reads the clip";
        }
        EXPECT_EQ(QFileInfo::exists(cache), row.folderExists);
        if (row.folderExists) {
            // Hidden names are included, so that a temporary file starting with a dot would be
            // found as well.
            EXPECT_TRUE(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
                << "no cache file and no temporary file left";
        }
        // Write permission comes back before the next row deletes the folder, and before the
        // temporary folders are cleaned up.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Writable again: the next read keeps its files.
    ASSERT_TRUE(QDir().mkpath(cache));
    MediaMetaDataProvider provider(base.path(), db);
    provider.setWaitSteps(PatientSteps);
    ASSERT_TRUE(provider.metaData(id, true));
    provider.waitForJobs();
    EXPECT_TRUE(QFile::exists(cache + "/" + uuid.toString() + "_clipinfo.json"));
}

namespace {

// Builds one PNG chunk: the length of the data alone as four big-endian bytes, the four-letter
// type, the data, and a CRC-32 over type and data together.
QByteArray stillPngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    // PNG's checksum starts with all bits set and is inverted at the end. The start value is
    // passed in and the inversion is done here.
    qToBigEndian(~Tarnix::crc32(1, body.constData(), size_t(body.size()), 0xFFFFFFFFu), crc.data());
    return chunk + body + crc;
}

// A PNG of 8-bit grey (interlaced: its seven passes) or RGBA; rows of one
// value, the zlib stream cut to keep bytes when keep is not zero.
QByteArray stillPng(quint32 width, quint32 height, bool interlaced, bool rgba, int keep = 0)
{
    // The 13 bytes of a PNG header: width and height in four bytes each, then bit depth 8, colour
    // type 6 for RGBA or 0 for grey, two bytes left at 0, and the interlace flag last.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;
    header[9] = rgba ? 6 : 0;
    header[12] = interlaced ? 1 : 0;
    struct Pass
    {
        // A pass takes the pixels from column x and row y on, in steps of dx and dy. Without
        // interlacing a single pass takes them all.
        quint32 x, y, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                    {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                    {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass &pass : passes) {
        // Divides rounding up, to count the columns and rows a pass touches. For 640 x 480 the
        // pass {4, 0, 8, 8} has (640 - 4 + 7) / 8 = 80 columns and (480 - 0 + 7) / 8 = 60 rows.
        const quint32 w = (width - pass.x + pass.dx - 1) / pass.dx, h = (height - pass.y + pass.dy - 1) / pass.dy;
        // Each row starts with a filter byte, 0 for unfiltered, followed by samples of 0x80, the
        // grey 128 that the test looks for.
        const QByteArray row = QByteArray(1, '\0') + QByteArray(int(w * (rgba ? 4 : 1)), char(0x80));
        // A stream that will be cut needs no full picture. At 16000 RGBA pixels a row is 64001
        // bytes, so filling stops after 17 rows, just past 1 MiB, instead of reaching about 1 GB.
        for (quint32 y = 0; y < h && (keep == 0 || raw.size() < 1 << 20); ++y)
            raw += row;
    }
    // qCompress puts the length before the zlib stream.
    QByteArray stream = qCompress(raw, 9).mid(4);
    // Cut before the chunk is built, so length and checksum fit the shortened data: the chunks are
    // well formed, and the picture simply ends early.
    if (keep > 0)
        stream.truncate(keep);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + stillPngChunk("IHDR", header) + stillPngChunk("IDAT", stream) +
           stillPngChunk("IEND", QByteArray());
}

// A progressive JPEG spreads the picture over several scans, so its reader has to hold all of it
// before the first row is finished. That makes it the JPEG counterpart of an interlaced PNG.
bool stillProgressiveJpeg(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    picture.fill(0x80);
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(picture);
}

} // namespace

// A still's thumbnail takes memory by the thumbnail, not by the size its
// header claims; those whose reader must hold the whole picture get none
// above the limit, and the clip still has its readings.
TEST_F(MediaMetaProvider, StillsAreReadAtTheThumbnailsSize)
{
    const auto path = [&](const char *name) { return files.filePath(QString::fromLatin1(name)); };
    for (const char *name : {"red.png", "red.jpg", "red.bmp"})
        ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "color=c=red:size=64x48", "-frames:v", "1", path(name)}));
    ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "color=c=red:size=16000x9000", "-frames:v", "1", path("huge.png")}));
    ASSERT_TRUE(mediametaRun({"-f", "lavfi", "-i", "color=c=red:size=16000x9000", "-frames:v", "1", path("huge.jpg")}));
    ASSERT_TRUE(stillProgressiveJpeg(path("progressive.jpg"), 64, 48));
    ASSERT_TRUE(stillProgressiveJpeg(path("large progressive.jpg"), 8200, 8200));
    // The header claims 16000 x 16000 in RGBA, about 1 GB unpacked, while the file has at most 657
    // bytes: 8 for the signature, 25 for the header chunk, 612 for the data and 12 for the end.
    const QByteArray claimed = stillPng(16000, 16000, false, true, 600);
    ASSERT_LT(claimed.size(), 800);
    ASSERT_TRUE(mediametaWrite(path("claimed.png"), claimed));
    ASSERT_TRUE(mediametaWrite(path("interlaced.png"), stillPng(640, 480, true, false)));
    ASSERT_TRUE(mediametaWrite(path("large interlaced.png"), stillPng(8200, 8200, true, false)));
    QDir(cache).removeRecursively();
    ASSERT_TRUE(ResidentMemory::resetPeak());

    // What one still must give. The format is the decoder's name, hence "mjpeg" for the JPEG
    // files, and the colour counts just where a thumbnail is expected.
    struct Case
    {
        const char *file;
        QString format;
        QSize size;
        bool thumbnail;
        QRgb colour;
    };
    const QRgb red = qRgb(255, 0, 0), grey = qRgb(128, 128, 128);
    // Size alone does not decide. 16000 x 9000 is 144 million pixels and gets a thumbnail, because
    // its rows can be read one after the other. 8200 x 8200 is 67 million and gets none when
    // progressive or interlaced, while small pictures of those kinds do.
    const Case cases[] = {
        {"red.png", "png", {64, 48}, true, red},
        {"red.jpg", "mjpeg", {64, 48}, true, red},
        {"red.bmp", "bmp", {64, 48}, true, red},
        {"progressive.jpg", "mjpeg", {64, 48}, true, grey},
        {"interlaced.png", "png", {640, 480}, true, grey},
        {"huge.png", "png", {16000, 9000}, true, red},
        {"huge.jpg", "mjpeg", {16000, 9000}, true, red},
        {"claimed.png", "png", {16000, 16000}, false, 0},
        {"large progressive.jpg", "mjpeg", {8200, 8200}, false, 0},
        {"large interlaced.png", "png", {8200, 8200}, false, 0},
    };
    MediaMetaDataProvider provider(base.path(), db);
    for (const Case &c : cases) {
        QUuid uuid;
        const ObjectId id = addClip(path(c.file), &uuid);
        // The peak is reset for each file and the present use taken straight after, so what
        // earlier files left in memory does not count against this one.
        ASSERT_TRUE(ResidentMemory::resetPeak());
        const qint64 before = ResidentMemory::megabytes("VmRSS:");
        provider.metaData(id, true);
        // A slow machine's reading of a large still may outlast the wait:
        // its end is what the values need.
        provider.waitForJobs();
        const auto info = provider.metaData(id, false);
        // VmHWM is the process's highest resident size since the reset. Holding 16000 x 9000
        // pixels at four bytes each would take 576 MB, so the bound of 160 shows that the whole
        // picture was not in memory.
        EXPECT_LT(ResidentMemory::megabytes("VmHWM:") - before, 160) << c.file << ": MB taken by the reading";
        ASSERT_TRUE(info) << c.file;
        EXPECT_EQ(info->format, c.format) << c.file;
        EXPECT_EQ(QSize(info->width, info->height), c.size) << c.file;
        const auto icon = provider.thumbnail(id, false);
        EXPECT_EQ(bool(icon), c.thumbnail) << c.file;
        // The file on disk must agree with the answer: a refused thumbnail leaves none behind.
        EXPECT_EQ(QFile::exists(provider.thumbnailPath(uuid)), c.thumbnail) << c.file;
        // Without a picture there is no colour to compare. An icon missing against expectation has
        // already been reported above.
        if (!icon || !c.thumbnail)
            continue;
        // Asks for the size the icon really has, so that Qt does not scale it again before it is
        // measured.
        const QImage shown = icon->pixmap(icon->availableSizes().value(0)).toImage();
        EXPECT_EQ(shown.size(), QSize(100, 100)) << c.file << ": scaled to the square";
        const QColor middle = shown.pixelColor(50, 50), expected(c.colour);
        // The three channels' differences are added up. A JPEG's red may come back as 254, 0, 0,
        // which counts 1, and up to 24 is allowed for compression and scaling.
        EXPECT_LE(std::abs(middle.red() - expected.red()) + std::abs(middle.green() - expected.green()) +
                      std::abs(middle.blue() - expected.blue()),
                  24)
            << c.file << ": " << qPrintable(middle.name());
    }
}
