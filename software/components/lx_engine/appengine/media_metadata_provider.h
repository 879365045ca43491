#pragma once

#include "tarnix_core/archive/object_ptr.h"

#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <map>
#include <optional>

// What the media templates and editors show of a clip.
struct MediaClipInfo
{
    QString format;
    double frameRate = 0;
    qint64 duration = 0; // milliseconds
    double bitrate = 0;
    int width = 0;
    int height = 0;
    int content = 0;

    // Nothing has been learnt about the clip yet.
    bool isEmpty() const
    {
        return format.isNull() && frameRate == 0 && duration == 0 && bitrate == 0 && width == 0 &&
               height == 0;
    }
    QByteArray toJson() const;
    // Keys missing or of another type keep their empty value; false when the
    // text is no JSON object.
    bool fromJson(const QByteArray &json);
};

// The engine's cache of media clip information and thumbnails, one entry per
// clip, filled from the cache files of the clip or else by a job that reads
// the clip; the job writes the cache files for the next time.
class MediaMetaDataProvider
{
public:
    static constexpr int WaitSteps = 200;
    static constexpr int WaitStepMs = 10;
    static constexpr int ThumbnailSize = 64;

    // The cache files live in the media images folder below baseFolder; the
    // clips are read from the project database dbId.
    explicit MediaMetaDataProvider(const QString &baseFolder, quint32 dbId = 0);
    ~MediaMetaDataProvider();

    MediaMetaDataProvider(const MediaMetaDataProvider &) = delete;
    MediaMetaDataProvider &operator=(const MediaMetaDataProvider &) = delete;

    std::optional<MediaClipInfo> metaData(Archive::ObjectId clipId, bool wait);
    // Icons are made on the calling thread: the jobs only decode pictures.
    std::optional<QIcon> thumbnail(Archive::ObjectId clipId, bool wait);

    QString thumbnailPath(const QUuid &clip) const;
    QString clipInfoPath(const QUuid &clip) const;
    // Blocks until every job has ended.
    void waitForJobs();

private:
    struct Entry
    {
        MediaClipInfo info;
        QImage image;
        QIcon icon;
    };

    // Under the mutex: the clip's entry, created and filled when new.
    Entry &lookup(Archive::ObjectId clipId);
    // Releases the mutex between looks, at most WaitSteps times.
    Entry &waitForInformation(Archive::ObjectId clipId, bool wait);
    bool fillFromCache(const QUuid &clip, Entry &entry) const;
    void fillByJob(Archive::ObjectId clipId, const QUuid &clip);

    QString m_folder;
    quint32 m_dbId;
    QMutex m_mutex;
    std::map<Archive::ObjectId, Entry> m_entries;
    QThreadPool m_pool;
};
