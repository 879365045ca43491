// A refresh of the media page's model with 20 selected clips whose files
// have not been read, against 20 look-ups of clips already read from their
// cache files ("x_ref" is the time over the reference's of the same run), and
// against the names and look-ups that any refresh has to make.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/media_clip_property_model.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Size of each half: clips 0 to 19 stay unread and 20 to 39 get cache files, so the refresh and
// the reference cover equal numbers.
constexpr int MediaBenchClips = 20;
char g_mediaBenchName[] = "orbisk_shell_bench";
// QApplication wants a writable, null-terminated argv, hence a char array and not a string
// literal.
char *g_mediaBenchArgv[] = {g_mediaBenchName, nullptr};

void BM_MediaClipModelRefreshUnread(benchmark::State &state)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc, so the variable must outlive it.
    int argc = 1;
    QApplication app(argc, g_mediaBenchArgv);
    QTemporaryDir folder;
    // Neither QFile nor QImage::save creates a missing folder, so this one is made before any
    // cache file is written.
    QDir().mkpath(folder.path() + QStringLiteral("/media_images"));
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    MediaMetaDataProvider provider(folder.path(), db);
    std::vector<Archive::ObjectId> unread, read;
    {
        // The defaults are committed in a transaction of their own, so the next one can look up
        // what they already created.
        Archive::EditTransaction defaults(db);
        ensureProjectDefaults(db);
        defaults.commit();
    }
    {
        Archive::EditTransaction edit(db);
        // The manager lives under a fixed id. It is added only when the defaults have not supplied
        // one, and the edit below relies on its being there.
        if (!Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)) {
            Archive::ObjectPtr<Archive::ObjectBase> manager(new VastelProjectResourceManager, 0, 0);
            Archive::ObjectId id = VastelProjectResourceManager::OBJECT_ID;
            Archive::addObject(VastelProjectResourceManager::ARRAY_ID, id, manager, db);
        }
        auto resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        for (int i = 0; i < 2 * MediaBenchClips; ++i) {
            const QString path = folder.filePath(QStringLiteral("clip%1.mp4").arg(i));
            const bool cached = i >= MediaBenchClips;
            // Only the cached half gets a file on disk. The paths of the unread half name files
            // that do not exist.
            if (cached) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(path.toUtf8());
            }
            const auto clip = Archive::addNewObject<MediaClip>(db);
            clip->filePath = path;
            clip->resourceId = resources->addFile(path);
            if (cached) {
                // The cache paths are derived from the resource id, so they can be written only
                // after addFile has returned it.
                QFile info(provider.clipInfoPath(clip->resourceId));
                if (info.open(QIODevice::WriteOnly))
                    info.write("{\"format\": \"h264\", \"frameRate\": 25, \"duration\": 1000, \"bitrate\": 8000, "
                               "\"width\": 1920, \"height\": 1080, \"content\": 2}");
                QImage picture(4, 4, QImage::Format_RGB32);
                picture.fill(Qt::gray);
                picture.save(provider.thumbnailPath(clip->resourceId), "PNG");
                read.push_back(clip->objectId());
            } else {
                unread.push_back(clip->objectId());
            }
        }
        edit.commit();
    }
    // This pass runs before the reference is timed, so a first read from the cache files is not
    // counted there. It also proves that the files written above are accepted: a single miss marks
    // the benchmark as failed.
    for (const Archive::ObjectId id : read)
        if (!provider.metaData(id, false))
            state.SkipWithError("a cached clip was not read");
    // The fastest of 20 batches is kept, each asking for all 20 cached clips. Counting the hits
    // and handing the sum to DoNotOptimize keeps the compiler from dropping the look-ups.
    double reference = 1e9;
    for (int batch = 0; batch < 20; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        size_t found = 0;
        for (const Archive::ObjectId id : read)
            found += provider.metaData(id, false) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        reference = std::min(reference, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    LumekContextManager contexts(nullptr);
    LumekSelectionManager selection(nullptr, &contexts);
    // Bits are indexed by object id, not by position in the list.
    bitvector clips(256);
    for (const Archive::ObjectId id : unread)
        clips.set(id);
    selection.select(MediaClip::ARRAY_ID, clips, SelectionManager::Add | SelectionManager::ClearFirst);
    MediaClipPropertyServices services;
    // The services hand out addresses of locals. The model is declared after the selection and the
    // provider, so it is destroyed before either of them.
    services.selection = [&] { return &selection; };
    services.metaData = [&] { return &provider; };
    MediaClipPropertyModel model(services);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        model.refresh();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the refresh counts as iteration time; the sum is kept as well, because the ratios
        // below need the mean.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // What a refresh cannot leave out: each selected clip's name read from
    // the project and its metadata asked for ("x_names" is the time over it).
    double names = 1e9;
    for (int batch = 0; batch < 20; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        size_t found = 0;
        for (const Archive::ObjectId id : unread) {
            bool generated = false;
            // The name's length and the generated flag go into the sum only so that the call has a
            // result that is used.
            found += size_t(DisplayNames::mediaClipName(qint32(id), &generated).size()) + (generated ? 1 : 0);
            found += provider.metaData(id, false) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
        names = std::min(names, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // A mean refresh is set against the best batch of the reference, so noise pushes the ratio up,
    // not down. With a mean of 60 us and a best batch of 20 us, x_ref is 3.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_names"] = total / double(state.iterations()) / names;
    state.counters["names_us"] = names * 1e6;
    // The provider was given this database, so its jobs must end before the database is deleted.
    provider.waitForJobs();
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
// The count is fixed at 50, so the library does not pick one from the manual times, and the setup
// above is not repeated to find it.
BENCHMARK(BM_MediaClipModelRefreshUnread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
