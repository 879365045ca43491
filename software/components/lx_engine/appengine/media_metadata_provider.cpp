#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "os/crash_handler.h"
#include "os/durable_file.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/project_folders.h"
#include "tarnix_core/media/media_decoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>

namespace {

// A cache file is read only up to this size: anything larger is not ours.
constexpr qint64 MediaCacheFileLimit = 16 * 1024 * 1024;

QByteArray mediaReadSmallFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly) && file.size() <= MediaCacheFileLimit;
    return *ok ? file.readAll() : QByteArray();
}

bool mediaWriteFile(const QString &path, const QByteArray &bytes)
{
    Os::DurableFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// Enough to pass the metadata segments a camera writes before the frame header.
constexpr qint64 MediaJpegScanLimit = 1024 * 1024;

// Whether the JPEG's frame is baseline or extended sequential, the frames
// the reader decodes straight at a fraction of their size.
bool mediaJpegIsSequential(const QByteArray &head)
{
    if (!head.startsWith("\xFF\xD8"))
        return false;
    int at = 2;
    while (at + 4 <= head.size()) {
        if (uchar(head.at(at)) != 0xFF)
            return false;
        const uchar marker = uchar(head.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xC0 || marker == 0xC1)
            return true;
        const bool frame =
            marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame || marker == 0xDA || marker == 0xD9)
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const int length = (uchar(head.at(at + 2)) << 8) | uchar(head.at(at + 3));
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

// Whether the image reader must decode the whole picture before it scales.
bool mediaStillReadsWhole(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (format == "png") {
        // The header's interlace method, the last byte of the IHDR fields.
        const QByteArray head = file.read(29);
        return head.size() < 29 || head.at(28) != 0;
    }
    if (format == "jpeg")
        return !mediaJpegIsSequential(file.read(MediaJpegScanLimit));
    return true;
}

// Decodes a still straight at the thumbnail's size, so that the memory it
// takes follows the thumbnail rather than what the header claims.
QImage mediaStillThumbnail(const QString &path, const QByteArray &format, int side)
{
    QImageReader reader(path, format);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    if (qint64(size.width()) * size.height() > MediaMetaDataProvider::WholeStillPixelLimit &&
        mediaStillReadsWhole(path, format))
        return QImage();
    reader.setScaledSize(QSize(side, side));
    const QImage picture = reader.read();
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QByteArray MediaClipInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), format);
    o.insert(QStringLiteral("frameRate"), frameRate);
    o.insert(QStringLiteral("duration"), duration);
    o.insert(QStringLiteral("bitrate"), bitrate);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("height"), height);
    o.insert(QStringLiteral("content"), content);
    return QJsonDocument(o).toJson();
}

bool MediaClipInfo::fromJson(const QByteArray &json)
{
    *this = MediaClipInfo();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject o = document.object();
    const auto number = [&](const char *key, double &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble())
            out = v.toDouble();
    };
    const auto integer = [&](const char *key, int &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble())
            out = int(std::clamp(v.toDouble(), -2147483648.0, 2147483647.0));
    };
    if (o.value(QStringLiteral("format")).isString())
        format = o.value(QStringLiteral("format")).toString();
    number("frameRate", frameRate);
    number("bitrate", bitrate);
    double ms = 0;
    number("duration", ms);
    // JSON numbers are doubles: a duration beyond the 64-bit range is cut to it.
    duration = ms != ms ? 0 : qint64(std::clamp(ms, -9.2e18, 9.2e18));
    integer("width", width);
    integer("height", height);
    integer("content", content);
    return true;
}

MediaMetaDataProvider::MediaMetaDataProvider(const QString &projectFolder, quint32 dbId)
    : m_folder(projectFolder), m_dbId(dbId), m_pool(this)
{
    qRegisterMetaType<Archive::ObjectId>("Archive::ObjectId");
    m_pool.setMaxThreadCount(2);
}

MediaMetaDataProvider::~MediaMetaDataProvider()
{
    m_pool.waitForDone();
}

void MediaMetaDataProvider::setProjectFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_folder = folder;
}

QString MediaMetaDataProvider::projectFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_folder;
}

void MediaMetaDataProvider::clear()
{
    m_pool.waitForDone();
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_folder.clear();
}

QString MediaMetaDataProvider::cacheFolder() const
{
    // Without a project there is nothing to keep.
    if (m_folder.isEmpty())
        return QString();
    const QString folder = m_folder + QLatin1Char('/') + MediaImagesFolderName;
    // Looked at once per folder; a folder removed behind our back makes the
    // cache writes fail, which costs a decode next time and nothing else.
    if (m_cacheFolderSeen != folder) {
        if (!QFileInfo::exists(folder))
            QDir().mkpath(folder);
        m_cacheFolderSeen = folder;
    }
    return folder;
}

