// A media clip's own file as the metadata provider first reads it: whatever
// the file holds, the reading ends, what it learns is sane, and the cache
// files it leaves read back to the same answer.

#include "fuzz_scratch.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/project_folders.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr Archive::ObjectId Clip = 0;

// One project of one clip whose file each input overwrites.
struct OneClipProject
{
    OneClipProject()
    {
        av_log_set_level(AV_LOG_QUIET);
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        file = FuzzScratch::folder() + QStringLiteral("clip.mp4");
        QFile(file).open(QIODevice::WriteOnly);
        auto *index = new VastelProjectResourceManager;
        resource = index->addFile(file);
        auto *clip = new MediaClip;
        clip->resourceId = resource;
        put(MediaClip::ARRAY_ID, Clip, clip);
        put(VastelProjectResourceManager::ARRAY_ID, VastelProjectResourceManager::OBJECT_ID, index);
    }
    void put(Archive::ArrayId array, Archive::ObjectId id, Archive::ObjectBase *object)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
    }

    uint32_t db = 0;
    QString file;
    QUuid resource;
};

OneClipProject &project()
{
    static int argc = 1;
    static char name[] = "media_clip_file_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static OneClipProject p;
    return p;
}

bool sane(const MediaClipInfo &info)
{
    return std::isfinite(info.frameRate) && std::isfinite(info.bitrate) && info.width >= 0 && info.height >= 0 &&
           info.duration >= 0 && info.content >= 0 && info.content <= 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OneClipProject &p = project();
    {
        QFile file(p.file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    std::optional<MediaClipInfo> read;
    QString infoPath, thumbnailPath;
    {
        MediaMetaDataProvider provider(FuzzScratch::folder(), p.db);
        // Without the readers' wait, which would hold every undecodable
        // input for its full bound; the job itself is waited for.
        read = provider.metaData(Clip, false);
        provider.waitForJobs();
        read = provider.metaData(Clip, false);
        infoPath = provider.clipInfoPath(p.resource);
        thumbnailPath = provider.thumbnailPath(p.resource);
    }
    if (read && !sane(*read))
        std::abort();
    if (read && read->width > 0 && QFile::exists(infoPath) && QFile::exists(thumbnailPath)) {
        // The next opening of the project answers from the cache files.
        MediaMetaDataProvider again(FuzzScratch::folder(), p.db);
        const std::optional<MediaClipInfo> cached = again.metaData(Clip, false);
        if (!cached || cached->format != read->format || cached->width != read->width ||
            cached->height != read->height || cached->duration != read->duration)
            std::abort();
    }
    QFile::remove(infoPath);
    QFile::remove(thumbnailPath);
    return 0;
}
