// Metadata lookups of 200 clips whose cache files are present, against
// reading and parsing the same 200 information files directly.

#include "bench_application.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/project_folders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// Measures how long a metadata provider takes to answer for 200 clips from cache files on disk, as
// a multiple of reading and parsing those files directly. A temporary project, built once on first
// use, holds the clip files, their information and thumbnail files, and a database with the clips
// and the resource index. The reference is timed before the benchmark loop, and the benchmark
// keeps its own clock around the lookups to form the ratio.
constexpr int Clips = 200;

// A project of 200 clips over small files, each with both cache files.
class MediaProject
{
public:
    MediaProject()
    {
        LxEngineBench::application();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        auto *index = new VastelProjectResourceManager;
        // Opening or saving a file does not create its folder, so the image folder has to exist
        // before the loop writes into it.
        QDir().mkpath(folder.filePath(MediaImagesFolderName));
        QImage thumbnail(100, 100, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkCyan);
        for (int i = 0; i < Clips; ++i) {
            const QString path = folder.filePath(QStringLiteral("clip%1.mp4").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(i));
            file.close();
            // Called after the file is closed, so its content is on disk. The returned uuid ties
            // things together: it names both cache files and is the resource id of the clip.
            const QUuid uuid = index->addFile(path);
            const QString base = folder.filePath(MediaImagesFolderName) + QLatin1Char('/') + uuid.toString();
            MediaClipInfo info;
            info.format = QStringLiteral("h264");
            info.frameRate = 25;
            // The durations run from 10000 to 10199 and add up to 2 019 900 over the 200 clips,
            // the sum a complete round on either side arrives at.
            info.duration = 10000 + i;
            info.bitrate = 4000;
            info.width = 1920;
            info.height = 1080;
            info.content = 3;
            QFile json(base + QStringLiteral("_clipinfo.json"));
            json.open(QIODevice::WriteOnly);
            json.write(info.toJson());
            thumbnail.save(base + QStringLiteral("_thumbnail.png"));
            // Only the path is kept. The file itself is closed, and its data flushed, when json
            // goes out of scope at the end of the pass.
            infoFiles.push_back(json.fileName());
            auto *clip = new MediaClip;
            clip->resourceId = uuid;
            // Clips get the ids 0 to 199, which the benchmark later counts through.
            put(MediaClip::ARRAY_ID, Archive::ObjectId(i), clip);
        }
        // The index is added once the loop has registered all files, as it is filled through the
        // raw pointer until then.
        put(VastelProjectResourceManager::ARRAY_ID, VastelProjectResourceManager::OBJECT_ID, index);
    }
    ~MediaProject()
    {
        // The database is deselected before it is deleted, so no deleted database stays current.
        // The temporary folder is removed after this body, with the members.
        Archive::setCurrentDatabase(Archive::NoId);
        Archive::deleteDatabase(db);
    }
    // Opens and commits a transaction of its own for each object, so callers need none.
    void put(Archive::ArrayId array, Archive::ObjectId id, Archive::ObjectBase *object)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
    }

    QTemporaryDir folder;
    uint32_t db = 0;
    std::vector<QString> infoFiles;
};

MediaProject &project()
{
    static MediaProject p;
    return p;
}

// Reading and parsing the information files: the floor a cache can reach.
double referenceSeconds()
{
    // The static makes the measurement run once per process; later calls return the stored value.
    // The fastest of five rounds is kept, which leaves out rounds slowed by other activity or by
    // the first read from disk.
    static const double seconds = [] {
        // Larger than a round could take in seconds, so the first round replaces it.
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            qint64 sum = 0;
            for (const QString &path : project().infoFiles) {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                sum += QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("duration")).toInt();
            }
            benchmark::DoNotOptimize(sum);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

// A fresh provider each round, as after a reopen: every lookup reads the cache files.
void MediaMetaDataFromCache(benchmark::State &state)
{
    MediaProject &p = project();
    // Taken before the loop, so building the project and the five reference rounds stay out of the
    // benchmark's time, and the files have been read before the first lookup.
    const double reference = referenceSeconds();
    double total = 0;
    for (auto _ : state) {
        MediaMetaDataProvider provider(p.folder.path(), p.db);
        // The clock starts after the provider is built, so the ratio covers the lookups alone,
        // while the time the library reports also includes making and destroying the provider.
        const auto start = std::chrono::steady_clock::now();
        qint64 sum = 0;
        for (int i = 0; i < Clips; ++i)
            sum += provider.metaData(Archive::ObjectId(i), true)->duration;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sum);
    }
    // Guards the division by the number of rounds.
    if (state.iterations() > 0) {
        state.counters["reference_ms"] = reference * 1000;
        // Average time of a round divided by the reference: 10 rounds in 0.05 s against a
        // reference of 0.002 s give 0.005 / 0.002 = 2.5.
        state.counters["x_reference"] = total / double(state.iterations()) / reference;
    }
}

// The initialiser runs before main, which is what registers the benchmark; the constant itself is
// not read, hence the attribute.
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("MediaMetaDataFromCache", MediaMetaDataFromCache)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