QString MediaMetaDataProvider::cachePath(const QUuid &clip, const QString &suffix) const
{
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return folder;
    return folder + QLatin1Char('/') + clip.toString() + suffix;
}

QString MediaMetaDataProvider::thumbnailPath(const QUuid &clip) const
{
    QMutexLocker lock(&m_mutex);
    return cachePath(clip, ThumbnailSuffix);
}

QString MediaMetaDataProvider::clipInfoPath(const QUuid &clip) const
{
    QMutexLocker lock(&m_mutex);
    return cachePath(clip, ClipInfoSuffix);
}

void MediaMetaDataProvider::waitForJobs()
{
    m_pool.waitForDone();
}

bool MediaMetaDataProvider::fillFromCache(const QUuid &clip, Entry &entry) const
{
    const QString picture = cachePath(clip, ThumbnailSuffix);
    if (!QFile::exists(picture))
        return false;
    // A missing information file fails to open.
    bool ok = false;
    const QByteArray json = mediaReadSmallFile(cachePath(clip, ClipInfoSuffix), &ok);
    // An information file that is no JSON object is made again.
    MediaClipInfo info;
    if (!ok || !info.fromJson(json))
        return false;
    entry.info = info;
    // The picture is read when it is first asked for: most lookups want the values only.
    entry.thumbnailFile = picture;
    entry.image = QImage();
    entry.icon = QIcon();
    return true;
}

MediaMetaDataProvider::Entry &MediaMetaDataProvider::lookup(Archive::ObjectId clipId)
{
    auto it = m_entries.find(clipId);
    if (it != m_entries.end())
        return it->second;
    Entry &entry = m_entries[clipId];
    load(clipId, entry);
    return entry;
}

void MediaMetaDataProvider::load(Archive::ObjectId clipId, Entry &entry)
{
    QUuid clip;
    QString path;
    try {
        if (const auto object = Archive::getObject<MediaClip>(clipId, m_dbId))
            clip = object->resourceId;
        if (const auto resources = Archive::getObject<VastelProjectResourceManager>(
                VastelProjectResourceManager::OBJECT_ID, m_dbId))
            path = resources->filePath(clip);
    } catch (const Archive::archive_exception &) {
        // No project, no clip: the entry stays empty.
    }
    entry.resource = clip;
    // A job for an earlier file no longer speaks for the entry.
    entry.reading = false;
    // The cache files describe the file by its UUID: they serve while the file
    // itself is away, as the media templates of a moved project expect.
    if (clip.isNull() || fillFromCache(clip, entry))
        return;
    entry.fileExists = !path.isEmpty() && QFile::exists(path);
    if (!entry.fileExists)
        return;
    entry.reading = true;
    m_pool.start(
        [this, clipId, clip, path] {
            Os::CrashHandler::prepareThread();
            decode(clipId, clip, path);
        },
        0);
}

bool MediaMetaDataProvider::describes(Archive::ObjectId clipId, const QUuid &clip) const
{
    const auto it = m_entries.find(clipId);
    return it != m_entries.end() && it->second.resource == clip;
}

