#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"

#include <QIcon>
#include <QObject>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <functional>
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
    // Width "x" height, as 1920x1080.
    QString resolutionText() const { return QStringLiteral("%1x%2").arg(width).arg(height); }
    QByteArray toJson() const;
    // Keys missing or of another type keep their empty value; false when the
    // text is no JSON object.
    bool fromJson(const QByteArray &json);
};

using MediaMetaData = MediaClipInfo;

// The engine's cache of media clip information and thumbnails, one entry per
// clip, filled from the cache files of the clip's file or else by a job that
// reads the file; the job writes the cache files for the next time.
class MediaMetaDataProvider : public QObject
{
    Q_OBJECT

public:
    static constexpr int WaitSteps = 200;
    static constexpr int WaitStepMs = 10;
    static constexpr int ThumbnailSize = 100;
    // Stills whose reader holds the whole picture to make a small one (BMP,
    // interlaced PNG, progressive JPEG) get a thumbnail only up to this many
    // pixels: 256 MB at four bytes a pixel, on each of the two jobs.
    static constexpr qint64 WholeStillPixelLimit = 8192 * 8192;
    // The resource kind of media clip files.
    static constexpr quint32 MediaClipUsage = 4;

    // The cache files live in the media images folder below projectFolder;
    // the clips are read from the project database dbId.
    explicit MediaMetaDataProvider(const QString &projectFolder = QString(), quint32 dbId = 0);
    ~MediaMetaDataProvider() override;

    MediaMetaDataProvider(const MediaMetaDataProvider &) = delete;
    MediaMetaDataProvider &operator=(const MediaMetaDataProvider &) = delete;

    void setProjectFolder(const QString &folder);
    QString projectFolder() const;
    void setDatabase(quint32 dbId) { m_dbId = dbId; }
    // Waits for every job, then forgets every entry and the folder.
    void clear();

    std::optional<MediaClipInfo> metaData(Archive::ObjectId clipId, bool wait);
    // Icons are made on the calling thread: the jobs only decode pictures.
    std::optional<QIcon> thumbnail(Archive::ObjectId clipId, bool wait);

    // Committed changes of the media clip array.
    void onMediaClipsChanged(const Archive::ArrayChangeSignal &changes);

    QString thumbnailPath(const QUuid &clip) const;
    QString clipInfoPath(const QUuid &clip) const;
    // Blocks until every job has ended.
    void waitForJobs();

    // Runs as a job begins; tests hold jobs there.
    void setJobGate(std::function<void(Archive::ObjectId)> gate) { m_jobGate = std::move(gate); }
    // How many steps of WaitStepMs a waiter gives a reading under way; tests
    // lengthen it to tell a wait that ended with the reading from one that
    // ran out.
    void setWaitSteps(int steps) { m_waitSteps = steps; }

signals:
    // From a pool thread, after a job stored new values for the clip.
    void metaDataChanged(Archive::ObjectId mediaClipId);

private:
    struct Entry
    {
        // Looked at only when the cache files did not answer.
        bool fileExists = false;
        // A job for the entry's file has not ended yet.
        bool reading = false;
        // The file the entry describes: a job for an earlier file of the clip
        // must not store into it.
        QUuid resource;
        MediaClipInfo info;
        // A cached thumbnail not read yet.
        QString thumbnailFile;
        QImage image;
        QIcon icon;
    };

    // Under the mutex: the clip's entry, created and loaded when new.
    Entry &lookup(Archive::ObjectId clipId);
    void load(Archive::ObjectId clipId, Entry &entry);
    // Releases the mutex between looks, at most m_waitSteps times.
    Entry &waitForInformation(Archive::ObjectId clipId, bool wait);
    bool fillFromCache(const QUuid &clip, Entry &entry) const;
    // Under the mutex: the clip's entry is for that file.
    bool describes(Archive::ObjectId clipId, const QUuid &clip) const;
    void decode(Archive::ObjectId clipId, const QUuid &clip, const QString &path);
    // Under the mutex.
    QString cacheFolder() const;
    QString cachePath(const QUuid &clip, const QString &suffix) const;
    static inline const QString ThumbnailSuffix = QStringLiteral("_thumbnail.png");
    static inline const QString ClipInfoSuffix = QStringLiteral("_clipinfo.json");

    QString m_folder;
    mutable QString m_cacheFolderSeen;
    quint32 m_dbId;
    mutable QMutex m_mutex;
    std::map<Archive::ObjectId, Entry> m_entries;
    std::function<void(Archive::ObjectId)> m_jobGate;
    int m_waitSteps = WaitSteps;
    QThreadPool m_pool;
};
