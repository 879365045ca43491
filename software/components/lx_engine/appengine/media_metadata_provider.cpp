#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "os/durable_file.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/project_folders.h"
#include "tarnix_core/media/media_decoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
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
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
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

MediaMetaDataProvider::MediaMetaDataProvider(const QString &baseFolder, quint32 dbId)
    : m_folder(baseFolder + QLatin1Char('/') + MediaImagesFolderName), m_dbId(dbId)
{
    m_pool.setMaxThreadCount(2);
}

MediaMetaDataProvider::~MediaMetaDataProvider()
{
    m_pool.waitForDone();
}

QString MediaMetaDataProvider::thumbnailPath(const QUuid &clip) const
{
    return m_folder + QLatin1Char('/') + clip.toString() + QStringLiteral("_thumbnail.png");
}

QString MediaMetaDataProvider::clipInfoPath(const QUuid &clip) const
{
    return m_folder + QLatin1Char('/') + clip.toString() + QStringLiteral("_clipinfo.json");
}

void MediaMetaDataProvider::waitForJobs()
{
    m_pool.waitForDone();
}

bool MediaMetaDataProvider::fillFromCache(const QUuid &clip, Entry &entry) const
{
    if (!QFile::exists(thumbnailPath(clip)) || !QFile::exists(clipInfoPath(clip)))
        return false;
    bool ok = false;
    const QByteArray json = mediaReadSmallFile(clipInfoPath(clip), &ok);
    // An information file that is no JSON object is made again.
    if (!ok || !entry.info.fromJson(json))
        return false;
    const QByteArray png = mediaReadSmallFile(thumbnailPath(clip), &ok);
    // A picture that does not load leaves the clip without a thumbnail.
    if (ok)
        entry.image.loadFromData(png, "PNG");
    return true;
}

MediaMetaDataProvider::Entry &MediaMetaDataProvider::lookup(Archive::ObjectId clipId)
{
    auto it = m_entries.find(clipId);
    if (it != m_entries.end())
        return it->second;
    Entry &entry = m_entries[clipId];
    QUuid clip;
    try {
        if (const auto object = Archive::getObject<MediaClip>(clipId, m_dbId))
            clip = object->resourceId;
    } catch (const Archive::archive_exception &) {
        // No project, no clip: the entry stays empty.
    }
    if (clip.isNull() || fillFromCache(clip, entry))
        return entry;
    m_pool.start([this, clipId, clip] { fillByJob(clipId, clip); });
    return entry;
}

void MediaMetaDataProvider::fillByJob(Archive::ObjectId clipId, const QUuid &clip)
{
    QString path;
    try {
        if (const auto resources = Archive::getObject<VastelProjectResourceManager>(
                VastelProjectResourceManager::OBJECT_ID, m_dbId))
            path = resources->filePath(clip);
    } catch (const Archive::archive_exception &) {
        return;
    }
    MediaDecoder decoder;
    if (path.isEmpty() || !decoder.open(path))
        return;
    MediaClipInfo info;
    info.format = decoder.codecName();
    info.frameRate = decoder.frameRate();
    info.duration = decoder.durationMs();
    info.bitrate = decoder.bitRateKbps();
    info.width = decoder.frameSize().width();
    info.height = decoder.frameSize().height();

    QImage picture;
    const QSize size = decoder.frameSize().scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio);
    if (!size.isEmpty())
        decoder.decodeAt(0, size, [&](int64_t, const Image &image) {
            if (image.isNull() || image.format() != MediaDecoder::OutputFormat || image.width() <= 0 ||
                image.height() <= 0 || image.bytesPerLine(0) < image.width() * 4)
                return;
            picture = QImage(image.bits(0), image.width(), image.height(), image.bytesPerLine(0),
                             QImage::Format_RGB32)
                          .copy();
        });

    {
        QMutexLocker lock(&m_mutex);
        Entry &entry = m_entries[clipId];
        entry.info = info;
        entry.image = picture;
    }
    // The cache is only an aid: a failed write costs a decode next time.
    if (!picture.isNull() && QDir().mkpath(m_folder)) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.save(&buffer, "PNG") && mediaWriteFile(thumbnailPath(clip), png))
            mediaWriteFile(clipInfoPath(clip), info.toJson());
    }
}

MediaMetaDataProvider::Entry &MediaMetaDataProvider::waitForInformation(Archive::ObjectId clipId, bool wait)
{
    Entry *entry = &lookup(clipId);
    for (int i = 0; wait && i < WaitSteps && entry->info.isEmpty(); ++i) {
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
    if (entry.icon.isNull() && !entry.image.isNull())
        entry.icon = QIcon(QPixmap::fromImage(entry.image));
    if (entry.icon.isNull())
        return std::nullopt;
    return entry.icon;
}