void MediaMetaDataProvider::decode(Archive::ObjectId clipId, const QUuid &clip, const QString &path)
{
    if (m_jobGate)
        m_jobGate(clipId);
    // However the job ends, waiting readers stop waiting for it.
    const auto ended = qScopeGuard([&] {
        QMutexLocker lock(&m_mutex);
        if (describes(clipId, clip))
            m_entries.find(clipId)->second.reading = false;
    });
    QString infoPath, picturePath;
    {
        QMutexLocker lock(&m_mutex);
        // The clip may have moved on to another file, or left the project,
        // before this job began: its cache files would be orphans.
        if (!describes(clipId, clip))
            return;
        infoPath = cachePath(clip, ClipInfoSuffix);
        picturePath = cachePath(clip, ThumbnailSuffix);
    }
    MediaClipInfo info;
    QImage picture;
    MediaDecoder decoder;
    if (decoder.open(path)) {
        info.format = decoder.codecName();
        info.frameRate = decoder.frameRate();
        info.duration = decoder.durationMs();
        info.bitrate = decoder.bitRateKbps();
        info.width = decoder.frameSize().width();
        info.height = decoder.frameSize().height();
        info.content = 2 | (decoder.hasAudio() ? 1 : 0);
        // The cache is only an aid: a failed write costs a decode next time.
        mediaWriteFile(infoPath, info.toJson());
        const QByteArray still = decoder.stillFormat();
        if (!still.isEmpty()) {
            // The decoder would hold the whole picture, however small the thumbnail.
            decoder.close();
            picture = mediaStillThumbnail(path, still, ThumbnailSize);
        } else {
            decoder.decodeAt(info.duration / 2, QSize(ThumbnailSize, ThumbnailSize),
                             [&](int64_t, const Image &image) {
                                 if (image.isNull() || image.format() != MediaDecoder::OutputFormat ||
                                     image.width() <= 0 || image.height() <= 0 ||
                                     image.bytesPerLine(0) < image.width() * 4)
                                     return;
                                 picture = QImage(image.bits(0), image.width(), image.height(),
                                                  image.bytesPerLine(0), QImage::Format_RGB32)
                                               .copy();
                             });
        }
        if (!picture.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (picture.save(&buffer, "PNG"))
                mediaWriteFile(picturePath, png);
        }
    } else {
        AudioDecoder sound;
        if (!sound.open(path))
            return;
        info.format = sound.codecName();
        info.duration = sound.durationMs();
        info.content = 1;
        mediaWriteFile(infoPath, info.toJson());
    }
    if (info.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Or while this job read the old one.
        if (!describes(clipId, clip))
            return;
        const auto it = m_entries.find(clipId);
        it->second.info = info;
        it->second.image = picture;
        it->second.thumbnailFile.clear();
        it->second.icon = QIcon();
    }
    // Outside the lock: a receiver connected directly may read back at once.
    emit metaDataChanged(clipId);
}

void MediaMetaDataProvider::onMediaClipsChanged(const Archive::ArrayChangeSignal &changes)
{
    if (!changes.changes)
        return;
    Archive::ObjectPtr<VastelProjectResourceManager> resources;
    bool fetched = false;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const Archive::ObjectPtr<MediaClip> older(change.oldObject);
        const Archive::ObjectPtr<MediaClip> newer(change.newObject);
        if (!older || !newer || older->resourceId == newer->resourceId)
            continue;
        const Archive::ObjectId clipId = change.objectId;
        if (!older->resourceId.isNull()) {
            if (!fetched) {
                fetched = true;
                try {
                    resources = Archive::getObject<VastelProjectResourceManager>(
                        VastelProjectResourceManager::OBJECT_ID, changes.dbId);
                } catch (const Archive::archive_exception &) {
                    // No resource manager: nobody else can hold the old file.
                }
            }
            if (!resources || !resources->isUsed(older->resourceId, MediaClipUsage)) {
                QFile::remove(thumbnailPath(older->resourceId));
                QFile::remove(clipInfoPath(older->resourceId));
                QMutexLocker lock(&m_mutex);
                m_entries.erase(clipId);
            }
        }
        if (!newer->resourceId.isNull()) {
            QMutexLocker lock(&m_mutex);
            const auto it = m_entries.find(clipId);
            if (it != m_entries.end())
                load(clipId, it->second);
        }
    }
}

MediaMetaDataProvider::Entry &MediaMetaDataProvider::waitForInformation(Archive::ObjectId clipId, bool wait)
{
    Entry *entry = &lookup(clipId);
    // Only a reading still under way is worth the wait: one that ended,
    // failed or not, or a file that is not there, answers at once.
    for (int i = 0; wait && i < m_waitSteps && entry->reading && entry->info.isEmpty(); ++i) {
        m_mutex.unlock();
        QThread::msleep(WaitStepMs);
        m_mutex.lock();
        entry = &lookup(clipId);
    }
    return *entry;
}

std::optional<MediaClipInfo> MediaMetaDataProvider::metaData(Archive::ObjectId clipId, bool wait)
{
    QMutexLocker lock(&m_mutex);
    const Entry &entry = waitForInformation(clipId, wait);
    if (entry.info.isEmpty())
        return std::nullopt;
    return entry.info;
}

std::optional<QIcon> MediaMetaDataProvider::thumbnail(Archive::ObjectId clipId, bool wait)
{
    QMutexLocker lock(&m_mutex);
    Entry &entry = waitForInformation(clipId, wait);
    if (entry.icon.isNull() && entry.image.isNull() && !entry.thumbnailFile.isEmpty()) {
        bool ok = false;
        const QByteArray png = mediaReadSmallFile(entry.thumbnailFile, &ok);
        // A picture that does not load leaves the clip without a thumbnail.
        if (ok)
            entry.image.loadFromData(png, "PNG");
        entry.thumbnailFile.clear();
    }
    if (entry.icon.isNull() && !entry.image.isNull())
        entry.icon = QIcon(QPixmap::fromImage(entry.image));
    if (entry.icon.isNull())
        return std::nullopt;
    return entry.icon;
}
